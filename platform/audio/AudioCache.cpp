/*
 * Opens a new decoder for each run and counts the bytes read through it; the count is atomic
 * because the output's thread advances it while others may ask for the position.
 */
#include "audio/AudioCache.h"
#include "audio/AudioError.h"
#include "audio/Mp3Decoder.h"
#include "audio/Mp3In.h"

AudioCache::Stream::Stream(std::unique_ptr<Mp3Decoder> decoder)
    : m_decoder(std::move(decoder)), m_format(m_decoder->format())
{
}

AudioCache::Stream::~Stream() = default;

qint64 AudioCache::Stream::read(char *buffer, qint64 size)
{
    const qint64 n = m_decoder->read(buffer, size);
    m_position += n;
    return n;
}

AudioCache::AudioCache(QObject *parent) : QObject(parent) {}

AudioCache::~AudioCache() = default;

std::shared_ptr<AudioCache::Stream> AudioCache::start()
{
    if (!m_input)
        throw AudioError(QStringLiteral("The sound buffer has no MP3 source"));
    // If opening the decoder throws, the previous run's stream stays in place.
    m_stream = std::make_shared<Stream>(m_input->openDecoder());
    return m_stream;
}
