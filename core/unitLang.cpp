/*
 * Switches the interface language at run time. SetLanguage opens the language file, has formLang
 * refresh GlobalTexts synchronously, then posts the language event to the registered windows.
 * TranslateForm loads one window's section into FormTexts and walks its controls, using their
 * object names as keys. FormTexts is shared and refilled for each window, so it describes only the
 * window translated last. Controls without an entry keep their present text.
 */
#include "unitLang.h"

#include "IniFile.h"
#include "QtTranslation.h"
#include "Panel.h"
#include "RadioGroup.h"
#include "resources/BuiltinTexts.h"
#include "unitSettings.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>

#include <functional>

TextList GlobalTexts;
TextList FormTexts;
// Null until the first SetLanguage and again after LangFinalization, so readers here test it
// first.
std::unique_ptr<IniFile> LangFile;
TformLang *formLang = nullptr;

namespace {

// A destroyed window leaves a null QPointer in the list rather than shortening it, so every loop
// over the list must test its entries.
QList<QPointer<QWidget>> &languageWindows()
{
    static QList<QPointer<QWidget>> list;
    return list;
}

// An unset property converts to false, so unmarked controls are translated.
bool isPlain(const QObject *o)
{
    return o->property(kPlainControlProperty).toBool();
}

// The tab widget a tab page belongs to, or null when w is no tab page.
QTabWidget *tabOwner(QWidget *w)
{
    // QTabWidget keeps its pages in an internal QStackedWidget, so the tab widget is the page's
    // grandparent, not its parent.
    auto *stack = qobject_cast<QStackedWidget *>(w->parentWidget());
    return stack ? qobject_cast<QTabWidget *>(stack->parentWidget()) : nullptr;
}

// Items are keyed by control name, "Item" and a zero-based index: a control "cbMode" with two
// items looks up "cbModeItem0" and "cbModeItem1".
void translateItems(const QString &name, int count, const std::function<void(int, const QString &)> &set)
{
    for (int i = 0; i < count; ++i) {
        const QString w = FormTexts.value(name + QStringLiteral("Item") + QString::number(i));
        if (!w.isEmpty())
            set(i, w);
    }
}

// Translates one control, without visiting the controls it holds.
void translateOne(QObject *c)
{
    const QString name = c->objectName();
    if (name.isEmpty())
        return;
    const QString v = FormTexts.value(name);
    auto *w = qobject_cast<QWidget *>(c);
    if (!w || w->isWindow())
        return;

    if (auto *rg = qobject_cast<RadioGroup *>(c)) {
        if (!v.isEmpty())
            rg->setTitle(v);
        translateItems(name, rg->count(), [rg](int i, const QString &t) { rg->setItemText(i, t); });
        return;
    }
    // This stands before the empty-text test because a combo box is translated through its items
    // alone and needs no entry under its own name.
    if (auto *cb = qobject_cast<QComboBox *>(c)) {
        translateItems(name, cb->count(), [cb](int i, const QString &t) { cb->setItemText(i, t); });
        return;
    }
    if (v.isEmpty())
        return;
    if (auto *p = qobject_cast<Panel *>(c)) {
        p->setCaption(v);
    } else if (qobject_cast<QPushButton *>(c) || qobject_cast<QToolButton *>(c)) {
        static_cast<QAbstractButton *>(c)->setText(v);
    } else if (auto *chk = qobject_cast<QCheckBox *>(c)) {
        if (!isPlain(c))
            chk->setText(v);
    } else if (auto *lbl = qobject_cast<QLabel *>(c)) {
        if (!isPlain(c))
            lbl->setText(v);
    } else if (auto *gb = qobject_cast<QGroupBox *>(c)) {
        if (!isPlain(c))
            gb->setTitle(v);
    } else if (QTabWidget *tabs = tabOwner(w)) {
        // A page is an ordinary widget known only by its parents, so this test comes last; a page
        // of a kind handled above never gets its tab text changed here.
        if (!isPlain(c)) {
            const int idx = tabs->indexOf(w);
            if (idx >= 0)
                tabs->setTabText(idx, QStringLiteral("  ") + v + QStringLiteral("  "));
        }
    }
}

} // namespace

// Drops a trailing underscore and number, so numbered copies of a form share one section:
// "formTest_2" becomes "formTest", while "form_main" stays whole. Only the last suffix goes:
// "a_1_2" gives "a_1".
QString StripInstanceSuffix(const QString &Name)
{
    const int p = Name.lastIndexOf(QLatin1Char('_'));
    if (p < 0)
        return Name;
    bool ok = false;
    const QString tail = Name.mid(p + 1);
    const qlonglong n = tail.toLongLong(&ok);
    // toLongLong accepts a leading plus sign and surrounding spaces, so both are ruled out
    // separately; an empty tail already fails the conversion.
    if (!ok || n < 0 || tail.startsWith(QLatin1Char('+')) || tail.trimmed() != tail)
        return Name;
    return Name.left(p);
}

