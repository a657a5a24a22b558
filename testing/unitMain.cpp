#include "unitMain.h"
#include "MonotonicClock.h"

#include "KeyboardAccess.h"
#include "Maximize.h"
#include "Messages.h"
#include "RadioGroup.h"
#include "SectionListDelegate.h"
#include "audio/AudioChain.h"
#include "resources/ImageResources.h"
#include "richtext/RichView.h"
#include "richtext/RichViewEdit.h"
#include "ui_formMain.h"
#include "unitConnector.h"
#include "unitLang.h"
#include "unitSplashMain.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDate>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QMessageBox>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <cmath>
#include <stdexcept>

TformMain *formMain = nullptr;

namespace {

// The hour-glass for the life of a scope.
struct WaitCursor
{
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { release(); }
    void release()
    {
        if (on)
            QApplication::restoreOverrideCursor();
        on = false;
    }
    bool on = true;
};

FbDataSet &boundDataSet(DataSource *source, const char *what)
{
    FbDataSet *ds = source ? source->dataSet() : nullptr;
    if (!ds)
        throw std::runtime_error(std::string("The ") + what + " list is not open.");
    return *ds;
}

// The answer group's task position from its name ("sRadioGroup17" gives 17), 1 when the
// name holds no number there.
int taskPositionFromName(const QString &name)
{
    bool ok = false;
    const int t = name.mid(11, 2).toInt(&ok);
    return ok ? t : 1;
}

} // namespace

TformMain::TformMain(QWidget *parent) : QDialog(parent), m_ui(std::make_unique<Ui::formMain>()), m_now(MonotonicMs)
{
    InitImageResources();
    m_ui->setupUi(this);
    // The test fills the screen.
    Maximize(this);
    // The banner names the maker's web page in its hint.
    m_ui->Image1->setToolTip(TformSplashMain::MakerWebPage.toString());
    // The text material starts 140 pixels high and the section lists 203 pixels wide; the
    // question view and the centre take the rest.
    m_ui->sSplitter2->setSizes({140, qMax(1, height() - 140)});
    m_ui->sSplitter1->setSizes({qMax(1, width() - 203), 203});
    RegisterLanguageWindow(this);
    m_baseTitle = windowTitle();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TformMain::Timer1Timer);
    connect(Timer2, &QTimer::timeout, this, &TformMain::Timer2Timer);

    const AudioChain audio = MakeAudioChain(this);
    MP3In1 = audio.MP3In1;
    AudioCache1 = audio.AudioCache1;
    DSAudioOut1 = audio.DSAudioOut1;
    connect(DSAudioOut1, &AudioOut::done, this, &TformMain::DXAudioOut1Done);
    connect(DSAudioOut1, &AudioOut::progress, this, &TformMain::DXAudioOut1Progress);
    m_audioWatchdog.setSingleShot(true);
    connect(&m_audioWatchdog, &QTimer::timeout, this, &TformMain::AudioWatchdogTimeout);

    m_ui->RichViewEdit1->setRichStyle(RichStyleSheet(QStringLiteral("Times New Roman"), 12, true));
    m_ui->RichView1->setRichStyle(RichStyleSheet(QStringLiteral("Arial"), 10, false));
    m_ui->RichViewEdit1->installEventFilter(this);

    for (int s = 1; s <= MaxSections; ++s) {
        QListWidget *list = sectionList(s);
        list->setItemDelegate(new SectionListDelegate(
            [s](int row) { return Section(s).hasGroup(row + 1) && Section(s).group(row + 1).complete(); }, list));
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setUniformItemSizes(true);
        // Lines are chosen by click only, so the selection always stands for the group on screen.
        list->setFocusPolicy(Qt::NoFocus);
        list->viewport()->installEventFilter(this);
        connect(list, &QListWidget::itemClicked, this,
                [this, s, list](QListWidgetItem *item) { sListBoxClick(s, list->row(item)); });
    }
    for (int t = 1; t <= MaxTasksPerGroup; ++t) {
        RadioGroup *rg = radioGroup(t);
        connect(rg, &RadioGroup::clicked, this, [this, rg](int) { sRadioGroup1Click(rg); });
    }
    // From the keyboard: Tab runs "<<", ">>", the answer groups of the tasks on screen (each
    // one stop: its chosen option, or its first), the finish button. The area holding the
    // answer groups is no stop of its own (it would show no focus); a group reached by Tab
    // is scrolled into view.
    m_ui->sScrollBox1->setFocusPolicy(Qt::NoFocus);
    KeyboardAccess::MakePressable(m_ui->sBitBtn3);
    KeyboardAccess::MarkFocus(m_ui->sBitBtn2);
    // The material and the question view are read from the keyboard too: each is a Tab stop
    // between "<<" and ">>" (the text before its questions, so that Tab in the question view
    // going on to ">>" is the next stop), scrolls with the arrows, the Page keys, Home and
    // End, and shows its focus by a frame. Neither takes typing.
    KeyboardAccess::FrameFocus(m_ui->RichView1);
    KeyboardAccess::FrameFocus(m_ui->RichViewEdit1);
    KeyboardAccess::SetTabOrder({m_ui->sBitBtn1, m_ui->RichView1, m_ui->RichViewEdit1, m_ui->sBitBtn2});
    // A task reached from the keyboard is brought into view in the answer area, and its
    // question with all four options in the question view.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (!now || !m_ui->sScrollBox1->widget()->isAncestorOf(now))
            return;
        QWidget *group = now->parentWidget() ? now->parentWidget() : now;
        m_ui->sScrollBox1->ensureWidgetVisible(group, 0, 0);
        if (qobject_cast<RadioGroup *>(group))
            showTaskInView(taskPositionFromName(group->objectName()));
    });
    connect(m_ui->sBitBtn1, &QPushButton::clicked, this, &TformMain::sBitBtn1Click);
    connect(m_ui->sBitBtn2, &QPushButton::clicked, this, &TformMain::sBitBtn2Click);
    connect(m_ui->sBitBtn3, &QPushButton::clicked, this, &TformMain::sBitBtn3Click);
}

