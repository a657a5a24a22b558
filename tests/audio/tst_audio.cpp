/*
 * Plays short MP3 recordings through the whole playback chain and checks what a window would see:
 * the format read from a source, the progress and end events, and the status during and after a
 * run. Chain joins Mp3In, AudioCache and AudioOut and records what the output reports; a test
 * gives the source its data, calls Run, and then lets the event loop turn, because events reach
 * the handlers through it. The tests measure elapsed time, so the recordings' lengths of 1 s and
 * 3.6 s decide the limits used. Failures, stops and the destruction of parts in mid-run go through
 * the same chain.
 */
#include "audio/AudioCache.h"
#include "audio/AudioOut.h"
#include "audio/Mp3In.h"
#include "tests/support/TestEnv.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QThread>
#include <QtTest>
#include <memory>

namespace {

// The macro must expand to a string literal, since it is joined with "/" at compile time.
QString fixture(const QString &name) { return QStringLiteral(OSTREL_AUDIO_FIXTURES "/") + name; }
QString shippedSample() { return TestEnv::buildDir() + QStringLiteral("/Sample.mp3"); }

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // Ends the whole run: returning an empty array instead would make an unreadable fixture look
    // like an invalid recording.
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return f.readAll();
}

// Runs the event loop for a while, so that queued events get delivered.
void spin(int ms)
{
    QElapsedTimer t;
    t.start();
    // The time is a minimum. processEvents returns early when the queue is empty, so the loop
    // keeps polling until the time is up and also catches events posted meanwhile.
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The chain as a window holds it: source -> cache -> output, plus what the output reported.
struct Chain
{
    // Declared in the order the sound flows, so that a Chain going out of scope destroys the
    // output first, then the cache, then the source. Tests that need another order reset the
    // pointers themselves.
    std::unique_ptr<Mp3In> in = std::make_unique<Mp3In>();
    std::unique_ptr<AudioCache> cache = std::make_unique<AudioCache>();
    std::unique_ptr<AudioOut> out = std::make_unique<AudioOut>();

    int doneCount = 0;
    bool played = false;
    QString doneError;
    // Milliseconds from the last start of clock to the end event; -1 until one arrives.
    qint64 doneAtMs = -1;
    // Starts as Paused, a value no test expects, so a handler that never ran cannot pass for one
    // that saw Idle.
    AudioOut::AudioStatus statusInDone = AudioOut::Paused;
    // This list and the next two grow together, one entry for each progress event delivered, so
    // equal indexes belong to the same event.
    QList<qint64> progressPositions;
    QList<AudioOut::AudioStatus> statusInProgress;
    QList<int> progressRates;
    QElapsedTimer clock;

    Chain()
    {
        cache->setInput(in.get());
        out->setInput(cache.get());
        // The handlers keep the address of this Chain, so it must stay where it was built. With
        // the output as context object, the connections end when the output is destroyed.
        QObject::connect(out.get(), &AudioOut::progress, out.get(), [this] {
            // A test may have reset the cache while the output plays on; -1 then stands in for the
            // position, and likewise for the rate below.
            progressPositions.append(cache ? cache->Position() : -1);
            statusInProgress.append(out->Status());
            progressRates.append(cache ? cache->SampleRate() : -1);
        });
        QObject::connect(out.get(), &AudioOut::done, out.get(), [this](bool ok, const QString &error) {
            ++doneCount;
            played = ok;
            doneError = error;
            doneAtMs = clock.elapsed();
            statusInDone = out->Status();
        });
        clock.start();
    }
};

} // namespace

// Qt Test calls each _data slot first and then runs the slot of the same name once per row. A
// failed check returns from the slot at once, so cleanup has to sit in destructors, as it does
// with the local Chain.
class TstAudio : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void decodeInfo_data();
    void decodeInfo();
    void invalidSource_data();
    void invalidSource();
    void playsToEnd_data();
    void playsToEnd();
    void stopDuringPlayback_data();
    void stopDuringPlayback();
    void stopDropsEventsAlreadyQueued_data();
    void stopDropsEventsAlreadyQueued();
    void stopWhenIdleIsHarmless();
    void runWhilePlayingDoesNotRestart();
    void destroyWhilePlaying();
    void sourceAndCacheDestroyedWhilePlaying();
    void noSoundDevice();
};