// A window gets its title and its own controls translated, a Panel itself and its descendants, and
// anything else just itself. FormTexts must already hold the right section.
void TranslateComponent(QObject *C)
{
    auto *w = qobject_cast<QWidget *>(C);
    if (w && w->isWindow()) {
        const QString v = FormTexts.value(StripInstanceSuffix(C->objectName()));
        if (!v.isEmpty())
            w->setWindowTitle(v);
        // Every control placed on a window belongs to it: visit each once, in creation order.
        // Windows owned by this one (the login and test windows belong to the main window)
        // translate themselves from their own sections, so their controls are left alone.
        const auto all = C->findChildren<QObject *>();
        for (QObject *child : all) {
            auto *cw = qobject_cast<QWidget *>(child);
            if (cw && cw->window() != w)
                continue;
            translateOne(child);
        }
        return;
    }
    translateOne(C);
    if (qobject_cast<Panel *>(C)) {
        const auto all = C->findChildren<QObject *>();
        for (QObject *child : all)
            translateOne(child);
    }
}

void TranslateForm(QWidget *AForm)
{
    const QString section = StripInstanceSuffix(AForm->objectName());
    // Clearing first keeps the previous window's keys from matching controls of the same name
    // here. With no language file the table stays empty and the window is left unchanged.
    FormTexts.clear();
    if (LangFile) {
        const auto entries = LangFile->readSection(section);
        for (const auto &e : entries)
            FormTexts.add(e.first, e.second);
    }
    TranslateComponent(AForm);
}

void RegisterLanguageWindow(QWidget *w)
{
    languageWindows().append(QPointer<QWidget>(w));
}

void SetLanguage(const QString &Lang)
{
    CurrentLanguage = Lang;
    // A name holding a path separator is treated like a language without a file: language
    // files are only ever read from the program folder.
    const bool safeName = !Lang.contains(QLatin1Char('/')) && !Lang.contains(QLatin1Char('\\')) && Lang != QLatin1String("..");
    // AppDir already ends with a separator, so "Kazakh" opens "Kazakh.lng" directly in the program
    // folder. The file is replaced before any event goes out, because the handlers read from it.
    LangFile = std::make_unique<IniFile>(safeName ? AppDir + Lang + QStringLiteral(".lng") : QString());
    SetQtLanguage(Lang);
    // sendEvent runs the handler before returning and leaves ownership with the caller, so a stack
    // event works. postEvent below takes ownership and deletes later, hence the heap allocation
    // for each window.
    if (formLang) {
        QEvent e(WM_LANGCHANGE);
        QCoreApplication::sendEvent(formLang, &e);
    }
    for (const QPointer<QWidget> &w : languageWindows())
        if (w && w != formLang)
            QCoreApplication::postEvent(w, new QEvent(WM_LANGCHANGE));
}

TformLang::TformLang(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("formLang"));
    FormCreate();
}

void TformLang::FormCreate()
{
    // The built-in texts are added only to an empty table; creating the window again would
    // otherwise duplicate the entries.
    if (GlobalTexts.count() > 0)
        return;
    for (const BuiltinText &t : kBuiltinTexts)
        GlobalTexts.add(QString::fromUtf8(t.key), QString::fromUtf8(t.text));
}

void TformLang::WMLangChange()
{
    // Every entry is visited once; a key absent from the file, or present with an empty
    // value, keeps the text it had.
    for (int i = 0; i < GlobalTexts.count(); ++i) {
        // Entries are replaced in place by index, so their order and number stay the same across
        // language changes.
        const auto e = GlobalTexts.at(i);
        const QString v = LangFile ? LangFile->readString(QStringLiteral("GlobalTranslate"), e.first, QString()) : QString();
        if (!v.isEmpty())
            GlobalTexts.setAt(i, v);
    }
}

void TformLang::customEvent(QEvent *e)
{
    // QObject passes event types from QEvent::User (1000) upwards to customEvent; WM_LANGCHANGE is
    // 1135 and so arrives here.
    if (e->type() == WM_LANGCHANGE)
        WMLangChange();
    else
        QWidget::customEvent(e);
}

// Must run before the language window is created: FormCreate fills GlobalTexts once, and clearing
// it later would leave it empty.
void LangInitialization()
{
    GlobalTexts.clear();
    FormTexts.clear();
}

void LangFinalization()
{
    ClearQtLanguage();
    FormTexts.clear();
    GlobalTexts.clear();
    LangFile.reset();
}
