// What a person can reach and read: in every state of the windows that a user meets, on a
// wide and on a 1024x768 screen and in both interface languages,
// - each visible, enabled control that is meant to be used (buttons, edits, combo boxes,
//   radio items, lists, grids, spin and date boxes, text views) is the widget found at its
//   own centre through the window's real stacking order, so nothing lies over it;
// - the window and every control lie inside the screen and inside their containers;
// - every caption shows its whole text: buttons, check boxes, labels, panel captions, group
//   titles, combo boxes and the dates of date edits.
// The windows run as the program runs them: the login window shown modally by the main
// window, the main window after a real log-in, the test window started from the tests page.
#include "Maximize.h"
#include "Panel.h"
#include "PtdReference.h"
#include "PtdWriter.h"
#include "RtfText.h"
#include "admin/unitUserData.h"
#include "core/unitConnector.h"
#include "core/unitFireBird.h"
#include "core/unitLang.h"
#include "mainwin/MainWindowFixture.h"
#include "mainwin/TextVariant.h"
#include "support/TestEnv.h"
#include "testing/TestModel.h"
#include "testing/unitMain.h"
#include "testing/unitSplashMain.h"
#include "ui_formMain.h"
#include "ui_formSplashMain.h"
#include "ui_formUserData.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>
#include <QToolButton>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTextEdit>
#include <QtTest>

using namespace fixture;

