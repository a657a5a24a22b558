// The RTF reader on its own: text, code pages, Unicode, destinations, formatting, pictures
// and malformed input.
#include "richtext/RtfReader.h"
#include "tests/support/TestEnv.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>

// Feeds small RTF documents, built in memory as byte strings, to RtfReader::read and compares the
// paragraphs and runs it returns with expected text, styles and picture sizes. Qt Test calls each
// method ending in _data first to fill a table, then runs the method of the same name once per
// row, which takes its values with QFETCH. Helpers at the top flatten a result to one string, find
// the run holding a word, and wrap encoded images in \pict groups. The picture limits are declared
// as a metatype here because they travel through such a table as a column.
Q_DECLARE_METATYPE(RichPictureLimits)

namespace {

// What \line is expected to produce. It differs from the "\n" that textOf puts between paragraphs,
// so a break inside a paragraph cannot pass for a new paragraph.
const QChar kLineBreak(QChar::LineSeparator);

// Paragraphs joined by "\n"; pictures show as "[picture]".
QString textOf(const QList<RtfParagraph> &paras)
{
    QStringList lines;
    for (const RtfParagraph &p : paras) {
        QString line;
        for (const RtfRun &r : p.runs)
            line += r.isPicture() ? QStringLiteral("[picture]") : r.text;
        lines << line;
    }
    // No paragraphs and one empty paragraph both come out as "", so a row expecting "" does not
    // tell them apart.
    return lines.join(QLatin1Char('\n'));
}

// The run that holds the word, with the word's paragraph.
const RtfRun *runWith(const QList<RtfParagraph> &paras, const QString &word, const RtfParagraph **para = nullptr)
{
    // Returns the first match in document order. A word split between two runs is not found, so
    // the tests keep the searched word under one formatting.
    for (const RtfParagraph &p : paras)
        for (const RtfRun &r : p.runs)
            if (r.text.contains(word)) {
                if (para)
                    *para = &p;
                // The run and the paragraph point into the caller's list. The caller has to keep
                // that list in a variable for as long as it uses them.
                return &r;
            }
    return nullptr;
}

QByteArray encoded(const QImage &img, const char *format)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, format);
    return bytes;
}

// A large picture at one bit a pixel: a few kilobytes of PNG. `mark` makes pictures differ.
QByteArray largeBitmapPng(int side, int mark = 0)
{
    // At 5700 pixels a side a line takes 716 bytes (5700 / 8, padded to a multiple of 4), so the
    // whole image is about 4 MB in memory while the PNG stays tiny.
    QImage img(side, side, QImage::Format_Mono);
    img.fill(1);
    // Eight pixels in column `mark` get the other colour index, so marks 0, 1 and 2 give different
    // bytes and count as different pictures. The side must be at least 8 for the rows to exist.
    for (int y = 0; y < 8; ++y)
        img.setPixel(mark % side, y, 0);
    return encoded(img, "PNG");
}

QByteArray pictRtf(const QByteArray &data, const QByteArray &words = "\\pngblip")
{
    // The newline ends the last control word. Without it the hex digits would run into the word:
    // PNG data starts with 89504e47, and "\pngblip89504e47" would read as \pngblip with the number
    // 89504.
    return "{\\pict" + words + "\n" + data.toHex() + "}";
}

QByteArray imageRtf(const QImage &img, const char *format, const QByteArray &blip, const QByteArray &extra = {})
{
    // The backslash is added to `blip` here, while `extra` has to bring its own, as in
    // "\\picw4\\pich3".
    return pictRtf(encoded(img, format), "\\" + blip + extra);
}

QImage testImage()
{
    // Red with a single blue pixel in the top left corner, so a flipped or shifted decode shows up
    // when picture() looks at two opposite corners.
    QImage img(4, 3, QImage::Format_RGB32);
    img.fill(QColor(255, 0, 0));
    img.setPixelColor(0, 0, QColor(0, 0, 255));
    return img;
}

} // namespace

// Qt Test finds the test methods as private slots through the meta-object, so a new test has to be
// declared in that section. As the class lives in a .cpp file, its moc output is included at the
// end.
class TstRtfReader : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void text_data();
    void text();
    void formatting_data();
    void formatting();
    void nestedGroupsRestoreFormatting();
    void paragraphFormatting_data();
    void paragraphFormatting();
    void picture_data();
    void picture();
    void pictureBounds_data();
    void pictureBounds();
    void fontSizesBounded();
    void malformed_data();
    void malformed();
};

