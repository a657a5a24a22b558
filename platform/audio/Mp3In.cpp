/*
 * Holds the source of a recording, as bytes or as a file name, and opens decoders on it. Each
 * setter replaces the previous source and then runs probe(), which opens a decoder briefly to fill
 * in format, length or error text.
 */
#include "audio/Mp3In.h"
#include "audio/AudioError.h"
#include "audio/Mp3Decoder.h"

#include <QBuffer>
#include <QIODevice>
#include <cmath>

Mp3In::Mp3In(QObject *parent) : QObject(parent) {}

Mp3In::~Mp3In() = default;

void Mp3In::setData(const QByteArray &data)
{
    m_data = data;
    m_fileName.clear();
    m_fromFile = false;
    probe();
}

void Mp3In::setStream(QIODevice *device)
{
    QByteArray bytes;
    // A QBuffer gives its whole array directly, whatever its position and even when it is not
    // open.
    if (auto *buffer = qobject_cast<QBuffer *>(device)) {
        bytes = buffer->data();
    } else if (device && device->isOpen()) {
        if (device->isSequential()) {
            bytes = device->readAll();   // only what is still to come can be read
        } else {
            // Remembers the position so that the caller's own reading can go on where it was.
            const qint64 pos = device->pos();
            device->seek(0);
            bytes = device->readAll();
            device->seek(pos);
        }
    }
    setData(bytes);
}

void Mp3In::setFileName(const QString &fileName)
{
    m_data.clear();
    m_fileName = fileName;
    m_fromFile = true;
    probe();
}

// Each call gives an independent decoder, so probing does not disturb a playing pass.
std::unique_ptr<Mp3Decoder> Mp3In::openDecoder() const
{
    return m_fromFile ? Mp3Decoder::fromFile(m_fileName) : Mp3Decoder::fromData(m_data);
}

void Mp3In::probe()
{
    // Cleared first, so a source that fails keeps nothing from the one before it.
    m_format = AudioFormat();
    m_totalTime = 0;
    m_lastError.clear();
    try {
        const auto decoder = openDecoder();
        m_format = decoder->format();
        // Skips the unknown length -1 as well as 0. For example, 66150 frames at 44100 Hz are 1.5
        // s, which gives 2.
        if (decoder->lengthFrames() > 0)
            m_totalTime = int(std::llround(double(decoder->lengthFrames()) / m_format.sampleRate));
    } catch (const AudioError &e) {
        m_lastError = e.text();
    }
}
