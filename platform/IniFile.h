#pragma once
#include <QString>
#include <QStringList>
#include <QList>

// An INI file kept in memory as its lines, so that writing back changes only the entries
// that were written and keeps every other section, key, comment and their order.
// Section and key names match without regard to case. The text is UTF-8; every line that is
// not written keeps its bytes exactly (invalid UTF-8, its line end, a byte-order mark), and
// the file is rewritten only when a value really changed.
// Writing goes through a temporary file and a rename: an interrupted write never leaves
// a truncated file behind.
class IniFile
{
public:
    explicit IniFile(const QString &fileName = QString());

    QString fileName() const { return m_fileName; }
    bool exists() const { return m_exists; }

    QString readString(const QString &section, const QString &key, const QString &def) const;
    // Decimal or "0x" hexadecimal integer; anything else gives def.
    qint64 readInteger(const QString &section, const QString &key, qint64 def) const;
    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, qint64 value);

    bool sectionExists(const QString &section) const;
    // Every key=value line of a section, in file order, as (key, value) pairs.
    QList<QPair<QString, QString>> readSection(const QString &section) const;

    // Writes the file back when it was changed (or does not exist yet). Returns false when it
    // could not be written.
    bool updateFile();

    static bool parseInteger(const QString &text, qint64 &value);

private:
    int findSection(const QString &section) const;            // line index of "[section]" or -1
    int findKey(int sectionLine, const QString &key) const;   // line index or -1
    int sectionEnd(int sectionLine) const;

    QString m_fileName;
    void setLine(int i, const QString &text);
    void insertLine(int i, const QString &text);

    QStringList m_lines;      // decoded, without line ends: what the entries are read from
    QList<QByteArray> m_raw;  // the same lines as stored, with their line ends
    QByteArray m_eol = "\r\n"; // line end of new lines: the file's own (its first line's)
    bool m_exists = false;
    bool m_dirty = false;
};
