/*
 * Turns RTF bytes into a list of styled paragraphs in one forward pass. Each byte goes to group,
 * control or text handling, and the destination in the current GroupState decides what it means
 * there. Text bytes wait undecoded in m_bytes, since their code page depends on the current font,
 * so flushBytes() has to run before that font or other character formatting changes. Decoded text
 * collects in runs that hold font and colour numbers; endParagraph() looks those up in the tables
 * read so far and moves the runs into the result.
 */
#include "richtext/RtfReader.h"

#include "richtext/CodePageDecoder.h"

#include <QHash>
#include <QVector>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <iterator>
#include <string_view>
#include <unordered_map>

namespace {

// Limits that keep malformed data from costing more than its size.
constexpr int kMaxDepth = 256;                  // deeper groups are read without saving state
constexpr qint64 kParamCap = 10'000'000'000LL;  // digits beyond this are read but not counted
constexpr int kMaxTwips = 31680;                // 22 inches: indents and spacing
constexpr int kDefaultHalfPoints = 24;          // 12 points, the RTF default
constexpr int kMaxPictureSide = 8192;           // goal size of a picture, in pixels
constexpr qsizetype kMaxFamilyName = 63;        // characters of a font name
// The font sizes, in half-points, text is shown in: every half point from 4 to 14 points,
// then steps that grow with the size up to 72 points. Each size is a font of its own to the
// text layout, so a document may use only these; any other takes the nearest.
constexpr int kHalfPointSizes[] = {2, 4, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22,
                                   23, 24, 25, 26, 27, 28, 30, 32, 34, 36, 40, 44, 48, 52, 56, 64,
                                   72, 80, 96, 112, 128, 144};

// Finds the nearest size by a linear scan. The strict comparison keeps the earlier entry on a tie,
// so 29 lies between 28 and 30 and gives 28; sizes past the table's ends take its ends, as 200
// gives 144.
int shownHalfPoints(int halfPoints)
{
    const int *best = std::begin(kHalfPointSizes);
    for (const int *s = std::begin(kHalfPointSizes); s != std::end(kHalfPointSizes); ++s)
        if (std::abs(*s - halfPoints) < std::abs(*best - halfPoints))
            best = s;
    return *best;
}

enum class Dest : quint8 { Text, Skip, FontTable, ColorTable, Picture, UprAnsi };

// The meaning of a control word once looked up. Words that are treated alike share a value, and
// the words that stand for one character share Char, with the character kept in KwInfo.
enum class Kw : quint8 {
    Unknown,
    // destinations
    FontTbl, ColorTbl, Pict, ShpPict, Ud, Upr, SkipDest,
    // document
    Deff, AnsiCpg, Mac, Pc, Pca,
    // font and colour tables
    F, FCharset, Red, Green, Blue,
    // character formatting
    Plain, B, I, Ul, UlNone, Strike, Hidden, Super, Sub, NoSupersub, Fs, Cf, Cb, Highlight,
    // paragraph formatting
    Pard, Ql, Qc, Qr, Qj, Li, Ri, Fi, Sb, Sa,
    // text
    Par, Char, Cell, Row, U, Uc, Bin,
    // pictures
    PngBlip, JpegBlip, OtherBlip, PicWGoal, PicHGoal, PicScaleX, PicScaleY,
};

struct KwInfo
{
    Kw kw;
    char16_t ch;   // the character of a Kw::Char word
};

// The table is built on the first call and shared by later ones. Its keys are views of string
// literals, which live as long as the program; a key built from a temporary string would dangle.
const std::unordered_map<std::string_view, KwInfo> &keywords()
{
    static const std::unordered_map<std::string_view, KwInfo> map = [] {
        std::unordered_map<std::string_view, KwInfo> m;
        auto add = [&m](std::string_view w, Kw k, char16_t ch = 0) { m.emplace(w, KwInfo{k, ch}); };
        add("fonttbl", Kw::FontTbl);
        add("colortbl", Kw::ColorTbl);
        add("pict", Kw::Pict);
        add("shppict", Kw::ShpPict);
        add("ud", Kw::Ud);
        add("upr", Kw::Upr);
        // Destinations whose content is never shown.
        for (std::string_view w : {"stylesheet", "info", "header", "headerl", "headerr", "headerf",
                                   "footer", "footerl", "footerr", "footerf", "footnote", "fldinst",
                                   "nonshppict", "pn", "pntxta", "pntxtb", "template", "xe", "tc",
                                   "txe", "rxe", "filetbl", "revtbl", "listtable",
                                   "listoverridetable", "rsidtbl", "generator", "atnid", "atnauthor",
                                   "annotation", "author", "operator", "title", "subject", "keywords",
                                   "company", "doccomm", "comment", "objdata", "objclass", "objname",
                                   "falt", "panose", "fontemb", "fontfile", "themedata",
                                   "colorschememapping", "datastore", "latentstyles", "xmlnstbl",
                                   "mmathPr", "pgdsctbl", "bkmkstart", "bkmkend", "private",
                                   "userprops", "docvar", "formfield", "listpicture", "shpinst",
                                   "buptim", "creatim", "printim", "revtim", "hlinkbase",
                                   "nesttableprops", "ftnsep", "ftnsepc", "ftncn", "aftnsep",
                                   "aftnsepc", "aftncn", "background", "fchars", "lchars"})
            add(w, Kw::SkipDest);
        add("deff", Kw::Deff);
        add("ansicpg", Kw::AnsiCpg);
        add("mac", Kw::Mac);
        add("pc", Kw::Pc);
        add("pca", Kw::Pca);
        add("f", Kw::F);
        add("fcharset", Kw::FCharset);
        add("red", Kw::Red);
        add("green", Kw::Green);
        add("blue", Kw::Blue);
        add("plain", Kw::Plain);
        add("b", Kw::B);
        add("i", Kw::I);
        for (std::string_view w : {"ul", "uld", "uldb", "ulw", "ulwave", "uldash", "uldashd",
                                   "uldashdd", "ulhwave", "ulldash", "ulth", "ulthd", "ulthdash",
                                   "ulthdashd", "ulthdashdd", "ulthldash", "ululdbwave"})
            add(w, Kw::Ul);
        add("ulnone", Kw::UlNone);
        add("strike", Kw::Strike);
        add("striked", Kw::Strike);
        add("v", Kw::Hidden);
        add("super", Kw::Super);
        add("sub", Kw::Sub);
        add("nosupersub", Kw::NoSupersub);
        add("fs", Kw::Fs);
        add("cf", Kw::Cf);
        add("cb", Kw::Cb);
        add("chcbpat", Kw::Cb);
        add("highlight", Kw::Highlight);
        add("pard", Kw::Pard);
        add("ql", Kw::Ql);
        add("qc", Kw::Qc);
        add("qr", Kw::Qr);
        add("qj", Kw::Qj);
        add("qd", Kw::Qj);
        add("li", Kw::Li);
        add("lin", Kw::Li);
        add("ri", Kw::Ri);
        add("rin", Kw::Ri);
        add("fi", Kw::Fi);
        add("sb", Kw::Sb);
        add("sa", Kw::Sa);
        add("par", Kw::Par);
        // A section break is shown as no more than the end of a paragraph.
        add("sect", Kw::Par);
        // The line separator keeps the break inside the paragraph, where an ordinary line end
        // could be taken for the paragraph's end.
        add("line", Kw::Char, 0x2028);
        add("tab", Kw::Char, u'\t');
        add("emdash", Kw::Char, 0x2014);
        add("endash", Kw::Char, 0x2013);
        add("emspace", Kw::Char, 0x2003);
        add("enspace", Kw::Char, 0x2002);
        add("qmspace", Kw::Char, 0x2005);
        add("bullet", Kw::Char, 0x2022);
        add("lquote", Kw::Char, 0x2018);
        add("rquote", Kw::Char, 0x2019);
        add("ldblquote", Kw::Char, 0x201C);
        add("rdblquote", Kw::Char, 0x201D);
        add("zwj", Kw::Char, 0x200D);
        add("zwnj", Kw::Char, 0x200C);
        add("ltrmark", Kw::Char, 0x200E);
        add("rtlmark", Kw::Char, 0x200F);
        add("cell", Kw::Cell);
        add("nestcell", Kw::Cell);
        add("row", Kw::Row);
        add("nestrow", Kw::Row);
        add("u", Kw::U);
        add("uc", Kw::Uc);
        add("bin", Kw::Bin);
        add("pngblip", Kw::PngBlip);
        add("jpegblip", Kw::JpegBlip);
        for (std::string_view w : {"emfblip", "wmetafile", "pmmetafile", "macpict", "dibitmap", "wbitmap"})
            add(w, Kw::OtherBlip);
        add("picwgoal", Kw::PicWGoal);
        add("pichgoal", Kw::PicHGoal);
        add("picscalex", Kw::PicScaleX);
        add("picscaley", Kw::PicScaleY);
        return m;
    }();
    return map;
}

bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
// Gives -1 for a character that is no hex digit, which the callers use to find the end of an
// escape or to pass over filler in picture data.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Character formatting as numbers from the RTF, looked up in the font and colour tables when the
// paragraph ends. The comparison covers each field, and appendRun() joins neighbouring texts on
// it, so a new property takes part in that by itself.
struct CharProps
{
    int font = -1;        // -1: the document's default font
    int halfPoints = kDefaultHalfPoints;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool hidden = false;
    quint8 vAlign = 0;    // RichTextStyle::VAlign
    int fg = -1;          // colour table index, -1: automatic
    int bg = -1;          // colour table index, -1: none
    bool operator==(const CharProps &) const = default;
};

// Paragraph formatting, read when the paragraph ends: a word such as \qc counts for the whole
// paragraph wherever it stands before \par.
struct ParaProps
{
    quint8 align = 0;     // left, centre, right, justify
    int left = 0, right = 0, first = 0, before = 0, after = 0;   // twips
};

// Everything that a group scopes: an opening brace saves a copy and the closing brace brings it
// back. A property kept outside this struct would leak out of its group.
struct GroupState
{
    CharProps chr;
    ParaProps para;
    int uc = 1;           // fallback characters after \u
    Dest dest = Dest::Text;
};

// A font of the font table. Without a charset the document's code page applies, and without a name
// the default family is used.
struct FontEntry
{
    QString name;
    int charset = -1;
};

// A piece of the paragraph being read: either text or, with isPicture set, a picture with its
// shown size and an empty text.
struct Run
{
    QString text;
    CharProps chr;
    bool isPicture = false;
    QImage picture;
    QSize size;
};

// The picture group being read. Its data comes as hex digits or as raw \bin bytes, and is decoded
// once the group closes.
struct Picture
{
    QByteArray data;
    int nibble = -1;      // high half of a byte waiting for its low half
    Kw kind = Kw::Unknown;
    int goalW = 0, goalH = 0;        // twips
    int scaleX = 100, scaleY = 100;  // percent
};

// Reads one document and is then used up, as its position and tables are not reset. It keeps a
// pointer into the data and a reference to the options, so both must outlive it.
class Parser
{
public:
    Parser(const QByteArray &data, const RtfReader::Options &options)
        : m_data(data.constData()), m_size(data.size()), m_options(options), m_docCp(options.codePage)
    {}

