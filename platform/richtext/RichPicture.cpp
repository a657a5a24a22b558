#include "richtext/RichPicture.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImageReader>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr qint64 kCachePixels = 16'000'000;   // decoded pixels the shared cache keeps
constexpr int kMaxFailed = 256;               // data remembered as undecodable
constexpr qint64 kStripBytes = 4 << 20;       // rows converted at a time while reducing
// Below this many source pixels a picture is scaled smoothly in one step; above it, it is
// averaged down row by row, so that no full-size copy in 32 bits is made.
constexpr qint64 kSmoothScalePixels = 4'000'000;

struct Cache
{
    struct Entry
    {
        QImage image;
        quint64 used = 0;
    };
    QMutex mutex;
    QHash<QByteArray, Entry> entries;
    QSet<QByteArray> failed;
    qint64 pixels = 0;
    quint64 clock = 0;

    bool find(const QByteArray &key, QImage &image, bool &failedBefore)
    {
        QMutexLocker lock(&mutex);
        failedBefore = failed.contains(key);
        const auto it = entries.find(key);
        if (it == entries.end())
            return false;
        it->used = ++clock;
        image = it->image;
        return true;
    }

    void insert(const QByteArray &key, const QImage &image)
    {
        const qint64 n = qint64(image.width()) * image.height();
        QMutexLocker lock(&mutex);
        if (n > kCachePixels || entries.contains(key))
            return;
        while (pixels + n > kCachePixels && !entries.isEmpty()) {
            auto oldest = entries.begin();
            for (auto it = entries.begin(); it != entries.end(); ++it)
                if (it->used < oldest->used)
                    oldest = it;
            pixels -= qint64(oldest->image.width()) * oldest->image.height();
            entries.erase(oldest);
        }
        entries.insert(key, Entry{image, ++clock});
        pixels += n;
    }

    void noteFailed(const QByteArray &key)
    {
        QMutexLocker lock(&mutex);
        if (failed.size() >= kMaxFailed)
            failed.clear();
        failed.insert(key);
    }

    void clear()
    {
        QMutexLocker lock(&mutex);
        entries.clear();
        failed.clear();
        pixels = 0;
    }
};

Cache &cache()
{
    static Cache c;
    return c;
}

// The picture in the format the raster engine paints without converting: RGB32 when it has
// no transparent pixel, ARGB32_Premultiplied otherwise.
QImage paintedFormat(QImage image)
{
    if (!image.hasAlphaChannel())
        return std::move(image).convertToFormat(QImage::Format_RGB32);
    image = std::move(image).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x]) != 255)
                return image;
    }
    image.reinterpretAsFormat(QImage::Format_RGB32);
    return image;
}

