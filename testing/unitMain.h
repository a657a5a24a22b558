#pragma once
#include "TestModel.h"

#include <QBuffer>
#include <QDialog>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>

namespace Ui { class formMain; }
class AudioCache;
class AudioOut;
class Mp3In;
class QListWidget;
class RadioGroup;

// The test window, shown modally by the tests page. It builds the test model when shown,
// shows one task group at a time, plays a group's recording once, runs the group and test
// clocks, and scores and stores the test when it closes.
class TformMain : public QDialog
{
    Q_OBJECT
public:
    explicit TformMain(QWidget *parent = nullptr);
    ~TformMain() override;

    Ui::formMain *ui() const { return m_ui.get(); }
    void WMLangChange();

    // Assembles the model from the variant's datasets and starts the test.
    void FormShow();
    // Shows group CurrentTaskGroup of the section (one of Sections).
    void DecodeShowTask(TTaskBigGroups &ATaskBigGroup);

    // Navigation, answering and clocks.
    void sBitBtn1Click();
    void sBitBtn2Click();
    void sBitBtn3Click();
    void sListBoxClick(int section, int row);
    void sRadioGroup1Click(QObject *sender);
    void Timer1Timer();
    void Timer2Timer();

    // Audio events.
    void DXAudioOut1Done(bool played, const QString &errorText);
    void DXAudioOut1Progress();
    void AudioWatchdogTimeout();

    // Key-down of the question view: Tab sends the focus to ">>", Shift+Tab to the stop
    // before the view; the key is left unchanged and goes on to the view.
    void RichViewEdit1KeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift);

    // End of the test: whether the window may close, and the scoring and storing.
    bool FormCloseQuery();
    void FormClose();

    QTimer *Timer1 = nullptr;   // group clock, one tick a second
    QTimer *Timer2 = nullptr;   // test clock, one tick a second
    Mp3In *MP3In1 = nullptr;
    AudioCache *AudioCache1 = nullptr;
    AudioOut *DSAudioOut1 = nullptr;
    QBuffer contentms;          // the material of the group on screen

    // The clock both clocks read (milliseconds, monotonic); tests replace it.
    void setClock(std::function<qint64()> nowMs);
    // The store of a scored test; SaveResult unless replaced (tests).
    using StoreFunction = std::function<void(const SectionScore (&)[MaxSections], QString &ResultId)>;
    // What completes a result whose row an earlier, failed store already wrote: its answers
    // and keys, the journal and the post (SaveAnswers and the hooks unless replaced).
    using CompleteFunction = std::function<void(const QString &ResultId, const SectionScore (&)[MaxSections])>;
    // Opens the certificate data of the stored result (OpenCertificateData unless replaced).
    using CertificateFunction = std::function<void(const QString &IdsExpr)>;
    void setEndingHooks(StoreFunction store, CompleteFunction complete, CertificateFunction certificate);
    // Id of the result stored for this sitting; empty until stored.
    QString storedResultId() const { return m_resultId; }
    bool audioPlaying() const;
    // Seconds left as the test clock shows them: H:MM:SS.
    static QString TimeLeftText(int seconds);
    // Seconds beyond a recording's length after which a playback that never ended is
    // stopped and counted as played.
    static constexpr int AudioWatchdogSlackSeconds = 10;

protected:
    void customEvent(QEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

public Q_SLOTS:
    void reject() override;

private:
    void SelectCurrentGroupItem();
    void showCounters();
    void repaintLists();
    QListWidget *sectionList(int s) const;
    RadioGroup *radioGroup(int t) const;
    TTaskGroup *groupOnScreen();
    QString memberText(const QString &field) const;
    void showTitle();
    void appendJoined(int anchorItem, const QByteArray &rtf);
    // Scrolls the question view so that task t of the group on screen shows whole (or from
    // its top, when it is higher than the view).
    void showTaskInView(int t);

    void startGroupClock();
    void stopGroupClock();
    void startTestClock(int limitSeconds);
    void stopTestClock();
    void showTestClock();

    void storeResult(const SectionScore (&scores)[MaxSections]);
    QString findStoredRow() const;

    std::unique_ptr<Ui::formMain> m_ui;
    std::function<qint64()> m_now;
    StoreFunction m_store;
    CompleteFunction m_complete;
    CertificateFunction m_certificate;
    QTimer m_audioWatchdog;
    // Where each task of the group on screen lies in the question view: the document
    // positions of its first and its last paragraph (-1: no such task).
    struct TaskSpan
    {
        int first = -1, last = -1;
    };
    TaskSpan m_taskSpans[MaxTasksPerGroup];
    QString m_baseTitle;
    QString m_titleName;   // the examinee's name, added to the caption

    // The group whose recording plays.
    int m_playSection = 0, m_playGroup = 0;
    // The group clock: the group it counts for, and where its current run began.
    int m_clockSection = 0, m_clockGroup = 0;
    qint64 m_groupRunStart = 0, m_groupRunBase = 0;
    // The test clock's start.
    qint64 m_testStart = 0;

    // One sitting's end: the stored result, the shown message, the store's start time.
    bool m_inCloseQuery = false;
    bool m_timeUpInQuery = false;
    bool m_inClose = false;
    bool m_sittingOpen = false;
    bool m_messageShown = false;
    bool m_storeAttempted = false;
    QString m_resultId;
    QString m_storeStamp;
};

extern TformMain *formMain;
