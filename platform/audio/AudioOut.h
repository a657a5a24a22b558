#pragma once
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <thread>

#include "audio/AudioCache.h"

// The sound output of the chain Mp3In -> AudioCache -> AudioOut: plays the decoded
// recording on the default sound device (SDL2, device 0) with about 100 ms of latency,
// in a thread of its own.
//
// Events: progress() is raised repeatedly while the recording plays, done() once when a
// run ends by itself. Both are delivered on the thread the output lives in (the GUI
// thread), through that thread's event loop; Status() stays Playing until done() is
// delivered, so a handler of done() always sees the run it belongs to. Stop() discards
// every event of the stopped run that has not been delivered yet: after Stop() returns,
// no event of that run reaches a receiver (connect receivers directly, the default).
//
// Failures: a run that cannot start (no source, data that hold no MP3 sound, no usable
// sound device) makes Run() return false with the reason in lastError(), and done() still
// follows with played = false and that text. A failure while playing (data that cannot
// be decoded further) ends the run the same way. A caller that waits for the end of a
// recording therefore always gets done() and may treat the recording as played; a
// caller that wants to show the failure uses the text. Run() never throws these
// failures. Run() while already playing returns false and changes nothing (no event).
//
// All methods are for the thread the output lives in.
class AudioOut : public QObject
{
    Q_OBJECT
public:
    // Paused is part of the output's states but is never entered: the program never pauses.
    enum AudioStatus { Playing, Paused, Idle };
    Q_ENUM(AudioStatus)

    static constexpr int LatencyMs = 100;

    explicit AudioOut(QObject *parent = nullptr);
    // Stops a running playback synchronously (no done() follows).
    ~AudioOut() override;

    void setInput(AudioCache *cache) { m_cache = cache; }
    AudioCache *input() const { return m_cache; }

    // Starts playing the input from its beginning. See the class comment for failures.
    [[nodiscard]] bool Run();
    // Ends the playback and waits until the output's thread is idle; the events still
    // pending of that run are dropped and done() does not follow. Harmless when idle.
    void Stop();
    AudioStatus Status() const { return m_status; }
    // The reason the last run failed to start or ended with an error; empty otherwise.
    QString lastError() const { return m_lastError; }

Q_SIGNALS:
    void progress();
    // played: the recording was played to its end; otherwise errorText says why not.
    void done(bool played, const QString &errorText);

private:
    struct RunState;

    void openDevice(RunState &run);
    static void closeDevice(RunState &run);
    void releaseRun();
    void play(std::shared_ptr<RunState> run, quint64 generation);
    void finishRun(quint64 generation, bool played, const QString &errorText);
    void postProgress(const std::shared_ptr<RunState> &run, quint64 generation);

    QPointer<AudioCache> m_cache;
    AudioStatus m_status = Idle;
    QString m_lastError;
    // Counts runs and stops; an event carries the number of its run and is dropped
    // when the number has moved on.
    quint64 m_generation = 0;
    std::shared_ptr<RunState> m_run;
    std::thread m_thread;
    bool m_sdlAudio = false;
};
