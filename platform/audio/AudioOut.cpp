#include "audio/AudioOut.h"
#include "audio/AudioCache.h"
#include "audio/AudioError.h"

#include <QMetaObject>
#include <QThread>
#include <SDL.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

using namespace std::chrono_literals;

// What the output's thread works with during one run. Shared so the thread never touches
// the output object itself except to post events to it.
struct AudioOut::RunState
{
    std::shared_ptr<AudioCache::Stream> stream;
    SDL_AudioDeviceID device = 0;
    qint64 targetBytes = 0;                  // decoded sound kept queued ahead (the latency)
    qint64 chunkBytes = 0;                   // bytes decoded and queued at a time
    std::chrono::milliseconds deviceBuffer{0};  // playing time of the device's own buffer
    std::atomic<bool> progressPending{false};

    std::mutex mutex;
    std::condition_variable wake;
    bool stop = false;

    bool stopRequested()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return stop;
    }
    // Sleeps for the given time or until a stop is requested; true when stopped.
    bool waitFor(std::chrono::milliseconds d)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return wake.wait_for(lock, d, [this] { return stop; });
    }
};

namespace {

constexpr auto ProgressInterval = 50ms;

int powerOfTwoAtMost(int n)
{
    int p = 256;
    while (p * 2 <= n)
        p *= 2;
    return p;
}

QString sdlError() { return QString::fromUtf8(SDL_GetError()); }

} // namespace

AudioOut::AudioOut(QObject *parent) : QObject(parent) {}

AudioOut::~AudioOut()
{
    Stop();
    if (m_sdlAudio)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool AudioOut::Run()
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (m_status != Idle) {
        m_lastError = QStringLiteral("The sound output is already playing");
        return false;
    }
    // The thread of the last run may still be closing its device.
    if (m_thread.joinable())
        m_thread.join();
    ++m_generation;
    auto run = std::make_shared<RunState>();
    try {
        if (!m_cache)
            throw AudioError(QStringLiteral("The sound output has no input"));
        run->stream = m_cache->start();
        openDevice(*run);
    } catch (const AudioError &e) {
        closeDevice(*run);
        m_lastError = e.text();
        const quint64 generation = m_generation;
        const QString text = m_lastError;
        QMetaObject::invokeMethod(this, [this, generation, text] {
            if (generation == m_generation) {
                ++m_generation;
                emit done(false, text);
            }
        }, Qt::QueuedConnection);
        return false;
    }
    m_lastError.clear();
    m_run = run;
    m_status = Playing;
    SDL_PauseAudioDevice(run->device, 0);
    m_thread = std::thread(&AudioOut::play, this, run, m_generation);
    return true;
}

void AudioOut::openDevice(RunState &run)
{
    if (!m_sdlAudio) {
        // The program has its own signal handling; SDL must not install any.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            throw AudioError(QStringLiteral("The sound system cannot be started: %1").arg(sdlError()));
        m_sdlAudio = true;
    }
    const auto &format = run.stream->format();
    SDL_AudioSpec want{};
    want.freq = format.sampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = Uint8(format.channels);
    want.samples = Uint16(powerOfTwoAtMost(format.sampleRate * LatencyMs / 1000 / 2));
    want.callback = nullptr;   // the queue interface: the thread queues, SDL plays
    SDL_AudioSpec have{};
    // Device 0: the system's default output device. SDL converts our format to the
    // device's own when they differ, so the queue always takes our format.
    run.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (run.device == 0)
        throw AudioError(QStringLiteral("The sound device cannot be opened: %1").arg(sdlError()));

    const qint64 frameBytes = format.bytesPerFrame();
    run.targetBytes = format.bytesPerSecond() * LatencyMs / 1000;
    run.targetBytes -= run.targetBytes % frameBytes;
    run.chunkBytes = std::max<qint64>(frameBytes, (run.targetBytes / 4) - (run.targetBytes / 4) % frameBytes);
    const int deviceFrames = have.samples > 0 && have.freq > 0 ? have.samples : want.samples;
    const int deviceRate = have.freq > 0 ? have.freq : want.freq;
    run.deviceBuffer = std::chrono::milliseconds(qint64(deviceFrames) * 1000 / deviceRate);
}

