#include "XlsxTextFit.h"
#include "XlsxXml.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace xlsx {

namespace {

// The spreadsheet's screen: 96 dots per inch.
constexpr double kPxPerPt = 96.0 / 72.0;
// The room a cell keeps free beside its text (2 pixels each side) and its grid line.
constexpr double kCellPaddingPx = 5;
// A line of wrapped text takes 1.3 times the font's size, as in the rows of the common
// spreadsheet fonts (Arial, Calibri); the metrics of a font standing in for one of them
// here need not be its own. The row adds a little above and below its lines.
constexpr double kLineFactor = 1.3;
constexpr double kRowPaddingPt = 2.25;

bool canMeasure()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
}

QImage &screen()
{
    static QImage img = [] {
        QImage i(1, 1, QImage::Format_RGB32);
        i.setDotsPerMeterX(qRound(96 / 0.0254));
        i.setDotsPerMeterY(qRound(96 / 0.0254));
        return i;
    }();
    return img;
}

QFont qfont(const CellFont &f)
{
    QFont font(f.name);
    font.setPointSizeF(std::max(1.0, f.size));
    font.setBold(f.bold);
    font.setItalic(f.italic);
    return font;
}

} // namespace

CellFont cellFont(pugi::xml_node font)
{
    CellFont f;
    if (!font)
        return f;
    if (pugi::xml_node n = font.child("name"))
        f.name = text(n.attribute("val").value());
    if (pugi::xml_node n = font.child("sz"))
        f.size = std::clamp(n.attribute("val").as_double(11), 1.0, 409.0);
    const auto flag = [&font](const char *name) {
        const pugi::xml_node n = font.child(name);
        return n && (!n.attribute("val") || n.attribute("val").as_bool());
    };
    f.bold = flag("b");
    f.italic = flag("i");
    return f;
}

TextFit::TextFit(const CellFont &defaultFont)
{
    double digit = 0;
    if (canMeasure()) {
        const QFontMetricsF fm(qfont(defaultFont), &screen());
        for (char c = '0'; c <= '9'; ++c)
            digit = std::max(digit, fm.horizontalAdvance(QLatin1Char(c)));
    } else {
        digit = 0.55 * defaultFont.size * kPxPerPt;
    }
    m_digit = std::max(1.0, std::round(digit));
}

double TextFit::textWidth(double width) const
{
    // The stored width is in digits and already holds the cell's padding. The whole room is
    // taken: the texts are measured in the fonts that the computer's spreadsheet program
    // will use (the same stand-ins for a missing font, the same fallbacks for missing
    // letters), and this layout breaks lines no later than the spreadsheets do.
    const double px = std::trunc((256 * width + std::trunc(128 / m_digit)) / 256 * m_digit);
    return std::max(1.0, px - kCellPaddingPx);
}

int TextFit::lines(const QString &text, const CellFont &font, double textWidthPx) const
{
    if (text.isEmpty())
        return 1;
    QString t = text;
    t.replace(QLatin1Char('\n'), QChar::LineSeparator);
    if (!canMeasure()) {
        // Without a font system: an average letter of six tenths of the font's size.
        const double perLine = std::max(1.0, std::floor(textWidthPx / (0.6 * font.size * kPxPerPt)));
        int n = 0;
        for (const QString &part : t.split(QChar::LineSeparator))
            n += std::max(1, int(std::ceil(part.size() / perLine)));
        return n;
    }
    QTextLayout layout(t, qfont(font), &screen());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int n = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(textWidthPx);
        ++n;
    }
    layout.endLayout();
    return std::max(1, n);
}

double TextFit::rowHeight(int lines, const CellFont &font)
{
    // Whole pixels, as the spreadsheet stores row heights (0.75 point each).
    const double px = std::ceil((lines * kLineFactor * font.size + kRowPaddingPt) * kPxPerPt);
    return std::min(409.0, px / kPxPerPt);
}

} // namespace xlsx
