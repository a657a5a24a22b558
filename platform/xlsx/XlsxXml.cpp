/*
 * Holds the shared helpers for the XML of workbook parts: loading and saving a document, placing
 * elements in schema order, and converting cell texts, references, numbers and colours to and from
 * their stored form. The functions keep no state between calls and mostly come in pairs that undo
 * each other, such as columnName and columnNumber.
 */
#include "XlsxXml.h"
#include "XlsxPackage.h"

#include <QLocale>
#include <QRegularExpression>
#include <sstream>

namespace xlsx {

void parsePart(pugi::xml_document &doc, const QByteArray &data, const QString &name)
{
    // Keeps a text made only of blanks when it is the sole content of its element, as in a cell
    // holding one space; by default pugixml drops it. The declaration is kept too, so that saving
    // writes it back.
    const pugi::xml_parse_result r = doc.load_buffer(data.constData(), size_t(data.size()),
                                                     pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata_single,
                                                     pugi::encoding_utf8);
    if (!r)
        throw Error(QStringLiteral("The part %1 is damaged: %2").arg(name, QString::fromUtf8(r.description())));
}

QByteArray writePart(const pugi::xml_document &doc)
{
    std::ostringstream out;
    // Raw output adds no line breaks or indentation. The flag only stops pugixml from adding a
    // declaration of its own; one in the document is written.
    doc.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    const std::string s = out.str();
    return QByteArray(s.data(), qsizetype(s.size()));
}

void newPart(pugi::xml_document &doc)
{
    doc.reset();
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    decl.append_attribute("standalone") = "yes";
}

// Returns the existing child or makes one before the first sibling that belongs after it: a new
// "mergeCells" goes between "sheetData" and "pageMargins". A name that is not in the list goes
// last.
pugi::xml_node orderedChild(pugi::xml_node parent, const char *name, std::initializer_list<const char *> order)
{
    if (pugi::xml_node n = parent.child(name))
        return n;
    int rank = 0;
    for (const char *o : order) {
        if (strcmp(o, name) == 0)
            break;
        ++rank;
    }
    auto rankOf = [&](const char *n) {
        int i = 0;
        for (const char *o : order) {
            if (strcmp(o, n) == 0)
                return i;
            ++i;
        }
        // Unknown elements rank below all others, so they are passed over and never decide the
        // place.
        return -1;
    };
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element)
            continue;
        const int r = rankOf(c.name());
        if (r > rank)
            return parent.insert_child_before(name, c);
    }
    return parent.append_child(name);
}

void setAttr(pugi::xml_node n, const char *name, const QString &value)
{
    pugi::xml_attribute a = n.attribute(name);
    if (!a)
        a = n.append_attribute(name);
    a.set_value(value.toUtf8().constData());
}

void setAttr(pugi::xml_node n, const char *name, double value)
{
    setAttr(n, name, numberText(value));
}

namespace {

bool isEscape(const QString &s, qsizetype i)
{
    // An escape is seven characters, such as "_x000D_". The length is checked first, so the reads
    // after it stay inside the text.
    if (i + 7 > s.size() || s.at(i) != QLatin1Char('_') || s.at(i + 1) != QLatin1Char('x') || s.at(i + 6) != QLatin1Char('_'))
        return false;
    for (qsizetype k = i + 2; k < i + 6; ++k) {
        const char16_t c = s.at(k).unicode();
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
            return false;
    }
    return true;
}

} // namespace

// Control characters that XML cannot hold become escapes. A text that already looks like one has
// its underscore escaped: "_x0041_" is stored as "_x005F_x0041_" and so reads back unchanged.
QString escapeCellText(const QString &s)
{
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s.at(i).unicode();
        const bool unfit = (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c == 0xFFFE || c == 0xFFFF;
        if (unfit || (c == u'_' && isEscape(s, i)))
            out += QStringLiteral("_x") + QStringLiteral("%1").arg(int(c), 4, 16, QLatin1Char('0')).toUpper() + QLatin1Char('_');
        else
            out += s.at(i);
    }
    return out;
}

QString unescapeCellText(const QString &s)
{
    if (!s.contains(QLatin1String("_x")))
        return s;
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (isEscape(s, i)) {
            out += QChar(char16_t(s.mid(i + 2, 4).toUInt(nullptr, 16)));
            // The loop adds the seventh step. The decoded character is not looked at again, so it
            // cannot start another escape.
            i += 6;
        } else {
            out += s.at(i);
        }
    }
    return out;
}

// Letters count from 1, with no zero digit, hence the - 1: 28 gives B, then 1 gives A, so "AB".
// Zero or less gives an empty name.
QString columnName(int col)
{
    QString s;
    while (col > 0) {
        const int r = (col - 1) % 26;
        s.prepend(QChar(u'A' + r));
        col = (col - 1) / 26;
    }
    return s;
}

int columnNumber(const QString &letters)
{
    int n = 0;
    for (QChar ch : letters) {
        const QChar u = ch.toUpper();
        if (u < u'A' || u > u'Z')
            return 0;
        n = n * 26 + (u.unicode() - u'A' + 1);
        // Column XFD is the last. Checking at each letter also keeps a long text from overflowing.
        if (n > 16384)
            return 0;
    }
    return n;
}

QString cellName(int row, int col)
{
    return columnName(col) + QString::number(row);
}

bool parseCellName(const QString &ref, int &row, int &col)
{
    // At most seven digits, so the row always fits an int; the real limits are checked below.
    static const QRegularExpression re(QStringLiteral("^\\$?([A-Za-z]{1,3})\\$?([0-9]{1,7})$"));
    const auto m = re.match(ref.trimmed());
    if (!m.hasMatch())
        return false;
    col = columnNumber(m.captured(1));
    row = m.captured(2).toInt();
    return col >= 1 && row >= 1 && row <= 1048576;
}

// The shortest text that reads back as the same double, with a point in any locale: 0.1 stays
// "0.1".
QString numberText(double v)
{
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

// Red is in the lowest byte of the input but comes first in the text, after a full alpha: 0xC07000
// gives "FF0070C0".
QString argbFromBgr(quint32 bgr)
{
    const quint32 r = bgr & 0xFF, g = (bgr >> 8) & 0xFF, b = (bgr >> 16) & 0xFF;
    return QStringLiteral("FF%1%2%3").arg(r, 2, 16, QLatin1Char('0')).arg(g, 2, 16, QLatin1Char('0')).arg(b, 2, 16, QLatin1Char('0')).toUpper();
}

quint32 bgrFromArgb(const QString &argb)
{
    // Only the last six digits count, so the alpha may be missing. Text that is not hexadecimal
    // gives 0, black.
    const quint32 v = argb.right(6).toUInt(nullptr, 16);
    const quint32 r = (v >> 16) & 0xFF, g = (v >> 8) & 0xFF, b = v & 0xFF;
    return r | (g << 8) | (b << 16);
}

} // namespace xlsx
