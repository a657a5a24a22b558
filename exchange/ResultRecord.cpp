/*
 * Writes a result record as lines and finds values in a received one. The reading side builds on
 * NextLine, which cuts one line out of the body, and on Find, which compares the keys of these
 * lines. No index is made: each question walks the body from its start up to the first match, and
 * nothing in a reader changes after its construction.
 */
#include "ResultRecord.h"

#include "Notices.h"

namespace ResultRecord {

const QStringList &Keys()
{
    // ResultUploadBody pairs the first ten keys with its arguments by position, so their order
    // must not change without it.
    static const QStringList keys = {
        QStringLiteral("RESID"),      QStringLiteral("ANSWERS1"),   QStringLiteral("ANSWERS2"),
        QStringLiteral("ANSWERS3"),   QStringLiteral("KEYANS1"),    QStringLiteral("KEYANS2"),
        QStringLiteral("KEYANS3"),    QStringLiteral("BALL1"),      QStringLiteral("BALL2"),
        QStringLiteral("BALL3"),      QStringLiteral("MEMBERID"),   QStringLiteral("TESTID"),
        QStringLiteral("MAKETID"),    QStringLiteral("MAKETNUM"),   QStringLiteral("LEVELID"),
        QStringLiteral("PROCESSDATE"), QStringLiteral("IIN"),       QStringLiteral("LASTNAME"),
        QStringLiteral("FIRSTNAME"),  QStringLiteral("MIDDLENAME"), QStringLiteral("PASSWD"),
        QStringLiteral("CATEGORYID"), QStringLiteral("REGIONID"),
    };
    return keys;
}

QByteArray Write(const Fields &fields, QString *error)
{
    QByteArray out;
    for (const auto &[key, value] : fields) {
        if (value.contains(QLatin1Char('\r')) || value.contains(QLatin1Char('\n'))) {
            if (error)
                *error = Notices::Text("RecordLineBreak").arg(key.toUpper());
            return {};
        }
        out += key.toUpper().toUtf8();
        out += '=';
        out += value.toUtf8();
        out += "\r\n";
    }
    // With an empty result, the text in `error` is what tells a refused record from an empty list
    // of fields.
    if (error)
        error->clear();
    return out;
}

Reader::Reader(const QByteArray &body) : m_body(body)
{
    // Moving the start instead of cutting the mark off leaves the body shared with the caller.
    if (m_body.startsWith("\xEF\xBB\xBF"))
        m_from = 3;
}

bool Reader::NextLine(qsizetype &pos, QByteArrayView &line) const
{
    const qsizetype size = m_body.size();
    if (pos >= size)
        return false;
    const char *data = m_body.constData();
    qsizetype end = pos;
    while (end < size && data[end] != '\r' && data[end] != '\n')
        ++end;
    line = QByteArrayView(data + pos, end - pos);
    // In "A=1\r\nB=2" the first line ends at 3 and the next starts at 5. The last has no line end,
    // so `pos` becomes 9, one past the size of 8, which is why the test above is >= and not ==.
    pos = end < size && data[end] == '\r' && end + 1 < size && data[end + 1] == '\n' ? end + 2 : end + 1;
    return true;
}

bool Reader::Find(const QString &key, QByteArrayView &value) const
{
    qsizetype pos = m_from;
    QByteArrayView line;
    while (NextLine(pos, line)) {
        // Later signs belong to the value: "ANSWERS1=A=B" gives "A=B".
        const qsizetype eq = line.indexOf('=');
        if (eq < 0)
            continue;
        const QByteArrayView name = line.first(eq);
        bool ascii = true;
        for (const char c : name)
            ascii = ascii && uchar(c) < 0x80;
        // A key written in other letters than ASCII may still match ignoring case (the Kelvin
        // sign is a K); no such key is longer than four bytes a character.
        const bool same = ascii ? QString::compare(QLatin1StringView(name), key, Qt::CaseInsensitive) == 0
                                : name.size() <= 4 * key.size() &&
                                      QString::fromUtf8(name).compare(key, Qt::CaseInsensitive) == 0;
        if (same) {
            value = line.sliced(eq + 1);
            return true;
        }
    }
    return false;
}

QString Reader::Value(const QString &key) const
{
    QByteArrayView value;
    // A key with an empty value gives an empty text just as a missing key does; Has tells the two
    // apart.
    return Find(key, value) ? QString::fromUtf8(value) : QString();
}

bool Reader::Has(const QString &key) const
{
    QByteArrayView value;
    return Find(key, value);
}

void Reader::ForEachLine(const std::function<void(const QString &line)> &visit) const
{
    qsizetype pos = m_from;
    QByteArrayView line;
    // Empty lines and lines without "=" are visited too, unlike in Find.
    while (NextLine(pos, line))
        visit(QString::fromUtf8(line));
}

QStringList Reader::Lines() const
{
    QStringList lines;
    ForEachLine([&lines](const QString &line) { lines << line; });
    return lines;
}

} // namespace ResultRecord
