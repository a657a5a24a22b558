#include "QtTranslation.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QWidget>
#include <memory>
#include <vector>

namespace {

// The installed translators; the one installed last is asked first.
std::vector<std::unique_ptr<QTranslator>> g_translators;

void install(const QString &file, const QString &directory = QString())
{
    auto translator = std::make_unique<QTranslator>();
    if (translator->load(file, directory) && QCoreApplication::installTranslator(translator.get()))
        g_translators.push_back(std::move(translator));
}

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

    if (Lang == QLatin1String("Kazakh")) {
        install(QStringLiteral(":/translations/qt_kk.qm"));
    } else {
        install(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
        // Ours after Qt's, so that it is asked first for the texts it completes.
        install(QStringLiteral(":/translations/qt_ru.qm"));
    }
}

void ClearQtLanguage()
{
    if (QCoreApplication::instance())
        for (const auto &translator : g_translators)
            QCoreApplication::removeTranslator(translator.get());
    g_translators.clear();
}
