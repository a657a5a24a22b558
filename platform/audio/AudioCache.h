#pragma once
#include "audio/AudioFormat.h"

#include <QObject>
#include <QPointer>
#include <atomic>
#include <memory>

#include "audio/Mp3In.h"
class Mp3Decoder;

// The buffer between the MP3 source and the sound output. While a recording plays, the
// output's thread reads the decoded sound through it; Position counts the bytes handed to
// the output since the run began. SampleRate, Channels and BitsPerSample describe the
// sound of the current (or last) run and are 0 before the first run.
class AudioCache : public QObject
{
    Q_OBJECT
public:
    // The decoding pass of one run. The output's thread keeps it alive for the whole run,
    // so the cache or the source may be destroyed meanwhile without harm.
    class Stream
    {
    public:
        explicit Stream(std::unique_ptr<Mp3Decoder> decoder);
        ~Stream();
        const AudioFormat &format() const { return m_format; }
        // Decoded bytes for the output (0 at the end); throws AudioError. Output thread only.
        qint64 read(char *buffer, qint64 size);
        qint64 position() const { return m_position.load(); }

    private:
        std::unique_ptr<Mp3Decoder> m_decoder;
        AudioFormat m_format;
        std::atomic<qint64> m_position{0};
    };

    explicit AudioCache(QObject *parent = nullptr);
    ~AudioCache() override;

    void setInput(Mp3In *input) { m_input = input; }
    Mp3In *input() const { return m_input; }

    qint64 Position() const { return m_stream ? m_stream->position() : 0; }
    int SampleRate() const { return format().sampleRate; }
    int Channels() const { return format().channels; }
    int BitsPerSample() const { return format().bitsPerSample; }
    AudioFormat format() const { return m_stream ? m_stream->format() : AudioFormat(); }

    // Begins a run: a new decoding pass from the start of the source, Position 0.
    // Throws AudioError when there is no source or it holds no MP3 sound.
    std::shared_ptr<Stream> start();

private:
    QPointer<Mp3In> m_input;
    std::shared_ptr<Stream> m_stream;
};
