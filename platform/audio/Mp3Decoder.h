#pragma once
#include "audio/AudioFormat.h"

#include <QByteArray>
#include <QString>
#include <memory>

struct mpg123_handle_struct;

// One decoding pass over an MP3 recording with libmpg123: from the start of the data to
// their end, as 16-bit signed PCM in the recording's own rate, mono or stereo.
// The decoder owns what it reads (its own copy of the bytes, or its own open file), so the
// caller's buffer may change or go away while it runs. One thread at a time may use it.
class Mp3Decoder
{
public:
    // Both open the recording and read its sound format and length; they throw AudioError
    // when the data hold no MP3 sound.
    static std::unique_ptr<Mp3Decoder> fromData(const QByteArray &data);
    static std::unique_ptr<Mp3Decoder> fromFile(const QString &fileName);
    ~Mp3Decoder();

    Mp3Decoder(const Mp3Decoder &) = delete;
    Mp3Decoder &operator=(const Mp3Decoder &) = delete;

    const AudioFormat &format() const { return m_format; }
    // Length of the whole recording in frames (samples per channel), -1 when unknown.
    qint64 lengthFrames() const { return m_lengthFrames; }

    // Decodes up to size bytes (whole frames) into buffer; 0 once the recording has ended.
    // Throws AudioError when the data cannot be decoded further.
    qint64 read(char *buffer, qint64 size);

private:
    Mp3Decoder();
    void start(const QString &what);
    QString errorText() const;

    mpg123_handle_struct *m_handle = nullptr;
    QByteArray m_data;      // the bytes read through the reader callbacks (memory source)
    qint64 m_pos = 0;
    AudioFormat m_format;
    qint64 m_lengthFrames = -1;
    bool m_ended = false;

    friend struct Mp3DecoderIo;
};