void TstRtfReader::text_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("expected");

    const QString privet = QStringLiteral("Привет");
    QTest::newRow("plain ascii") << QByteArray("{\\rtf1\\ansi Hello, world}") << "Hello, world";
    QTest::newRow("control word delimiter") << QByteArray("{\\rtf1 \\b bold\\b0  space}") << "bold space";
    // No code page is named, so the bytes have to be read as cp1251: cf is "П" there but "Ï" in
    // cp1252.
    QTest::newRow("cp1251 by default") << QByteArray("{\\rtf1\\ansi \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2}") << privet;
    QTest::newRow("ansicpg1251") << QByteArray("{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2}") << privet;
    QTest::newRow("raw 8-bit bytes") << QByteArray("{\\rtf1 \xcf\xf0\xe8\xe2\xe5\xf2}") << privet;
    // Both bytes tell the code pages apart: e9 is "é" in cp1252 and "й" in cp1251, and 80 is "€"
    // in cp1252 and "Ђ" in cp1251.
    QTest::newRow("ansicpg1252") << QByteArray("{\\rtf1\\ansi\\ansicpg1252 caf\\'e9 \\'80}") << QStringLiteral("café €");
    // The charset of the current font wins over \ansicpg: bytes after \f1 are read as cp1251
    // because of \fcharset204, while those after \f0 stay cp1252.
    QTest::newRow("fcharset204 over cp1252")
        << QByteArray("{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}{\\f1\\froman\\fcharset204 Times New Roman;}}"
                      "\\f0 caf\\'e9 \\f1\\'cf\\'f0\\'e8\\'e2\\'e5\\'f2}")
        << QStringLiteral("café Привет");
    // There is no \f in the text, so the charset must come from the font that \deff0 names. By
    // \ansicpg1252 alone the result would be "àá".
    QTest::newRow("deff font charset") << QByteArray("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fcharset204 Arial;}}\\'e0\\'e1}")
                                       << QStringLiteral("аб");
    QTest::newRow("u with uc1 fallback") << QByteArray("{\\rtf1\\uc1 \\u1055?\\u1088?\\u1080\\'3f\\u1074?\\u1077?\\u1090?}") << privet;
    QTest::newRow("u default uc is 1") << QByteArray("{\\rtf1 \\u1179?\\u1201?}") << QStringLiteral("құ");
    QTest::newRow("u with uc0") << QByteArray("{\\rtf1\\uc0 \\u1179\\u1201 ok}") << QStringLiteral("құok");
    QTest::newRow("u with uc2") << QByteArray("{\\rtf1\\uc2 \\u1179\\'3f\\'3fx}") << QStringLiteral("қx");
    QTest::newRow("uc restored at group end") << QByteArray("{\\rtf1 {\\uc2 \\u1179??}\\u1201?x}") << QStringLiteral("құx");
    QTest::newRow("negative u") << QByteArray("{\\rtf1 \\u-3?}") << QString(QChar(0xFFFD));
    QTest::newRow("surrogate pair") << QByteArray("{\\rtf1 \\u-10179?\\u-8704?}") << QStringLiteral("\U0001F600");
    QTest::newRow("escaped braces and backslash") << QByteArray("{\\rtf1 a\\{b\\}c\\\\d}") << "a{b}c\\d";
    QTest::newRow("special symbols") << QByteArray("{\\rtf1 a\\~b\\-c\\_d}")
                                     << QStringLiteral("a\u00A0b\u00ADc\u2011d");
    QTest::newRow("named characters") << QByteArray("{\\rtf1 \\ldblquote x\\rdblquote \\emdash\\bullet}")
                                      << QStringLiteral("\u201Cx\u201D\u2014\u2022");
    QTest::newRow("line and tab") << QByteArray("{\\rtf1 a\\line b\\tab c}") << (QStringLiteral("a") + kLineBreak + "b\tc");
    // Bare line ends only wrap the source. After a backslash they mean \par, as the "backslash
    // newline is par" row checks.
    QTest::newRow("source line ends ignored") << QByteArray("{\\rtf1 ab\r\ncd\n}") << "abcd";
    // \par ends a paragraph and does not open another, so the closing \par leaves no empty third
    // paragraph.
    QTest::newRow("paragraphs") << QByteArray("{\\rtf1 one\\par two\\par}") << "one\ntwo";
    QTest::newRow("last paragraph without par") << QByteArray("{\\rtf1 one\\par two}") << "one\ntwo";
    QTest::newRow("empty paragraph") << QByteArray("{\\rtf1 one\\par\\par two\\par}") << "one\n\ntwo";
    QTest::newRow("only par") << QByteArray("{\\rtf1 \\pard\\par}") << "";
    QTest::newRow("backslash newline is par") << QByteArray("{\\rtf1 one\\\ntwo}") << "one\ntwo";
    // A destination marked \* that the reader does not know is dropped together with the groups
    // nested in it, and reading resumes after its closing brace.
    QTest::newRow("skipped destinations")
        << QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}"
                      "{\\stylesheet{\\s0 Normal;}}{\\info{\\title T}{\\author A}}{\\*\\generator Gen;}"
                      "{\\header head}{\\*\\unknowndest junk {\\nested more}}text}")
        << "text";
    // The spaces around the field belong to the outer text and must survive, while the instruction
    // with its address must not show.
    QTest::newRow("field result shown, instruction skipped")
        << QByteArray("{\\rtf1 see {\\field{\\*\\fldinst HYPERLINK \"http://x\"}{\\fldrslt link}} now}") << "see link now";
    QTest::newRow("hidden text") << QByteArray("{\\rtf1 a{\\v hidden}b\\v c\\v0 d}") << "abd";
    // An unknown word is dropped along with its number and the one space that ends it, so
    // "a\barbaz-7 b" gives "ab".
    QTest::newRow("unknown control words") << QByteArray("{\\rtf1 \\foo123 a\\barbaz-7 b\\qqq}") << "ab";
    // Cells are joined by tabs and \row ends the paragraph. The empty middle cell keeps its place,
    // hence two tabs in a row, and the last cell adds no tab.
    QTest::newRow("table row as paragraph")
        << QByteArray("{\\rtf1 \\trowd\\cellx1000\\cellx2000\\cellx3000\\pard\\intbl A\\cell\\cell C\\cell\\row\\pard after\\par}")
        << "A\t\tC\nafter";
    QTest::newRow("upr uses the unicode part")
        << QByteArray("{\\rtf1 {\\upr{ansi ?}{\\*\\ud{\\u1179?}}}}") << QStringLiteral("қ");
    // The space after \bin3 is only the delimiter and is not counted, so exactly "xyz" is skipped
    // and the group after it is read as usual.
    QTest::newRow("bin skipped in text") << QByteArray("{\\rtf1 a\\bin3 xyz{\\b c}}") << "ac";
    // Byte b7 in a font of charset 2 must become a real bullet; read by code page it would be a
    // middle dot.
    QTest::newRow("listtext shown") << QByteArray("{\\rtf1{\\fonttbl{\\f3\\fcharset2 Symbol;}}{\\listtext\\f3\\'b7\\tab}item}")
                                    << QStringLiteral("\u2022\titem");
    QTest::newRow("text after document end ignored") << QByteArray("{\\rtf1 in}out") << "in";
}