    QList<RtfParagraph> run()
    {
        // Reading stops at the brace that closes the outermost group, so whatever follows it is
        // ignored.
        while (m_pos < m_size && !m_done) {
            const char c = m_data[m_pos++];
            switch (c) {
            case '{': openGroup(); break;
            case '}': closeGroup(); break;
            case '\\': control(); break;
            default: textByte(uchar(c)); break;
            }
        }
        // Data that ends inside groups: close them, so a picture or font entry being read
        // is finished with what it has.
        while (m_overflow > 0 || !m_stack.isEmpty())
            closeGroup();
        // Data without any group has had no closing brace to flush its last bytes.
        flushBytes();
        // Text after the last \par still becomes a paragraph, while data that ends with \par gets
        // no extra empty one.
        if (!m_runs.isEmpty())
            endParagraph();
        return m_paras;
    }

private:
    void openGroup()
    {
        // Fallback characters and a pending \* do not reach across a brace, so both are reset here
        // and in closeGroup().
        flushBytes();
        m_ucSkip = 0;
        m_star = false;
        // Past the limit groups are merely counted, so that their closing braces do not pop states
        // that belong to outer groups. Formatting set in such a group stays in force until a group
        // with a saved state closes.
        if (m_stack.size() >= kMaxDepth) {
            ++m_overflow;
            return;
        }
        m_stack.append(m_st);
    }