void TstAudio::decodeInfo_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("seconds");

    // Sample.mp3 lasts 3.6 s: whole seconds are rounded, not cut.
    QTest::newRow("tone from memory") << fixture("tone1s.mp3") << "data" << 22050 << 1 << 1;
    QTest::newRow("tone from stream") << fixture("tone1s.mp3") << "stream" << 22050 << 1 << 1;
    QTest::newRow("tone from file") << fixture("tone1s.mp3") << "file" << 22050 << 1 << 1;
    QTest::newRow("shipped sample from file") << shippedSample() << "file" << 44100 << 2 << 4;
    QTest::newRow("shipped sample from stream") << shippedSample() << "stream" << 44100 << 2 << 4;
    QTest::newRow("tone copied for other tests")
        << TestEnv::buildDir() + "/testdata/tone1s.mp3" << "file" << 22050 << 1 << 1;
}

// Loads the same recording by one of three ways and expects the same format from each. A source
// must know its format as soon as it is set, without any playback.
void TstAudio::decodeInfo()
{
    QFETCH(QString, path);
    QFETCH(QString, how);
    QFETCH(int, rate);
    QFETCH(int, channels);
    QFETCH(int, seconds);

    Mp3In in;
    QCOMPARE(in.TotalTime(), 0);
    QVERIFY(!in.formatKnown());
    QBuffer buffer;
    if (how == "data") {
        in.setData(readAll(path));
    } else if (how == "stream") {
        buffer.setData(readAll(path));
        buffer.open(QIODevice::ReadOnly);
        // Any position other than 0 will do: the comparison after setStream then shows that the
        // caller's read position is left as it was.
        buffer.seek(17);
        in.setStream(&buffer);
        QCOMPARE(buffer.pos(), qint64(17));
    } else {
        in.setFileName(path);
    }
    QVERIFY2(in.lastError().isEmpty(), qPrintable(in.lastError()));
    QVERIFY(in.formatKnown());
    QCOMPARE(in.SampleRate(), rate);
    QCOMPARE(in.Channels(), channels);
    QCOMPARE(in.BitsPerSample(), 16);
    QCOMPARE(in.TotalTime(), seconds);
}

void TstAudio::invalidSource_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("errorPart");

    QByteArray noise(64 * 1024, Qt::Uninitialized);
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    QRandomGenerator gen(12345);
    for (auto &c : noise)
        c = char(gen.bounded(256));
    // Noise with no byte 0xFF cannot hold a frame sync.
    QByteArray noSync = noise;
    for (auto &c : noSync)
        if (uchar(c) == 0xFF)
            c = 0x7F;
    const QByteArray text = QByteArray("This is a text, not a recording.\r\n").repeated(200);

    QTest::newRow("empty data") << QByteArray() << QString() << "empty";
    QTest::newRow("text") << text << QString() << "no MP3 sound";
    QTest::newRow("random bytes") << noise << QString() << "no MP3 sound";
    QTest::newRow("bytes without frame sync") << noSync << QString() << "no MP3 sound";
    // A filled file column makes the test use setFileName; the other rows leave it empty and go
    // through setData, which is how empty data can be a case of its own.
    QTest::newRow("missing file") << QByteArray() << "/nonexistent/Sample.mp3" << "does not exist";
}

// A bad source is reported twice: by the source itself when it is set, and by the output when Run
// is tried. Run returns false and still leads to one done event with ok false, so a caller waiting
// for the end is not left waiting.
void TstAudio::invalidSource()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, file);
    QFETCH(QString, errorPart);

    Chain c;
    QElapsedTimer t;
    t.start();
    if (file.isEmpty())
        c.in->setData(data);
    else
        c.in->setFileName(file);
    QVERIFY(!c.in->formatKnown());
    QCOMPARE(c.in->TotalTime(), 0);
    QVERIFY2(c.in->lastError().contains(errorPart), qPrintable(c.in->lastError()));

    // Playing it fails at once with the same text, and the end event still follows.
    QVERIFY(!c.out->Run());
    QCOMPARE(c.out->lastError(), c.in->lastError());
    QCOMPARE(c.out->Status(), AudioOut::Idle);
    QCOMPARE(c.doneCount, 0);   // delivered through the event loop, not inside Run
    QTRY_COMPARE_WITH_TIMEOUT(c.doneCount, 1, 1000);
    QVERIFY(!c.played);
    QCOMPARE(c.doneError, c.in->lastError());
    QVERIFY(c.progressPositions.isEmpty());
    QVERIFY2(t.elapsed() < 1500, "an invalid source must not hang");
    // Gives a second end event the time to show up before the count is checked again.
    spin(100);
    QCOMPARE(c.doneCount, 1);
}