void TstRtfReader::text()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, expected);
    QCOMPARE(textOf(RtfReader::read(rtf)), expected);
}

void TstRtfReader::formatting_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<bool>("underline");
    QTest::addColumn<double>("pointSize");
    QTest::addColumn<QString>("family");
    QTest::addColumn<QColor>("color");

    // The first colour entry is empty, so \cf0 means the automatic colour and \cf1 is red. The
    // head leaves the document group open, and each row closes it with its last brace.
    const QByteArray head = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New Roman;}}"
                            "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green128\\blue0;}";
    // An invalid QColor stands for the automatic colour, which is not the same as black.
    const QColor none;
    const QColor red(255, 0, 0);
    QTest::newRow("plain") << head + "word}" << "word" << false << false << false << 12.0 << "Arial" << none;
    QTest::newRow("bold") << head + "\\b word}" << "word" << true << false << false << 12.0 << "Arial" << none;
    QTest::newRow("bold off") << head + "\\b\\b0 word}" << "word" << false << false << false << 12.0 << "Arial" << none;
    QTest::newRow("italic") << head + "\\i word}" << "word" << false << true << false << 12.0 << "Arial" << none;
    QTest::newRow("underline") << head + "\\ul word}" << "word" << false << false << true << 12.0 << "Arial" << none;
    QTest::newRow("ulnone") << head + "\\ul\\ulnone word}" << "word" << false << false << false << 12.0 << "Arial" << none;
    QTest::newRow("double underline") << head + "\\uldb word}" << "word" << false << false << true << 12.0 << "Arial" << none;
    // \fs counts half points: 32 gives 16 pt, and 21 gives 10.5 pt, so the size must be kept as a
    // fraction.
    QTest::newRow("size") << head + "\\fs32 word}" << "word" << false << false << false << 16.0 << "Arial" << none;
    QTest::newRow("half point size") << head + "\\fs21 word}" << "word" << false << false << false << 10.5 << "Arial" << none;
    QTest::newRow("font") << head + "\\f1 word}" << "word" << false << false << false << 12.0 << "Times New Roman" << none;
    QTest::newRow("colour") << head + "\\cf1 word}" << "word" << false << false << false << 12.0 << "Arial" << red;
    QTest::newRow("colour 0 is auto") << head + "\\cf1\\cf0 word}" << "word" << false << false << false << 12.0 << "Arial" << none;
    // \plain goes back to the font of \deff0 and to 12 pt, besides clearing bold, italic,
    // underline and colour.
    QTest::newRow("plain resets") << head + "\\b\\i\\ul\\fs40\\f1\\cf1\\plain word}" << "word" << false << false << false << 12.0
                                  << "Arial" << none;
    QTest::newRow("unknown font uses default family") << QByteArray("{\\rtf1 word}") << "word" << false << false << false << 12.0
                                                      << "Times New Roman" << none;
}

