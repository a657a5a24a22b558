// RTF output of a prepared report: every object becomes a frame (a positioned paragraph)
// at its place on its page, texts with their font, alignment and borders, pictures as PNG.
#include "ReportExport.h"

#include <QBuffer>
#include <QSaveFile>
#include <QStringList>

namespace {

int twips(double mm)
{
    return qRound(mm * 1440.0 / 25.4);
}

QByteArray escaped(const QString &text)
{
    QByteArray out;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\n') {
            out += "\\line ";
        } else if (u == '\t') {
            out += "\\tab ";
        } else if (u >= 0x20 && u < 0x80) {
            out += char(u);
        } else if (u >= 0x20) {
            // Unicode as a signed 16-bit number, with "?" for readers that do not know it.
            out += "\\u" + QByteArray::number(qint16(u)) + '?';
        }
    }
    return out;
}

class RtfWriter
{
public:
    QByteArray fontIndex(const QString &family)
    {
        int i = m_fonts.indexOf(family);
        if (i < 0) {
            m_fonts << family;
            i = int(m_fonts.size() - 1);
        }
        return "\\f" + QByteArray::number(i);
    }

    QByteArray colorIndex(const QColor &c)
    {
        int i = m_colors.indexOf(c.rgb());
        if (i < 0) {
            m_colors << c.rgb();
            i = int(m_colors.size() - 1);
        }
        return QByteArray::number(i + 1);
    }

    QByteArray frame(const QRectF &r)
    {
        // Exact height (a negative \absh), positioned against the page.
        return "\\pard\\plain\\phpg\\pvpg\\posx" + QByteArray::number(twips(r.x())) + "\\posy" + QByteArray::number(twips(r.y()))
               + "\\absw" + QByteArray::number(std::max(1, twips(r.width()))) + "\\absh-"
               + QByteArray::number(std::max(1, twips(r.height()))) + "\\nowrap";
    }

    QByteArray border(const char *side, double width, const QColor &c)
    {
        return QByteArray("\\brdr") + side + "\\brdrs\\brdrw" + QByteArray::number(std::clamp(twips(width), 1, 75)) + "\\brdrcf"
               + colorIndex(c);
    }

    QByteArray item(const PreparedItem &it)
    {
        QByteArray b = "{" + frame(it.rect);
        switch (it.kind) {
        case ReportObjectKind::Text: {
            for (const char *side : {"l", "t", "r", "b"})
                if (it.frame.contains(QLatin1Char(*side)))
                    b += border(side, it.lineWidth, it.color);
            if (it.fill.isValid())
                b += "\\shading10000\\cbpat" + colorIndex(it.fill);
            b += (it.align & Qt::AlignHCenter) ? "\\qc" : (it.align & Qt::AlignRight) ? "\\qr" : "\\ql";
            b += fontIndex(it.font.family) + "\\fs" + QByteArray::number(qRound(it.font.size * 2));
            b += "\\cf" + colorIndex(it.color);
            if (it.font.bold)
                b += "\\b";
            if (it.font.italic)
                b += "\\i";
            b += ' ' + escaped(it.text);
            break;
        }
        case ReportObjectKind::Line:
            // A horizontal line as the top border of its frame, a vertical one as the left.
            b += border(it.rect.height() < it.rect.width() ? "t" : "l", it.lineWidth, it.color) + ' ';
            break;
        case ReportObjectKind::Rect:
            for (const char *side : {"l", "t", "r", "b"})
                b += border(side, it.lineWidth, it.color);
            b += ' ';
            break;
        case ReportObjectKind::Picture: {
            QByteArray png;
            QBuffer buf(&png);
            buf.open(QIODevice::WriteOnly);
            it.picture.save(&buf, "PNG");
            b += " {\\pict\\pngblip\\picw" + QByteArray::number(it.picture.width()) + "\\pich"
                 + QByteArray::number(it.picture.height()) + "\\picwgoal" + QByteArray::number(twips(it.rect.width()))
                 + "\\pichgoal" + QByteArray::number(twips(it.rect.height())) + ' ' + png.toHex() + '}';
            break;
        }
        }
        return b + "\\par}\n";
    }

    QByteArray document(const PreparedReport &report)
    {
        QByteArray body;
        for (int i = 0; i < report.pages.size(); ++i) {
            for (const PreparedItem &it : report.pages[i].items)
                body += item(it);
            if (i + 1 < report.pages.size())
                body += "\\pard\\plain\\page\n";
        }
        QByteArray head = "{\\rtf1\\ansi\\ansicpg1251\\deff0\\uc1\n{\\fonttbl";
        for (int i = 0; i < m_fonts.size(); ++i)
            head += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset204 " + escaped(m_fonts[i]) + ";}";
        head += "}\n{\\colortbl;";
        for (const QRgb c : m_colors)
            head += "\\red" + QByteArray::number(qRed(c)) + "\\green" + QByteArray::number(qGreen(c)) + "\\blue"
                    + QByteArray::number(qBlue(c)) + ';';
        head += "}\n\\paperw" + QByteArray::number(twips(report.pageSize.width())) + "\\paperh"
                + QByteArray::number(twips(report.pageSize.height()))
                + "\\margl0\\margr0\\margt0\\margb0" + (report.landscape ? "\\landscape" : "") + '\n';
        return head + body + "}\n";
    }

private:
    QStringList m_fonts;
    QList<QRgb> m_colors;
};

} // namespace

void ReportExport::Rtf(const PreparedReport &report, const QString &fileName)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw ReportError::inFile(fileName, file.errorString());
    file.write(RtfWriter().document(report));
    if (!file.commit())
        throw ReportError::inFile(fileName, file.errorString());
}