void TstAudio::playsToEnd_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("from memory") << "data";
    QTest::newRow("from file") << "file";
    QTest::newRow("caller's buffer changed while playing") << "changed";
}

void TstAudio::playsToEnd()
{
    QFETCH(QString, how);

    Chain c;
    QByteArray bytes = readAll(fixture("tone1s.mp3"));
    if (how == "file")
        c.in->setFileName(fixture("tone1s.mp3"));
    else
        c.in->setData(bytes);
    QCOMPARE(c.cache->SampleRate(), 0);   // no format before the first run

    // Restarted here so that doneAtMs counts from Run and leaves out the time spent reading the
    // fixture.
    c.clock.restart();
    QVERIFY2(c.out->Run(), qPrintable(c.out->lastError()));
    QCOMPARE(c.out->Status(), AudioOut::Playing);
    // Overwrites the caller's array once playback has begun. The full length and the steady
    // progress checked below must still hold, so the source may not depend on the caller's later
    // contents.
    if (how == "changed")
        bytes.fill('\0');

    QTRY_VERIFY_WITH_TIMEOUT(c.doneCount > 0, 4000);
    QVERIFY2(c.played, qPrintable(c.doneError));
    QVERIFY(c.doneError.isEmpty());
    // The status has to be Idle already inside the done handler, not just after it returns.
    QCOMPARE(c.statusInDone, AudioOut::Idle);
    QCOMPARE(c.out->Status(), AudioOut::Idle);
    // The dummy device plays in real time: a 1 s recording takes about 1 s.
    QVERIFY2(c.doneAtMs >= 900 && c.doneAtMs <= 2000, qPrintable(QString::number(c.doneAtMs)));

    // 1 s of mono 16-bit sound at 22050 Hz, every byte delivered.
    QCOMPARE(c.cache->Position(), qint64(22050 * 2));
    QCOMPARE(c.cache->SampleRate(), 22050);
    QCOMPARE(c.cache->Channels(), 1);
    QCOMPARE(c.cache->BitsPerSample(), 16);

    QVERIFY2(c.progressPositions.size() >= 5, qPrintable(QString::number(c.progressPositions.size())));
    // Strictly greater: each progress event must find new bytes delivered since the one before.
    for (int i = 1; i < c.progressPositions.size(); ++i)
        QVERIFY(c.progressPositions[i] > c.progressPositions[i - 1]);
    QVERIFY(c.progressPositions.first() > 0);
    // Position counts bytes: 22050 samples of 2 bytes make 44100. The last progress event must
    // already see all of them.
    QCOMPARE(c.progressPositions.last(), qint64(22050 * 2));
    for (auto s : c.statusInProgress)
        QCOMPARE(s, AudioOut::Playing);
    for (int r : c.progressRates)
        QCOMPARE(r, 22050);

    // Exactly one end event, and nothing after it.
    const auto progressCount = c.progressPositions.size();
    spin(300);
    QCOMPARE(c.doneCount, 1);
    QCOMPARE(c.progressPositions.size(), progressCount);

    if (how != "data")
        return;
    // The same chain plays again from the start.
    c.clock.restart();
    QVERIFY(c.out->Run());
    // The first run left the position at 44100, so a smaller value right after Run shows that the
    // count began again.
    QVERIFY(c.cache->Position() < 22050 * 2);
    // The counter carries on from the first run, hence 2.
    QTRY_VERIFY_WITH_TIMEOUT(c.doneCount == 2, 4000);
    QVERIFY(c.played);
    QCOMPARE(c.cache->Position(), qint64(22050 * 2));
}

