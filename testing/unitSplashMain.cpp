#include "unitSplashMain.h"

#include "Browser.h"
#include "KeyboardAccess.h"
#include "Maximize.h"
#include "Messages.h"
#include "Notices.h"
#include "ui_formSplashMain.h"
#include "resources/ImageResources.h"
#include "unitConnector.h"
#include "unitFireBird.h"
#include "unitLang.h"
#include "unitSettings.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QUuid>

TformSplashMain *formSplashMain = nullptr;

const QString TformSplashMain::AdminPassword = QStringLiteral("qelvo584");
const QUrl TformSplashMain::MakerWebPage = QUrl(QStringLiteral("https://ostrel.example.org"));

namespace {

bool isEnterKey(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

// Refills a combo box with one column of a dataset, keeping the selected line by position.
void FillFromColumn(QComboBox *box, FbDataSet *ds, const QString &column)
{
    const int index = box->currentIndex();
    ds->first();
    box->clear();
    for (; !ds->eof(); ds->next())
        box->addItem(ds->fieldByName(column).asString());
    box->setCurrentIndex(index >= 0 && index < box->count() ? index : 0);
}

// A control of the main window itself (not of the windows it owns) by its design name.
template<class T>
T *MainWindowControl(QWidget *mainWindow, const char *name)
{
    const auto found = mainWindow->findChildren<T *>(QString::fromLatin1(name));
    for (T *w : found)
        if (w->window() == mainWindow)
            return w;
    return nullptr;
}

} // namespace

TformSplashMain::TformSplashMain(QWidget *parent) : QDialog(parent), m_ui(std::make_unique<Ui::formSplashMain>())
{
    InitImageResources();
    m_ui->setupUi(this);
    // The picture fills the window behind the panel: it is created after the panel, so
    // without this it would lie on top of every field and button.
    m_ui->Panel7->raise();
    // Single border with only the system menu and its close box; shown maximized.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(false);
    Maximize(this);
    RegisterLanguageWindow(this);

    connect(m_ui->ComboBox5, &QComboBox::currentIndexChanged, this, &TformSplashMain::ComboBox5Change);
    connect(m_ui->Button3, &QToolButton::clicked, this, &TformSplashMain::Button3Click);
    connect(m_ui->SpeedButton18, &QToolButton::clicked, this, &TformSplashMain::SpeedButton18Click);
    connect(m_ui->btbtLangKz, &QToolButton::clicked, this, &TformSplashMain::btbtLangKzClick);
    connect(m_ui->btbtLangRu, &QToolButton::clicked, this, &TformSplashMain::btbtLangRuClick);

    // Enter runs the log-in from these controls only; the last-name field is left out.
    for (QWidget *w : {static_cast<QWidget *>(m_ui->Edit6), static_cast<QWidget *>(m_ui->ComboBox1),
                       static_cast<QWidget *>(m_ui->ComboBox2), static_cast<QWidget *>(m_ui->ComboBox5),
                       static_cast<QWidget *>(m_ui->Edit1)})
        w->installEventFilter(this);
    m_ui->Image2->installEventFilter(this);

    // The buttons are reached by Tab after the fields and pressed by Enter or Space.
    for (QAbstractButton *b : {m_ui->Button3, m_ui->SpeedButton18, m_ui->btbtLangKz, m_ui->btbtLangRu})
        KeyboardAccess::MakePressable(b);
    KeyboardAccess::SetTabOrder({m_ui->ComboBox5, m_ui->Edit5, m_ui->Edit6, m_ui->ComboBox1, m_ui->ComboBox2, m_ui->Edit1,
                                 m_ui->Button3, m_ui->SpeedButton18, m_ui->btbtLangKz, m_ui->btbtLangRu});
}

TformSplashMain::~TformSplashMain() = default;

void TformSplashMain::FormShow()
{
    FillRegionAndCategory();
    m_ui->Edit5->setFocus();
}

void TformSplashMain::FormResize()
{
    // Integer division truncates toward zero, also for a window smaller than the panel.
    const QRect outer = frameGeometry();
    m_ui->Panel7->move((outer.width() - m_ui->Panel7->width()) / 2 - 1,
                       (outer.height() - m_ui->Panel7->height()) / 2 - 1);
}

void TformSplashMain::ComboBox5Change()
{
    const bool examinee = m_ui->ComboBox5->currentIndex() == 0;
    m_ui->Panel2->setVisible(examinee);
    m_ui->Edit1->setVisible(!examinee);
    m_ui->Label1->setVisible(!examinee);
}

void TformSplashMain::Edit1KeyUp(int key)
{
    if (isEnterKey(key))
        Button3Click();
}

bool IsStorableText(const QString &text)
{
    return text.isValidUtf16();
}

void TformSplashMain::Button3Click()
{
    const int role = m_ui->ComboBox5->currentIndex();
    const QString lastName = m_ui->Edit5->text().trimmed();
    const QString firstName = m_ui->Edit6->text().trimmed();

    if (role == 0 && (lastName.isEmpty() || firstName.isEmpty())) {
        Messages::Show(QStringLiteral("UserNoFam"), QStringLiteral("Attention"), MsgBox::Icon::Information);
        return;
    }
    // Half of a surrogate pair has no UTF-8 form: the database would keep "?" in its place
    // and the examinee would never be found again under the name typed.
    if (role == 0 && (!IsStorableText(lastName) || !IsStorableText(firstName))) {
        Messages::ShowText(Notices::Text("NameBadChars"), QStringLiteral("Attention"), MsgBox::Icon::Information, false);
        return;
    }

    if (role == 1) {
        if (m_ui->Edit1->text() != AdminPassword) {
            Messages::Show(QStringLiteral("UserNoPass"), QStringLiteral("Attention"), MsgBox::Icon::Information);
            return;
        }
        ShowRoleControls(false);
        CurrentMemberId.clear();
        accept();
        return;
    }

    // An examinee is identified by last and first name alone; a new one is registered with
    // the region and category chosen, which are ignored for a returning examinee.
    FindMember(lastName, firstName, QString(), false, CurrentMemberId);
    if (CurrentMemberId.isEmpty()) {
        CurrentMemberId = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        RegisterMember(CurrentMemberId, lastName, firstName, m_ui->ComboBox1->currentText(),
                       m_ui->ComboBox2->currentText(), QString());
    }
    ShowRoleControls(true);
    accept();
}

void TformSplashMain::SpeedButton18Click()
{
    close();
}

void TformSplashMain::btbtLangKzClick()
{
    SetLanguage(QStringLiteral("Kazakh"));
    FillRegionAndCategory();
}

void TformSplashMain::btbtLangRuClick()
{
    SetLanguage(QStringLiteral("Russian"));
    FillRegionAndCategory();
}

void TformSplashMain::Image1Click()
{
    Browser::open(MakerWebPage);
}

void TformSplashMain::WMLangChange()
{
    // Translation rewrites the role items; the role chosen and the fields shown stay.
    const int role = m_ui->ComboBox5->currentIndex();
    TranslateForm(this);
    const QSignalBlocker block(m_ui->ComboBox5);
    m_ui->ComboBox5->setCurrentIndex(role);
}

void TformSplashMain::FillRegionAndCategory()
{
    const QString column = CurrentLanguage == QLatin1String("Kazakh") ? QStringLiteral("CODEKAZ")
                                                                      : QStringLiteral("CODERUS");
    FillFromColumn(m_ui->ComboBox1, dtmdFireBird->fbtbRegion, column);
    FillFromColumn(m_ui->ComboBox2, dtmdFireBird->fbtbCategory, column);
}

void TformSplashMain::ShowRoleControls(bool examinee)
{
    QWidget *mainWindow = parentWidget();
    if (!mainWindow)
        return;
    if (auto *pages = MainWindowControl<QTabWidget>(mainWindow, "sPageControl1")) {
        if (QWidget *connection = MainWindowControl<QWidget>(mainWindow, "tbshConnection"))
            pages->setTabVisible(pages->indexOf(connection), examinee);
        if (QWidget *server = MainWindowControl<QWidget>(mainWindow, "tbshServer"))
            pages->setTabVisible(pages->indexOf(server), !examinee);
    }
    if (QWidget *reports = MainWindowControl<QWidget>(mainWindow, "sPanel3"))
        reports->setVisible(!examinee);
    if (QWidget *settings = MainWindowControl<QWidget>(mainWindow, "SpeedButton4"))
        settings->setVisible(!examinee);
}

void TformSplashMain::customEvent(QEvent *e)
{
    if (e->type() == WM_LANGCHANGE)
        WMLangChange();
    else
        QDialog::customEvent(e);
}

void TformSplashMain::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous())
        FormShow();
}

