// Draws the window pictures of resources/images/ (run once; the results are committed).
// Build and run from the repository root:
//   g++ -std=c++20 -fPIC scripts/make_images.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/make_images
//   QT_QPA_PLATFORM=offscreen /tmp/make_images resources/images
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cstdio>

namespace {

// Palette shared by the three pictures: kDeep and kSea make the gradients, kFoam is the lettering
// on those dark grounds, and kGold draws the thin rule and the emblem's ring.
const QColor kDeep(16, 52, 84);
const QColor kSea(28, 104, 132);
const QColor kFoam(226, 239, 242);
const QColor kGold(214, 170, 82);

QFont serif(int px, bool bold = true)
{
    QFont f(QStringLiteral("DejaVu Serif"));
    f.setPixelSize(px);
    f.setBold(bold);
    return f;
}

QFont sans(int px)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(px);
    return f;
}

// A few soft waves across the lower part of a picture.
void drawWaves(QPainter &p, const QRectF &r, int count, int alpha)
{
    // Each layer starts lower and is flatter, and all run down to the bottom edge, so their alphas
    // build up downwards. In the 1280x800 picture the base lines lie at 440, 520 and 600 and the
    // control offsets are 25, 17.5 and 10. From a fifth layer on the factor would be negative and
    // turn the wave over.
    for (int i = 0; i < count; ++i) {
        QPainterPath path;
        const double y0 = r.top() + r.height() * (0.55 + 0.1 * i);
        path.moveTo(r.left(), y0);
        const int segments = r.width() > 200 ? 4 : 2;
        const double step = r.width() / segments;
        const double amp = qMin(25.0, r.height() * 0.08) * (1.0 - 0.3 * i);
        for (int k = 0; k < segments; ++k) {
            const double x = r.left() + k * step;
            // One control point above the base line and one below give an S shape; the slope is
            // the same at both ends, so neighbouring segments join without a corner.
            path.cubicTo(x + step * 0.3, y0 - amp, x + step * 0.7, y0 + amp, x + step, y0);
        }
        path.lineTo(r.right(), r.bottom());
        path.lineTo(r.left(), r.bottom());
        path.closeSubpath();
        p.fillPath(path, QColor(255, 255, 255, alpha));
    }
}

// The word mark: "Velmora" with a thin gold rule and a small "Ostrel" beside it.
void drawMark(QPainter &p, const QPointF &at, int px, const QColor &color)
{
    p.setFont(serif(px));
    p.setPen(color);
    p.drawText(at, QStringLiteral("Velmora"));
    // Measured with the same font as the word just drawn, because the rule and the small word are
    // placed from its end. For px 44 the rule stands 13.2 pixels beyond it and is 2.2 wide, and
    // the small word starts at 24.2 in 22 pixel type.
    const double w = QFontMetricsF(serif(px)).horizontalAdvance(QStringLiteral("Velmora"));
    p.setPen(QPen(kGold, qMax(1.0, px / 20.0)));
    p.drawLine(QPointF(at.x() + w + px * 0.3, at.y() - px * 0.65), QPointF(at.x() + w + px * 0.3, at.y() + px * 0.05));
    p.setFont(sans(px / 2));
    p.setPen(color);
    p.drawText(QPointF(at.x() + w + px * 0.55, at.y() - px * 0.05), QStringLiteral("Ostrel"));
}

bool save(const QImage &img, const QString &file, const char *format, int quality)
{
    if (!img.save(file, format, quality)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
        return false;
    }
    std::printf("%s: %lld bytes\n", qPrintable(file), QFileInfo(file).size());
    return true;
}

QImage loginBackground()
{
    QImage img(1280, 800, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, img.height());
    g.setColorAt(0, kDeep);
    g.setColorAt(0.6, kSea);
    g.setColorAt(1, QColor(120, 170, 182));
    // The image memory starts uninitialised. This opaque fill covers every pixel, so it must come
    // before the translucent layers.
    p.fillRect(img.rect(), g);
    QRadialGradient glow(QPointF(980, 160), 520);
    glow.setColorAt(0, QColor(255, 255, 255, 60));
    glow.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(img.rect(), glow);
    drawWaves(p, img.rect(), 3, 18);
    // The banner band across the top.
    p.fillRect(QRect(0, 24, img.width(), 64), QColor(0, 0, 0, 60));
    drawMark(p, QPointF(40, 72), 44, kFoam);
    p.setFont(sans(16));
    p.setPen(QColor(226, 239, 242, 200));
    p.drawText(QRectF(0, 24, img.width() - 40, 64), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("Velmora · Ostrel"));
    return img;
}

QImage testBanner()
{
    QImage img(704, 52, QImage::Format_ARGB32);
    // Without this clear, the corners outside the rounded band would show whatever the new image
    // memory held.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, img.width(), 0);
    g.setColorAt(0, kDeep);
    g.setColorAt(0.7, kSea);
    // The same colour with alpha 0, so the band fades out from about x 493 without shifting to
    // another hue.
    g.setColorAt(1, QColor(kSea.red(), kSea.green(), kSea.blue(), 0));
    QPainterPath band;
    band.addRoundedRect(QRectF(0.5, 0.5, img.width() - 1, img.height() - 1), 8, 8);
    p.fillPath(band, g);
    drawMark(p, QPointF(16, 38), 30, kFoam);
    return img;
}

QImage headerPicture()
{
    QImage img(360, 64, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // A round emblem: a wave in a circle.
    const QRectF circle(6, 6, 52, 52);
    QLinearGradient g(circle.topLeft(), circle.bottomRight());
    g.setColorAt(0, kSea);
    g.setColorAt(1, kDeep);
    p.setBrush(g);
    p.setPen(QPen(kGold, 2));
    p.drawEllipse(circle);
    p.save();
    QPainterPath clip;
    // The ring's pen is 2 pixels wide and centred on the edge; the inset of 2 keeps the waves off
    // the gold.
    clip.addEllipse(circle.adjusted(2, 2, -2, -2));
    p.setClipPath(clip);
    drawWaves(p, circle, 2, 70);
    // Lifts the clip: the mark lies outside the circle and would otherwise not appear.
    p.restore();
    drawMark(p, QPointF(70, 44), 30, kDeep);
    return img;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
    bool ok = save(loginBackground(), out.filePath(QStringLiteral("login_background.jpg")), "JPEG", 80);
    // The save stands left of && so that one failed picture does not keep the later ones from
    // being written; a single failure still gives exit code 1.
    ok = save(testBanner(), out.filePath(QStringLiteral("test_banner.png")), "PNG", -1) && ok;
    ok = save(headerPicture(), out.filePath(QStringLiteral("header.png")), "PNG", -1) && ok;
    return ok ? 0 : 1;
}