// `src` averaged down to `target` (no side larger than the source's): each source pixel adds
// to one target pixel. 1- and 8-bit grey pictures and 32-bit ones are read as they are; other
// formats are converted to 32 bits a strip of rows at a time. No full-size copy is made.
QImage reduce(const QImage &src, QSize target)
{
    const int sw = src.width(), sh = src.height();
    const int tw = target.width(), th = target.height();
    const QImage::Format format = src.format();
    const bool alpha = src.hasAlphaChannel();
    const bool indexed = format == QImage::Format_Mono || format == QImage::Format_MonoLSB
        || format == QImage::Format_Indexed8 || format == QImage::Format_Grayscale8;
    bool grey = indexed && !alpha;   // (QImage::isGrayscale is false for every 1-bit picture)
    for (int i = 0; grey && i < src.colorCount(); ++i)
        grey = qIsGray(src.color(i));
    const bool direct32 = format == QImage::Format_RGB32 || format == QImage::Format_ARGB32
        || format == QImage::Format_ARGB32_Premultiplied;
    const int channels = grey ? 1 : 4;
    QImage out(tw, th, alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (out.isNull())
        return QImage();
    uchar level[256];   // grey level of each colour index
    for (int i = 0; i < 256; ++i)
        level[i] = format == QImage::Format_Grayscale8 ? uchar(i) : i < src.colorCount() ? uchar(qRed(src.color(i))) : 0;
    std::vector<int> column(static_cast<size_t>(sw));
    std::vector<int> columnCount(static_cast<size_t>(tw), 0);
    for (int x = 0; x < sw; ++x) {
        column[size_t(x)] = int(qint64(x) * tw / sw);
        ++columnCount[size_t(column[size_t(x)])];
    }
    std::vector<quint64> sum(size_t(tw) * channels);
    const int stripRows = int(std::max<qint64>(1, kStripBytes / (qint64(sw) * 4)));
    QImage strip;
    int stripTop = 0, stripEnd = 0;
    for (int ty = 0; ty < th; ++ty) {
        const int y0 = int(qint64(ty) * sh / th);
        const int y1 = std::max(y0 + 1, int(qint64(ty + 1) * sh / th));
        std::fill(sum.begin(), sum.end(), 0);
        for (int y = y0; y < y1; ++y) {
            if (grey) {
                const uchar *line = src.constScanLine(y);
                if (format == QImage::Format_Mono) {
                    for (int x = 0; x < sw; ++x)
                        sum[size_t(column[size_t(x)])] += level[(line[x >> 3] >> (7 - (x & 7))) & 1];
                } else if (format == QImage::Format_MonoLSB) {
                    for (int x = 0; x < sw; ++x)
                        sum[size_t(column[size_t(x)])] += level[(line[x >> 3] >> (x & 7)) & 1];
                } else {
                    for (int x = 0; x < sw; ++x)
                        sum[size_t(column[size_t(x)])] += level[line[x]];
                }
                continue;
            }
            const QRgb *line;
            if (direct32) {
                line = reinterpret_cast<const QRgb *>(src.constScanLine(y));
            } else {
                if (y >= stripEnd) {
                    stripTop = y;
                    stripEnd = std::min(sh, y + stripRows);
                    strip = src.copy(0, stripTop, sw, stripEnd - stripTop).convertToFormat(QImage::Format_ARGB32_Premultiplied);
                    if (strip.isNull())
                        return QImage();
                }
                line = reinterpret_cast<const QRgb *>(strip.constScanLine(y - stripTop));
            }
            const bool premultiply = format == QImage::Format_ARGB32;
            for (int x = 0; x < sw; ++x) {
                const QRgb p = premultiply ? qPremultiply(line[x]) : format == QImage::Format_RGB32 ? (line[x] | 0xff000000u) : line[x];
                quint64 *s = &sum[size_t(column[size_t(x)]) * 4];
                s[0] += qAlpha(p);
                s[1] += qRed(p);
                s[2] += qGreen(p);
                s[3] += qBlue(p);
            }
        }
        auto *o = reinterpret_cast<QRgb *>(out.scanLine(ty));
        for (int tx = 0; tx < tw; ++tx) {
            const quint64 n = quint64(columnCount[size_t(tx)]) * quint64(y1 - y0);
            if (n == 0) {
                o[tx] = 0;
                continue;
            }
            const quint64 *s = &sum[size_t(tx) * channels];
            const auto mean = [n](quint64 v) { return int((v + n / 2) / n); };
            o[tx] = grey ? qRgb(mean(s[0]), mean(s[0]), mean(s[0])) : qRgba(mean(s[1]), mean(s[2]), mean(s[3]), mean(s[0]));
        }
    }
    return out;
}

int bitsPerPixel(QImage::Format format)
{
    return format == QImage::Format_Invalid ? 64 : int(QImage::toPixelFormat(format).bitsPerPixel());
}

QSize atMostPixels(QSize size, qint64 pixels)
{
    const qint64 n = qint64(size.width()) * size.height();
    if (n <= pixels)
        return size;
    const double f = std::sqrt(double(pixels) / double(n));
    return QSize(std::max(1, int(size.width() * f)), std::max(1, int(size.height() * f)));
}

} // namespace

void RichPictureBudget::clear()
{
    m_decodedPixels = 0;
    m_sourcePixels = 0;
    m_pictures.clear();
}

