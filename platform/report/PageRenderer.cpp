#include "PreparedReport.h"

#include <QFontMetricsF>
#include <QHash>
#include <memory>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>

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

int textFlags(const PreparedItem &it)
{
    return it.align | (it.wrap ? Qt::TextWordWrap : 0);
}

void drawText(QPainter &p, const PreparedItem &it, const QRectF &r, double s)
{
    if (it.fill.isValid())
        p.fillRect(r, it.fill);
    if (!it.text.isEmpty()) {
        p.setFont(deviceFont(it.font, s, p.device()));
        p.setPen(it.color);
        const QRectF inner = r.adjusted(kTextInsetX * s, kTextInsetY * s, -kTextInsetX * s, -kTextInsetY * s);
        p.drawText(inner, textFlags(it), it.text);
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

double MeasureTextHeight(const QString &text, const ReportFont &font, double widthMm, bool wrap)
{
    // Measured at a print resolution, where fonts scale almost linearly.
    static QImage device = [] {
        QImage img(1, 1, QImage::Format_RGB32);
        img.setDotsPerMeterX(int(600 / 0.0254));
        img.setDotsPerMeterY(int(600 / 0.0254));
        return img;
    }();
    const double s = 600 / 25.4;
    // One set of metrics per font: a statement measures the same few fonts many times.
    static QHash<QString, std::shared_ptr<QFontMetricsF>> metrics;
    const QString key = font.family + QLatin1Char('/') + QString::number(font.size) + QLatin1Char(font.bold ? 'b' : '-')
                        + QLatin1Char(font.italic ? 'i' : '-');
    std::shared_ptr<QFontMetricsF> &fm = metrics[key];
    if (!fm)
        fm = std::make_shared<QFontMetricsF>(deviceFont(font, s, &device), &device);
    const double inner = std::max(1.0, (widthMm - 2 * kTextInsetX) * s);
    double height;
    if (!text.contains(QLatin1Char('\n')) && fm->horizontalAdvance(text) <= inner)
        height = fm->height();
    else
        height = fm->boundingRect(QRectF(0, 0, inner, 1e7), (wrap ? Qt::TextWordWrap : 0) | Qt::AlignLeft | Qt::AlignTop, text).height();
    // A little slack for devices whose glyph widths round differently.
    return height / s * 1.04 + 2 * kTextInsetY;
}