namespace {

// An examinee with a long double surname: the window headers show the whole name.
const QString kLongName = QStringLiteral("44444444-0000-4000-8000-000000000003");

// A test with tasks in all three sections; every material is a text, so no recording holds
// the navigation up.
VariantSpec threeSections()
{
    return textVariant({QStringLiteral("Screen test"), QStringLiteral("Текст."), QStringLiteral("Вопрос %1.%2"),
                        QStringLiteral("вариант")}, 3);
}

// A kind of control a person works with. The parts such a control is built from (the line
// edit of a combo box, the viewport of a grid) belong to it and are not looked at alone.
bool isUsable(const QWidget *w)
{
    return qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QLineEdit *>(w)
           || qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractItemView *>(w)
           || qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QTextEdit *>(w)
           || qobject_cast<const QPlainTextEdit *>(w);
}

QString describe(const QWidget *w)
{
    if (!w)
        return QStringLiteral("nothing");
    QString name = w->objectName();
    for (const QWidget *p = w->parentWidget(); name.isEmpty() && p; p = p->parentWidget())
        if (!p->objectName().isEmpty())
            name = QStringLiteral("a part of ") + p->objectName();
    return QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + name;
}

// The usable controls of a window that are covered, each as "control: what lies on it".
// A control scrolled out of a scroll area's view is not covered, just out of sight.
QStringList coveredControls(QWidget *window)
{
    QStringList faults;
    int looked = 0;
    const auto all = window->findChildren<QWidget *>();
    for (QWidget *c : all) {
        if (c->window() != window || !isUsable(c) || !c->isVisible() || !c->isEnabled())
            continue;
        bool part = false, scrolledAway = false;
        const QPoint centre = c->mapTo(window, c->rect().center());
        for (QWidget *p = c->parentWidget(); p && p != window; p = p->parentWidget()) {
            part = part || isUsable(p);
            auto *area = qobject_cast<QAbstractScrollArea *>(p->parentWidget());
            if (area && p == area->viewport() && !QRect(p->mapTo(window, QPoint()), p->size()).contains(centre))
                scrolledAway = true;
        }
        if (part || scrolledAway)
            continue;
        ++looked;
        QWidget *top = window->childAt(centre);
        if (top != c && !c->isAncestorOf(top))
            faults << describe(c) + QStringLiteral(": ") + describe(top);
    }
    if (looked == 0)
        faults << QStringLiteral("no usable control at all");
    return faults;
}

// The text of a caption, button or label as one string per line.
QSize textSize(const QWidget *w, const QString &text)
{
    return w->fontMetrics().size(Qt::TextShowMnemonic, text);
}

// Whether a text wrapped at word boundaries into `room` shows whole: no word runs past its
// width and the lines fit its height.
bool wrappedTextFits(const QFontMetrics &fm, const QRect &room, const QString &text)
{
    const QRect need = fm.boundingRect(QRect(0, 0, room.width(), 1 << 20), Qt::TextWordWrap, text);
    return need.width() <= room.width() && need.height() <= room.height();
}

QString sizeText(const QSize &need, const QSize &room)
{
    return QStringLiteral(" needs %1x%2, has %3x%4").arg(need.width()).arg(need.height()).arg(room.width()).arg(room.height());
}

// What of a control's own text is cut off, or an empty text when all of it shows. The room
// is what the style leaves for the text inside the control's frame and margins.
QString cutText(QWidget *w)
{
    QStyle *style = w->style();
    if (auto *b = qobject_cast<QPushButton *>(w)) {
        if (b->text().isEmpty())
            return {};
        QStyleOptionButton opt;
        opt.initFrom(b);
        opt.text = b->text();
        if (b->autoDefault() || b->isDefault())
            opt.features |= QStyleOptionButton::AutoDefaultButton;
        QSize room = style->subElementRect(QStyle::SE_PushButtonContents, &opt, b).size();
        if (!b->icon().isNull())
            room.rwidth() -= b->iconSize().width() + 4;
        const QSize need = textSize(b, b->text());
        return need.width() <= room.width() && need.height() <= room.height() ? QString() : sizeText(need, room);
    }
    if (auto *b = qobject_cast<QToolButton *>(w)) {
        if (b->text().isEmpty() || b->toolButtonStyle() == Qt::ToolButtonIconOnly)
            return {};
        const int frame = style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b);
        QSize room = b->size() - QSize(2 * frame, 2 * frame);
        if (b->toolButtonStyle() == Qt::ToolButtonTextBesideIcon && !b->icon().isNull())
            room.rwidth() -= b->iconSize().width() + 4;
        if (b->popupMode() == QToolButton::MenuButtonPopup)
            room.rwidth() -= style->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, b);
        const QSize need = textSize(b, b->text());
        return need.width() <= room.width() && need.height() <= room.height() ? QString() : sizeText(need, room);
    }
    if (auto *b = qobject_cast<QCheckBox *>(w); b || qobject_cast<QRadioButton *>(w)) {
        auto *button = static_cast<QAbstractButton *>(w);
        if (button->text().isEmpty())
            return {};
        QStyleOptionButton opt;
        opt.initFrom(button);
        opt.text = button->text();
        const QRect room = style->subElementRect(b ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents, &opt, button);
        const QSize need = textSize(button, button->text());
        return need.width() <= room.width() && need.height() <= room.height() ? QString() : sizeText(need, room.size());
    }
    if (auto *l = qobject_cast<QLabel *>(w)) {
        if (l->text().isEmpty() || !l->pixmap().isNull())
            return {};
        const QRect room = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
        if (l->wordWrap())
            return wrappedTextFits(l->fontMetrics(), room, l->text()) ? QString() : QStringLiteral(" wraps beyond %1x%2").arg(room.width()).arg(room.height());
        const QSize need = l->fontMetrics().size(0, l->text());
        return need.width() <= room.width() && need.height() <= room.height() ? QString() : sizeText(need, room.size());
    }
    if (auto *p = qobject_cast<Panel *>(w)) {
        const QRect room = p->contentsRect();
        return p->caption().isEmpty() || wrappedTextFits(p->fontMetrics(), room, p->caption())
                   ? QString()
                   : QStringLiteral(" caption wraps beyond %1x%2").arg(room.width()).arg(room.height());
    }
    if (auto *g = qobject_cast<QGroupBox *>(w)) {
        // The title stands inside the frame, indented by the frame's corner.
        const int need = g->fontMetrics().horizontalAdvance(g->title()) + 16;
        return need <= g->width() ? QString() : sizeText(QSize(need, 0), QSize(g->width(), 0));
    }
    if (auto *c = qobject_cast<QComboBox *>(w)) {
        QStyleOptionComboBox opt;
        opt.initFrom(c);
        opt.editable = c->isEditable();
        opt.currentText = c->currentText();
        opt.subControls = QStyle::SC_All;
        const QRect room = style->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
        const int need = c->fontMetrics().horizontalAdvance(c->currentText()) + 2;
        return need <= room.width() ? QString() : sizeText(QSize(need, 0), QSize(room.width(), 0));
    }
    if (auto *s = qobject_cast<QAbstractSpinBox *>(w)) {
        // The value (a date, a port) is written in the box's own line edit, 2 pixels in.
        const QLineEdit *e = s->findChild<QLineEdit *>();
        if (!e)
            return {};
        const QMargins m = e->textMargins();
        const int room = e->width() - 4 - m.left() - m.right();
        const int need = e->fontMetrics().horizontalAdvance(e->text());
        return need <= room ? QString() : sizeText(QSize(need, 0), QSize(room, 0));
    }
    return {};
}

