/*
 * Builds the RTF in one pass over the UTF-16 units, escaping RTF syntax and dropping controls
 * below 0x20 except tabs and line breaks.
 */
#include "RtfText.h"

#include <QStringList>

QByteArray plainTextToRtf(const QString &text)
{
    QByteArray out("{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\froman\\fcharset204 Times New Roman;}}"
                   "\\uc1\\pard\\plain\\f0\\fs24 ");
    QString normalised = text;
    // CRLF must go first, or it would become two paragraph breaks.
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList paragraphs = normalised.split(QLatin1Char('\n'));
    for (int p = 0; p < paragraphs.size(); ++p) {
        if (p > 0)
            out += "\\par ";
        for (QChar c : paragraphs[p]) {
            const ushort u = c.unicode();
            if (u == '\\' || u == '{' || u == '}') {
                out += '\\';
                out += char(u);
            } else if (u == '\t') {
                out += "\\tab ";
            } else if (u >= 0x20 && u < 0x80) {
                out += char(u);
            } else if (u >= 0x80) {
                // \uN takes a signed 16-bit number; "?" is the fallback for old readers.
                out += "\\u" + QByteArray::number(int(qint16(u))) + '?';
            }
        }
    }
    out += '}';
    return out;
}
