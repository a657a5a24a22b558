#include "ResultRecord.h"

#include "Notices.h"

namespace ResultRecord {

const QStringList &Keys()
{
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
    if (error)
        error->clear();
    return out;
}

Reader::Reader(const QByteArray &body)
{
    qsizetype start = 0;
    while (start < body.size()) {
        qsizetype end = body.indexOf('\n', start);
        const qsizetype next = end < 0 ? body.size() : end + 1;
        if (end < 0)
            end = body.size();
        qsizetype len = end - start;
        if (len > 0 && body.at(start + len - 1) == '\r')
            --len;
        const QString line = QString::fromUtf8(body.constData() + start, len);
        lines.append(line);
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0)
            fields.append({line.left(eq), line.mid(eq + 1)});
        start = next;
    }
}

QString Reader::Value(const QString &key) const
{
    for (const auto &[k, v] : fields)
        if (k.compare(key, Qt::CaseInsensitive) == 0)
            return v;
    return {};
}

bool Reader::Has(const QString &key) const
{
    for (const auto &f : fields)
        if (f.first.compare(key, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace ResultRecord