// Whether the widget is the content of a scroll area, which may run past its view.
bool scrolled(const QWidget *w, const QWidget *window)
{
    for (const QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (auto *area = qobject_cast<QAbstractScrollArea *>(p->parentWidget()); area && p == area->viewport())
            return true;
    return false;
}

// The controls of a window that lie beyond the screen or beyond their container, or whose
// text is cut off.
QStringList outOfSight(QWidget *window, const QScreen *screen)
{
    QStringList faults;
    const QRect onScreen = screen->availableGeometry();
    if (!onScreen.contains(window->frameGeometry()))
        faults << QStringLiteral("the window %1,%2 %3x%4 on a screen of %5x%6")
                      .arg(window->frameGeometry().x()).arg(window->frameGeometry().y())
                      .arg(window->frameGeometry().width()).arg(window->frameGeometry().height())
                      .arg(onScreen.width()).arg(onScreen.height());
    const auto all = window->findChildren<QWidget *>();
    for (QWidget *c : all) {
        if (c->window() != window || !c->isVisible() || c->objectName().isEmpty()
            || c->objectName().startsWith(QLatin1String("qt_")) || scrolled(c, window))
            continue;
        const QRect global(c->mapToGlobal(QPoint(0, 0)), c->size());
        if (!onScreen.contains(global))
            faults << describe(c) + QStringLiteral(" reaches beyond the screen");
        else if (c->parentWidget() && !c->parentWidget()->rect().contains(c->geometry()))
            faults << describe(c) + QStringLiteral(" reaches beyond ") + describe(c->parentWidget());
        const QString cut = cutText(c);
        if (!cut.isEmpty())
            faults << describe(c) + QStringLiteral(" cuts its text:") + cut;
    }
    return faults;
}

void check(QWidget *window, const QString &language, QStringList &faults)
{
    // The posted language messages, then the layouts the new texts ask for.
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    QStringList found = coveredControls(window) + outOfSight(window, window->screen());
    for (const QString &f : std::as_const(found))
        faults << language + QStringLiteral(": ") + f;
}

// The screen of the given size: the offscreen platform is given one of each size below.
QScreen *screenNamed(const QString &name)
{
    for (QScreen *s : QGuiApplication::screens())
        if (s->name() == name)
            return s;
    return nullptr;
}

const char *const kScreens[] = {"1366x768", "1024x768"};

// Puts a window on the screen and gives it the whole screen, as the program does with it
// at its creation on the only screen there is.
void placeOn(QWidget *window, QScreen *screen)
{
    window->setScreen(screen);
    Maximize(window);
}

} // namespace

class TstReachable : public QObject
{
    Q_OBJECT
public:
    explicit TstReachable(TestEnv &env) : m_env(env) {}

private Q_SLOTS:
    void controls_data();
    void controls();

private:
    TestEnv &m_env;
};