void AudioOut::play(std::shared_ptr<RunState> run, quint64 generation)
{
    bool played = true;
    QString errorText;
    std::vector<char> buffer(size_t(run->chunkBytes));
    bool ended = false;
    auto lastProgress = std::chrono::steady_clock::now() - ProgressInterval;
    try {
        while (!run->stopRequested()) {
            const qint64 queued = SDL_GetQueuedAudioSize(run->device);
            if (!ended && queued < run->targetBytes) {
                const qint64 n = run->stream->read(buffer.data(), run->chunkBytes);
                if (n == 0) {
                    ended = true;
                } else if (SDL_QueueAudio(run->device, buffer.data(), Uint32(n)) != 0) {
                    throw AudioError(QStringLiteral("The sound device does not take the sound: %1").arg(sdlError()));
                }
                const auto now = std::chrono::steady_clock::now();
                if (ended || now - lastProgress >= ProgressInterval) {
                    lastProgress = now;
                    postProgress(run, generation);
                }
                continue;
            }
            if (ended && queued == 0) {
                // The queue is empty once the device has taken the last sound into its own
                // buffer; the recording has ended when that buffer has played too.
                if (run->waitFor(run->deviceBuffer))
                    return;
                break;
            }
            if (run->waitFor(5ms))
                return;
        }
    } catch (const AudioError &e) {
        played = false;
        errorText = e.text();
    } catch (const std::exception &e) {
        played = false;
        errorText = QStringLiteral("Playing the sound failed: %1").arg(QString::fromLocal8Bit(e.what()));
    }
    if (run->stopRequested())
        return;   // Stop() closes the device after joining this thread
    QMetaObject::invokeMethod(this, [this, generation, played, errorText] {
        finishRun(generation, played, errorText);
    }, Qt::QueuedConnection);
    // Closing waits for SDL's own thread to let the device drain, which takes a few of its
    // buffers; done here, it does not hold up the end event or the GUI thread.
    closeDevice(*run);
}

void AudioOut::postProgress(const std::shared_ptr<RunState> &run, quint64 generation)
{
    // At most one progress event waits in the queue at a time.
    if (run->progressPending.exchange(true))
        return;
    QMetaObject::invokeMethod(this, [this, run, generation] {
        run->progressPending = false;
        if (generation == m_generation)
            emit progress();
    }, Qt::QueuedConnection);
}

void AudioOut::finishRun(quint64 generation, bool played, const QString &errorText)
{
    if (generation != m_generation)
        return;
    ++m_generation;   // nothing of this run may follow its end event
    // The thread is closing the device and ends by itself; it is joined by the next Run,
    // Stop or the destructor.
    m_run.reset();
    m_status = Idle;
    if (!played)
        m_lastError = errorText;
    emit done(played, errorText);
}

void AudioOut::closeDevice(RunState &run)
{
    if (run.device) {
        SDL_PauseAudioDevice(run.device, 1);
        SDL_ClearQueuedAudio(run.device);
        SDL_CloseAudioDevice(run.device);
        run.device = 0;
    }
}

void AudioOut::releaseRun()
{
    if (m_run) {
        {
            std::lock_guard<std::mutex> lock(m_run->mutex);
            m_run->stop = true;
        }
        m_run->wake.notify_all();
    }
    if (m_thread.joinable())
        m_thread.join();
    // The device of a stopped run is still open (the thread leaves it to us).
    if (m_run)
        closeDevice(*m_run);
    m_run.reset();
}

void AudioOut::Stop()
{
    Q_ASSERT(QThread::currentThread() == thread());
    ++m_generation;
    releaseRun();
    m_status = Idle;
}