TformMain::~TformMain()
{
    // A recording that still plays is stopped without an end event.
    m_audioWatchdog.stop();
    if (DSAudioOut1 && DSAudioOut1->Status() == AudioOut::Playing)
        DSAudioOut1->Stop();
}

void TformMain::WMLangChange()
{
    TranslateForm(this);
    // The caption comes from the language file; the examinee's name stays added to it.
    m_baseTitle = windowTitle();
    showTitle();
}

void TformMain::showTitle()
{
    setWindowTitle(m_titleName.isEmpty() ? m_baseTitle : m_baseTitle + QStringLiteral(" - ") + m_titleName);
}

void TformMain::customEvent(QEvent *e)
{
    if (e->type() == WM_LANGCHANGE)
        WMLangChange();
    else
        QDialog::customEvent(e);
}

void TformMain::setClock(std::function<qint64()> nowMs) { m_now = nowMs ? std::move(nowMs) : MonotonicMs; }

void TformMain::setEndingHooks(StoreFunction store, CompleteFunction complete, CertificateFunction certificate)
{
    m_store = std::move(store);
    m_complete = std::move(complete);
    m_certificate = std::move(certificate);
}

bool TformMain::audioPlaying() const { return DSAudioOut1->Status() == AudioOut::Playing; }

QListWidget *TformMain::sectionList(int s) const
{
    switch (s) {
    case 1: return m_ui->sListBox2;
    case 2: return m_ui->sListBox3;
    default: return m_ui->sListBox4;
    }
}

RadioGroup *TformMain::radioGroup(int t) const
{
    return findChild<RadioGroup *>(QStringLiteral("sRadioGroup%1").arg(t));
}

TTaskGroup *TformMain::groupOnScreen()
{
    TTaskBigGroups &section = Section(CurrentSection);
    return section.hasGroup(section.CurrentTaskGroup) ? &section.group(section.CurrentTaskGroup) : nullptr;
}