void TstRtfReader::formatting()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, word);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    QFETCH(bool, underline);
    QFETCH(double, pointSize);
    QFETCH(QString, family);
    QFETCH(QColor, color);

    const QList<RtfParagraph> paras = RtfReader::read(rtf);
    const RtfRun *run = runWith(paras, word);
    // Stops the test when the word was not found; the checks below dereference the pointer.
    QVERIFY(run);
    QCOMPARE(run->style.bold, bold);
    QCOMPARE(run->style.italic, italic);
    QCOMPARE(run->style.underline, underline);
    QCOMPARE(run->style.pointSize, pointSize);
    QCOMPARE(run->style.family, family);
    QCOMPARE(run->style.color, color);
}

void TstRtfReader::nestedGroupsRestoreFormatting()
{
    // An opening brace saves the formatting and a closing one brings it back. After {\i\cf1 c} the
    // letter d is bold still, but no longer italic or blue.
    const QList<RtfParagraph> paras =
        RtfReader::read("{\\rtf1{\\colortbl;\\red0\\green0\\blue255;}a{\\b b{\\i\\cf1 c}d}e{\\ul\\fs36 f}g}");
    QCOMPARE(paras.size(), 1);
    const QList<RtfRun> &runs = paras.first().runs;
    QStringList texts;
    for (const RtfRun &r : runs)
        texts << r.text;
    // Fixes the number of runs at seven as well as their text. The loop below relies on that, as
    // it indexes `expect` by run number.
    QCOMPARE(texts, (QStringList{"a", "b", "c", "d", "e", "f", "g"}));
    // The sizes are points, so \fs36 on the f appears as 18.
    struct Expect { bool bold, italic, underline; double size; bool blue; };
    const Expect expect[] = {{false, false, false, 12, false}, {true, false, false, 12, false},
                             {true, true, false, 12, true},    {true, false, false, 12, false},
                             {false, false, false, 12, false}, {false, false, true, 18, false},
                             {false, false, false, 12, false}};
    for (int i = 0; i < runs.size(); ++i) {
        const RichTextStyle &s = runs.at(i).style;
        QCOMPARE(s.bold, expect[i].bold);
        QCOMPARE(s.italic, expect[i].italic);
        QCOMPARE(s.underline, expect[i].underline);
        QCOMPARE(s.pointSize, expect[i].size);
        QCOMPARE(s.color, expect[i].blue ? QColor(0, 0, 255) : QColor());
    }
}

void TstRtfReader::paragraphFormatting_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<double>("leftIndent");
    QTest::addColumn<double>("firstIndent");

    QTest::newRow("default") << QByteArray("{\\rtf1 word\\par}") << int(Qt::AlignLeft) << 0.0 << 0.0;
    QTest::newRow("centre") << QByteArray("{\\rtf1 \\qc word\\par}") << int(Qt::AlignHCenter) << 0.0 << 0.0;
    QTest::newRow("right") << QByteArray("{\\rtf1 \\qr word\\par}") << int(Qt::AlignRight) << 0.0 << 0.0;
    QTest::newRow("justify") << QByteArray("{\\rtf1 \\qj word\\par}") << int(Qt::AlignJustify) << 0.0 << 0.0;
    // Alignment and indent carry over from one paragraph to the next until \pard, so this row sets
    // both in the first paragraph and expects neither in the second.
    QTest::newRow("pard resets") << QByteArray("{\\rtf1 \\qc\\li720 x\\par\\pard word\\par}") << int(Qt::AlignLeft) << 0.0 << 0.0;
    // Indents are written in twips, 20 to the point: 720 / 20 = 36 and -360 / 20 = -18. A negative
    // first indent hangs the first line to the left.
    QTest::newRow("indents") << QByteArray("{\\rtf1 \\li720\\fi-360 word\\par}") << int(Qt::AlignLeft) << 36.0 << -18.0;
    // A paragraph takes the format in force when \par is reached, even if it was set after the
    // text.
    QTest::newRow("format at paragraph end counts") << QByteArray("{\\rtf1 word\\qr\\par}") << int(Qt::AlignRight) << 0.0 << 0.0;
}

void TstRtfReader::paragraphFormatting()
{
    QFETCH(QByteArray, rtf);
    QFETCH(int, alignment);
    QFETCH(double, leftIndent);
    QFETCH(double, firstIndent);
    const RtfParagraph *para = nullptr;
    const QList<RtfParagraph> paras = RtfReader::read(rtf);
    // This call also fills `para`, so it has to come before the comparisons, and `paras` must stay
    // alive through them.
    QVERIFY(runWith(paras, QStringLiteral("word"), &para));
    QCOMPARE(int(para->style.alignment), alignment);
    QCOMPARE(para->style.leftIndent, leftIndent);
    QCOMPARE(para->style.firstIndent, firstIndent);
}

