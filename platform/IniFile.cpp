/*
 * Reads a file into two parallel lists, decoded lines for lookups and raw bytes for writing back,
 * which share one index per line. A lookup finds the section, then the key between it and the next
 * section header; a write uses the same search and then replaces or inserts a line in both lists.
 * Changes stay in memory until updateFile joins the raw lines and replaces the file. Where a
 * section or key occurs twice, a single read or write takes the first.
 */
#include "IniFile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

IniFile::IniFile(const QString &fileName) : m_fileName(fileName)
{
    if (fileName.isEmpty())
        return;
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return;
    m_exists = true;
    const QByteArray data = f.readAll();
    qsizetype start = 0;
    while (start < data.size()) {
        qsizetype end = data.indexOf('\n', start);
        // The raw line includes its line end: with a=1, CR, LF, b as the data, the first line runs
        // from 0 to 5, and the last, which has no line end, from 5 to 6.
        end = end < 0 ? data.size() : end + 1;
        const QByteArray raw = data.mid(start, end - start);
        QByteArray body = raw;
        if (body.endsWith('\n'))
            body.chop(1);
        if (body.endsWith('\r'))
            body.chop(1);
        if (start == 0 && body.startsWith("\xEF\xBB\xBF"))
            body.remove(0, 3);
        // Only the first line sets the line end for new lines; if it has none, the default stays.
        if (m_raw.isEmpty() && raw.endsWith('\n'))
            m_eol = raw.endsWith("\r\n") ? QByteArray("\r\n") : QByteArray("\n");
        m_raw << raw;
        m_lines << QString::fromUtf8(body);
        start = end;
    }
}

void IniFile::setLine(int i, const QString &text)
{
    QByteArray eol = m_eol;
    const QByteArray &old = m_raw[i];
    // The replaced line keeps its own line end, so a file with mixed ones stays mixed; a last line
    // without one gains the file's.
    if (old.endsWith('\n'))
        eol = old.endsWith("\r\n") ? "\r\n" : "\n";
    m_lines[i] = text;
    m_raw[i] = text.toUtf8() + eol;
    m_dirty = true;
}

void IniFile::insertLine(int i, const QString &text)
{
    // A last line without its line end gets one before anything follows it.
    if (i > 0 && i == m_raw.size() && !m_raw.last().endsWith('\n'))
        m_raw.last() += m_eol;
    m_lines.insert(i, text);
    m_raw.insert(i, text.toUtf8() + m_eol);
    m_dirty = true;
}

static bool isSectionLine(const QString &line, QString *name = nullptr)
{
    const QString t = line.trimmed();
    if (t.size() < 2 || !t.startsWith(QLatin1Char('[')) || !t.endsWith(QLatin1Char(']')))
        return false;
    if (name)
        *name = t.mid(1, t.size() - 2).trimmed();
    return true;
}

int IniFile::findSection(const QString &section) const
{
    QString name;
    for (int i = 0; i < m_lines.size(); ++i)
        if (isSectionLine(m_lines[i], &name) && name.compare(section, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Gives the index just past the section, which is the line count for the last section.
int IniFile::sectionEnd(int sectionLine) const
{
    int i = sectionLine + 1;
    while (i < m_lines.size() && !isSectionLine(m_lines[i]))
        ++i;
    return i;
}

static bool splitEntry(const QString &line, QString &key, QString &value)
{
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#')))
        return false;
    // Only the first equals sign splits, so "a=b=c" gives the key a and the value "b=c".
    const int eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return false;
    key = line.left(eq).trimmed();
    value = line.mid(eq + 1);
    return !key.isEmpty();
}

int IniFile::findKey(int sectionLine, const QString &key) const
{
    const int end = sectionEnd(sectionLine);
    QString k, v;
    for (int i = sectionLine + 1; i < end; ++i)
        if (splitEntry(m_lines[i], k, v) && k.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &def) const
{
    const int s = findSection(section);
    if (s < 0)
        return def;
    const int i = findKey(s, key);
    if (i < 0)
        return def;
    QString k, v;
    splitEntry(m_lines[i], k, v);
    // Blanks around the value are not part of it ("Lang = Russian" names Russian).
    return v.trimmed();
}

bool IniFile::parseInteger(const QString &text, qint64 &value)
{
    const QString t = text.trimmed();
    bool ok = false;
    qint64 v = 0;
    // Both "0x1F" and "$1F" give 31; value stays untouched when the text does not parse.
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        v = t.mid(2).toLongLong(&ok, 16);
    else if (t.startsWith(QLatin1Char('$')))
        v = t.mid(1).toLongLong(&ok, 16);
    else
        v = t.toLongLong(&ok, 10);
    if (ok)
        value = v;
    return ok;
}

qint64 IniFile::readInteger(const QString &section, const QString &key, qint64 def) const
{
    qint64 v = def;
    // A missing key reads as an empty text, which does not parse and so gives def.
    return parseInteger(readString(section, key, QString()), v) ? v : def;
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    const QString line = key + QLatin1Char('=') + value;
    int s = findSection(section);
    if (s < 0) {
        insertLine(int(m_lines.size()), QLatin1Char('[') + section + QLatin1Char(']'));
        insertLine(int(m_lines.size()), line);
        return;
    }
    const int i = findKey(s, key);
    if (i >= 0) {
        // The value as read (blanks around it are not part of it) decides whether it changed.
        QString k, v;
        splitEntry(m_lines[i], k, v);
        if (v.trimmed() != value)
            setLine(i, k + QLatin1Char('=') + value);
        return;
    }
    // Append after the section's last non-blank line.
    int at = sectionEnd(s);
    // With the header at 4, entries at 5 and 6 and a blank line at 7, at goes from 8 to 7, so the
    // new entry follows its neighbours and the blank line still parts the sections.
    while (at > s + 1 && m_lines[at - 1].trimmed().isEmpty())
        --at;
    insertLine(at, line);
}

void IniFile::writeInteger(const QString &section, const QString &key, qint64 value)
{
    writeString(section, key, QString::number(value));
}

bool IniFile::sectionExists(const QString &section) const
{
    return findSection(section) >= 0;
}

QList<QPair<QString, QString>> IniFile::readSection(const QString &section) const
{
    QList<QPair<QString, QString>> out;
    const int s = findSection(section);
    if (s < 0)
        return out;
    const int end = sectionEnd(s);
    QString k, v;
    for (int i = s + 1; i < end; ++i)
        if (splitEntry(m_lines[i], k, v))
            out.append({k, v.trimmed()});
    return out;
}

bool IniFile::updateFile()
{
    if (m_fileName.isEmpty())
        return false;
    // Without changes, only a file that was read at the start or written since is left alone.
    if (m_exists && !m_dirty)
        return true;
    QSaveFile f(m_fileName);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray out;
    for (const QByteArray &l : m_raw)
        out += l;
    f.write(out);
    // A failed write makes commit fail too, so its result needs no check above; the changes then
    // stay marked for the next call.
    if (!f.commit())
        return false;
    m_exists = true;
    m_dirty = false;
    return true;
}
