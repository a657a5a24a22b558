/*
 * Looks up message texts by key, fills in their arguments and shows them in message boxes through
 * MsgBox. Format tries the text in GlobalTexts, then the built-in one, and at last joins the bare
 * arguments, so a broken translation still shows the values. PascalFormat does the parsing for it
 * and reports a misfit by its return value.
 */
#include "Messages.h"

#include "resources/BuiltinTexts.h"
#include "unitLang.h"

namespace Messages {

namespace {
// The keys whose "\r\n" pairs become line breaks; every other text is shown as it stands.
bool breaksLines(const QString &key)
{
    static const QStringList keys = {
        QStringLiteral("TestResult"), QStringLiteral("TestWantEnding"), QStringLiteral("BeginInfo"),
        QStringLiteral("ResultsSend"), QStringLiteral("WantNewMaket"), QStringLiteral("NoFoundTest"),
        QStringLiteral("ErrorNoConnect")};
    return keys.contains(key, Qt::CaseInsensitive);
}
} // namespace

QString BreakLines(const QString &text)
{
    QString t = text;
    t.replace(QStringLiteral("\\r\\n"), QStringLiteral("\n"));
    return t;
}

QString Text(const QString &key)
{
    const QString t = GlobalTexts.value(key);
    return breaksLines(key) ? BreakLines(t) : t;
}

QMessageBox::StandardButton Show(const QString &textKey, const QString &captionKey, MsgBox::Icon icon,
                                 QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    // Only the text can have its breaks turned; the caption is used as stored.
    return MsgBox::show(Text(textKey), GlobalTexts.value(captionKey), icon, buttons, defaultButton);
}

QMessageBox::StandardButton ShowText(const QString &text, const QString &captionKey, MsgBox::Icon icon,
                                     bool breakLines, QMessageBox::StandardButtons buttons,
                                     QMessageBox::StandardButton defaultButton)
{
    return MsgBox::show(breakLines ? BreakLines(text) : text, GlobalTexts.value(captionKey), icon, buttons,
                        defaultButton);
}

QString BuiltinText(const QString &key)
{
    for (const ::BuiltinText &t : kBuiltinTexts)
        if (key.compare(QLatin1String(t.key), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(t.text);
    return QString();
}

bool PascalFormat(const QString &fmt, const QVariantList &args, QString &out, bool requireAll)
{
    // The result is collected here and handed to out only at the end, so Format can use one string
    // for both attempts.
    QString r;
    int next = 0;
    QList<bool> used(args.size(), false);
    const int n = int(fmt.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = fmt[i];
        if (c != QLatin1Char('%')) {
            r += c;
            continue;
        }
        // A single percent sign at the end of the format is an error.
        if (++i >= n)
            return false;
        if (fmt[i] == QLatin1Char('%')) {
            r += QLatin1Char('%');
            continue;
        }
        // [index:]
        int j = i;
        while (j < n && fmt[j].isDigit())
            ++j;
        // Digits are an index only when a colon follows: in %1:s they set next to 1, in %5d they
        // are read again below as the width. Later specifiers count on from the index, so "%1:s
        // %s" takes arguments 1 and 2, counted from 0.
        if (j < n && fmt[j] == QLatin1Char(':') && j > i) {
            next = fmt.mid(i, j - i).toInt();
            i = j + 1;
        }
        bool left = false;
        if (i < n && fmt[i] == QLatin1Char('-')) {
            left = true;
            ++i;
        }
        int width = 0;
        // The bound ends the loop before the number can overflow; a width that reaches 10000 is
        // refused below.
        while (i < n && fmt[i].isDigit() && width < 10000)
            width = width * 10 + fmt[i++].digitValue();
        int prec = -1;
        if (i < n && fmt[i] == QLatin1Char('.')) {
            ++i;
            prec = 0;
            while (i < n && fmt[i].isDigit() && prec < 10000)
                prec = prec * 10 + fmt[i++].digitValue();
        }
        if (i >= n || next < 0 || next >= args.size() || width >= 10000)
            return false;
        const QChar type = fmt[i].toLower();
        used[next] = true;
        const QVariant &a = args[next++];
        const bool isInt = a.typeId() == QMetaType::Int || a.typeId() == QMetaType::LongLong
                           || a.typeId() == QMetaType::UInt || a.typeId() == QMetaType::ULongLong;
        QString piece;
        if (type == QLatin1Char('d') || type == QLatin1Char('u')) {
            if (!isInt)
                return false;
            piece = QString::number(a.toLongLong());
            // For integers the precision is a minimum number of digits: %.3d with 7 gives 007.
            if (prec > 0 && piece.size() < prec)
                piece = piece.rightJustified(prec, QLatin1Char('0'));
        } else if (type == QLatin1Char('x')) {
            if (!isInt)
                return false;
            piece = QString::number(a.toLongLong(), 16).toUpper();
        } else if (type == QLatin1Char('s')) {
            if (isInt || a.typeId() != QMetaType::QString)
                return false;
            piece = a.toString();
            // For texts the precision is a maximum length: %.2s with abc gives ab. Without one
            // prec is -1 and nothing is cut.
            if (prec >= 0)
                piece = piece.left(prec);
        } else {
            return false;
        }
        // The width is a minimum: %5s with ab puts three spaces in front, %-5s three behind, and a
        // longer piece stays whole.
        if (piece.size() < width)
            piece = left ? piece.leftJustified(width) : piece.rightJustified(width);
        r += piece;
    }
    if (requireAll && used.contains(false))
        return false;
    out = r;
    return true;
}

QString Format(const QString &key, const QVariantList &args)
{
    QString out;
    // A translation must use every argument; one that drops or mangles them falls back.
    if (PascalFormat(GlobalTexts.value(key), args, out, true))
        return out;
    // Unused arguments are accepted here, unlike in a translation. A key without a built-in text
    // gives an empty format, which succeeds and returns an empty string.
    if (PascalFormat(BuiltinText(key), args, out))
        return out;
    // Reached only when the built-in text does not fit the arguments either.
    QStringList parts;
    for (const QVariant &a : args)
        parts << a.toString();
    return parts.join(QLatin1Char(' '));
}

} // namespace Messages
