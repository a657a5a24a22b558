#include "QtTranslation.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QWidget>
#include <memory>

namespace {

std::unique_ptr<QTranslator> g_translator;

QLocale LocaleOf(const QString &Lang)
{
    return Lang == QLatin1String("Kazakh") ? QLocale(QLocale::Kazakh, QLocale::Kazakhstan)
                                           : QLocale(QLocale::Russian, QLocale::Russia);
}

} // namespace

void SetQtLanguage(const QString &Lang)
{
    ClearQtLanguage();
    const QLocale locale = LocaleOf(Lang);
    QLocale::setDefault(locale);
    if (!QCoreApplication::instance())
        return;
    // Widgets take their locale when they are made; the windows that exist already take the
    // new one here, and hand it on to their controls (a date edit's calendar included).
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        for (QWidget *w : QApplication::topLevelWidgets())
            w->setLocale(locale);

    auto translator = std::make_unique<QTranslator>();
    bool loaded = false;
    if (Lang == QLatin1String("Kazakh"))
        loaded = translator->load(QStringLiteral(":/translations/qt_kk.qm"));
    else
        loaded = translator->load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (loaded && QCoreApplication::installTranslator(translator.get()))
        g_translator = std::move(translator);
}

void ClearQtLanguage()
{
    if (g_translator && QCoreApplication::instance())
        QCoreApplication::removeTranslator(g_translator.get());
    g_translator.reset();
}