void TstRtfReader::picture_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QSize>("displaySize");
    QTest::addColumn<QSize>("decodedSize");

    const QImage img = testImage();
    // With no goal size or scale the picture is shown at its own pixel size.
    QTest::newRow("png, natural size") << "{\\rtf1 before" + imageRtf(img, "PNG", "pngblip") + "after}" << QSize(4, 3) << QSize(4, 3);
    // Goal sizes are twips at 15 to the pixel: 600 / 15 = 40 and 450 / 15 = 30. The picture is
    // shown larger, but its 4x3 pixels are not blown up in memory.
    QTest::newRow("png, goal size") << "{\\rtf1 before" + imageRtf(img, "PNG", "pngblip", "\\picw4\\pich3\\picwgoal600\\pichgoal450")
                                           + "after}"
                                    << QSize(40, 30) << QSize(4, 3);
    // The width is 4 x 200% = 8 and the height 3 x 50% = 1.5, rounded to 2. Decoding takes the
    // smaller of source and shown size on each side, hence 4x2.
    QTest::newRow("png, scaled") << "{\\rtf1 before" + imageRtf(img, "PNG", "pngblip", "\\picscalex200\\picscaley50") + "after}"
                                 << QSize(8, 2) << QSize(4, 2);   // never decoded larger than shown
    QTest::newRow("jpeg") << "{\\rtf1 before" + imageRtf(img, "JPEG", "jpegblip") + "after}" << QSize(4, 3) << QSize(4, 3);
    // The bytes decide the format, not the control word, so a wrong label does not lose the
    // picture.
    QTest::newRow("jpeg called png") << "{\\rtf1 before" + imageRtf(img, "JPEG", "pngblip") + "after}" << QSize(4, 3) << QSize(4, 3);
    // Both groups hold the same picture for different readers. Showing the \nonshppict one too
    // would give a second picture or stray text.
    QTest::newRow("shppict with nonshppict fallback")
        << "{\\rtf1 before{\\*\\shppict" + imageRtf(img, "PNG", "pngblip") + "}{\\nonshppict{\\pict\\wmetafile8 0102}}after}"
        << QSize(4, 3) << QSize(4, 3);
    // The number after \bin has to match the raw bytes that follow. They may contain braces and
    // backslashes, which must not be taken for RTF.
    QTest::newRow("binary data") << "{\\rtf1 before{\\pict\\pngblip\\bin" + QByteArray::number(encoded(img, "PNG").size()) + " "
                                        + encoded(img, "PNG") + "}after}"
                                 << QSize(4, 3) << QSize(4, 3);
}

void TstRtfReader::picture()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QSize, displaySize);
    QFETCH(QSize, decodedSize);
    const QList<RtfParagraph> paras = RtfReader::read(rtf);
    QCOMPARE(textOf(paras), QStringLiteral("before[picture]after"));
    // Index 1 holds because "before" is one run with one formatting, and the comparison above has
    // shown that the picture follows it.
    const RtfRun &pic = paras.first().runs.at(1);
    QCOMPARE(pic.picture.size(), decodedSize);
    QCOMPARE(pic.pictureSize, displaySize);
    // In the format the screen paints, so that nothing converts it per paint.
    QCOMPARE(pic.picture.format(), QImage::Format_RGB32);
    // The size test also keeps the corner check inside the image: the scaled row is only 4x2, so
    // pixel (3, 2) does not exist there.
    if (decodedSize == QSize(4, 3) && !QByteArray(QTest::currentDataTag()).startsWith("jpeg")) {   // JPEG colours are approximate
        QCOMPARE(pic.picture.pixelColor(0, 0), QColor(0, 0, 255));
        QCOMPARE(pic.picture.pixelColor(3, 2), QColor(255, 0, 0));
    }
}