    void closeGroup()
    {
        // This must come before the state is restored: the bytes belong to the inner group's font
        // and formatting.
        flushBytes();
        m_ucSkip = 0;
        m_star = false;
        if (m_overflow > 0) {
            --m_overflow;
            return;
        }
        if (m_stack.isEmpty())
            return;   // a stray closing brace before any group
        const GroupState inner = m_st;
        m_st = m_stack.takeLast();
        if (inner.dest == Dest::FontTable)
            commitFont();
        // Groups nested inside a picture inherit its destination, so the picture is finished only
        // when the group around it is something else. By then m_st is the outer state, and the
        // picture's own formatting is passed from the inner one.
        if (inner.dest == Dest::Picture && m_st.dest != Dest::Picture)
            finishPicture(inner.chr);
        if (m_stack.isEmpty())
            m_done = true;   // the document's own group has ended
    }

    bool consumeSkip()
    {
        if (m_ucSkip > 0) {
            --m_ucSkip;
            return true;
        }
        return false;
    }

    void textByte(uchar c)
    {
        m_star = false;
        if (c == '\r' || c == '\n')
            return;   // line ends of the RTF source mean nothing
        if (consumeSkip())
            return;
        switch (m_st.dest) {
        case Dest::Text:
            if (c == '\t')
                emitChar(u'\t');
            else if (c >= 0x20)
                m_bytes.append(char(c));
            return;
        case Dest::FontTable:
            if (c == ';')
                commitFont();
            else if (c >= 0x20)
                m_fontName.append(char(c));
            return;
        case Dest::ColorTable:
            // Only the semicolon matters among the plain bytes here; the colour's values arrive as
            // control words through colorTableWord().
            if (c == ';')
                commitColor();
            return;
        case Dest::Picture:
            pictureHex(c);
            return;
        case Dest::Skip:
        case Dest::UprAnsi:
            return;
        }
    }

