#pragma once
#include <QFileInfo>
#include <QString>

// A file name as chosen in a dialog, with the dialog's extension added when the name was
// typed without one. For a file to open, a name without extension that exists as it stands
// is kept.
inline QString WithDefaultSuffix(const QString &fileName, const QString &suffix, bool keepExisting)
{
    const QFileInfo fi(fileName);
    if (fi.suffix().isEmpty() && !(keepExisting && fi.exists()))
        return fileName + QLatin1Char('.') + suffix;
    return fileName;
}
