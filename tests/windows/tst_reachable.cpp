// What a person can reach: in every state of the windows that a user meets, each visible,
// enabled control that is meant to be used (buttons, edits, combo boxes, radio items, lists,
// grids, spin and date boxes, text views) is the widget found at its own centre through the
// window's real stacking order, so nothing lies over it. The windows run as the program runs
// them: the login window shown modally by the main window, the main window after a real
// log-in, the test window started from the tests page.
#include "PtdReference.h"
#include "PtdWriter.h"
#include "RtfText.h"
#include "admin/unitUserData.h"
#include "core/unitConnector.h"
#include "core/unitFireBird.h"
#include "core/unitLang.h"
#include "mainwin/MainWindowFixture.h"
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
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTextEdit>
#include <QtTest>

using namespace fixture;

namespace {

const QString kMaket = QStringLiteral("44444444-0000-4000-8000-000000000001");

// A test with tasks in all three sections; every material is a text, so no recording holds
// the navigation up.
VariantSpec threeSections()
{
    VariantSpec spec;
    spec.testId = QStringLiteral("44444444-0000-4000-8000-000000000002");
    spec.testName = QStringLiteral("Screen test");
    PtdMaterial text;
    text.content = plainTextToRtf(QStringLiteral("Текст."));
    spec.materials = {text};
    for (int s = 1; s <= MaxSections; ++s)
        for (int n = 1; n <= 3; ++n) {
            PtdTask t;
            t.num = n;
            t.sectionId = PtdReference::sectionId(s);
            t.material = s == 2 ? -1 : 0;
            t.keyAnswer = QStringLiteral("A");
            t.question = plainTextToRtf(QStringLiteral("Вопрос %1.%2").arg(s).arg(n));
            t.answerA = t.answerB = t.answerC = t.answerD = plainTextToRtf(QStringLiteral("вариант"));
            spec.tasks.append(t);
        }
    PtdVariantGroup group;
    group.levelId = PtdReference::levelId(QStringLiteral("A1"));
    group.variants = {PtdVariant{kMaket, QStringLiteral("1"), {0, 1, 2, 3, 4, 5, 6, 7, 8}}};
    spec.groups = {group};
    assignPtdIds(spec);
    return spec;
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

void check(QWidget *window, QStringList &faults)
{
    QCoreApplication::processEvents();   // posted language messages, layouts
    faults = coveredControls(window);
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
    QTest::addColumn<QString>("window");
    QTest::addColumn<bool>("admin");
    QTest::addColumn<QString>("state");   // language, page or section
    for (bool admin : {false, true})
        for (const char *lang : {"Kazakh", "Russian"})
            QTest::addRow("login/%s/%s", admin ? "administrator" : "examinee", lang)
                << QStringLiteral("login") << admin << QString::fromLatin1(lang);
    for (bool admin : {false, true})
        for (const char *page : {"SpeedButton1", "SpeedButton3", "SpeedButton4"})
            QTest::addRow("main/%s/%s", admin ? "administrator" : "examinee", page)
                << QStringLiteral("main") << admin << QString::fromLatin1(page);
    for (const char *section : {"1", "2", "3"})
        QTest::addRow("test/section %s", section) << QStringLiteral("test") << false << QString::fromLatin1(section);
}

void TstReachable::controls()
{
    QFETCH(QString, window);
    QFETCH(bool, admin);
    QFETCH(QString, state);

    Program p(m_env);
    p.connect();
    insertMembers();
    insertPtdRows(threeSections(), dtmdFireBird->Connection);

    QStringList faults;
    bool looked = false;
    if (window == QLatin1String("login")) {
        p.setOnLoginShown([&] {
            Ui::formSplashMain *u = formSplashMain->ui();
            u->ComboBox5->setCurrentIndex(admin ? 1 : 0);
            (state == QLatin1String("Kazakh") ? u->btbtLangKz : u->btbtLangRu)->click();
            check(formSplashMain, faults);
            looked = true;
        });
        p.activate(Login::Cancel);
    } else if (window == QLatin1String("main")) {
        p.activate(admin ? Login::Administrator : Login::Examinee);
        formUserData->findChild<QAbstractButton *>(state)->click();
        check(formUserData, faults);
        looked = true;
    } else {
        const int section = state.toInt();
        p.setOnTestWindowShown([&] {
            // ">>" walks from the first group of section 1 to the section asked for.
            while (CurrentSection < section)
                formMain->ui()->sBitBtn2->click();
            QCOMPARE(CurrentSection, section);
            check(formMain, faults);
            looked = true;
            formMain->reject();
        });
        p.activate(Login::Examinee);
        Ui::formUserData *u = formUserData->ui();
        QVERIFY(formConnector->dtsrTestList->dataSet()->locate(QStringLiteral("MAKETID"), kMaket));
        u->sButton1->click();
    }
    QVERIFY(looked);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
}

int main(int argc, char *argv[])
{
    TestEnv env;
    QApplication app(argc, argv);
    TstReachable t(env);
    return QTest::qExec(&t, argc, argv);
}

#include "tst_reachable.moc"