    // A byte given by \'hh or an escaped character.
    void byteValue(uchar c)
    {
        if (m_st.dest == Dest::Text) {
            if (c == '\t')
                emitChar(u'\t');
            else if (c >= 0x20)
                m_bytes.append(char(c));
        } else if (m_st.dest == Dest::FontTable && c >= 0x20) {
            // A semicolon given as an escape becomes part of the name, whereas textByte() takes a
            // plain one as the end of the entry.
            m_fontName.append(char(c));
        }
    }

    void control()
    {
        if (m_pos >= m_size)
            return;
        const char c = m_data[m_pos];
        if (!isAlpha(c)) {
            ++m_pos;
            controlSymbol(uchar(c));
            return;
        }
        // Splits a word from its number: "\fi-360 x" gives the word "fi" and the parameter -360,
        // swallows the one space and leaves "x" as text.
        const qsizetype start = m_pos;
        while (m_pos < m_size && isAlpha(m_data[m_pos]))
            ++m_pos;
        const std::string_view word(m_data + start, size_t(m_pos - start));
        bool hasParam = false;
        bool negative = false;
        qint64 value = 0;
        // The minus sign belongs to the word only when a digit follows; otherwise it is left to be
        // read as text.
        if (m_pos + 1 < m_size && m_data[m_pos] == '-' && isDigit(m_data[m_pos + 1])) {
            negative = true;
            ++m_pos;
        }
        while (m_pos < m_size && isDigit(m_data[m_pos])) {
            hasParam = true;
            // The value stops growing at the cap but the digits are still consumed. It can reach
            // at most 99,999,999,999, which fits 64 bits, and is then held to the range of int.
            if (value < kParamCap)
                value = value * 10 + (m_data[m_pos] - '0');
            ++m_pos;
        }
        if (m_pos < m_size && m_data[m_pos] == ' ')
            ++m_pos;   // the delimiter belongs to the control word
        const int param = int(std::clamp<qint64>(negative ? -value : value, INT_MIN + 1, INT_MAX));
        controlWord(word, hasParam, param);
    }

    void controlSymbol(uchar c)
    {
        // The mark lasts just until the next byte, symbol, word or brace, each of which clears it.
        if (c == '*') {
            m_star = true;
            return;
        }
        m_star = false;
        if (c == '\'') {
            int value = 0;
            int digits = 0;
            // Takes up to two hex digits, so \'e9 gives 14 * 16 + 9 = 233. An escape without
            // digits gives no byte, yet it still counts as a fallback unit because the skip is
            // tested first.
            while (digits < 2 && m_pos < m_size && hexValue(m_data[m_pos]) >= 0) {
                value = value * 16 + hexValue(m_data[m_pos]);
                ++m_pos;
                ++digits;
            }
            if (consumeSkip() || digits == 0)
                return;
            byteValue(uchar(value));
            return;
        }
        if (consumeSkip())
            return;
        switch (c) {
        case '\\': case '{': case '}': byteValue(c); break;
        case '~': emitChar(0x00A0); break;
        case '-': emitChar(0x00AD); break;
        case '_': emitChar(0x2011); break;
        case '\t': emitChar(u'\t'); break;
        // A backslash before a line end acts as \par. With a CR LF pair the CR ends the paragraph,
        // and the LF then arrives as a plain byte, which textByte() drops, so there is one
        // paragraph end and not two.
        case '\r': case '\n':
            if (m_st.dest == Dest::Text)
                endParagraph();
            break;
        default: break;   // \: \| and unknown symbols
        }
    }

