#pragma once
#include "audio/AudioFormat.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>

class QIODevice;
class Mp3Decoder;

// The MP3 source of the sound chain: a recording held in memory or in a file.
// Setting a source reads its sound format and length at once, so TotalTime is known
// before anything plays. A source that holds no MP3 sound leaves the format unknown
// (all zero, TotalTime 0) and says why in lastError(); playing it fails with that text.
// The recording is decoded from the beginning to its end, with no looping.
class Mp3In : public QObject
{
    Q_OBJECT
public:
    explicit Mp3In(QObject *parent = nullptr);
    ~Mp3In() override;

    // The recording is a copy of these bytes: the caller may change its buffer at any time,
    // also while the recording plays.
    void setData(const QByteArray &data);
    // The whole content of the device, from its start; its position is left as it was.
    // A closed or missing device gives an empty recording.
    void setStream(QIODevice *device);
    // The recording is read from this file whenever it plays.
    void setFileName(const QString &fileName);
    QString fileName() const { return m_fileName; }

    // Length of the recording in whole seconds, rounded; 0 while no sound format is known.
    int TotalTime() const { return m_totalTime; }
    int SampleRate() const { return m_format.sampleRate; }
    int Channels() const { return m_format.channels; }
    int BitsPerSample() const { return m_format.bitsPerSample; }
    const AudioFormat &format() const { return m_format; }
    bool formatKnown() const { return m_format.isKnown(); }
    // Why the current source cannot be played; empty when it can.
    QString lastError() const { return m_lastError; }

    // A new decoding pass from the start of the recording (throws AudioError).
    std::unique_ptr<Mp3Decoder> openDecoder() const;

private:
    void probe();

    QByteArray m_data;
    QString m_fileName;
    bool m_fromFile = false;
    AudioFormat m_format;
    int m_totalTime = 0;
    QString m_lastError;
};
