#include "PreparedReport.h"

#include <QFontMetricsF>
#include <QHash>
#include <memory>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QTextOption>

namespace {

QFont deviceFont(const ReportFont &f, double pxPerMm, const QPaintDevice *device)
{
    QFont font(f.family);
    font.setBold(f.bold);
    font.setItalic(f.italic);
    // A point is 25.4/72 mm; the device turns points into pixels by its own dots per inch.
    const double dpi = device ? device->logicalDpiY() : 96.0;
    font.setPointSizeF(std::max(0.5, f.size * 25.4 * pxPerMm / dpi));
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(true);
    return font;
}

// Wrapped texts break between words, and inside a word only where a word alone is wider than
// its box, so no text runs out of its box sideways.
QTextOption layoutOption(int align, bool wrap)
{
    QTextOption option{Qt::Alignment(align)};
    option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    return option;
}

// Texts are laid out at this resolution on every device (600 dots per inch) and scaled to
// the device: glyph advances do not scale linearly with the font's pixel size, so a text laid
// out at the device's own resolution could break its lines elsewhere at another zoom.
constexpr double kLayoutPxPerMm = 600 / 25.4;

void drawText(QPainter &p, const PreparedItem &it, const QRectF &r, double s)
{
    if (it.fill.isValid())
        p.fillRect(r, it.fill);
    if (!it.text.isEmpty()) {
        const QRectF inner = r.adjusted(kTextInsetX * s, kTextInsetY * s, -kTextInsetX * s, -kTextInsetY * s);
        const double k = kLayoutPxPerMm / s;
        p.save();
        p.translate(inner.topLeft());
        p.scale(1 / k, 1 / k);
        p.setFont(deviceFont(it.font, kLayoutPxPerMm, p.device()));
        p.setPen(it.color);
        p.drawText(QRectF(0, 0, inner.width() * k, inner.height() * k), it.text, layoutOption(it.align, it.wrap));
        p.restore();
    }
    if (!it.frame.isEmpty()) {
        p.setPen(QPen(it.color, std::max(it.lineWidth * s, 0.5), Qt::SolidLine, Qt::SquareCap));
        if (it.frame.contains(QLatin1Char('l')))
            p.drawLine(r.topLeft(), r.bottomLeft());
        if (it.frame.contains(QLatin1Char('r')))
            p.drawLine(r.topRight(), r.bottomRight());
        if (it.frame.contains(QLatin1Char('t')))
            p.drawLine(r.topLeft(), r.topRight());
        if (it.frame.contains(QLatin1Char('b')))
            p.drawLine(r.bottomLeft(), r.bottomRight());
    }
}

// The metrics of a font at the layout resolution. One set per font: a statement measures the
// same few fonts many times.
QImage &layoutDevice()
{
    static QImage device = [] {
        QImage img(1, 1, QImage::Format_RGB32);
        img.setDotsPerMeterX(qRound(kLayoutPxPerMm * 1000));
        img.setDotsPerMeterY(qRound(kLayoutPxPerMm * 1000));
        return img;
    }();
    return device;
}

const QFontMetricsF &layoutMetrics(const ReportFont &font)
{
    QImage &device = layoutDevice();
    static QHash<QString, std::shared_ptr<QFontMetricsF>> metrics;
    const QString key = font.family + QLatin1Char('/') + QString::number(font.size) + QLatin1Char(font.bold ? 'b' : '-')
                        + QLatin1Char(font.italic ? 'i' : '-');
    std::shared_ptr<QFontMetricsF> &fm = metrics[key];
    if (!fm)
        fm = std::make_shared<QFontMetricsF>(deviceFont(font, kLayoutPxPerMm, &device), &device);
    return *fm;
}

} // namespace

void DrawPreparedPage(QPainter &p, const PreparedPage &page, double s, QPointF origin)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    for (const PreparedItem &it : page.items) {
        const QRectF r(origin.x() + it.rect.x() * s, origin.y() + it.rect.y() * s, it.rect.width() * s, it.rect.height() * s);
        switch (it.kind) {
        case ReportObjectKind::Text:
            drawText(p, it, r, s);
            break;
        case ReportObjectKind::Line:
            p.setPen(QPen(it.color, std::max(it.lineWidth * s, 0.5)));
            p.drawLine(r.topLeft(), r.bottomRight());
            break;
        case ReportObjectKind::Rect:
            p.setPen(QPen(it.color, std::max(it.lineWidth * s, 0.5)));
            p.setBrush(it.fill.isValid() ? QBrush(it.fill) : QBrush(Qt::NoBrush));
            p.drawRect(r);
            p.setBrush(Qt::NoBrush);
            break;
        case ReportObjectKind::Grid: // laid out into texts when the report is prepared
            break;
        case ReportObjectKind::Picture: {
            if (it.picture.isNull())
                break;
            // Scaled to fit the box, aspect ratio kept, centred.
            QSizeF size = QSizeF(it.picture.size()).scaled(r.size(), Qt::KeepAspectRatio);
            const QRectF target(r.center() - QPointF(size.width() / 2, size.height() / 2), size);
            p.drawImage(target, it.picture);
            break;
        }
        }
    }
    p.restore();
}

QSizeF MeasureTextSize(const QString &text, const ReportFont &font, double widthMm, bool wrap)
{
    const double s = kLayoutPxPerMm;
    const QFontMetricsF &fm = layoutMetrics(font);
    const double inner = std::max(1.0, (widthMm - 2 * kTextInsetX) * s);
    QSizeF size;
    if (!text.contains(QLatin1Char('\n')) && fm.horizontalAdvance(text) <= inner)
        size = QSizeF(fm.horizontalAdvance(text), fm.height());
    else {
        // Laid out as it is drawn.
        QPainter p(&layoutDevice());
        p.setFont(deviceFont(font, s, &layoutDevice()));
        size = p.boundingRect(QRectF(0, 0, inner, 1e7), text, layoutOption(Qt::AlignLeft | Qt::AlignTop, wrap)).size();
    }
    // A little slack in height for devices whose glyph heights round differently.
    return QSizeF(size.width() / s + 2 * kTextInsetX, size.height() / s * 1.04 + 2 * kTextInsetY);
}

double MeasureTextHeight(const QString &text, const ReportFont &font, double widthMm, bool wrap)
{
    return MeasureTextSize(text, font, widthMm, wrap).height();
}

double MeasureTextWidth(const QString &text, const ReportFont &font)
{
    return layoutMetrics(font).horizontalAdvance(text) / kLayoutPxPerMm;
}

QRectF TextLinesRect(const PreparedItem &it)
{
    const double s = kLayoutPxPerMm;
    const QRectF inner = it.rect.adjusted(kTextInsetX, kTextInsetY, -kTextInsetX, -kTextInsetY);
    QPainter p(&layoutDevice());
    p.setFont(deviceFont(it.font, s, &layoutDevice()));
    const QRectF lines = p.boundingRect(QRectF(0, 0, inner.width() * s, inner.height() * s), it.text, layoutOption(it.align, it.wrap));
    return QRectF(inner.left(), inner.top() + lines.top() / s, inner.width(), lines.height() / s);
}