    void controlWord(std::string_view word, bool hasParam, int param)
    {
        const auto &map = keywords();
        const auto found = map.find(word);
        const KwInfo info = found == map.end() ? KwInfo{Kw::Unknown, 0} : found->second;
        const bool star = m_star;
        m_star = false;

        // Handled ahead of everything else, even in skipped groups: the raw bytes must be jumped
        // over, or braces among them would be taken for groups. The count is held to the bytes
        // that are left.
        if (info.kw == Kw::Bin) {
            const qsizetype n = std::clamp<qsizetype>(hasParam ? param : 0, 0, m_size - m_pos);
            if (!consumeSkip() && m_st.dest == Dest::Picture)
                m_pic.data.append(m_data + m_pos, n);
            m_pos += n;
            return;
        }
        if (m_st.dest == Dest::Skip)
            return;
        if ((star && info.kw != Kw::ShpPict && info.kw != Kw::Ud) || info.kw == Kw::SkipDest) {
            flushBytes();
            m_st.dest = Dest::Skip;
            return;
        }
        if (consumeSkip())
            return;

        switch (m_st.dest) {
        case Dest::FontTable: fontTableWord(info.kw, hasParam, param); return;
        case Dest::ColorTable: colorTableWord(info.kw, param); return;
        case Dest::Picture: pictureWord(info.kw, hasParam, param); return;
        case Dest::UprAnsi:
            if (info.kw == Kw::Ud)
                m_st.dest = Dest::Text;
            return;
        case Dest::Skip: return;
        case Dest::Text: break;
        }

        CharProps &chr = m_st.chr;
        ParaProps &para = m_st.para;
        // A formatting word without a number or with a nonzero one switches on: \b and \b1 give
        // bold, \b0 ends it.
        const bool on = !hasParam || param != 0;
        const int twips = std::clamp(param, -kMaxTwips, kMaxTwips);
        switch (info.kw) {
        case Kw::FontTbl:
            flushBytes();
            m_st.dest = Dest::FontTable;
            // No font is current yet, so name bytes before the first \f are dropped and do not
            // land in an old entry.
            m_curFont = -1;
            m_fontName.clear();
            break;
        case Kw::ColorTbl:
            flushBytes();
            m_st.dest = Dest::ColorTable;
            // A further colour table replaces the earlier one, since colours are numbered by their
            // place in it.
            m_colors.clear();
            m_red = m_green = m_blue = 0;
            m_colorGiven = false;
            break;
        case Kw::Pict:
            flushBytes();
            m_st.dest = Dest::Picture;
            m_pic = Picture();
            break;
        case Kw::Upr:
            flushBytes();
            m_st.dest = Dest::UprAnsi;
            break;
        case Kw::Deff:
            if (hasParam)
                m_deff = param;
            break;
        case Kw::AnsiCpg:
            if (hasParam && param > 0) {
                // The bytes read so far belong to the old code page and must be decoded before it
                // changes.
                flushBytes();
                m_docCp = param;
            }
            break;
        case Kw::Mac: flushBytes(); m_docCp = 10000; break;
        case Kw::Pc: flushBytes(); m_docCp = 437; break;
        case Kw::Pca: flushBytes(); m_docCp = 850; break;
        case Kw::Plain: flushBytes(); chr = CharProps(); break;
        case Kw::B: flushBytes(); chr.bold = on; break;
        case Kw::I: flushBytes(); chr.italic = on; break;
        case Kw::Ul: flushBytes(); chr.underline = on; break;
        case Kw::UlNone: flushBytes(); chr.underline = false; break;
        case Kw::Strike: flushBytes(); chr.strike = on; break;
        case Kw::Hidden: flushBytes(); chr.hidden = on; break;
        case Kw::Super: flushBytes(); chr.vAlign = quint8(RichTextStyle::VAlign::Super); break;
        case Kw::Sub: flushBytes(); chr.vAlign = quint8(RichTextStyle::VAlign::Sub); break;
        case Kw::NoSupersub: flushBytes(); chr.vAlign = quint8(RichTextStyle::VAlign::Normal); break;
        case Kw::F:
            if (hasParam) {
                flushBytes();
                chr.font = std::max(param, 0);
            }
            break;
        case Kw::Fs:
            flushBytes();
            chr.halfPoints = (hasParam && param > 0) ? shownHalfPoints(param) : kDefaultHalfPoints;
            break;
        // Index 0 remains a table entry for the text colour, while for a background below 0 means
        // none.
        case Kw::Cf: flushBytes(); chr.fg = std::max(param, 0); break;
        case Kw::Cb:
        case Kw::Highlight: flushBytes(); chr.bg = param > 0 ? param : -1; break;
        // The paragraph words do not flush: waiting bytes are decoded and styled by character
        // formatting alone.
        case Kw::Pard: para = ParaProps(); break;
        case Kw::Ql: para.align = 0; break;
        case Kw::Qc: para.align = 1; break;
        case Kw::Qr: para.align = 2; break;
        case Kw::Qj: para.align = 3; break;
        case Kw::Li: para.left = twips; break;
        case Kw::Ri: para.right = twips; break;
        case Kw::Fi: para.first = twips; break;
        // Spacing cannot be negative, but indents can: a negative first-line indent makes a
        // hanging one.
        case Kw::Sb: para.before = std::max(twips, 0); break;
        case Kw::Sa: para.after = std::max(twips, 0); break;
        case Kw::Par: endParagraph(); break;
        case Kw::Char: emitChar(info.ch); break;
        case Kw::Cell:
            flushBytes();
            // The tab waits until something visible follows, so the last cell of a row leaves none
            // behind: "a\cell b\cell\row" gives "a", a tab and "b", and endParagraph() drops the
            // second tab.
            ++m_pendingTabs;
            break;
        case Kw::Row:
            endParagraph();
            break;
        case Kw::U: {
            flushBytes();
            int code = param;
            if (code < 0)
                code += 65536;
            if (code == '\n' || code == '\r' || code == 0x0B || code == 0x0C || code == 0x2029)
                code = 0x2028;   // a line end inside a run is a line break, never a paragraph's end
            if ((code >= 0x20 || code == '\t') && code <= 0xFFFF)
                emitText(QString(QChar(char16_t(code))));
            m_ucSkip = m_st.uc;
            break;
        }
        case Kw::Uc:
            m_st.uc = std::clamp(param, 0, 255);
            break;
        default:
            break;   // words without meaning here are skipped
        }
    }