// ---- Assembly ------------------------------------------------------------------------

void TformMain::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // A test is built only when a variant has been loaded; the window shown without one
    // (its layout alone) holds no test.
    FbDataSet *groups = formConnector && formConnector->dtsrGroup ? formConnector->dtsrGroup->dataSet() : nullptr;
    if (!e->spontaneous() && groups && groups->isOpen())
        FormShow();
}

void TformMain::FormShow()
{
    // A new sitting: nothing of an earlier test survives.
    if (audioPlaying())
        DSAudioOut1->Stop();
    m_audioWatchdog.stop();
    stopGroupClock();
    Timer2->stop();
    m_resultId.clear();
    m_storeStamp.clear();
    m_storeAttempted = false;
    m_messageShown = false;
    m_timeUpInQuery = false;
    m_playSection = m_playGroup = 0;

    m_ui->sLabel9->setText(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
    const QString name = (memberText(QStringLiteral("lastname")) + u' ' + memberText(QStringLiteral("firstname"))).trimmed();
    m_ui->sLabel10->setText(name);
    m_titleName = name;
    showTitle();

    FbDataSet &groups = boundDataSet(formConnector ? formConnector->dtsrGroup : nullptr, "section");
    FbDataSet &tasks = boundDataSet(formConnector ? formConnector->dtsrTestTask : nullptr, "task");
    ReadSections(groups, tasks);

    QStringList lines[MaxSections];
    NumberSections(lines);
    for (int s = 1; s <= MaxSections; ++s) {
        sectionList(s)->clear();
        sectionList(s)->addItems(lines[s - 1]);
    }

    CurrentSection = 1;
    Section(1).CurrentTaskGroup = 1;
    RecountAnswers();
    showCounters();
    for (int t = 1; t <= MaxTasksPerGroup; ++t)
        radioGroup(t)->setItemIndex(-1);
    m_sittingOpen = true;

    const int c1 = Section(1).taskCount(), c2 = Section(2).taskCount(), c3 = Section(3).taskCount();
    const int total = c1 + c2 + c3;
    Messages::ShowText(Messages::Format(QStringLiteral("BeginInfo"), {total, c1, c2, c3}), QStringLiteral("Attention"),
                       MsgBox::Icon::Information, true);

    // The test clock starts once the examinee has read the start message.
    startTestClock(total * SecondsPerTask + ExtraTestSeconds);
    DecodeShowTask(Section(CurrentSection));
    SelectCurrentGroupItem();
}

QString TformMain::memberText(const QString &field) const
{
    FbDataSet *ds = formConnector && formConnector->dtsrMember ? formConnector->dtsrMember->dataSet() : nullptr;
    if (!ds || !ds->isOpen() || ds->isEmpty())
        return QString();
    return ds->fieldByName(field).asString();
}

// ---- Display -------------------------------------------------------------------------

void TformMain::appendJoined(int anchorItem, const QByteArray &rtf)
{
    RichViewEdit *q = m_ui->RichViewEdit1;
    const int first = q->LineCount();
    if (rtf.isEmpty() || !q->LoadRTF(rtf))
        return;
    q->Format();
    // Only the paragraph break between the prefix and the fragment: join them on one line.
    q->SetSelectionBounds(anchorItem, q->GetOffsAfterItem(anchorItem), first, q->GetOffsBeforeItem(first));
    if (q->GetSelText().trimmed().isEmpty())
        q->DeleteSelection();
}

void TformMain::DecodeShowTask(TTaskBigGroups &ATaskBigGroup)
{
    // A recording always plays to its end in its own group.
    if (audioPlaying())
        return;

    WaitCursor cursor;
    repaintLists();
    stopGroupClock();

    RichViewEdit *q = m_ui->RichViewEdit1;
    q->BeginUpdate();
    q->SetReadOnly(false);
    q->Clear();
    q->DeleteUnusedStyles();
    q->Format();
    contentms.close();
    contentms.setData(QByteArray());

    for (TaskSpan &span : m_taskSpans)
        span = TaskSpan();

    const int g = ATaskBigGroup.CurrentTaskGroup;
    if (!ATaskBigGroup.hasGroup(g)) {
        // An empty section: nothing of a group is shown.
        m_ui->RichView1->hide();
        m_ui->panlSound->hide();
        for (int t = 1; t <= MaxTasksPerGroup; ++t)
            radioGroup(t)->hide();
        m_ui->sBitBtn2->setFocus(Qt::OtherFocusReason);
        m_ui->sGauge1->setMaximum(0);
        m_ui->sGauge1->setProgress(0);
        m_ui->sLabel1->setText(QString());
        q->Format();
        q->ScrollTo(0);
        q->SetReadOnly(true);
        q->EndUpdate();
        return;
    }

    TTaskGroup &group = ATaskBigGroup.group(g);
    FbDataSet &tasks = boundDataSet(formConnector ? formConnector->dtsrTestTask : nullptr, "task");
    const int sectionNo = int(&ATaskBigGroup - Sections) + 1;

    bool playNow = false;
    if (!group.MaterialId.isEmpty()) {
        if (tasks.locate(QStringLiteral("testmaterialid"), group.MaterialId))
            contentms.setData(tasks.fieldByName(QStringLiteral("content")).asBytes());
        if (group.Kind == QLatin1String("text")) {
            m_ui->panlSound->hide();
            m_ui->RichView1->show();
            RichView *v = m_ui->RichView1;
            v->BeginUpdate();
            v->Clear();
            v->DeleteUnusedStyles();
            v->Format();
            v->LoadRTF(contentms.data());
            v->Format();
            v->ScrollTo(0);
            v->EndUpdate();
        } else if (group.Kind == QLatin1String("sound")) {
            m_ui->RichView1->hide();
            m_ui->panlSound->show();
            m_ui->sProgressBar1->setValue(0);
            MP3In1->setData(contentms.data());
            m_ui->sProgressBar1->setMaximum(MP3In1->TotalTime());
            playNow = !group.AudioPlayed;
        }
    } else {
        m_ui->RichView1->hide();
        m_ui->panlSound->hide();
    }

    static const char *const optionFields[] = {"answera", "answerb", "answerc", "answerd"};
    static const char *const optionPrefixes[] = {"A) ", "B) ", "C) ", "D) "};
    QWidget *focusTarget = nullptr;
    for (int t = 1; t <= group.TaskCount; ++t) {
        const TTaskItem &task = group.task(t);
        const bool found = tasks.locate(QStringLiteral("id"), task.Id);
        const auto blob = [&](const char *field) {
            return found ? tasks.fieldByName(QLatin1String(field)).asBytes() : QByteArray();
        };
        // The task's text runs from the paragraph its number begins to the last paragraph of
        // its options or ending; what later tasks add and join lies after it.
        TaskSpan &span = m_taskSpans[t - 1];
        span.first = q->document()->lastBlock().position();
        q->Add(QString::number(task.Number) + QStringLiteral(". "), 0);
        q->Format();
        appendJoined(q->LineCount() - 1, blob("question"));
        for (int o = 0; o < 4; ++o) {
            q->AddNL(QLatin1String(optionPrefixes[o]), 0, 0);
            appendJoined(q->LineCount() - 1, blob(optionFields[o]));
        }
        const QByteArray ending = blob("questionending");
        if (!ending.isEmpty())
            q->LoadRTF(ending);
        span.last = q->document()->lastBlock().position();
        // One empty line; the next task's number continues the second paragraph.
        q->AddNL(QString(), 0, 0);
        q->AddNL(QString(), 0, 0);

        RadioGroup *rg = radioGroup(t);
        rg->show();
        rg->setTitle(QString::number(task.Number));
        rg->setItemIndex(task.Answer);
        // The task's Tab stop is its chosen option, or its first; the arrows reach the others.
        const int stop = task.Answer >= 0 && task.Answer < rg->count() ? task.Answer : 0;
        for (int o = 0; o < rg->count(); ++o)
            rg->button(o)->setFocusPolicy(o == stop ? Qt::StrongFocus : Qt::ClickFocus);
        if (t == 1)
            focusTarget = rg->button(stop);
    }
    for (int t = group.TaskCount + 1; t <= MaxTasksPerGroup; ++t)
        radioGroup(t)->hide();

    m_ui->sGauge1->setMaximum(group.TimeMax);
    m_ui->sGauge1->setProgress(group.TimeSpent);
    if (group.AudioPlayed && m_ui->sGauge1->progress() < m_ui->sGauge1->maximum())
        startGroupClock();

    q->Format();
    q->ScrollTo(0);
    q->SetReadOnly(true);
    q->EndUpdate();
    // The focus starts on the group's first task, shown as from the keyboard, so that Space
    // answers the task on screen and Enter goes on to the next group. It comes once the
    // question view is laid out, which it scrolls to the task.
    setAttribute(Qt::WA_KeyboardFocusChange);
    if (focusTarget) {
        focusTarget->setFocus(Qt::OtherFocusReason);
        if (focusTarget->hasFocus())
            showTaskInView(1);
    }
    m_ui->sLabel1->setText(QString::number(m_ui->sGauge1->maximum() - m_ui->sGauge1->progress()));
    cursor.release();

    if (playNow) {
        m_playSection = sectionNo;
        m_playGroup = g;
        // A recording that cannot play still ends with its end event; the watchdog covers
        // an output that never reports its end.
        (void)DSAudioOut1->Run();
        m_audioWatchdog.start((MP3In1->TotalTime() + AudioWatchdogSlackSeconds) * 1000);
    }
}

void TformMain::showTaskInView(int t)
{
    if (t < 1 || t > MaxTasksPerGroup || m_taskSpans[t - 1].first < 0)
        return;
    RichViewEdit *q = m_ui->RichViewEdit1;
    QTextDocument *doc = q->document();
    const QTextBlock first = doc->findBlock(m_taskSpans[t - 1].first);
    const QTextBlock last = doc->findBlock(m_taskSpans[t - 1].last);
    if (!first.isValid() || !last.isValid())
        return;
    QAbstractTextDocumentLayout *layout = doc->documentLayout();
    const int top = qMax(0, int(layout->blockBoundingRect(first).top() - doc->documentMargin()));
    const int bottom = int(std::ceil(layout->blockBoundingRect(last).bottom()));
    const int height = q->viewport()->height();
    QScrollBar *bar = q->verticalScrollBar();
    // As little scrolling as shows the whole task; a task higher than the view from its top.
    int value = bar->value();
    if (bottom - top > height || top < value)
        value = top;
    else if (bottom > value + height)
        value = bottom - height;
    bar->setValue(value);
}

void TformMain::SelectCurrentGroupItem()
{
    for (int s = 1; s <= MaxSections; ++s)
        sectionList(s)->clearSelection();
    QListWidget *list = sectionList(CurrentSection);
    const int row = Section(CurrentSection).CurrentTaskGroup - 1;
    if (row >= 0 && row < list->count()) {
        list->setCurrentRow(row);
        list->item(row)->setSelected(true);
    }
}

void TformMain::repaintLists()
{
    for (int s = 1; s <= MaxSections; ++s)
        sectionList(s)->viewport()->update();
}

void TformMain::showCounters()
{
    m_ui->sLabel6->setText(QString::number(AnsweredCount));
    m_ui->sLabel8->setText(QString::number(UnansweredCount));
}

// ---- Audio ---------------------------------------------------------------------------

void TformMain::DXAudioOut1Done(bool played, const QString &errorText)
{
    Q_UNUSED(played);
    Q_UNUSED(errorText);
    m_audioWatchdog.stop();
    // A recording that could not be played counts as played: the examinee goes on.
    if (m_playSection >= 1 && Section(m_playSection).hasGroup(m_playGroup))
        Section(m_playSection).group(m_playGroup).AudioPlayed = true;
    const bool onScreen = m_playSection == CurrentSection && m_playGroup == Section(CurrentSection).CurrentTaskGroup;
    m_playSection = m_playGroup = 0;
    if (onScreen && Timer2->isActive() && m_ui->sGauge1->progress() < m_ui->sGauge1->maximum())
        startGroupClock();
}

void TformMain::DXAudioOut1Progress()
{
    const qint64 bytesPerSecond =
        qint64(AudioCache1->SampleRate()) * AudioCache1->Channels() * (AudioCache1->BitsPerSample() / 8);
    if (bytesPerSecond <= 0)
        return;
    m_ui->sProgressBar1->setValue(int((AudioCache1->Position() + bytesPerSecond / 2) / bytesPerSecond));
}

void TformMain::AudioWatchdogTimeout()
{
    if (!audioPlaying())
        return;
    DSAudioOut1->Stop();
    DXAudioOut1Done(false, QString());
}

// ---- Navigation and answering ----------------------------------------------------------

void TformMain::sBitBtn1Click()
{
    if (audioPlaying())
        return;
    const int s = CurrentSection;
    const int g = Section(s).CurrentTaskGroup;
    if (s <= 1 && g <= 1) {
        SelectCurrentGroupItem();
        return;
    }
    if (g <= 1) {
        CurrentSection = s - 1;
        Section(CurrentSection).CurrentTaskGroup = Section(CurrentSection).TaskGroupsCount;
    } else {
        Section(s).CurrentTaskGroup = g - 1;
    }
    DecodeShowTask(Section(CurrentSection));
    SelectCurrentGroupItem();
}

void TformMain::sBitBtn2Click()
{
    if (audioPlaying())
        return;
    const int s = CurrentSection;
    const int g = Section(s).CurrentTaskGroup;
    const int n = Section(s).TaskGroupsCount;
    if (s >= MaxSections && g >= n) {
        SelectCurrentGroupItem();
        return;
    }
    if (g >= n) {
        CurrentSection = s + 1;
        Section(CurrentSection).CurrentTaskGroup = 1;
    } else {
        Section(s).CurrentTaskGroup = g + 1;
    }
    DecodeShowTask(Section(CurrentSection));
    SelectCurrentGroupItem();
}

void TformMain::sBitBtn3Click() { close(); }

void TformMain::sListBoxClick(int section, int row)
{
    // A click below the last line chooses nothing.
    if (!audioPlaying() && row >= 0 && row < sectionList(section)->count()) {
        CurrentSection = section;
        Section(section).CurrentTaskGroup = row + 1;
        DecodeShowTask(Section(section));
    }
    SelectCurrentGroupItem();
}

void TformMain::sRadioGroup1Click(QObject *sender)
{
    auto *rg = qobject_cast<RadioGroup *>(sender);
    if (!rg)
        return;
    const int t = taskPositionFromName(rg->objectName());
    TTaskGroup *group = groupOnScreen();
    if (group && t >= 1 && t <= group->TaskCount)
        group->task(t).Answer = rg->itemIndex();
    RecountAnswers();
    showCounters();
    repaintLists();
}

void TformMain::keyPressEvent(QKeyEvent *e)
{
    // Esc steps back a group; it never closes the window behind the test's back.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        m_ui->sBitBtn1->click();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool TformMain::eventFilter(QObject *watched, QEvent *e)
{
    // A click below the last line of a section list does nothing (it would clear the line
    // of the group on screen).
    if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick) {
        for (int s = 1; s <= MaxSections; ++s) {
            QListWidget *list = sectionList(s);
            if (watched == list->viewport()) {
                const QPoint pos = static_cast<QMouseEvent *>(e)->position().toPoint();
                if (!list->indexAt(pos).isValid())
                    return true;
            }
        }
    }
    if (watched == m_ui->RichViewEdit1 && e->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(e);
        int key = ke->key();
        RichViewEdit1KeyDown(watched, key, ke->modifiers());
        // The key goes on to the view unchanged; the view keeps Tab to itself, so the
        // focus stays where the handler put it.
    }
    return QDialog::eventFilter(watched, e);
}

void TformMain::RichViewEdit1KeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift)
{
    Q_UNUSED(Sender);
    // Shift+Tab goes back to the stop before the view (the material, or "<<"), as everywhere:
    // sent to ">>", which Shift+Tab leaves for the view again, it would go round the two.
    if (Key == Qt::Key_Backtab || (Key == Qt::Key_Tab && (Shift & Qt::ShiftModifier)))
        focusNextPrevChild(false);
    else if (Key == Qt::Key_Tab)
        m_ui->sBitBtn2->setFocus(Qt::TabFocusReason);
}

