// Writes the RTF fragments that bench/show_task/fragments.sh shows through bench_show_task: the
// large pictures, the many text styles and the long words a variant's task may carry.
// Usage: bench_show_task_fragments FOLDER
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>

#include <cstdio>

namespace {

QByteArray encoded(const QImage &img, const char *format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    QImageWriter w(&buf, format);
    w.setQuality(quality);   // for PNG, 0 is the strongest compression
    w.write(img);
    return bytes;
}

// A picture as an RTF \pict group, its data in hex or as one \bin block.
QByteArray pict(const QByteArray &data, const char *blip, bool hex)
{
    QByteArray out = QByteArray("{\\pict\\") + blip;
    if (hex)
        return out + "\n" + data.toHex() + "}";
    return out + "\\bin" + QByteArray::number(data.size()) + " " + data + "}";
}

QByteArray document(const QByteArray &body)
{
    return "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\froman\\fcharset204 Times New Roman;}}\\pard\\fs24 "
        + body + "\\par\n}";
}

// 5700 x 5700 pixels at one bit: white with a frame and a diagonal, a few kilobytes as PNG.
// `mark` moves a short line, so that pictures with different marks differ.
QImage bitPicture(int mark = 0)
{
    QImage img(5700, 5700, QImage::Format_Mono);
    img.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    img.fill(0);
    QPainter p(&img);
    p.setPen(QPen(Qt::color1, 8));
    p.drawRect(20, 20, 5660, 5660);
    p.drawLine(0, 0, 5699, 5699);
    p.drawLine(100 + mark * 40, 300, 100 + mark * 40, 900);
    return img;
}

// 4000 x 4000 pixels of grey, a band of a different shade in each.
QImage greyPicture(int n)
{
    QImage img(4000, 4000, QImage::Format_Grayscale8);
    img.fill(200);
    QPainter p(&img);
    p.fillRect(0, 500 * n, 4000, 400, QColor(60 + 30 * n, 60 + 30 * n, 60 + 30 * n));
    return img;
}

// A 12-megapixel photo: colour gradients with noise, as a camera would save it.
QImage photo()
{
    QImage img(4000, 3000, QImage::Format_RGB32);
    QRandomGenerator rng(42);
    for (int y = 0; y < img.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const int n = int(rng.bounded(12)) - 6;
            line[x] = qRgb(qBound(0, x * 255 / 4000 + n, 255), qBound(0, y * 255 / 3000 + n, 255),
                           qBound(0, 128 + (x - y) * 64 / 4000 + n, 255));
        }
    }
    return img;
}

bool write(const QDir &dir, const char *name, const QByteArray &data)
{
    QFile f(dir.filePath(QString::fromLatin1(name)));
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(f.fileName()));
        return false;
    }
    std::printf("%-24s %8lld bytes\n", name, (long long)data.size());
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    QDir dir(QFile::decodeName(argv[1]));
    dir.mkpath(QStringLiteral("."));

    const QByteArray bit = encoded(bitPicture(), "png", 0);
    QByteArray greys, copies, distinct, sizes, sizesBold;
    for (int n = 0; n < 4; ++n)
        greys += pict(encoded(greyPicture(n), "png", 0), "pngblip", false) + " ";
    for (int n = 0; n < 14; ++n) {
        copies += pict(bit, "pngblip", false) + " ";
        distinct += pict(encoded(bitPicture(n + 1), "png", 0), "pngblip", false) + " ";
    }
    for (int hp = 1; hp <= 3276; ++hp) {
        sizes += "\\fs" + QByteArray::number(hp) + " x";
        sizesBold += "\\fs" + QByteArray::number(hp) + " x\\b x\\b0 ";
    }
    const QByteArray jpeg = encoded(photo(), "jpeg", 40);
    const QByteArray word(50000, 'x');

    const bool ok = write(dir, "bitmap.rtf", document("Picture: " + pict(bit, "pngblip", false) + " end."))
        && write(dir, "bitmap-hex.rtf", document(pict(bit, "pngblip", true)))
        && write(dir, "grey4.rtf", document(greys))
        && write(dir, "bitmap14.rtf", document(copies))
        && write(dir, "bitmap14-distinct.rtf", document(distinct))
        && write(dir, "sizes.rtf", document(sizes))
        && write(dir, "sizes-bold.rtf", document(sizesBold))
        && write(dir, "photo.rtf", document(pict(jpeg, "jpegblip", true)))
        && write(dir, "word.rtf", document(word));
    std::printf("photo JPEG: %lld bytes\n", (long long)jpeg.size());
    return ok ? 0 : 1;
}