    void fontTableWord(Kw kw, bool hasParam, int param)
    {
        // A new font number ends the entry before it, so that entry has to be committed while
        // m_curFont still names it.
        if (kw == Kw::F && hasParam && param >= 0) {
            commitFont();
            m_curFont = param;
            m_fonts[param];   // known from here on, even without a name
        } else if (kw == Kw::FCharset && m_curFont >= 0) {
            m_fonts[m_curFont].charset = param;
        }
    }

    void colorTableWord(Kw kw, int param)
    {
        // Channels are held to a byte. The flag m_colorGiven is what tells a black entry, with all
        // three at 0, from an empty one.
        const int v = std::clamp(param, 0, 255);
        switch (kw) {
        case Kw::Red: m_red = v; m_colorGiven = true; break;
        case Kw::Green: m_green = v; m_colorGiven = true; break;
        case Kw::Blue: m_blue = v; m_colorGiven = true; break;
        default: break;
        }
    }

    void pictureWord(Kw kw, bool hasParam, int param)
    {
        switch (kw) {
        case Kw::PngBlip:
        case Kw::JpegBlip:
        case Kw::OtherBlip: m_pic.kind = kw; break;
        // The limit is in twips, at 15 to the pixel: 8192 * 15 = 122880. A size that is not given
        // stays 0.
        case Kw::PicWGoal: m_pic.goalW = std::clamp(param, 0, kMaxPictureSide * 15); break;
        case Kw::PicHGoal: m_pic.goalH = std::clamp(param, 0, kMaxPictureSide * 15); break;
        case Kw::PicScaleX: m_pic.scaleX = hasParam ? std::clamp(param, 1, 1000) : 100; break;
        case Kw::PicScaleY: m_pic.scaleY = hasParam ? std::clamp(param, 1, 1000) : 100; break;
        default: break;
        }
    }

    void pictureHex(uchar c)
    {
        // Characters that are no hex digits are passed over. Digits pair up high half first, so
        // "89" stores 8 and then adds 8 * 16 + 9 = 137; a digit left over at the end is not added.
        const int v = hexValue(char(c));
        if (v < 0)
            return;
        if (m_pic.nibble < 0) {
            m_pic.nibble = v;
        } else {
            m_pic.data.append(char(m_pic.nibble * 16 + v));
            m_pic.nibble = -1;
        }
    }

