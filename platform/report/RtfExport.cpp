// RTF output of a prepared report: every object becomes a drawing shape placed against its
// page — texts as text boxes with their font, alignment and fill, fills of frames as
// rectangles, pictures as picture shapes — so readers draw each object where the PDF does,
// overlapping ones included (positioned paragraphs would be moved apart or merged by word
// processors). The page's borders, lines and frame outlines follow as line shapes, each
// stretch once (PageEdges), over what the page fills. Each text also carries a positioned
// paragraph as its fallback for readers without drawing shapes.
#include "PageEdges.h"
#include "ReportExport.h"

#include <QBuffer>
#include <QSaveFile>
#include <QStringList>

namespace {

int twips(double mm)
{
    return qRound(mm * 1440.0 / 25.4);
}

constexpr double kMmPerTwip = 25.4 / 1440.0;

// Shape lengths are English Metric Units: 36000 to the millimetre.
QByteArray emu(double mm)
{
    return QByteArray::number(qRound(mm * 36000));
}

// Shape colours are one number: red + 256 * green + 65536 * blue.
QByteArray shapeColor(const QColor &c)
{
    return QByteArray::number(c.red() + 256 * c.green() + 65536 * c.blue());
}

// Text in RTF; with breakable false every blank is a non-breaking space, so a line that is
// not to wrap stays one line and keeps its spacing in a fixed-pitch font.
QByteArray escaped(const QString &text, bool breakable = true)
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
        } else if (u == ' ' && !breakable) {
            out += "\\~";
        } else if (u >= 0x20 && u < 0x80) {
            out += char(u);
        } else if (u >= 0x20) {
            // Unicode as a signed 16-bit number, with "?" for readers that do not know it.
            out += "\\u" + QByteArray::number(qint16(u)) + '?';
        }
    }
    return out;
}

