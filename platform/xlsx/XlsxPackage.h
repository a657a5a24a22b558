#pragma once
// The zip package of an .xlsx file: its parts by name. Parts that are not written again keep
// their stored (compressed) bytes exactly when the package is saved; changed and new parts
// are compressed anew, removed ones left out.
#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace xlsx {

// A file that cannot be read as a workbook, or a workbook that cannot be written.
class Error : public std::runtime_error
{
public:
    explicit Error(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

class Package
{
public:
    Package() = default;
    // Reads the package of a file; throws Error when it is missing or not a zip archive.
    static Package open(const QString &path);

    bool contains(const QString &name) const;
    QByteArray read(const QString &name) const;
    void write(const QString &name, const QByteArray &data);
    void remove(const QString &name);
    QStringList names() const;

    // The archive's bytes with every change applied.
    QByteArray toBytes() const;
    // Writes the archive to a temporary file beside `path` and renames it over `path`.
    void save(const QString &path) const;

private:
    QByteArray m_original;              // the archive as read (empty for a new package)
    QStringList m_originalNames;
    QHash<QString, QByteArray> m_parts; // every part's current content
    QSet<QString> m_changed;
    QStringList m_order;                // current part names, in archive order
};

} // namespace xlsx