void TstAudio::stopDuringPlayback_data()
{
    QTest::addColumn<bool>("insideProgress");
    QTest::newRow("stop from the caller") << false;
    QTest::newRow("stop inside a progress handler") << true;
}

// Stop must end the run quickly and silently: no done event, no further progress and no error
// text, whether it is called from outside or from within a handler of the output's own signal.
void TstAudio::stopDuringPlayback()
{
    QFETCH(bool, insideProgress);

    Chain c;
    c.in->setFileName(shippedSample());
    if (insideProgress) {
        QObject::connect(c.out.get(), &AudioOut::progress, c.out.get(), [&c] {
            // Qt calls handlers in the order they were connected, so Chain's own has already added
            // this event: Stop runs inside the third one. Testing for equality keeps it to one
            // call.
            if (c.progressPositions.size() == 3)
                c.out->Stop();
        });
    }
    QVERIFY2(c.out->Run(), qPrintable(c.out->lastError()));
    QElapsedTimer t;
    t.start();
    if (insideProgress) {
        // Waits on the status, since a stopped run sends no done event to wait for.
        QTRY_COMPARE_WITH_TIMEOUT(c.out->Status(), AudioOut::Idle, 3000);
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(c.progressPositions.size() >= 2, 2000);
        QElapsedTimer s;
        s.start();
        c.out->Stop();
        QVERIFY2(s.elapsed() < 500, "Stop waits only for the output's thread to end");
        QCOMPARE(c.out->Status(), AudioOut::Idle);
    }
    // Tells a stop from a natural end, which would also leave the status Idle but not before about
    // 3.6 s.
    QVERIFY2(t.elapsed() < 2500, "the 3.6 s sample must not have played to its end");
    const auto progressCount = c.progressPositions.size();
    spin(600);
    QCOMPARE(c.doneCount, 0);
    QCOMPARE(c.progressPositions.size(), progressCount);
    QCOMPARE(c.out->Status(), AudioOut::Idle);
    QVERIFY(c.out->lastError().isEmpty());
}

void TstAudio::stopDropsEventsAlreadyQueued_data()
{
    QTest::addColumn<int>("blockMs");
    // Without the event loop the output's events pile up in the queue: progress events
    // after a short while, the end event too after the whole recording.
    QTest::newRow("progress events queued") << 300;
    QTest::newRow("end event queued") << 1600;
}

void TstAudio::stopDropsEventsAlreadyQueued()
{
    QFETCH(int, blockMs);

    Chain c;
    c.in->setFileName(fixture("tone1s.mp3"));
    QVERIFY(c.out->Run());
    // Blocks this thread together with its event loop, while the output's own thread plays on and
    // posts events. At 300 ms the 1 s tone is still sounding; at 1600 ms it is over.
    QThread::msleep(blockMs);
    // Until the end event is delivered the run still counts as playing.
    QCOMPARE(c.out->Status(), AudioOut::Playing);
    c.out->Stop();
    QCOMPARE(c.out->Status(), AudioOut::Idle);
    // Would deliver whatever Stop had left in the queue. No events were processed before Stop, so
    // even the earliest progress event must be gone.
    spin(300);
    QCOMPARE(c.doneCount, 0);
    QVERIFY(c.progressPositions.isEmpty());
}

void TstAudio::stopWhenIdleIsHarmless()
{
    Chain c;
    c.out->Stop();   // never ran, no input format yet
    c.out->Stop();
    QCOMPARE(c.out->Status(), AudioOut::Idle);

    c.in->setFileName(fixture("tone1s.mp3"));
    QVERIFY(c.out->Run());
    QTRY_COMPARE_WITH_TIMEOUT(c.doneCount, 1, 4000);
    c.out->Stop();   // after the end
    QCOMPARE(c.out->Status(), AudioOut::Idle);
    // A Stop after the natural end must neither repeat the end event nor add one.
    spin(200);
    QCOMPARE(c.doneCount, 1);

    AudioOut bare;   // no input at all
    bare.Stop();
    QCOMPARE(bare.Status(), AudioOut::Idle);
}