// ---- Clocks --------------------------------------------------------------------------

void TformMain::startGroupClock()
{
    TTaskGroup *group = groupOnScreen();
    if (!group)
        return;
    m_clockSection = CurrentSection;
    m_clockGroup = Section(CurrentSection).CurrentTaskGroup;
    m_groupRunStart = m_now();
    m_groupRunBase = group->SpentMs;
    Timer1->start();
}

void TformMain::stopGroupClock()
{
    if (m_clockGroup > 0 && Section(m_clockSection).hasGroup(m_clockGroup)) {
        TTaskGroup &group = Section(m_clockSection).group(m_clockGroup);
        group.SpentMs = qMin<qint64>(m_groupRunBase + (m_now() - m_groupRunStart), qint64(group.TimeMax) * 1000);
        group.TimeSpent = int(group.SpentMs / 1000);
    }
    m_clockSection = m_clockGroup = 0;
    Timer1->stop();
}

void TformMain::Timer1Timer()
{
    if (m_clockGroup <= 0 || !Section(m_clockSection).hasGroup(m_clockGroup))
        return;
    TTaskGroup &group = Section(m_clockSection).group(m_clockGroup);
    // The clock reads the time that has really passed, so a late or missed tick loses none.
    group.SpentMs = qMin<qint64>(m_groupRunBase + (m_now() - m_groupRunStart), qint64(group.TimeMax) * 1000);
    group.TimeSpent = int(group.SpentMs / 1000);
    m_ui->sGauge1->setProgress(group.TimeSpent);
    m_ui->sLabel1->setText(QString::number(m_ui->sGauge1->maximum() - m_ui->sGauge1->progress()));
    m_ui->sGauge1->update();
    if (m_ui->sGauge1->progress() >= m_ui->sGauge1->maximum())
        stopGroupClock();
}

