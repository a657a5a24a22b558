#include "unitUserData.h"

#include "CenteredCellDelegate.h"
#include "DocumentViewer.h"
#include "FileMessages.h"
#include "KeyboardAccess.h"
#include "Maximize.h"
#include "Messages.h"
#include "MsExcel.h"
#include "audio/AudioChain.h"
#include "db/DataSetModel.h"
#include "resources/ImageResources.h"
#include "testing/unitSplashMain.h"
#include "ui_formUserData.h"
#include "unitConnector.h"
#include "unitFireBird.h"
#include "unitLang.h"
#include "unitSettings.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QHeaderView>
#include <QPushButton>
#include <QShortcut>
#include <QTabBar>
#include <QToolButton>
#include <QTimer>

TformUserData *formUserData = nullptr;
bool FirstActivation = true;
QString KartaReportFile = QStringLiteral("Karta_kaz.fr3");

TformUserData::TformUserData(QWidget *parent) : QMainWindow(parent), m_ui(std::make_unique<Ui::formUserData>())
{
    InitImageResources();
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("formUserData"));

    const AudioChain audio = MakeAudioChain(this);
    MP3In1 = audio.MP3In1;
    AudioCache1 = audio.AudioCache1;
    DSAudioOut1 = audio.DSAudioOut1;

    m_centredCells = new CenteredCellDelegate(m_ui->sDBGrid2);
    // Every template reads its rows through the one adapter.
    frxReport1.setDataSet(&frxDBDataset1);
    ConnectHandlers();
    SetupKeyboard();
    RegisterLanguageWindow(this);

    // The result storage reloads the journal of the role after every stored result.
    LoadTestResultListHook = [](const QString &DateBeg, const QString &DateEnd, const QString &ResList) {
        if (formUserData)
            formUserData->LoadTestResultList(DateBeg, DateEnd, ResList);
    };
    // The desktop's opener answers after the Excel statement has returned: a statement that
    // no program opened is said then, naming the file.
    DocumentViewer::setFailureHandler([](const QString &path) { FileMessages::NoViewer(path); });
    InitVariantImport();
    InitResultsFiles();
    InitResultSending();
    ConnectServerPage();
}

TformUserData::~TformUserData()
{
    LoadTestResultListHook = nullptr;
    SendResultHook = nullptr;
    DocumentViewer::setFailureHandler(nullptr);
    DisconnectServerPage();
}

void TformUserData::ConnectHandlers()
{
    Ui::formUserData *u = m_ui.get();
    connect(u->SpeedButton1, &QAbstractButton::clicked, this, &TformUserData::SpeedButton1Click);
    connect(u->SpeedButton3, &QAbstractButton::clicked, this, &TformUserData::SpeedButton3Click);
    connect(u->SpeedButton4, &QAbstractButton::clicked, this, &TformUserData::SpeedButton4Click);
    connect(u->btnExit, &QAbstractButton::clicked, this, &TformUserData::btnExitClick);
    connect(u->btbtLangKz, &QAbstractButton::clicked, this, &TformUserData::btbtLangKzClick);
    connect(u->btbtLangRu, &QAbstractButton::clicked, this, &TformUserData::btbtLangRuClick);

    connect(u->sButton1, &QAbstractButton::clicked, this, &TformUserData::sButton1Click);
    connect(u->btnChangeTestState, &QAbstractButton::clicked, this, &TformUserData::btnChangeTestStateClick);
    connect(u->sBitBtn3, &QAbstractButton::clicked, this, &TformUserData::sBitBtn3Click);
    connect(u->sDBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, &TformUserData::sDBGrid1TitleClick);

    connect(u->sButton9, &QAbstractButton::clicked, this, &TformUserData::sButton9Click);
    connect(u->sButton10, &QAbstractButton::clicked, this, &TformUserData::sButton10Click);
    connect(u->sDateEdit1, &QDateEdit::dateChanged, this, &TformUserData::sDateEdit1Change);
    connect(u->sDateEdit2, &QDateEdit::dateChanged, this, &TformUserData::sDateEdit2Change);
    connect(u->sDBGrid2->horizontalHeader(), &QHeaderView::sectionClicked, this, &TformUserData::sDBGrid2TitleClick);

    connect(u->sButton8, &QAbstractButton::clicked, this, &TformUserData::sButton8Click);
    connect(u->sButton4, &QAbstractButton::clicked, this, &TformUserData::sButton4Click);
    connect(u->sSpeedButton1, &QAbstractButton::clicked, this, &TformUserData::sSpeedButton1Click);
    connect(u->sButton5, &QAbstractButton::clicked, this, &TformUserData::sButton5Click);
    connect(u->btnVedExcel, &QAbstractButton::clicked, this, &TformUserData::btnVedExcelClick);
}