void TstReachable::controls_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("window");
    QTest::addColumn<bool>("admin");
    QTest::addColumn<QString>("state");   // language of the login window, page or section
    for (const char *screen : kScreens) {
        for (bool admin : {false, true})
            for (const char *lang : {"Kazakh", "Russian"})
                QTest::addRow("%s/login/%s/%s", screen, admin ? "administrator" : "examinee", lang)
                    << QString::fromLatin1(screen) << QStringLiteral("login") << admin << QString::fromLatin1(lang);
        for (bool admin : {false, true})
            for (const char *page : {"SpeedButton1", "SpeedButton3", "SpeedButton4"})
                QTest::addRow("%s/main/%s/%s", screen, admin ? "administrator" : "examinee", page)
                    << QString::fromLatin1(screen) << QStringLiteral("main") << admin << QString::fromLatin1(page);
        for (const char *section : {"1", "2", "3"})
            QTest::addRow("%s/test/section %s", screen, section)
                << QString::fromLatin1(screen) << QStringLiteral("test") << false << QString::fromLatin1(section);
    }
}

void TstReachable::controls()
{
    QFETCH(QString, screen);
    QFETCH(QString, window);
    QFETCH(bool, admin);
    QFETCH(QString, state);

    QScreen *onScreen = screenNamed(screen);
    if (!onScreen)
        QSKIP("the screens of these sizes exist on the offscreen platform only");

    Program p(m_env);
    p.connect();
    insertMembers();
    run(QStringLiteral("insert into tsmember (id, lastname, firstname) values (char_to_uuid('%1'), "
                       "'Құдайбергенова-Сейітқалиева', 'Гүлжаһан')")
            .arg(kLongName));
    insertPtdRows(threeSections(), dtmdFireBird->Connection);
    for (QWidget *w : {static_cast<QWidget *>(formUserData), static_cast<QWidget *>(formSplashMain),
                       static_cast<QWidget *>(formMain)})
        placeOn(w, onScreen);

    QStringList faults;
    bool looked = false;
    if (window == QLatin1String("login")) {
        p.setOnLoginShown([&] {
            Ui::formSplashMain *u = formSplashMain->ui();
            u->ComboBox5->setCurrentIndex(admin ? 1 : 0);
            (state == QLatin1String("Kazakh") ? u->btbtLangKz : u->btbtLangRu)->click();
            check(formSplashMain, state, faults);
            looked = true;
        });
        p.activate(Login::Cancel);
    } else if (window == QLatin1String("main")) {
        p.activate(admin ? Login::Administrator : Login::Examinee, kLongName);
        Ui::formUserData *u = formUserData->ui();
        formUserData->findChild<QAbstractButton *>(state)->click();
        u->btbtLangKz->click();
        check(formUserData, QStringLiteral("Kazakh"), faults);
        u->btbtLangRu->click();
        check(formUserData, QStringLiteral("Russian"), faults);
        looked = true;
    } else {
        const int section = state.toInt();
        p.setOnTestWindowShown([&] {
            // ">>" walks from the first group of section 1 to the section asked for.
            while (CurrentSection < section)
                formMain->ui()->sBitBtn2->click();
            QCOMPARE(CurrentSection, section);
            for (const char *lang : {"Kazakh", "Russian"}) {
                SetLanguage(QString::fromLatin1(lang));
                check(formMain, QString::fromLatin1(lang), faults);
            }
            looked = true;
            formMain->reject();
        });
        p.activate(Login::Examinee, kLongName);
        Ui::formUserData *u = formUserData->ui();
        QVERIFY(formConnector->dtsrTestList->dataSet()->locate(QStringLiteral("MAKETID"), kTextMaket));
        u->sButton1->click();
    }
    QVERIFY(looked);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("\n"))));
}

int main(int argc, char *argv[])
{
    TestEnv env;
    // The offscreen platform gets a wide screen and a 1024x768 one.
    QStringList screens;
    for (const char *name : kScreens)
        screens << QString::fromLatin1(name);
    env.useScreens(screens);
    QApplication app(argc, argv);
    TstReachable t(env);
    return QTest::qExec(&t, argc, argv);
}

#include "tst_reachable.moc"