bool RichPictureDecoder::decode(const QByteArray &data, QSizeF goal, QSizeF scale, RichPictureBudget &budget,
                                RichPicture &out)
{
    out = RichPicture();
    QBuffer buffer;
    buffer.setData(data);
    if (!buffer.open(QIODevice::ReadOnly))
        return false;
    // The data says what it is; only PNG and JPEG are read, whatever the document calls them.
    const QByteArray format = QImageReader::imageFormat(&buffer);
    if (format != "png" && format != "jpeg")
        return false;
    buffer.seek(0);
    QImageReader reader(&buffer, format);
    const QSize stored = reader.size();   // from the header: nothing is decoded yet
    if (!stored.isValid() || stored.isEmpty())
        return false;
    const bool turned = reader.autoTransform() && (reader.transformation() & QImageIOHandler::TransformationRotate90);
    const QSize natural = turned ? stored.transposed() : stored;

    // The display size: the document's goal or the picture's own size, scaled, held to the
    // largest size a view can use with its proportions kept.
    const RichPictureLimits &limits = budget.m_limits;
    double w = (goal.width() > 0 ? goal.width() : natural.width()) * std::clamp(scale.width(), 0.01, 10.0);
    double h = (goal.height() > 0 ? goal.height() : natural.height()) * std::clamp(scale.height(), 0.01, 10.0);
    const double fit = std::min({1.0, std::max(1, limits.maxShown.width()) / w, std::max(1, limits.maxShown.height()) / h});
    out.shownSize = QSize(std::max(1, int(std::lround(w * fit))), std::max(1, int(std::lround(h * fit))));

    // The decoded size: the display size in device pixels, never more than the picture has.
    const qreal dpr = std::clamp(limits.devicePixelRatio, 1.0, 4.0);
    QSize target(std::min(natural.width(), std::max(1, int(std::lround(out.shownSize.width() * dpr)))),
                 std::min(natural.height(), std::max(1, int(std::lround(out.shownSize.height() * dpr)))));
    target = atMostPixels(target, std::max<qint64>(1, limits.maxPicturePixels));
    const qint64 pixels = qint64(target.width()) * target.height();

    const QByteArray key = QCryptographicHash::hash(data, QCryptographicHash::Sha256) + '/'
        + QByteArray::number(target.width()) + 'x' + QByteArray::number(target.height());
    const auto known = budget.m_pictures.constFind(key);
    if (known != budget.m_pictures.constEnd()) {
        out.image = *known;   // the same picture again: no more pixels
        return true;
    }
    // What decoding costs: the JPEG decoder scales by eighths while it decodes; a PNG is
    // decoded whole in its own format first. A picture from the cache costs the same, so that
    // a document shows the same pictures and frames however often it is shown.
    const bool jpeg = format == "jpeg";
    qint64 decodedArea = qint64(stored.width()) * stored.height();
    int bits = bitsPerPixel(reader.imageFormat());
    if (jpeg) {
        const double f = std::min(double(natural.width()) / target.width(), double(natural.height()) / target.height());
        const int eighths = std::clamp(int(std::ceil(8 / f)), 1, 8);
        decodedArea = decodedArea * eighths * eighths / 64;
        bits = 32;
    }
    if (budget.m_decodedPixels + pixels > limits.maxDocumentPixels || decodedArea * bits / 8 > limits.maxDecodeBytes
        || budget.m_sourcePixels + decodedArea > limits.maxDocumentSourcePixels)
        return true;   // a frame stands in
    budget.m_sourcePixels += decodedArea;
    QImage image;
    bool failedBefore = false;
    if (!cache().find(key, image, failedBefore)) {
        if (failedBefore)
            return true;
        if (jpeg) {
            reader.setScaledSize(turned ? target.transposed() : target);
            image = reader.read();
        } else {
            image = reader.read();
            if (!image.isNull() && image.size() != target) {
                if (qint64(image.width()) * image.height() <= kSmoothScalePixels)
                    image = paintedFormat(std::move(image)).scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
                else
                    image = reduce(image, target);
            }
        }
        if (image.isNull() || image.size() != target) {
            cache().noteFailed(key);
            return true;
        }
        image = paintedFormat(std::move(image));
        cache().insert(key, image);
    }
    budget.m_decodedPixels += pixels;
    budget.m_pictures.insert(key, image);
    out.image = image;
    return true;
}

qint64 RichPictureDecoder::cachedPixels()
{
    QMutexLocker lock(&cache().mutex);
    return cache().pixels;
}

qint64 RichPictureDecoder::cacheLimit()
{
    return kCachePixels;
}

void RichPictureDecoder::clearCache()
{
    cache().clear();
}