    void finishPicture(const CharProps &chr)
    {
        // Moving the picture out and resetting the member releases the collected data when this
        // method returns, whether or not the picture is used.
        Picture pic = std::move(m_pic);
        m_pic = Picture();
        // Hidden pictures, empty ones and the formats of OtherBlip are dropped here; one that
        // names no format is still given to the decoder. A goal of 1440 twips is passed on as 96
        // pixels, a scale of 50 percent as 0.5.
        if (m_st.dest != Dest::Text || chr.hidden || pic.data.isEmpty() || pic.kind == Kw::OtherBlip)
            return;
        // 1440 twips to the inch and 96 pixels: 15 twips a pixel.
        RichPicture picture;
        if (!RichPictureDecoder::decode(pic.data, QSizeF(pic.goalW / 15.0, pic.goalH / 15.0),
                                        QSizeF(pic.scaleX / 100.0, pic.scaleY / 100.0), pictures(), picture))
            return;
        flushBytes();
        // A picture is visible content too, so cell ends waiting before it turn into tabs first.
        emitPendingTabs(chr);
        m_runs.append(Run{QString(), chr, true, picture.image, picture.shownSize});
    }

    // A budget from the caller can span several reads; without one, the parser's own covers just
    // this document.
    RichPictureBudget &pictures() { return m_options.pictures ? *m_options.pictures : m_ownPictures; }

    void commitFont()
    {
        // The name is decoded only now because the charset that gives its code page stands in the
        // entry as well. The method runs at a semicolon, at the next \f and at the end of a group;
        // clearing the name makes the repeated calls harmless.
        if (m_curFont >= 0 && !m_fontName.isEmpty()) {
            FontEntry &font = m_fonts[m_curFont];
            const int cp = font.charset >= 0 ? CodePageDecoder::codePageForCharset(font.charset, m_docCp) : m_docCp;
            font.name = m_decoder.decode(m_fontName, cp).trimmed().left(kMaxFamilyName);
        }
        m_fontName.clear();
    }

    void commitColor()
    {
        // An entry without any channel becomes an invalid colour, which stands for automatic. So
        // ";\red255;" gives an invalid colour at index 0 and red at index 1.
        m_colors.append(m_colorGiven ? QColor(m_red, m_green, m_blue) : QColor());
        m_red = m_green = m_blue = 0;
        m_colorGiven = false;
    }

    const FontEntry *font(int no) const
    {
        // A negative number means the document's default font. The result is null when the table
        // has no such font, and the pointer holds only until m_fonts changes.
        const auto it = m_fonts.constFind(no >= 0 ? no : m_deff);
        return it == m_fonts.constEnd() ? nullptr : &*it;
    }

    int currentCodePage() const
    {
        const FontEntry *f = font(m_st.chr.font);
        return f && f->charset >= 0 ? CodePageDecoder::codePageForCharset(f->charset, m_docCp) : m_docCp;
    }

    void flushBytes()
    {
        if (m_bytes.isEmpty())
            return;
        // Decoding a whole stretch at once keeps multi-byte characters together: in a double-byte
        // code page \'82\'a0 can be a single character. It relies on m_st still being the state
        // the bytes were read under.
        QString text = m_decoder.decode(m_bytes, currentCodePage());
        m_bytes.clear();
        const FontEntry *f = font(m_st.chr.font);
        if (f && f->charset == 2)
            text.replace(QChar(0x00B7), QChar(0x2022));   // the bullet of symbol fonts
        emitText(text);
    }

    void emitChar(char16_t ch)
    {
        if (m_st.dest != Dest::Text)
            return;
        // Bytes that came before the character must go out first, or the text would change its
        // order.
        flushBytes();
        emitText(QString(QChar(ch)));
    }

    // The tabs take the formatting of the content that follows them, and the count is reset so
    // they go out once.
    void emitPendingTabs(const CharProps &chr)
    {
        if (m_pendingTabs == 0)
            return;
        const QString tabs(m_pendingTabs, QLatin1Char('\t'));
        m_pendingTabs = 0;
        appendRun(tabs, chr);
    }