void TformUserData::SetupKeyboard()
{
    Ui::formUserData *u = m_ui.get();
    // Every button is reached by Tab and pressed by Enter or Space.
    for (QAbstractButton *b : findChildren<QAbstractButton *>()) {
        if (qobject_cast<QToolButton *>(b) || qobject_cast<QPushButton *>(b))
            KeyboardAccess::MakePressable(b);
    }
    // Tab leaves a grid for the next control; the arrows move inside it.
    u->sDBGrid1->setTabKeyNavigation(false);
    u->sDBGrid2->setTabKeyNavigation(false);
    // The date filter's calendars open with F4, Alt+Down or Alt+Up.
    KeyboardAccess::OpenCalendarByKeys(u->sDateEdit1);
    KeyboardAccess::OpenCalendarByKeys(u->sDateEdit2);
    // In the journal Ctrl+A ticks every row (the rows it selects for the actions) and
    // Ctrl+Shift+A unticks them, as the tick column's title does by click.
    auto *tickAll = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_A), u->sDBGrid2, this, [this] { TickAllResults(true); },
                                  Qt::WidgetShortcut);
    tickAll->setObjectName(QStringLiteral("TickAllKey"));
    auto *untickAll = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A), u->sDBGrid2, this,
                                    [this] { TickAllResults(false); }, Qt::WidgetShortcut);
    untickAll->setObjectName(QStringLiteral("UntickAllKey"));
    // The server log is read with the arrows and Page keys; its frame shows the focus.
    u->sMemo1->setTabChangesFocus(true);
    KeyboardAccess::FrameFocus(u->sMemo1);
    // The pages' tab bar is hidden (the menu opens the pages): neither it nor the page
    // control in its place may hold the focus, which would vanish there.
    u->sPageControl1->setFocusPolicy(Qt::NoFocus);
    u->sPageControl1->tabBar()->setFocusPolicy(Qt::NoFocus);
    // Header, menu, then the page in view (the controls of hidden pages are passed over).
    KeyboardAccess::SetTabOrder({u->btbtLangKz, u->btbtLangRu, u->SpeedButton1, u->SpeedButton3, u->SpeedButton4,
                                 u->btnExit,
                                 u->sButton3, u->sBitBtn3, u->sButton1, u->btnChangeTestState, u->sDBGrid1,
                                 u->sDateEdit1, u->sDateEdit2, u->sButton9, u->sButton10, u->bttnSendResult,
                                 u->sSpeedButton1, u->sButton8, u->btnVedExcel, u->sButton4, u->sButton5,
                                 u->SpeedButton11, u->SpeedButton12, u->sDBGrid2,
                                 u->sCheckBox1, u->sEdit2, u->sSpinEdit2, u->sButton6,
                                 u->sCheckBox3, u->sSpinEdit1, u->sButton2, u->sMemo1});
}

void TformUserData::showEvent(QShowEvent *e)
{
    QMainWindow::showEvent(e);
    if (!m_shown) {
        m_shown = true;
        // The first activation runs once the window is on screen, from the event loop, so
        // that an error in it reaches the application's error handler.
        QTimer::singleShot(0, this, [this] { FormActivate(); });
    }
}