// Large pictures are decoded no larger than they are shown; past the bounds of a picture or a
// document a frame of the display size stands in ("[frame]") and the text goes on.
void TstRtfReader::pictureBounds_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<RichPictureLimits>("limits");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<QSize>>("shown");
    QTest::addColumn<QList<QSize>>("decoded");   // an empty size for a frame
    QTest::addColumn<qint64>("decodedPixels");   // counted for the document

    RichPictureLimits view;
    view.maxShown = QSize(600, 500);
    const QByteArray huge = largeBitmapPng(5700);
    const QImage plain(64, 48, QImage::Format_RGB32);

    // The square is fitted into 600x500 with its proportions kept, so it becomes 500x500, and 500
    // x 500 = 250000 pixels are counted.
    QTest::newRow("5700 px 1-bit picture held to the view")
        << "a" + pictRtf(huge) + "b" << view << "a[picture]b" << QList<QSize>{{500, 500}} << QList<QSize>{{500, 500}} << 250000LL;
    // The goal is 60000 / 15 = 4000 by 6000 / 15 = 400 pixels, reduced to 600x60 to fit the width.
    // The source has only 64x48 pixels, so 3072 are counted.
    QTest::newRow("the same as a goal size held to the view")
        << "a" + pictRtf(encoded(plain, "PNG"), "\\pngblip\\picwgoal60000\\pichgoal6000") + "b" << view << "a[picture]b"
        << QList<QSize>{{600, 60}} << QList<QSize>{{64, 48}} << 3072LL;
    RichPictureLimits hiDpi = view;
    hiDpi.devicePixelRatio = 2;
    // The shown size stays in logical pixels, while the decode has twice as many on each side:
    // 1000 x 1000.
    QTest::newRow("device pixels at ratio 2") << pictRtf(huge) << hiDpi << "[picture]" << QList<QSize>{{500, 500}}
                                              << QList<QSize>{{1000, 1000}} << 1000000LL;
    QTest::newRow("small picture at its own size at ratio 2")
        << pictRtf(encoded(plain, "PNG")) << hiDpi << "[picture]" << QList<QSize>{{64, 48}} << QList<QSize>{{64, 48}} << 3072LL;
    // The limit of 10000 pixels reduces the decoded image to 100x100 but leaves the shown size
    // alone.
    RichPictureLimits perPicture = view;
    perPicture.maxPicturePixels = 10000;
    QTest::newRow("pixels of one picture") << pictRtf(huge) << perPicture << "[picture]" << QList<QSize>{{500, 500}}
                                           << QList<QSize>{{100, 100}} << 10000LL;
    RichPictureLimits document = view;
    document.maxDocumentPixels = 300000;
    // The first picture uses 250000 of the 300000 pixels, and a second 250000 would pass the
    // limit. It becomes a frame and adds nothing to the count. Mark 1 makes it a different
    // picture, as a repeated one would be free.
    QTest::newRow("pixels of a document: a frame, the text goes on")
        << "a" + pictRtf(huge) + "b" + pictRtf(largeBitmapPng(5700, 1)) + "c" << document << "a[picture]b[frame]c"
        << QList<QSize>{{500, 500}, {500, 500}} << QList<QSize>{{500, 500}, {}} << 250000LL;
    QTest::newRow("the same picture again counts once")
        << pictRtf(huge) + pictRtf(huge) + pictRtf(huge) << document << "[picture][picture][picture]"
        << QList<QSize>{{500, 500}, {500, 500}, {500, 500}} << QList<QSize>{{500, 500}, {500, 500}, {500, 500}} << 250000LL;
    RichPictureLimits memory = view;
    memory.maxDecodeBytes = 1 << 20;   // the 1-bit picture takes 4 MB decoded whole
    QTest::newRow("memory of a whole decode") << "a" + pictRtf(huge) << memory << "a[frame]" << QList<QSize>{{500, 500}}
                                              << QList<QSize>{QSize()} << 0LL;
    // One picture has 5700 x 5700 = 32,490,000 source pixels, so a second one would bring the
    // total to about 65 million, past the limit, although both decode to small images.
    RichPictureLimits work = view;
    work.maxDocumentSourcePixels = 40'000'000;   // room for one picture of 32 million pixels
    QTest::newRow("source pixels of a document")
        << pictRtf(huge) + pictRtf(largeBitmapPng(5700, 2)) << work << "[picture][frame]" << QList<QSize>{{500, 500}, {500, 500}}
        << QList<QSize>{{500, 500}, {}} << 250000LL;
    // Fitting 4000x3000 into 600x500 gives a factor of 0.15, so 600x450, which is 270000 pixels.
    QImage photo(4000, 3000, QImage::Format_RGB32);
    photo.fill(QColor(30, 120, 200));
    QTest::newRow("12-megapixel JPEG decoded scaled") << pictRtf(encoded(photo, "JPEG"), "\\jpegblip") << view << "[picture]"
                                                      << QList<QSize>{{600, 450}} << QList<QSize>{{600, 450}} << 270000LL;
    QTest::newRow("GIF is no picture") << "a" + pictRtf(encoded(plain, "GIF")) + "b" << view << "ab" << QList<QSize>{}
                                       << QList<QSize>{} << 0LL;
    QTest::newRow("BMP without a kind is no picture") << "a" + pictRtf(encoded(plain, "BMP"), QByteArray()) + "b" << view << "ab"
                                                      << QList<QSize>{} << QList<QSize>{} << 0LL;
    // The PNG header sits at the start and survives the cut, so the size is known and a frame of
    // 300x300 can stand in. Data whose header cannot be read leaves no run, as the malformed rows
    // show.
    QByteArray cut = encoded(QImage(300, 300, QImage::Format_RGB32), "PNG");
    cut.truncate(cut.size() / 2);
    QTest::newRow("broken data after a good header") << "a" + pictRtf(cut) + "b" << view << "a[frame]b" << QList<QSize>{{300, 300}}
                                                     << QList<QSize>{QSize()} << 0LL;
}

