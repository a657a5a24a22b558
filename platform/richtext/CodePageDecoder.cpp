/*
 * Converts runs of 8-bit text to QString and maps font character sets to the code page numbers
 * that the conversion takes. decode sends 1251, 1252 and 0 to the lookup tables and 65001 to Qt's
 * UTF-8 conversion. For other numbers it asks systemDecoder, which keeps its answers in
 * m_decoders, and uses the 1252 table when that gives null.
 */
#include "richtext/CodePageDecoder.h"

namespace {

// Indexed by byte minus 0x80: 0xC0 is entry 64, U+0410. Lower bytes are ASCII and never reach the
// table.
const char16_t kCp1251High[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

// 0x80 to 0x9F; from 0xA0 on, code page 1252 is Latin-1.
const char16_t kCp1252C1[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char16_t cp1251(uchar b) { return b < 0x80 ? char16_t(b) : kCp1251High[b - 0x80]; }
// Only 0x80 to 0x9F use the table: 0x80 gives U+20AC, while 0xE9 stays U+00E9.
char16_t cp1252(uchar b) { return (b < 0x80 || b >= 0xA0) ? char16_t(b) : kCp1252C1[b - 0x80]; }

template<typename Map>
QString byTable(const char *data, qsizetype size, Map map)
{
    // Each byte gives exactly one UTF-16 unit, so the length is known up front, and the loop fills
    // every position left uninitialized here.
    QString s(size, Qt::Uninitialized);
    QChar *out = s.data();
    for (qsizetype i = 0; i < size; ++i)
        out[i] = QChar(map(uchar(data[i])));
    return s;
}

} // namespace

CodePageDecoder::CodePageDecoder() = default;
CodePageDecoder::~CodePageDecoder() = default;

QString CodePageDecoder::decode(const QByteArray &bytes, int codePage)
{
    return decode(bytes.constData(), bytes.size(), codePage);
}

QString CodePageDecoder::decode(const char *data, qsizetype size, int codePage)
{
    if (codePage == 1251)
        return byTable(data, size, cp1251);
    if (codePage != 1252 && codePage != 0) {
        if (codePage == 65001)
            return QString::fromUtf8(data, size);
        // Null means no converter was found; control then falls through to the 1252 table, so the
        // text is still decoded.
        if (QStringDecoder *d = systemDecoder(codePage))
            return d->decode(QByteArrayView(data, size));
    }
    return byTable(data, size, cp1252);
}

QStringDecoder *CodePageDecoder::systemDecoder(int codePage)
{
    auto it = m_decoders.find(codePage);
    // The stored pointer may be null: a failed search is remembered too, and its names are not
    // tried again.
    if (it != m_decoders.end())
        return it->second.get();
    std::unique_ptr<QStringDecoder> d;
    if (codePage > 0 && codePage < 100000) {
        const QByteArray num = QByteArray::number(codePage);
        // For 932 this tries windows-932, cp932, then ibm-932, and keeps the first that Qt
        // accepts.
        for (const QByteArray &name : {"windows-" + num, "cp" + num, "ibm-" + num}) {
            // Stateless, because the cached decoder serves unrelated runs: an incomplete sequence
            // ending one must not carry over into the next.
            auto candidate = std::make_unique<QStringDecoder>(name.constData(), QStringDecoder::Flag::Stateless);
            if (candidate->isValid()) {
                d = std::move(candidate);
                break;
            }
        }
    }
    // Taken before the move below empties d. The map then owns the decoder, and the pointer stays
    // good while its entry exists.
    QStringDecoder *result = d.get();
    m_decoders.emplace(codePage, std::move(d));
    return result;
}

int CodePageDecoder::codePageForCharset(int charset, int documentCodePage)
{
    switch (charset) {
    case 0: return 1252;      // ANSI
    case 2: return 1252;      // symbol fonts: their 8-bit codes, read as Western
    case 77: return 10000;    // Macintosh Roman
    case 128: return 932;     // Shift-JIS
    case 129: return 949;     // Hangul
    case 130: return 1361;    // Johab
    case 134: return 936;     // GB2312
    case 136: return 950;     // Big5
    case 161: return 1253;    // Greek
    case 162: return 1254;    // Turkish
    case 163: return 1258;    // Vietnamese
    case 177: return 1255;    // Hebrew
    case 178: return 1256;    // Arabic
    case 186: return 1257;    // Baltic
    case 204: return 1251;    // Russian
    case 222: return 874;     // Thai
    case 238: return 1250;    // Eastern European
    case 254: return 437;     // PC 437
    case 255: return 850;     // OEM
    // Handed back unchecked; a documentCodePage of 0 is accepted by decode and read as 1252.
    default: return documentCodePage;
    }
}