void TformSplashMain::resizeEvent(QResizeEvent *e)
{
    QDialog::resizeEvent(e);
    FormResize();
}

void TformSplashMain::keyPressEvent(QKeyEvent *e)
{
    // Only the exit button and the close box leave the window; Escape does nothing.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool TformSplashMain::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == m_ui->Image2) {
        if (e->type() == QEvent::MouseButtonPress) {
            m_imagePressed = static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton;
        } else if (e->type() == QEvent::MouseButtonRelease) {
            auto *me = static_cast<QMouseEvent *>(e);
            const bool click = m_imagePressed && me->button() == Qt::LeftButton
                               && m_ui->Image2->rect().contains(me->position().toPoint());
            m_imagePressed = false;
            if (click)
                Image1Click();
        }
        return QDialog::eventFilter(watched, e);
    }

    if (e->type() == QEvent::FocusOut && watched == m_enterPressedOn) {
        // The release will not come here any more (focus moved on, or a box opened).
        m_enterPressedOn = nullptr;
    } else if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) {
        auto *ke = static_cast<QKeyEvent *>(e);
        if (isEnterKey(ke->key()) && !ke->isAutoRepeat()) {
            if (e->type() == QEvent::KeyPress) {
                m_enterPressedOn = watched;
            } else if (m_enterPressedOn == watched) {
                // A release whose press went elsewhere (the message box it closed) is ignored.
                m_enterPressedOn = nullptr;
                Edit1KeyUp(ke->key());
            }
        }
    }
    return QDialog::eventFilter(watched, e);
}