QByteArray property(const char *name, const QByteArray &value)
{
    return QByteArray("{\\sp{\\sn ") + name + "}{\\sv " + value + "}}";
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

    // A shape at its place on the page, in front of the shapes before it. fallback is what
    // readers without drawing shapes show instead.
    QByteArray shape(int type, const QRectF &r, const QByteArray &properties, const QByteArray &text = QByteArray(),
                     const QByteArray &fallback = QByteArray())
    {
        ++m_z;
        QByteArray b = "{\\shp{\\*\\shpinst\\shpleft" + QByteArray::number(twips(r.left())) + "\\shptop"
                       + QByteArray::number(twips(r.top())) + "\\shpright" + QByteArray::number(twips(r.right()))
                       + "\\shpbottom" + QByteArray::number(twips(r.bottom()))
                       + "\\shpfhdr0\\shpbxpage\\shpbxignore\\shpbypage\\shpbyignore\\shpwr3\\shpwrk0\\shpfblwtxt0\\shpz"
                       + QByteArray::number(m_z) + "\\shplid" + QByteArray::number(1024 + m_z);
        b += property("shapeType", QByteArray::number(type)) + properties;
        if (!text.isEmpty())
            b += "{\\shptxt " + text + '}';
        b += '}';
        if (!fallback.isEmpty())
            b += "{\\shprslt " + fallback + '}';
        return b + "}\n";
    }

    QByteArray line(const QPointF &from, const QPointF &to, double width, const QColor &c)
    {
        // A line shape runs from the top left to the bottom right corner of its box.
        return shape(20, QRectF(from, to), property("lineWidth", emu(width)) + property("lineColor", shapeColor(c)));
    }

    QByteArray paragraph(const PreparedItem &it, double spaceBefore = 0)
    {
        QByteArray b = (it.align & Qt::AlignHCenter) ? "\\qc" : (it.align & Qt::AlignRight) ? "\\qr" : "\\ql";
        if (spaceBefore > 0)
            b += "\\sb" + QByteArray::number(twips(spaceBefore));
        b += fontIndex(it.font.family) + "\\fs" + QByteArray::number(qRound(it.font.size * 2));
        b += "\\cf" + colorIndex(it.color);
        if (it.font.bold)
            b += "\\b";
        if (it.font.italic)
            b += "\\i";
        return b + ' ' + escaped(it.text, it.wrap);
    }

    // The text as a positioned paragraph, for readers without drawing shapes; space before
    // it moves its lines down to where they lie in the box.
    QByteArray framedParagraph(const PreparedItem &it, double linesTop)
    {
        const QRectF &r = it.rect;
        QByteArray b = "\\pard\\plain\\phpg\\pvpg\\posx" + QByteArray::number(twips(r.x())) + "\\posy" + QByteArray::number(twips(r.y()))
                       + "\\absw" + QByteArray::number(std::max(1, twips(r.width()))) + "\\absh-"
                       + QByteArray::number(std::max(1, twips(r.height())));
        if (it.fill.isValid())
            b += "\\shading10000\\cbpat" + colorIndex(it.fill);
        return b + paragraph(it, linesTop - r.top()) + "\\par";
    }

    QByteArray fill(const QRectF &r, const QColor &c)
    {
        return shape(1, r, property("fFilled", "1") + property("fillColor", shapeColor(c)) + property("fLine", "0"));
    }

    QByteArray text(const PreparedItem &it)
    {
        const QRectF &r = it.rect;
        if (it.text.isEmpty())
            return it.fill.isValid() ? fill(r, it.fill) : QByteArray();
        // The box anchors its text at the object's vertical alignment, and its top and bottom
        // insets hold the text's lines where the PDF draws them: a reader that puts the text
        // at the top of its box whatever the anchor still shows it centred or at the bottom.
        const QRectF lines = TextLinesRect(it);
        const double above = std::max(0.0, lines.top() - r.top());
        const double below = std::max(0.0, r.bottom() - lines.bottom());
        QByteArray props = property("fFilled", it.fill.isValid() ? "1" : "0") + property("fLine", "0");
        if (it.fill.isValid())
            props += property("fillColor", shapeColor(it.fill));
        props += property("dxTextLeft", emu(kTextInsetX)) + property("dxTextRight", emu(kTextInsetX))
                 + property("dyTextTop", emu(above)) + property("dyTextBottom", emu(below))
                 + property("fAutoTextMargin", "0") + property("fFitShapeToText", "0")
                 + property("anchorText", (it.align & Qt::AlignTop) ? "0" : (it.align & Qt::AlignBottom) ? "2" : "1");
        return shape(202, r, props, "\\pard\\plain" + paragraph(it) + "\\par", framedParagraph(it, lines.top()));
    }

    QByteArray picture(const PreparedItem &it)
    {
        if (it.picture.isNull())
            return QByteArray();
        // Scaled to fit the box, aspect ratio kept, centred: as it is drawn on the page.
        const QRectF &r = it.rect;
        const QSizeF size = QSizeF(it.picture.size()).scaled(r.size(), Qt::KeepAspectRatio);
        const QRectF target(r.center() - QPointF(size.width() / 2, size.height() / 2), size);
        QByteArray png;
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        it.picture.save(&buf, "PNG");
        const QByteArray pict = "{\\pict\\pngblip\\picw" + QByteArray::number(it.picture.width()) + "\\pich"
                                + QByteArray::number(it.picture.height()) + "\\picwgoal" + QByteArray::number(twips(target.width()))
                                + "\\pichgoal" + QByteArray::number(twips(target.height())) + ' ' + png.toHex() + '}';
        return shape(75, target, property("pib", pict) + property("fLine", "0"));
    }

    QByteArray item(const PreparedItem &it)
    {
        switch (it.kind) {
        case ReportObjectKind::Text:
            return text(it);
        case ReportObjectKind::Line: // with the page's edges
            break;
        case ReportObjectKind::Rect: // its outline with the page's edges
            return it.fill.isValid() ? fill(it.rect, it.fill) : QByteArray();
        case ReportObjectKind::Picture:
            return picture(it);
        case ReportObjectKind::Grid: // laid out into texts when the report is prepared
            break;
        }
        return QByteArray();
    }

    QByteArray document(const PreparedReport &report)
    {
        QByteArray body;
        for (int i = 0; i < report.pages.size(); ++i) {
            // The shapes of a page hang on one empty paragraph at its top.
            body += "{\\pard\\plain\\fs2 ";
            for (const PreparedItem &it : report.pages[i].items)
                body += item(it);
            for (const PageEdge &e : PageEdges(report.pages[i], kMmPerTwip))
                body += line(e.from, e.to, e.width, e.color);
            body += "\\par}\n";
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
    int m_z = 0;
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
