/*
 * Shows warnings about a file, with its path in the platform's notation. Missing and Failed bring
 * both language texts to show, which picks one, while NoViewer takes its text from Notices.
 */
#include "FileMessages.h"

#include "Messages.h"
#include "Notices.h"
#include "unitSettings.h"

#include <QDir>

namespace {

void show(const QString &kazakh, const QString &russian, const QString &path, const QString &reason = QString())
{
    // Every language other than Kazakh gets the Russian text.
    const QString format = CurrentLanguage == QLatin1String("Kazakh") ? kazakh : russian;
    QString text = format.arg(QDir::toNativeSeparators(path));
    // Missing gives no reason: its text has no second place marker for arg() to fill.
    if (!reason.isEmpty())
        text = text.arg(reason);
    Messages::ShowText(text, QStringLiteral("Attention"), MsgBox::Icon::Warning, false);
}

} // namespace

namespace FileMessages {

void Missing(const QString &path)
{
    show(QStringLiteral("«%1» файлы табылмады."), QStringLiteral("Файл «%1» не найден."), path);
}

void NoViewer(const QString &path)
{
    Messages::ShowText(Notices::Text("NoViewer").arg(QDir::toNativeSeparators(path)), QStringLiteral("Attention"),
                       MsgBox::Icon::Warning, false);
}

void Failed(const QString &path, const QString &reason)
{
    show(QStringLiteral("«%1» файлымен жұмыс істеу мүмкін болмады: %2"),
         QStringLiteral("Не удалось обработать файл «%1»: %2"), path, reason);
}

} // namespace FileMessages