void TstRtfReader::pictureBounds()
{
    QFETCH(QByteArray, body);
    QFETCH(RichPictureLimits, limits);
    QFETCH(QString, text);
    QFETCH(QList<QSize>, shown);
    QFETCH(QList<QSize>, decoded);
    QFETCH(qint64, decodedPixels);

    // The decoder's cache is shared by the whole process. Emptying it makes the first read below
    // decode afresh, whatever earlier rows left there.
    RichPictureDecoder::clearCache();
    // Holds the running totals of one document. The options carry only a pointer to it, so it has
    // to outlive the read.
    RichPictureBudget budget(limits);
    RtfReader::Options options;
    options.pictures = &budget;
    const QList<RtfParagraph> paras = RtfReader::read("{\\rtf1 " + body + "}", options);
    QString seen;
    QList<QSize> seenShown, seenDecoded;
    // value(0) gives an empty paragraph when nothing was read, so the comparison below reports it
    // instead of an index out of range.
    for (const RtfRun &r : paras.value(0).runs) {
        seen += !r.isPicture() ? r.text : r.picture.isNull() ? QStringLiteral("[frame]") : QStringLiteral("[picture]");
        if (r.isPicture()) {
            seenShown << r.pictureSize;
            seenDecoded << (r.picture.isNull() ? QSize() : r.picture.size());
        }
    }
    QCOMPARE(seen, text);
    QCOMPARE(seenShown, shown);
    QCOMPARE(seenDecoded, decoded);
    QCOMPARE(budget.decodedPixels(), decodedPixels);
    QVERIFY(budget.decodedPixels() <= limits.maxDocumentPixels);
    QVERIFY(RichPictureDecoder::cachedPixels() <= RichPictureDecoder::cacheLimit());

    // Shown again, with its pictures in the cache, the document has the same pictures and frames.
    RichPictureBudget again(limits);
    // A fresh budget starts from zero. Its total must equal the first one, so pictures taken from
    // the cache still count against the document.
    options.pictures = &again;
    QString seenAgain;
    // value(0) returns the paragraph by value, and the loop keeps that copy alive. first() or
    // at(0) would refer into the temporary list, which is gone before the loop body runs.
    for (const RtfRun &r : RtfReader::read("{\\rtf1 " + body + "}", options).value(0).runs)
        seenAgain += !r.isPicture() ? r.text : r.picture.isNull() ? QStringLiteral("[frame]") : QStringLiteral("[picture]");
    QCOMPARE(seenAgain, text);
    QCOMPARE(again.decodedPixels(), decodedPixels);
}

// Every font size is one of a small set, so a document cannot make more fonts than that.
void TstRtfReader::fontSizesBounded()
{
    // One run for each half-point size from 0.5 to 1638 pt, 3276 in all, which must fold into 40
    // sizes at most.
    QByteArray body;
    for (int halfPoints = 1; halfPoints <= 3276; ++halfPoints)
        body += "\\fs" + QByteArray::number(halfPoints) + " x";
    QSet<double> sizes;
    for (const RtfRun &r : RtfReader::read("{\\rtf1 " + body + "}").value(0).runs)
        sizes.insert(r.style.pointSize);
    QVERIFY2(sizes.size() <= 40, qPrintable(QString::number(sizes.size())));
    // Sizes above the range are lowered to 72 pt and those below are raised, so \fs1, half a
    // point, reads as 1 pt.
    QCOMPARE(*std::max_element(sizes.cbegin(), sizes.cend()), 72.0);
    QCOMPARE(*std::min_element(sizes.cbegin(), sizes.cend()), 1.0);
    // Ordinary sizes stay as they are.
    for (int halfPoints : {16, 18, 20, 21, 22, 24, 26, 28, 32, 36, 40, 48})
        QVERIFY(sizes.contains(halfPoints / 2.0));
    // A font name is cut to a length a system font could have.
    const QList<RtfParagraph> named = RtfReader::read("{\\rtf1{\\fonttbl{\\f0 " + QByteArray(5000, 'A') + ";}}\\f0 x}");
    // The table names a font of 5000 letters, of which 63 are kept.
    QCOMPARE(named.value(0).runs.value(0).style.family.size(), 63);
}

