/*
 * Wraps one libmpg123 handle per object and turns MP3 data into 16-bit PCM blocks. The two
 * factories create the object, attach either the byte copy or a named file to the handle, and
 * finish with start(), which fixes the sound format and length. After that read() delivers whole
 * frames until the recording ends. Problems leave as AudioError, and a factory that throws frees
 * the half-built decoder through its unique_ptr.
 */
#include "audio/Mp3Decoder.h"
#include "audio/AudioError.h"

#include <QFile>
#include <mpg123.h>

#include <algorithm>
#include <cstring>
#include <mutex>

// Reader callbacks that let mpg123 read a Mp3Decoder's own byte copy like a file.
struct Mp3DecoderIo
{
    // Returns 0 once all bytes are handed out, which mpg123 takes as the end of the input. The
    // count cannot be negative because seek() keeps m_pos between 0 and the data size.
    static mpg123_ssize_t read(void *handle, void *buffer, size_t size)
    {
        auto *d = static_cast<Mp3Decoder *>(handle);
        const qint64 left = d->m_data.size() - d->m_pos;
        const qint64 n = std::min<qint64>(left, qint64(size));
        if (n > 0) {
            std::memcpy(buffer, d->m_data.constData() + d->m_pos, size_t(n));
            d->m_pos += n;
        }
        return mpg123_ssize_t(n);
    }

    static off_t seek(void *handle, off_t offset, int whence)
    {
        auto *d = static_cast<Mp3Decoder *>(handle);
        qint64 base = 0;
        switch (whence) {
        case SEEK_SET: base = 0; break;
        case SEEK_CUR: base = d->m_pos; break;
        case SEEK_END: base = d->m_data.size(); break;
        default: return -1;
        }
        // A target equal to the size is allowed, since it is the end position. A refused seek
        // leaves m_pos as it was: with 1000 bytes and m_pos 200, SEEK_CUR with -300 gives -100 and
        // returns -1.
        const qint64 target = base + qint64(offset);
        if (target < 0 || target > d->m_data.size())
            return -1;
        d->m_pos = target;
        return off_t(target);
    }
};

namespace {

void initLibrary()
{
    // Decoders may be created on several threads; call_once lets one of them initialise the
    // library while the others wait.
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
}

} // namespace

