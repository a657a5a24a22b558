#pragma once
#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QSize>
#include <QSizeF>

// Pictures of a rich-text document, decoded no larger than they are shown.
//
// A picture's data (PNG or JPEG; anything else is no picture) is read first for its header
// only; its display size follows from the size the document asks for (or its own size) and is
// held to the size a view can use; it is then decoded scaled, at most at the display size times
// the device pixel ratio and never larger than it is, straight into the format that is painted.
// Decoding costs are bounded per picture (pixels kept, memory of a full-size decode) and per
// document (pixels kept, source pixels decoded); past a bound the picture is not decoded and a
// plain frame of its display size stands in.
//
// Decoded pictures are kept in a small cache shared by all documents, so a picture shown again
// (the same data at the same size) is not decoded again; the same picture twice in a document
// is one image and counts once.

struct RichPictureLimits
{
    QSize maxShown{1920, 1080};          // logical pixels: the largest display size
    qreal devicePixelRatio = 1;          // device pixels per logical pixel of the view
    qint64 maxPicturePixels = 4'000'000;      // decoded pixels of one picture
    qint64 maxDocumentPixels = 12'000'000;    // decoded pixels of all pictures of a document
    qint64 maxDecodeBytes = 64LL << 20;       // memory of one picture decoded at its full size
    qint64 maxDocumentSourcePixels = 64'000'000;   // source pixels decoded for a document
};

// What the pictures of one document have cost so far. Emptied with the document.
class RichPictureBudget
{
public:
    explicit RichPictureBudget(const RichPictureLimits &limits = RichPictureLimits()) : m_limits(limits) {}

    const RichPictureLimits &limits() const { return m_limits; }
    void setLimits(const RichPictureLimits &limits) { m_limits = limits; }
    // Forgets the document's pictures (the limits stay).
    void clear();

    qint64 decodedPixels() const { return m_decodedPixels; }
    qint64 sourcePixels() const { return m_sourcePixels; }
    int pictureCount() const { return int(m_pictures.size()); }

private:
    friend class RichPictureDecoder;
    RichPictureLimits m_limits;
    qint64 m_decodedPixels = 0;
    qint64 m_sourcePixels = 0;
    QHash<QByteArray, QImage> m_pictures;   // the document's decoded pictures by key
};

struct RichPicture
{
    QImage image;       // RGB32 or ARGB32_Premultiplied; null when a frame stands in
    QSize shownSize;    // display size in logical pixels

    bool isFrame() const { return image.isNull(); }
};

class RichPictureDecoder
{
public:
    // The picture of `data` shown at `goal` logical pixels (a side of 0 or less: the picture's
    // own size at 96 dpi) times `scale` (1 = 100 %). False when the data is no PNG or JPEG
    // picture whose size can be read.
    static bool decode(const QByteArray &data, QSizeF goal, QSizeF scale, RichPictureBudget &budget,
                       RichPicture &out);

    // The cache shared by all documents: its pixels and its bound. Tests and benchmarks
    // empty it to see a picture decoded for the first time.
    static qint64 cachedPixels();
    static qint64 cacheLimit();
    static void clearCache();
};
