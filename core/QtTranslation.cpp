#include "QtTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

namespace {

std::unique_ptr<QTranslator> g_translator;

} // namespace

void SetQtLanguage(const QString &Lang)
{
    ClearQtLanguage();
    if (!QCoreApplication::instance())
        return;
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