    void emitText(const QString &text)
    {
        // Hidden text leaves before the tabs are touched, so they keep waiting for something
        // visible.
        if (m_st.dest != Dest::Text || m_st.chr.hidden || text.isEmpty())
            return;
        emitPendingTabs(m_st.chr);
        appendRun(text, m_st.chr);
    }

    void appendRun(const QString &text, const CharProps &chr)
    {
        // Equal formatting continues the last run, so a word that changes nothing, such as \b0 in
        // plain text, does not split the text. A picture ends a run in any case.
        if (!m_runs.isEmpty() && !m_runs.last().isPicture && m_runs.last().chr == chr)
            m_runs.last().text += text;
        else
            m_runs.append(Run{text, chr, false, QImage(), QSize()});
    }

    void endParagraph()
    {
        // The order matters: flushing may still turn waiting cell ends into tabs before the text,
        // and only those left without text are then dropped.
        flushBytes();
        m_pendingTabs = 0;
        RtfParagraph p;
        p.style = paraStyle(m_st.para);
        // The formatting at the paragraph's end gives even an empty paragraph a text style.
        // Paragraphs without runs are added too, so \par\par leaves an empty line.
        p.markStyle = textStyle(m_st.chr);
        p.runs.reserve(m_runs.size());
        for (const Run &r : std::as_const(m_runs)) {
            RtfRun out;
            out.text = r.text;
            out.style = textStyle(r.chr);
            out.pictureRun = r.isPicture;
            out.picture = r.picture;
            out.pictureSize = r.size;
            p.runs.append(out);
        }
        m_paras.append(p);
        m_runs.clear();
    }

    QColor color(int index) const
    {
        // Covers both -1 and an index past the table: each gives an invalid colour.
        return index >= 0 && index < m_colors.size() ? m_colors.at(index) : QColor();
    }

    RichTextStyle textStyle(const CharProps &c) const
    {
        RichTextStyle s;
        const FontEntry *f = font(c.font);
        s.family = f && !f->name.isEmpty() ? f->name : m_options.defaultFamily;
        // Half-points to points: 25 gives 12.5.
        s.pointSize = c.halfPoints / 2.0;
        s.bold = c.bold;
        s.italic = c.italic;
        s.underline = c.underline;
        s.strikeOut = c.strike;
        s.vAlign = RichTextStyle::VAlign(c.vAlign);
        s.color = color(c.fg);
        s.backColor = color(c.bg);
        return s;
    }

    static RichParaStyle paraStyle(const ParaProps &p)
    {
        static constexpr Qt::Alignment aligns[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignJustify};
        RichParaStyle s;
        // The mask keeps the index within the four alignments.
        s.alignment = aligns[p.align & 3];
        // Twips to points at 20 to the point: an indent of 360 gives 18.
        s.leftIndent = p.left / 20.0;
        s.rightIndent = p.right / 20.0;
        s.firstIndent = p.first / 20.0;
        s.spaceBefore = p.before / 20.0;
        s.spaceAfter = p.after / 20.0;
        return s;
    }

    // Not owned: the caller's byte array must stay alive and unchanged while the parser runs.
    const char *m_data;
    qsizetype m_size;
    qsizetype m_pos = 0;
    const RtfReader::Options &m_options;
    CodePageDecoder m_decoder;

    // Starts as the option's code page; the document's own words may replace it.
    int m_docCp;
    int m_deff = -1;
    // The state in force now; m_stack holds just the states of the groups around it.
    GroupState m_st;
    QVector<GroupState> m_stack;
    int m_overflow = 0;      // groups opened beyond kMaxDepth
    bool m_done = false;
    bool m_star = false;     // \* seen: the next control word starts an ignorable destination
    int m_ucSkip = 0;        // fallback characters still to skip after \u
    QByteArray m_bytes;      // 8-bit text not yet decoded

    // Entries by font number, which need not be consecutive.
    QHash<int, FontEntry> m_fonts;
    int m_curFont = -1;
    QByteArray m_fontName;
    QList<QColor> m_colors;
    int m_red = 0, m_green = 0, m_blue = 0;
    bool m_colorGiven = false;
    Picture m_pic;
    RichPictureBudget m_ownPictures;

    QList<Run> m_runs;       // the paragraph being read
    int m_pendingTabs = 0;   // cell ends not yet followed by text
    QList<RtfParagraph> m_paras;
};

} // namespace

QList<RtfParagraph> RtfReader::read(const QByteArray &rtf, const Options &options)
{
    // Each call uses a fresh parser, so no fonts, colours or formatting carry over from one
    // document to the next.
    return Parser(rtf, options).run();
}