Mp3Decoder::Mp3Decoder()
{
    initLibrary();
    int err = MPG123_OK;
    m_handle = mpg123_new(nullptr, &err);
    if (!m_handle)
        throw AudioError(QStringLiteral("The MP3 decoder cannot be created: %1")
                             .arg(QString::fromUtf8(mpg123_plain_strerror(err))));
    // No messages on stderr: every problem is reported through our exceptions.
    mpg123_param(m_handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    // Only 16-bit signed output, in the recording's own rate and channel count.
    mpg123_format_none(m_handle);
    // The previous call cleared the list of accepted formats, so each rate the library supports is
    // added back with the 16-bit encoding alone. The rates array belongs to mpg123 and is not
    // freed here.
    const long *rates = nullptr;
    size_t count = 0;
    mpg123_rates(&rates, &count);
    for (size_t i = 0; i < count; ++i)
        mpg123_format(m_handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
}

Mp3Decoder::~Mp3Decoder()
{
    if (m_handle) {
        mpg123_close(m_handle);
        mpg123_delete(m_handle);
    }
}

// Gives the handle's most recent error, so call it straight after the failing mpg123 call.
QString Mp3Decoder::errorText() const
{
    return QString::fromUtf8(mpg123_strerror(m_handle));
}

std::unique_ptr<Mp3Decoder> Mp3Decoder::fromData(const QByteArray &data)
{
    if (data.isEmpty())
        throw AudioError(QStringLiteral("There is no MP3 recording to play: the data are empty"));
    std::unique_ptr<Mp3Decoder> d(new Mp3Decoder);
    // The bytes must be in place before the handle is opened, because opening can already call the
    // reader callbacks. They receive d.get() as their handle, so the decoder must stay at this
    // heap address while it is open.
    d->m_data = data;
    if (mpg123_replace_reader_handle(d->m_handle, &Mp3DecoderIo::read, &Mp3DecoderIo::seek, nullptr) != MPG123_OK
        || mpg123_open_handle(d->m_handle, d.get()) != MPG123_OK)
        throw AudioError(QStringLiteral("The MP3 data cannot be opened: %1").arg(d->errorText()));
    d->start(QStringLiteral("The data"));
    return d;
}

std::unique_ptr<Mp3Decoder> Mp3Decoder::fromFile(const QString &fileName)
{
    if (!QFile::exists(fileName))
        throw AudioError(QStringLiteral("The sound file \"%1\" does not exist").arg(fileName));
    std::unique_ptr<Mp3Decoder> d(new Mp3Decoder);
    if (mpg123_open(d->m_handle, QFile::encodeName(fileName).constData()) != MPG123_OK)
        throw AudioError(QStringLiteral("The sound file \"%1\" cannot be opened: %2").arg(fileName, d->errorText()));
    d->start(QStringLiteral("The file \"%1\"").arg(fileName));
    return d;
}

void Mp3Decoder::start(const QString &what)
{
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    // Reads ahead to the first audio frame to learn the format. Data without such a frame end in
    // MPG123_DONE, which gets its own wording because it is no library error.
    const int rc = mpg123_getformat(m_handle, &rate, &channels, &encoding);
    if (rc != MPG123_OK || rate <= 0 || channels <= 0)
        throw AudioError(QStringLiteral("%1 hold no MP3 sound (%2)")
                             .arg(what, rc == MPG123_DONE ? QStringLiteral("no audio frame found") : errorText()));
    // Keep that one format for the whole pass.
    mpg123_format_none(m_handle);
    mpg123_format(m_handle, rate, channels, encoding);
    m_format.sampleRate = int(rate);
    m_format.channels = channels;
    m_format.bitsPerSample = 16;

    // A scan of the frame headers gives the exact length also without a length header.
    // It parses headers only, and then returns to the start.
    if (mpg123_scan(m_handle) == MPG123_OK) {
        // A failed scan or a negative length leaves -1, meaning unknown; that is no error, and the
        // recording can still be decoded.
        const off_t frames = mpg123_length(m_handle);
        m_lengthFrames = frames >= 0 ? qint64(frames) : -1;
    }
}

qint64 Mp3Decoder::read(char *buffer, qint64 size)
{
    if (m_ended)
        return 0;
    const qint64 frameBytes = m_format.bytesPerFrame();
    // Rounds down to whole frames so that no sample is split between two calls: with 4-byte
    // frames, 4099 becomes 4096. A request smaller than one frame returns 0, just like the end of
    // the recording, so callers must ask for at least one frame.
    size -= size % frameBytes;
    if (size <= 0)
        return 0;
    // mpg123 may return without output while it skips over junk; it never does so for long.
    for (int idle = 0; idle < 10000; ++idle) {
        size_t done = 0;
        const int rc = mpg123_read(m_handle, reinterpret_cast<unsigned char *>(buffer), size_t(size), &done);
        // A format notice may repeat the known rate and channel count, and then decoding goes on.
        // A real change throws, because the consumer was set up for the format reported at the
        // start.
        if (rc == MPG123_NEW_FORMAT) {
            long rate = 0;
            int channels = 0;
            int encoding = 0;
            mpg123_getformat(m_handle, &rate, &channels, &encoding);
            if (rate != m_format.sampleRate || channels != m_format.channels)
                throw AudioError(QStringLiteral("The MP3 recording changes its sound format in the middle "
                                                "(%1 Hz, %2 channels after %3 Hz, %4 channels)")
                                     .arg(rate).arg(channels).arg(m_format.sampleRate).arg(m_format.channels));
            if (done > 0)
                return qint64(done);
            continue;
        }
        // The last call can still carry sound, so its bytes are returned now and m_ended makes the
        // next call return 0.
        if (rc == MPG123_DONE) {
            m_ended = true;
            return qint64(done);
        }
        if (rc != MPG123_OK)
            throw AudioError(QStringLiteral("The MP3 recording cannot be decoded: %1").arg(errorText()));
        if (done > 0)
            return qint64(done);
    }
    throw AudioError(QStringLiteral("The MP3 recording cannot be decoded: the decoder gives no sound"));
}