void TstRtfReader::malformed_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("expected");   // null: whatever could be read

    const QByteArray png = imageRtf(testImage(), "PNG", "pngblip");
    // A literal "" makes an empty but not null string, so the text is compared. Only QString()
    // turns the comparison off.
    QTest::newRow("empty") << QByteArray() << "";
    QTest::newRow("empty document") << QByteArray("{\\rtf1 }") << "";
    QTest::newRow("unclosed groups") << QByteArray("{\\rtf1 {\\b abc{\\i def") << "abcdef";
    QTest::newRow("extra closing braces") << QByteArray("}}{\\rtf1 abc}}}}") << "abc";
    // A brace that closes nothing does not end the document, unlike the brace that closes the
    // outer group. The space stays because no control word comes before it.
    QTest::newRow("stray closing brace first") << QByteArray("} abc") << " abc";
    QTest::newRow("truncated hex picture") << "{\\rtf1 a" + png.left(png.size() / 2) << QString();
    // Seven digits leave half a byte over, and the bytes before it are too few for an image
    // header. The picture is dropped without a frame and the text goes on.
    QTest::newRow("odd hex digits") << QByteArray("{\\rtf1 a{\\pict\\pngblip 89504e4}b}") << "ab";
    QTest::newRow("hex garbage picture") << QByteArray("{\\rtf1 a{\\pict\\pngblip zz!!00ff}b}") << "ab";
    QTest::newRow("truncated escape") << QByteArray("{\\rtf1 ab\\'") << "ab";
    // Only the escape mark is lost when the two characters after it are not hex digits; they stay
    // as text.
    QTest::newRow("invalid escape") << QByteArray("{\\rtf1 a\\'zzb}") << "azzb";
    QTest::newRow("backslash at end") << QByteArray("{\\rtf1 ab\\") << "ab";
    QTest::newRow("huge numbers")
        << QByteArray("{\\rtf1 \\fs999999999999999999999 \\li-99999999999999 \\cf99999999999 \\f99999999999999 "
                      "\\uc99999999999 \\u99999999999 \\u-99999999999 \\sb9999999999 a\\uc1 b}")
        << QString();
    // The count runs past the end of the input, so the rest is swallowed, closing brace included.
    // A negative count, in the next row, skips nothing.
    QTest::newRow("huge bin") << QByteArray("{\\rtf1 a\\bin999999999999 bcd}") << "a";
    QTest::newRow("negative bin") << QByteArray("{\\rtf1 a\\bin-5 bcd}") << "abcd";
    QTest::newRow("huge picture goal") << "{\\rtf1 a" + imageRtf(testImage(), "PNG", "pngblip", "\\picwgoal2147483647\\pichgoal99999999999999")
                                              + "b}"
                                       << "a[picture]b";
    QTest::newRow("long control word") << "{\\rtf1 \\" + QByteArray(100000, 'x') + " ok}" << "ok";
    QTest::newRow("long number") << "{\\rtf1 \\fs" + QByteArray(100000, '9') + " ok}" << "ok";
    // Group depth is set by the input, so handling it must not use up the call stack: 100,000
    // levels here and 300,000 unclosed ones in the next row.
    QTest::newRow("deep nesting") << QByteArray(100000, '{') + "\\rtf1 deep" + QByteArray(100000, '}') << "deep";
    QTest::newRow("deep nesting unclosed") << QByteArray(300000, '{') + "x" << "x";
    QTest::newRow("many cells") << "{\\rtf1 " + QByteArray(50000 * 5, 'x').replace("xxxxx", "\\cell") + "y}" << QString();
    // The literal is split before "c" because a hex escape takes as many hex digits as follow, and
    // "\x1fc" would be one character.
    const char withNul[] = "{\\rtf1 a\0b\x01\x1f" "c}";
    // The length is passed explicitly so that the array does not end at the NUL inside; the minus
    // 1 leaves out the terminator.
    QTest::newRow("NUL and control bytes") << QByteArray(withNul, sizeof(withNul) - 1) << "abc";
    QByteArray garbage(256 * 1024, Qt::Uninitialized);
    // The fixed seed repeats the same input on each run, so a failure can be reproduced. The token
    // row below draws from the same generator, so changing the garbage size changes that input as
    // well.
    QRandomGenerator rng(20240611);
    for (char &c : garbage)
        c = char(rng.bounded(256));
    QTest::newRow("random bytes") << garbage << QString();
    QByteArray rtfish;
    const char *pieces[] = {"{", "}", "\\", "\\'", "\\u", "\\b", "\\pict", "\\bin", "\\*", "\\fonttbl", "\\par",
                            "\\uc", "-", "9", "a", " ", "\\cell", "\\row", ";", "\\f"};
    for (int i = 0; i < 60000; ++i)
        rtfish += pieces[rng.bounded(int(std::size(pieces)))];
    QTest::newRow("random rtf tokens") << rtfish << QString();
}

void TstRtfReader::malformed()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, expected);
    QElapsedTimer timer;
    timer.start();
    const QList<RtfParagraph> paras = RtfReader::read(rtf);
    // Holds for each row, so work that grows with the square of the input shows up on the long
    // ones.
    QVERIFY2(timer.elapsed() < 2000, qPrintable(QStringLiteral("took %1 ms").arg(timer.elapsed())));
    if (!expected.isNull())
        QCOMPARE(textOf(paras), expected);
    for (const RtfParagraph &p : paras)
        for (const RtfRun &r : p.runs) {
            // These bounds apply even to rows without an expected text; for the random inputs they
            // are the only check on the content.
            QVERIFY(r.style.pointSize >= 1 && r.style.pointSize <= 1638);
            QVERIFY(!r.text.contains(QChar(QChar::ParagraphSeparator)));
            QVERIFY(!r.text.contains(QLatin1Char('\n')));
            // Catches goal sizes taken as written: 2147483647 twips would be about 143 million
            // pixels wide.
            if (r.isPicture())
                QVERIFY(r.pictureSize.width() <= 8192 && r.pictureSize.height() <= 8192);
        }
}

int main(int argc, char **argv)
{
    // Built before the application object and, as locals are destroyed in reverse order, torn down
    // after it.
    TestEnv env;
    QGuiApplication app(argc, argv);
    TstRtfReader t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_rtfreader.moc"