void TstAudio::runWhilePlayingDoesNotRestart()
{
    Chain c;
    c.in->setFileName(fixture("tone1s.mp3"));
    QVERIFY(c.out->Run());
    QTRY_VERIFY_WITH_TIMEOUT(c.progressPositions.size() >= 2, 2000);
    const qint64 before = c.cache->Position();
    // Unlike a Run that fails on a bad source, this refusal sends no done event: the count below
    // ends at 1, with played true, and that one belongs to the first run.
    QVERIFY(!c.out->Run());
    QVERIFY(c.out->lastError().contains("already playing"));
    QCOMPARE(c.out->Status(), AudioOut::Playing);
    QVERIFY(c.cache->Position() >= before);   // not back at the start
    QTRY_COMPARE_WITH_TIMEOUT(c.doneCount, 1, 4000);
    QVERIFY(c.played);
    spin(200);
    QCOMPARE(c.doneCount, 1);
}

void TstAudio::destroyWhilePlaying()
{
    Chain c;
    // The longer sample leaves well over a second to play when the output is destroyed, so the end
    // cannot be mistaken for a natural one.
    c.in->setFileName(shippedSample());
    QVERIFY(c.out->Run());
    QTRY_VERIFY_WITH_TIMEOUT(c.progressPositions.size() >= 2, 2000);
    QElapsedTimer t;
    t.start();
    c.out.reset();
    QVERIFY2(t.elapsed() < 500, "destruction stops the playback at once");
    spin(300);
    QCOMPARE(c.doneCount, 0);

    // A new output works after the old one went away mid-run.
    Chain d;
    d.in->setFileName(fixture("tone1s.mp3"));
    QVERIFY(d.out->Run());
    QTRY_COMPARE_WITH_TIMEOUT(d.doneCount, 1, 4000);
    QVERIFY(d.played);
}

void TstAudio::sourceAndCacheDestroyedWhilePlaying()
{
    // A window destroys its components in creation order: the source and the cache may go
    // before the output that still plays from them.
    Chain c;
    c.in->setData(readAll(fixture("tone1s.mp3")));
    QVERIFY(c.out->Run());
    QTRY_VERIFY_WITH_TIMEOUT(!c.progressPositions.isEmpty(), 2000);
    // The source goes first, while the cache still has it as input, and then the cache goes while
    // the output has it as input. The run must still reach its end and report success.
    c.in.reset();
    c.cache.reset();
    QTRY_COMPARE_WITH_TIMEOUT(c.doneCount, 1, 4000);
    QVERIFY(c.played);
    // Without a cache the output cannot run again; it says so.
    QVERIFY(!c.out->Run());
    QVERIFY(c.out->lastError().contains("no input"));
    QTRY_COMPARE_WITH_TIMEOUT(c.doneCount, 2, 1000);
    QVERIFY(!c.played);
}

void TstAudio::noSoundDevice()
{
    // No output may be alive here, so the sound system starts afresh with the bad driver.
    const QByteArray saved = qgetenv("SDL_AUDIODRIVER");
    qputenv("SDL_AUDIODRIVER", "no-such-driver");
    // Puts the driver back on every way out, including a failed check. It is declared before the
    // Chain, so the Chain is destroyed first, with the bad driver still set.
    auto restore = qScopeGuard([&] { qputenv("SDL_AUDIODRIVER", saved); });

    Chain c;
    c.in->setFileName(fixture("tone1s.mp3"));
    // Shows that the recording itself is good, so the failure of Run below comes from the sound
    // system.
    QVERIFY(c.in->formatKnown());
    QVERIFY(!c.out->Run());
    QVERIFY2(c.out->lastError().startsWith("The sound system cannot be started"), qPrintable(c.out->lastError()));
    QCOMPARE(c.out->Status(), AudioOut::Idle);
    QTRY_COMPARE_WITH_TIMEOUT(c.doneCount, 1, 1000);
    QVERIFY(!c.played);
    QCOMPARE(c.doneError, c.out->lastError());
    c.out->Stop();
    QCOMPARE(c.doneCount, 1);
}

int main(int argc, char **argv)
{
    // Built before the application object and destroyed after it, so the test environment covers
    // the application's whole life.
    TestEnv env;
    QCoreApplication app(argc, argv);
    TstAudio t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_audio.moc"