void TformUserData::FormActivate()
{
    if (!FirstActivation)
        return;
    FirstActivation = false;
    Ui::formUserData *u = m_ui.get();

    u->sPageControl1->tabBar()->hide();
    u->sPageControl1->setCurrentWidget(u->tbshTestList);

    SetLanguage(CurrentLanguage);
    Maximize(this);
    show();

    u->sCheckBox1->setChecked(SendResults);
    u->sEdit2->setText(ServerIP);
    u->sSpinEdit2->setValue(ServerPort);
    u->sSpinEdit1->setValue(ListenPort);

    // Without the database nothing below can work: after the connection's own warning the
    // program ends the ordinary way instead of running into one error after another. The
    // member lists are read before anyone has logged in, so their failure (a damaged
    // working database) ends the program the same way: no window is left to use unlogged.
    if (ConnectDatabase() != 0) {
        close();
        return;
    }
    TdtmdFireBird *dm = dtmdFireBird;
    dm->BindMainWindowButtons(u->SpeedButton4, u->sSpeedButton1, u->bttnSendResult);
    try {
        OpenMemberLists();
    } catch (const std::exception &e) {
        ShowConnectionFailure(e);
        close();
        return;
    }

    if (CurrentMemberId == QLatin1String("X")) {
        if (formSplashMain->exec() != QDialog::Accepted) {
            close();
            return;
        }
    }

    u->sLabel9->setText(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));

    if (!CurrentMemberId.isEmpty()) {
        FbDataSet *member = formConnector->dtsrMember->dataSet();
        const QString name = member->fieldByName(QStringLiteral("LASTNAME")).asString() + QLatin1Char(' ')
                             + member->fieldByName(QStringLiteral("FIRSTNAME")).asString();
        u->sLabel10->setText(name.trimmed());
        u->btnChangeTestState->setVisible(false);
        u->sButton1->setEnabled(true);
    } else {
        u->sLabel10->setText(QStringLiteral("admin"));
        u->btnChangeTestState->setVisible(true);
        u->sButton1->setEnabled(false);
    }

    // The journal's date filter starts on today, not applied.
    const QDate today = QDate::currentDate();
    u->sDateEdit1->setDate(today);
    u->sDateEdit2->setDate(today);

    BindGrid(u->sDBGrid1, formConnector->dtsrTestList, m_testModel);
    ReopenTestList();
    BindGrid(u->sDBGrid2, formConnector->dtstTestResult, m_resultModel);
    SetupTestGrid();

    if (formConnector->dtsrTest->dataSet()->recordCount() > 0) {
        u->sButton1->setEnabled(!CurrentMemberId.isEmpty());
        SelectCurrentTest();
    } else {
        u->sButton1->setEnabled(false);
        Messages::Show(QStringLiteral("NoFoundTest"), QStringLiteral("Attention"), MsgBox::Icon::Warning);
    }

    LoadTestResultList(QString(), QString(), QString());

    // The examinee starts on the start button; otherwise the focus is in the tests list.
    // Either shows its focus at once, as after Tab.
    setAttribute(Qt::WA_KeyboardFocusChange);
    activateWindow();   // the keys come back here from the login (also without a window manager)
    if (u->sButton1->isEnabled())
        u->sButton1->setFocus(Qt::OtherFocusReason);
    else
        u->sDBGrid1->setFocus(Qt::OtherFocusReason);
}

// Closing the window, and the stop after a termination signal (StopOnTerminationSignal):
// the controls back into the settings, the sound check stopped.
void TformUserData::FormClose()
{
    Ui::formUserData *u = m_ui.get();
    SendResults = u->sCheckBox1->isChecked();
    ServerIP = u->sEdit2->text();
    ServerPort = quint16(u->sSpinEdit2->value());
    ListenPort = quint16(u->sSpinEdit1->value());
    if (DSAudioOut1->Status() == AudioOut::Playing)
        DSAudioOut1->Stop();
}

void TformUserData::closeEvent(QCloseEvent *e)
{
    FormClose();
    e->accept();
    // Closing the main window ends the message loop.
    QCoreApplication::quit();
}

void TformUserData::SpeedButton1Click()
{
    m_ui->sPageControl1->setCurrentWidget(m_ui->tbshTestList);
}

void TformUserData::SpeedButton3Click()
{
    m_ui->sPageControl1->setCurrentWidget(m_ui->tbshResultList);
}

void TformUserData::SpeedButton4Click()
{
    if (!CurrentMemberId.isEmpty())
        m_ui->sPageControl1->setCurrentWidget(m_ui->tbshConnection);
    else
        m_ui->sPageControl1->setCurrentWidget(m_ui->tbshServer);
}

void TformUserData::btnExitClick()
{
    close();
}

void TformUserData::btbtLangKzClick()
{
    SetLanguage(QStringLiteral("Kazakh"));
    SetupTestGrid();
    LoadTestResultList(QString(), QString(), QString());
}

void TformUserData::btbtLangRuClick()
{
    SetLanguage(QStringLiteral("Russian"));
    SetupTestGrid();
    LoadTestResultList(QString(), QString(), QString());
}

void TformUserData::WMLangChange()
{
    TranslateForm(this);
    KartaReportFile = CurrentLanguage == QLatin1String("Kazakh") ? QStringLiteral("Karta_kaz.fr3")
                                                                 : QStringLiteral("Karta_rus.fr3");
}

void TformUserData::customEvent(QEvent *e)
{
    if (e->type() == WM_LANGCHANGE)
        WMLangChange();
    else
        QMainWindow::customEvent(e);
}