void TformMain::startTestClock(int limitSeconds)
{
    m_ui->sGauge2->setMaximum(limitSeconds);
    m_ui->sGauge2->setProgress(0);
    m_testStart = m_now();
    showTestClock();
    Timer2->start();
}

void TformMain::stopTestClock() { Timer2->stop(); }

QString TformMain::TimeLeftText(int seconds)
{
    return QString::number(seconds / 3600) + u':' + QStringLiteral("%1").arg((seconds % 3600) / 60, 2, 10, QLatin1Char('0'))
        + u':' + QStringLiteral("%1").arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

void TformMain::showTestClock()
{
    m_ui->sLabel4->setText(TimeLeftText(m_ui->sGauge2->maximum() - m_ui->sGauge2->progress()));
    m_ui->sGauge2->update();
}

void TformMain::Timer2Timer()
{
    if (!Timer2->isActive())
        return;
    m_ui->sGauge2->setProgress(int(qMin<qint64>((m_now() - m_testStart) / 1000, m_ui->sGauge2->maximum())));
    showTestClock();
    if (m_ui->sGauge2->maximum() - m_ui->sGauge2->progress() > 0)
        return;
    stopGroupClock();
    stopTestClock();
    if (m_inCloseQuery) {
        // The examinee is being asked whether to end: the question is moot now. Its box is
        // dismissed and the close under way ends the test.
        m_timeUpInQuery = true;
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            box->done(QMessageBox::Cancel);
        return;
    }
    Messages::Show(QStringLiteral("TimeEnd"), QStringLiteral("TestEnd"), MsgBox::Icon::Information);
    close();
}
