// The rich-text view and editor: items in step with the text document, the selection
// operations by item and offset, and the building of a group of numbered tasks.
#include "richtext/RichView.h"
#include "richtext/RichViewEdit.h"
#include "tests/support/TestEnv.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScrollBar>
#include <QClipboard>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTextFragment>
#include <QtTest>

#include <stdexcept>

namespace {

// A fragment as the test variants hold them: Cyrillic code page, a font and colour table.
QByteArray rtf(const QByteArray &body)
{
    return "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset204 Arial;}{\\f1\\froman\\fcharset204 Times New Roman;}}"
           "{\\colortbl ;\\red255\\green0\\blue0;}\\viewkind4\\uc1\\pard\\f0\\fs24 "
           + body + "\\par\n}";
}

QByteArray pngHex(const QImage &img)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes.toHex();
}

QImage filledImage(QSize size, const QColor &color)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(color);
    return img;
}

QByteArray pictureRtf(const QColor &color)
{
    return "{\\pict\\pngblip\\picwgoal150\\pichgoal120 " + pngHex(filledImage(QSize(5, 4), color)) + "}";
}

RichStyleSheet questionStyle() { return RichStyleSheet(QStringLiteral("Times New Roman"), 12, true); }

QImage resourceImage(const QTextDocument *doc, const QString &name)
{
    const QVariant v = doc->resource(QTextDocument::ImageResource, QUrl(name));
    if (v.typeId() == QMetaType::QPixmap)
        return v.value<QPixmap>().toImage();
    return v.value<QImage>();
}

// The items and the text document must describe the same content: paragraphs, text,
// pictures, the text styles of the runs and the paragraph styles of the blocks.
void checkInSync(const RichView &v)
{
    const QTextDocument *doc = v.document();
    QStringList blocks;
    QList<int> blockParaNo;
    for (int i = 0; i < v.LineCount(); ++i) {
        const RichItem &it = v.item(i);
        QCOMPARE(it.paraStart, i == 0 || it.paraStart);
        if (i == 0)
            QVERIFY(it.paraStart);
        if (it.paraStart) {
            blocks << QString();
            blockParaNo << it.paraNo;
        } else {
            QCOMPARE(it.paraNo, blockParaNo.last());
            QVERIFY2(!(it.isText() && it.text.isEmpty()), "an empty text item shares a paragraph");
        }
        blocks.last() += it.isText() ? it.documentText() : QString(QChar(QChar::ObjectReplacementCharacter));
    }
    if (blocks.isEmpty())
        blocks << QString();
    QCOMPARE(doc->blockCount(), blocks.size());
    QTextBlock b = doc->begin();
    for (int k = 0; k < blocks.size(); ++k, b = b.next()) {
        QCOMPARE(b.text(), blocks.at(k));
        if (k < blockParaNo.size())
            QCOMPARE(b.blockFormat().alignment(), v.richStyle().paraStyle(blockParaNo.at(k)).alignment);
    }

    int pos = 0;
    for (int i = 0; i < v.LineCount(); ++i) {
        const RichItem &it = v.item(i);
        if (i > 0 && it.paraStart)
            ++pos;
        QTextCursor c(const_cast<QTextDocument *>(doc));
        if (it.length() > 0)
            c.setPosition(pos + 1);
        const QTextCharFormat f = c.charFormat();
        if (it.isText() && !it.text.isEmpty()) {
            const RichTextStyle &s = v.richStyle().textStyle(it.styleNo);
            QCOMPARE(f.fontWeight() >= QFont::Bold, s.bold);
            QCOMPARE(f.fontItalic(), s.italic);
            QCOMPARE(f.fontUnderline(), s.underline);
            QCOMPARE(f.fontPointSize(), s.pointSize);
            QCOMPARE(f.fontFamilies().toStringList().value(0), s.family);
        } else if (!it.isText()) {
            QVERIFY(f.isImageFormat());
            QCOMPARE(f.toImageFormat().name(), it.resourceName);
            QCOMPARE(resourceImage(doc, it.resourceName), it.picture);
        }
        pos += it.docLength();
    }
    QString docText = doc->toPlainText();
    docText.remove(QChar(QChar::ObjectReplacementCharacter));
    docText.replace(QChar(QChar::Nbsp), QLatin1Char(' '));
    // The items' text as the document holds it, and without the view's breaks as plainText.
    QString items, plain;
    for (int i = 0; i < v.LineCount(); ++i) {
        const RichItem &it = v.item(i);
        if (i > 0 && it.paraStart) {
            items += QLatin1Char('\n');
            plain += QLatin1Char('\n');
        }
        items += it.documentText();
        plain += it.text;
    }
    items.replace(QChar(QChar::LineSeparator), QLatin1Char('\n'));
    items.replace(QChar(QChar::Nbsp), QLatin1Char(' '));
    QCOMPARE(docText, items);
    QCOMPARE(v.plainText(), plain.replace(QChar(QChar::LineSeparator), QLatin1Char('\n')));
}

// Joins a fragment just loaded to the item before it, as the test window does: when only
// white space stands between the two, that is deleted.
void joinAfter(RichViewEdit &v, int prefixItem)
{
    v.SetSelectionBounds(prefixItem, v.GetOffsAfterItem(prefixItem), prefixItem + 1, v.GetOffsBeforeItem(prefixItem + 1));
    if (v.GetSelText().trimmed().isEmpty())
        v.DeleteSelection();
}

struct Task
{
    int number;
    QByteArray question;
    QByteArray options[4];
    QByteArray ending;
};

// One task of a group, built the way the test window shows it.
void addTask(RichViewEdit &v, const Task &t)
{
    v.Add(QString::number(t.number) + QStringLiteral(". "), 0);
    const int numberItem = v.LineCount() - 1;
    if (v.LoadRTF(t.question))
        joinAfter(v, numberItem);
    const char *prefixes[] = {"A) ", "B) ", "C) ", "D) "};
    for (int k = 0; k < 4; ++k) {
        v.AddNL(QString::fromLatin1(prefixes[k]), 0, 0);
        const int prefixItem = v.LineCount() - 1;
        if (v.LoadRTF(t.options[k]))
            joinAfter(v, prefixItem);
    }
    v.LoadRTF(t.ending);
    v.AddNL(QString(), 0, 0);
    v.AddNL(QString(), 0, 0);
}

// "Alpha beta" | "Gamma" | "" | "Delta" | picture "Eps": seven items.
void buildSample(RichViewEdit &v)
{
    v.Add(QStringLiteral("Alpha"), 0);
    v.Add(QStringLiteral(" beta"), 0);
    v.AddNL(QStringLiteral("Gamma"), 0, 0);
    v.AddNL(QString(), 0, 0);
    v.AddNL(QStringLiteral("Delta"), 0, 0);
    QVERIFY(v.LoadRTF("{\\rtf1 " + pictureRtf(Qt::green) + "Eps}"));
    QCOMPARE(v.LineCount(), 7);
    QCOMPARE(v.plainText(), QStringLiteral("Alpha beta\nGamma\n\nDelta\nEps"));
}

// Whether the line breaker takes a break after the character: white space other than a
// no-break space.
bool breakableSpace(QChar c)
{
    return c.isSpace() && c.decompositionTag() != QChar::NoBreak;
}

// The longest run of characters in a paragraph of the document that the line breaker finds no
// break opportunity in: none at a line-break boundary, none after white space. A zero-width
// space is not counted: it is where the line may break.
int longestUnbrokenRun(const QTextDocument *doc)
{
    int longest = 0;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        const QString t = b.text();
        QList<bool> breakBefore(t.size() + 1, false);
        QTextBoundaryFinder finder(QTextBoundaryFinder::Line, t);
        for (qsizetype at = finder.toNextBoundary(); at >= 0; at = finder.toNextBoundary())
            breakBefore[at] = true;
        int run = 0;
        for (qsizetype i = 0; i < t.size(); ++i) {
            if (i > 0 && (breakBefore.at(i) || breakableSpace(t.at(i - 1))))
                run = 0;
            if (breakableSpace(t.at(i)) || t.at(i) == QChar(0x200B))
                continue;
            longest = std::max(longest, ++run);
        }
    }
    return longest;
}

// Text as RTF escapes, one \u word per UTF-16 unit.
QByteArray rtfUnicode(const QString &text)
{
    QByteArray out;
    for (const QChar c : text)
        out += "\\u" + QByteArray::number(qint16(c.unicode())) + "?";
    return out;
}

} // namespace

class TstRichView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void joinNumberAndQuestion_data();
    void joinNumberAndQuestion();
    void groupOfTasks();
    void selectionText_data();
    void selectionText();
    void deleteSelection_data();
    void deleteSelection();
    void deleteNeedsEditableAndSelection();
    void userSelection();
    void joinedParagraphKeepsFirstStyle();
    void lineCount();
    void stylesFromRtf();
    void formatsReadBackFromDocument_data();
    void formatsReadBackFromDocument();
    void pictureItems();
    void picturesFitTheView();
    void picturesPastTheBoundsAreFrames();
    void stylesAndRunsBounded();
    void longRunsAreBroken_data();
    void longRunsAreBroken();
    void deleteAcrossInsertedBreaks();
    void updateBatch();
    void loadFromStream();
    void badArgumentsThrow();
    void awkwardTextStaysInStep_data();
    void awkwardTextStaysInStep();
    void groupBuildsQuickly();
};

void TstRichView::joinNumberAndQuestion_data()
{
    QTest::addColumn<QByteArray>("question");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("items");

    QTest::newRow("one paragraph") << rtf("Question") << "13. Question" << 2;
    QTest::newRow("several runs") << rtf("{\\b Qu}est{\\i ion}") << "13. Question" << 4;
    QTest::newRow("cyrillic") << rtf("\\'c2\\'ee\\'ef\\'f0\\'ee\\'f1") << QStringLiteral("13. Вопрос") << 2;
    QTest::newRow("two paragraphs") << rtf("First\\par Second") << "13. First\nSecond" << 3;
    QTest::newRow("picture first") << rtf(pictureRtf(Qt::red) + " text") << "13.  text" << 3;
    QTest::newRow("empty fragment") << QByteArray() << "13. " << 1;
    QTest::newRow("fragment of nothing") << QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}}") << "13. " << 1;
    QTest::newRow("empty first paragraph") << QByteArray("{\\rtf1 \\par Question\\par}") << "13. \nQuestion" << 2;
    QTest::newRow("text before the break is kept") << QByteArray("{\\rtf1 Question\\par}") << "13. Question" << 2;
}

void TstRichView::joinNumberAndQuestion()
{
    QFETCH(QByteArray, question);
    QFETCH(QString, expected);
    QFETCH(int, items);

    RichViewEdit v;
    v.setRichStyle(questionStyle());
    v.Add(QStringLiteral("13. "), 0);
    const int numberItem = v.LineCount() - 1;
    QCOMPARE(numberItem, 0);
    if (v.LoadRTF(question))
        joinAfter(v, numberItem);
    QCOMPARE(v.plainText(), expected);
    QCOMPARE(v.LineCount(), items);
    QCOMPARE(v.item(0).text, QStringLiteral("13. "));
    QCOMPARE(v.item(0).styleNo, 0);
    if (items > 1)
        QCOMPARE(v.item(1).paraStart, expected.at(4) == QLatin1Char('\n'));
    if (QTest::currentDataTag() == QLatin1String("picture first"))
        QVERIFY(!v.item(1).isText());   // joined, not deleted with the paragraph break
    checkInSync(v);
}

void TstRichView::groupOfTasks()
{
    RichViewEdit v;
    v.setRichStyle(questionStyle());
    const Task tasks[] = {
        {13, rtf("What is {\\b this}?"), {rtf("Alpha"), rtf("{\\cf1 Beta}"), QByteArray(), rtf("Delta\\par more")}, rtf("Ending one")},
        {14, rtf("\\'c2\\'ee\\'ef\\'f0\\'ee\\'f1 \\u1179?"), {rtf("1"), rtf("2"), rtf("3"), rtf("4")}, QByteArray()},
    };
    v.BeginUpdate();
    v.SetReadOnly(false);
    v.Clear();
    v.DeleteUnusedStyles();
    v.Format();
    for (const Task &t : tasks) {
        addTask(v, t);
        v.Format();
    }
    v.Format();
    v.ScrollTo(0);
    v.SetReadOnly(true);
    v.EndUpdate();

    QCOMPARE(v.plainText(), QStringLiteral("13. What is this?\n"
                                           "A) Alpha\n"
                                           "B) Beta\n"
                                           "C) \n"
                                           "D) Delta\n"
                                           "more\n"
                                           "Ending one\n"
                                           "\n"
                                           "14. Вопрос қ\n"
                                           "A) 1\n"
                                           "B) 2\n"
                                           "C) 3\n"
                                           "D) 4\n"
                                           "\n"));
    checkInSync(v);
    QCOMPARE(v.verticalScrollBar()->value(), 0);

    // The number and the prefixes keep text style 0; the question's runs keep their own.
    const RichTextStyle &normal = v.richStyle().textStyle(0);
    QVERIFY(normal.bold);
    QCOMPARE(normal.family, QStringLiteral("Times New Roman"));
    QCOMPARE(v.item(0).text, QStringLiteral("13. "));
    QCOMPARE(v.item(1).text, QStringLiteral("What is "));
    QCOMPARE(v.richStyle().textStyle(v.item(1).styleNo).family, QStringLiteral("Arial"));
    QVERIFY(!v.richStyle().textStyle(v.item(1).styleNo).bold);
    QVERIFY(v.richStyle().textStyle(v.item(2).styleNo).bold);

    // Rebuilding for the next group leaves nothing of the styles the fragments brought.
    v.BeginUpdate();
    v.Clear();
    v.DeleteUnusedStyles();
    v.EndUpdate();
    QCOMPARE(v.LineCount(), 0);
    QCOMPARE(v.richStyle().textStyleCount(), 1);
    QCOMPARE(v.richStyle().paraStyleCount(), 1);
    checkInSync(v);
}

void TstRichView::selectionText_data()
{
    QTest::addColumn<int>("startItem");
    QTest::addColumn<int>("startOffs");
    QTest::addColumn<int>("endItem");
    QTest::addColumn<int>("endOffs");
    QTest::addColumn<QString>("expected");

    QTest::newRow("inside one item") << 0 << 2 << 0 << 4 << "lp";
    QTest::newRow("whole item") << 0 << 1 << 0 << 6 << "Alpha";
    QTest::newRow("across items of a paragraph") << 0 << 3 << 1 << 3 << "pha b";
    QTest::newRow("item end to next paragraph's start") << 1 << 6 << 2 << 1 << "\n";
    QTest::newRow("across paragraphs") << 1 << 2 << 2 << 6 << "beta\nGamma";
    QTest::newRow("across an empty paragraph") << 2 << 1 << 4 << 6 << "Gamma\n\nDelta";
    QTest::newRow("reversed bounds") << 2 << 6 << 1 << 2 << "beta\nGamma";
    QTest::newRow("offsets held to the item") << 0 << 0 << 0 << 99 << "Alpha";
    QTest::newRow("picture reads as nothing") << 4 << 1 << 6 << 4 << "Delta\nEps";
    QTest::newRow("picture alone") << 5 << 0 << 5 << 1 << "";
    QTest::newRow("nothing selected") << 2 << 3 << 2 << 3 << "";
}

void TstRichView::selectionText()
{
    QFETCH(int, startItem);
    QFETCH(int, startOffs);
    QFETCH(int, endItem);
    QFETCH(int, endOffs);
    QFETCH(QString, expected);
    RichViewEdit v;
    buildSample(v);
    v.SetSelectionBounds(startItem, startOffs, endItem, endOffs);
    QCOMPARE(v.GetSelText(), expected);
}

void TstRichView::deleteSelection_data()
{
    QTest::addColumn<int>("startItem");
    QTest::addColumn<int>("startOffs");
    QTest::addColumn<int>("endItem");
    QTest::addColumn<int>("endOffs");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("items");

    QTest::newRow("inside one item") << 0 << 2 << 0 << 4 << "Aha beta\nGamma\n\nDelta\nEps" << 7;
    QTest::newRow("whole item") << 1 << 1 << 1 << 6 << "Alpha\nGamma\n\nDelta\nEps" << 6;
    QTest::newRow("paragraph break") << 1 << 6 << 2 << 1 << "Alpha betaGamma\n\nDelta\nEps" << 7;
    QTest::newRow("across paragraphs") << 0 << 3 << 2 << 3 << "Almma\n\nDelta\nEps" << 6;
    QTest::newRow("break before an empty paragraph") << 2 << 6 << 3 << 1 << "Alpha beta\nGamma\nDelta\nEps" << 6;
    QTest::newRow("break after an empty paragraph") << 3 << 1 << 4 << 1 << "Alpha beta\nGamma\nDelta\nEps" << 6;
    QTest::newRow("picture") << 5 << 0 << 5 << 1 << "Alpha beta\nGamma\n\nDelta\nEps" << 6;
    QTest::newRow("text of a paragraph, not its break") << 4 << 1 << 4 << 6 << "Alpha beta\nGamma\n\n\nEps" << 7;
    QTest::newRow("paragraph start into the next") << 2 << 1 << 4 << 3 << "Alpha beta\nlta\nEps" << 5;
    QTest::newRow("everything") << 0 << 1 << 6 << 4 << "" << 1;
}

void TstRichView::deleteSelection()
{
    QFETCH(int, startItem);
    QFETCH(int, startOffs);
    QFETCH(int, endItem);
    QFETCH(int, endOffs);
    QFETCH(QString, expected);
    QFETCH(int, items);
    RichViewEdit v;
    buildSample(v);
    v.SetSelectionBounds(startItem, startOffs, endItem, endOffs);
    QVERIFY(v.DeleteSelection());
    QCOMPARE(v.plainText(), expected);
    QCOMPARE(v.LineCount(), items);
    QCOMPARE(v.GetSelText(), QString());
    checkInSync(v);
    // The document goes on growing normally afterwards.
    v.AddNL(QStringLiteral("tail"), 0, 0);
    v.Add(QStringLiteral("!"), 0);
    QVERIFY(v.plainText().endsWith(QStringLiteral("\ntail!")));
    checkInSync(v);
}

void TstRichView::deleteNeedsEditableAndSelection()
{
    RichViewEdit v;
    buildSample(v);
    v.SetSelectionBounds(0, 2, 0, 2);
    QVERIFY(!v.DeleteSelection());   // nothing selected
    v.SetSelectionBounds(0, 1, 2, 3);
    v.SetReadOnly(true);
    QVERIFY(!v.DeleteSelection());
    QCOMPARE(v.plainText(), QStringLiteral("Alpha beta\nGamma\n\nDelta\nEps"));
    QCOMPARE(v.GetSelText(), QStringLiteral("Alpha beta\nGa"));
    v.SetReadOnly(false);
    QVERIFY(v.DeleteSelection());
    QCOMPARE(v.plainText(), QStringLiteral("mma\n\nDelta\nEps"));
    checkInSync(v);
}

void TstRichView::userSelection()
{
    RichViewEdit v;
    buildSample(v);
    // A selection made in the view (as by the mouse) is the one read and deleted ...
    QTextCursor c(v.document());
    c.setPosition(11);
    c.setPosition(16, QTextCursor::KeepAnchor);
    v.setTextCursor(c);
    QCOMPARE(v.GetSelText(), QStringLiteral("Gamma"));
    // ... until the program selects, and appending does not replace the program's selection.
    v.setTextCursor(QTextCursor(v.document()));
    v.SetSelectionBounds(2, 1, 2, 6);
    v.AddNL(QStringLiteral("more"), 0, 0);
    v.LoadRTF("{\\rtf1 and more}");
    QCOMPARE(v.GetSelText(), QStringLiteral("Gamma"));
    QVERIFY(v.DeleteSelection());
    QCOMPARE(v.plainText(), QStringLiteral("Alpha beta\n\n\nDelta\nEps\nmore\nand more"));
    checkInSync(v);
}

void TstRichView::joinedParagraphKeepsFirstStyle()
{
    RichViewEdit v;
    v.AddNL(QStringLiteral("A) "), 0, 0);
    QVERIFY(v.LoadRTF("{\\rtf1 \\qc centred\\par}"));
    QCOMPARE(v.richStyle().paraStyleCount(), 2);
    QCOMPARE(v.item(1).paraNo, 1);
    joinAfter(v, 0);
    QCOMPARE(v.plainText(), QStringLiteral("A) centred"));
    QCOMPARE(v.item(1).paraNo, 0);
    QCOMPARE(v.document()->begin().blockFormat().alignment(), Qt::AlignLeft);
    checkInSync(v);
    v.DeleteUnusedStyles();
    QCOMPARE(v.richStyle().paraStyleCount(), 1);
}

void TstRichView::lineCount()
{
    RichViewEdit v;
    QCOMPARE(v.LineCount(), 0);
    v.Add(QStringLiteral("a"), 0);
    QCOMPARE(v.LineCount(), 1);
    v.Add(QStringLiteral("b"), 0);   // items are never merged
    QCOMPARE(v.LineCount(), 2);
    v.Add(QString(), 0);             // an empty text adds nothing to a paragraph
    QCOMPARE(v.LineCount(), 2);
    v.AddNL(QString(), 0, 0);        // an empty paragraph is one item
    QCOMPARE(v.LineCount(), 3);
    v.Add(QStringLiteral("c"), 0);   // fills the empty paragraph
    QCOMPARE(v.LineCount(), 3);
    QVERIFY(v.LoadRTF("{\\rtf1 x{\\b y}z\\par w}"));
    QCOMPARE(v.LineCount(), 7);
    QVERIFY(!v.LoadRTF("{\\rtf1 }"));
    QVERIFY(!v.LoadRTF(QByteArray()));
    QCOMPARE(v.LineCount(), 7);
    QVERIFY(v.LoadRTF("{\\rtf1 \\par}"));   // one empty paragraph
    QCOMPARE(v.LineCount(), 8);
    QCOMPARE(v.plainText(), QStringLiteral("ab\nc\nxyz\nw\n"));
    checkInSync(v);
    v.Clear();
    QCOMPARE(v.LineCount(), 0);
    QCOMPARE(v.plainText(), QString());
    checkInSync(v);
}

void TstRichView::stylesFromRtf()
{
    RichViewEdit v;
    v.setRichStyle(questionStyle());
    QVERIFY(v.LoadRTF(rtf("first")));
    QVERIFY(v.LoadRTF(rtf("{\\f1\\fs28\\b\\cf1 second}")));
    QCOMPARE(v.richStyle().textStyleCount(), 3);
    const RichTextStyle &second = v.richStyle().textStyle(v.item(1).styleNo);
    QCOMPARE(second.family, QStringLiteral("Times New Roman"));
    QCOMPARE(second.pointSize, 14.0);
    QVERIFY(second.bold);
    QCOMPARE(second.color, QColor(255, 0, 0));
    QVERIFY(v.LoadRTF(rtf("third")));   // the same look finds the same style
    QCOMPARE(v.richStyle().textStyleCount(), 3);
    QCOMPARE(v.item(2).styleNo, v.item(0).styleNo);

    // Deleting the only items of a style, then the unused styles: the rest are renumbered.
    v.SetSelectionBounds(0, 1, 2, 1);
    QVERIFY(v.DeleteSelection());
    QCOMPARE(v.plainText(), QStringLiteral("third"));
    v.Add(QStringLiteral(" fourth"), 0);
    v.SetSelectionBounds(0, 1, 0, 6);
    QVERIFY(v.DeleteSelection());
    QCOMPARE(v.plainText(), QStringLiteral(" fourth"));
    v.AddNL(QStringLiteral("x"), 0, 0);
    QVERIFY(v.LoadRTF(rtf("{\\f1\\fs28\\b\\cf1 fifth}")));
    v.DeleteUnusedStyles();
    QCOMPARE(v.richStyle().textStyleCount(), 2);
    QCOMPARE(v.item(2).styleNo, 1);
    QCOMPARE(v.richStyle().textStyle(1).color, QColor(255, 0, 0));
    checkInSync(v);
}

void TstRichView::formatsReadBackFromDocument_data()
{
    QTest::addColumn<QByteArray>("fragment");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<bool>("underline");
    QTest::addColumn<double>("pointSize");
    QTest::addColumn<QColor>("color");
    QTest::addColumn<int>("alignment");

    const QColor none;
    const int left = int(Qt::AlignLeft);
    QTest::newRow("plain") << rtf("x {word} y") << false << false << false << 12.0 << none << left;
    QTest::newRow("bold") << rtf("x {\\b word} y") << true << false << false << 12.0 << none << left;
    QTest::newRow("italic") << rtf("x {\\i word} y") << false << true << false << 12.0 << none << left;
    QTest::newRow("underline") << rtf("x {\\ul word} y") << false << false << true << 12.0 << none << left;
    QTest::newRow("all three") << rtf("x \\b\\i\\ul word\\b0\\i0\\ulnone  y") << true << true << true << 12.0 << none << left;
    QTest::newRow("colour") << rtf("x {\\cf1 word} y") << false << false << false << 12.0 << QColor(255, 0, 0) << left;
    QTest::newRow("size") << rtf("x {\\fs40 word} y") << false << false << false << 20.0 << none << left;
    QTest::newRow("centred") << rtf("\\qc x word y") << false << false << false << 12.0 << none << int(Qt::AlignHCenter);
}

void TstRichView::formatsReadBackFromDocument()
{
    QFETCH(QByteArray, fragment);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    QFETCH(bool, underline);
    QFETCH(double, pointSize);
    QFETCH(QColor, color);
    QFETCH(int, alignment);

    RichViewEdit v;
    QVERIFY(v.LoadRTF(fragment));
    QTextDocument *doc = v.document();
    const int at = doc->toPlainText().indexOf(QStringLiteral("word"));
    QVERIFY(at >= 0);
    QTextCursor c(doc);
    c.setPosition(at + 1);
    const QTextCharFormat f = c.charFormat();
    QCOMPARE(f.fontWeight() >= QFont::Bold, bold);
    QCOMPARE(f.fontItalic(), italic);
    QCOMPARE(f.fontUnderline(), underline);
    QCOMPARE(f.fontPointSize(), pointSize);
    QCOMPARE(f.hasProperty(QTextFormat::ForegroundBrush) ? f.foreground().color() : QColor(), color);
    QCOMPARE(int(c.blockFormat().alignment()), alignment);
    c.setPosition(0);
    c.setPosition(1, QTextCursor::KeepAnchor);
    QCOMPARE(c.charFormat().fontWeight() >= QFont::Bold, false);   // "x" stays plain
}

void TstRichView::pictureItems()
{
    RichViewEdit v;
    QVERIFY(v.LoadRTF("{\\rtf1 a" + pictureRtf(Qt::red) + "b}"));
    QCOMPARE(v.LineCount(), 3);
    const RichItem &pic = v.item(1);
    QVERIFY(!pic.isText());
    QCOMPARE(pic.picture.pixelColor(2, 2), QColor(Qt::red));
    QCOMPARE(pic.pictureSize, QSize(10, 8));   // 150 x 120 twips
    QTextCursor c(v.document());
    c.setPosition(2);
    QCOMPARE(c.charFormat().toImageFormat().width(), 10.0);
    QCOMPARE(c.charFormat().toImageFormat().height(), 8.0);
    checkInSync(v);

    // After clearing, a new picture shows itself, not the one that went before.
    v.Clear();
    QVERIFY(v.LoadRTF("{\\rtf1 " + pictureRtf(Qt::blue) + "}"));
    QCOMPARE(v.LineCount(), 1);
    QCOMPARE(resourceImage(v.document(), v.item(0).resourceName).pixelColor(1, 1), QColor(Qt::blue));
    checkInSync(v);
}

namespace {

// A picture of one colour, `size` pixels, as PNG in an RTF group (small however large it is).
QByteArray plainPictureRtf(QSize size, const QColor &color)
{
    return "{\\pict\\pngblip " + pngHex(filledImage(size, color)) + "}";
}

} // namespace

// A large picture is decoded at the width the view can use and goes into the document once, as
// a pixmap of that size; a small one keeps its own size; a narrowed view lays the picture out
// no wider than its lines.
void TstRichView::picturesFitTheView()
{
    RichPictureDecoder::clearCache();
    RichView v;
    v.resize(420, 300);
    v.show();
    QVERIFY(QTest::qWaitForWindowExposed(&v));
    const QByteArray large = plainPictureRtf(QSize(3000, 1500), QColor(0, 128, 0));
    QVERIFY(v.LoadRTF(rtf("a" + large + "b")));
    QVERIFY(v.LoadRTF(rtf(large + plainPictureRtf(QSize(5, 4), Qt::red))));
    checkInSync(v);

    const RichItem &pic = v.item(1);
    QVERIFY(!pic.isText());
    QVERIFY(pic.pictureSize.width() <= v.viewport()->width() - 2 * v.document()->documentMargin());
    QVERIFY(pic.pictureSize.width() >= 300);
    QCOMPARE(pic.pictureSize.height(), pic.pictureSize.width() / 2);
    QCOMPARE(pic.picture.size(), pic.pictureSize * v.devicePixelRatioF());
    const QVariant resource = v.document()->resource(QTextDocument::ImageResource, QUrl(pic.resourceName));
    QCOMPARE(resource.typeId(), int(QMetaType::QPixmap));
    QCOMPARE(resource.value<QPixmap>().size(), pic.picture.size());
    QCOMPARE(pic.picture.format(), QImage::Format_RGB32);
    // The same picture in the next fragment is the same resource.
    QCOMPARE(v.item(3).resourceName, pic.resourceName);
    QCOMPARE(v.pictureBudget().decodedPixels(), qint64(pic.picture.width()) * pic.picture.height() + 20);
    // A small picture at its own size: not scaled down.
    QCOMPARE(v.item(4).pictureSize, QSize(5, 4));
    QCOMPARE(v.item(4).picture.size(), QSize(5, 4));

    // Narrowed, the view shows the picture within its lines: nothing to scroll sideways.
    v.resize(200, 300);
    QCoreApplication::processEvents();
    v.grab();
    QCOMPARE(v.horizontalScrollBar()->maximum(), 0);

    v.Clear();
    QCOMPARE(v.pictureBudget().decodedPixels(), 0);
}

// Past the pixels a document may hold, each new picture is a plain frame of its display size
// and the text goes on; the frame is laid out and painted like a picture.
void TstRichView::picturesPastTheBoundsAreFrames()
{
    RichPictureDecoder::clearCache();
    RichView v;
    v.resize(600, 400);
    QByteArray body;
    for (int n = 0; n < 40; ++n) {
        // Different pictures, quick to decode: one bit a pixel, one black pixel each.
        QImage img(2000, 2000, QImage::Format_Mono);
        img.fill(1);
        img.setPixel(n, 0, 0);
        body += "p" + QByteArray::number(n) + "{\\pict\\pngblip " + pngHex(img) + "}";
    }
    QVERIFY(v.LoadRTF(rtf(body + "end")));
    checkInSync(v);
    QVERIFY(v.plainText().endsWith(QStringLiteral("p39end")));
    int pictures = 0, frames = 0;
    for (int i = 0; i < v.LineCount(); ++i) {
        const RichItem &it = v.item(i);
        if (it.isText())
            continue;
        QVERIFY(it.pictureSize.width() > 100);
        if (it.picture.isNull()) {
            ++frames;
            QVERIFY(it.resourceName.isEmpty());
        } else {
            ++pictures;
            QVERIFY(qint64(it.picture.width()) * it.picture.height() <= v.pictureBudget().limits().maxPicturePixels);
        }
    }
    QCOMPARE(pictures + frames, 40);
    QVERIFY(frames > 0);
    QVERIFY(v.pictureBudget().decodedPixels() <= v.pictureBudget().limits().maxDocumentPixels);
    QVERIFY(!v.grab().isNull());
}

// However many sizes, fonts, paragraph styles and style changes a document brings, the view has
// a bounded number of styles and fonts, and no text is lost.
void TstRichView::stylesAndRunsBounded()
{
    QByteArray sizes, fonts, indents;
    for (int halfPoints = 1; halfPoints <= 3276; ++halfPoints)
        sizes += "\\fs" + QByteArray::number(halfPoints) + " x\\b x\\b0 ";
    QByteArray table = "{\\fonttbl";
    for (int f = 0; f < 100; ++f) {
        table += "{\\f" + QByteArray::number(f) + " Family" + QByteArray::number(f) + ";}";
        fonts += "\\f" + QByteArray::number(f) + " y ";
    }
    table += "}";
    for (int li = 1; li <= 300; ++li)
        indents += "\\pard\\li" + QByteArray::number(li * 20) + " z\\par ";

    RichView v;
    QVERIFY(v.LoadRTF("{\\rtf1 " + sizes + "\\par}"));
    QVERIFY(v.LoadRTF("{\\rtf1" + table + fonts + "\\par}"));
    QVERIFY(v.LoadRTF("{\\rtf1 " + indents + "}"));
    checkInSync(v);
    QCOMPARE(v.plainText().count(QLatin1Char('x')), 6552);
    QCOMPARE(v.plainText().count(QLatin1Char('y')), 100);
    QCOMPARE(v.plainText().count(QLatin1Char('z')), 300);
    // The items of a paragraph: its runs, and the text past them in its last run.
    for (int i = 0, inParagraph = 0; i < v.LineCount(); ++i) {
        inParagraph = v.item(i).paraStart ? 1 : inParagraph + 1;
        QVERIFY2(inParagraph <= RichView::MaxParagraphRuns + 1, qPrintable(QString::number(inParagraph)));
    }

    const RichStyleSheet &sheet = v.richStyle();
    QVERIFY(sheet.textStyleCount() <= RichStyleSheet::MaxTextStyles);
    QVERIFY(sheet.paraStyleCount() <= RichStyleSheet::MaxParaStyles);
    QVERIFY(sheet.familyCount() <= RichStyleSheet::MaxFamilies);
    // The fonts the document lays its text out in.
    QSet<QString> fontKeys;
    for (QTextBlock b = v.document()->begin(); b.isValid(); b = b.next()) {
        int runsInParagraph = 0;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            fontKeys.insert(it.fragment().charFormat().font().key());
            ++runsInParagraph;
        }
        // The runs of a paragraph, and the text past them in the last run's style.
        QVERIFY2(runsInParagraph <= RichView::MaxParagraphRuns + 1, qPrintable(QString::number(runsInParagraph)));
    }
    QVERIFY2(fontKeys.size() <= RichStyleSheet::MaxTextStyles, qPrintable(QString::number(fontKeys.size())));
    // The nearest paragraph style: the deepest indent takes the deepest there is.
    double deepest = 0;
    for (int i = 0; i < sheet.paraStyleCount(); ++i)
        deepest = std::max(deepest, sheet.paraStyle(i).leftIndent);
    QVERIFY(deepest >= 60);
    QCOMPARE(sheet.paraStyle(v.item(v.LineCount() - 1).paraNo).leftIndent, deepest);
}

void TstRichView::longRunsAreBroken_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expected");   // the text the fragment holds
    QTest::addColumn<bool>("broken");        // whether the document needs breaks of its own

    const int n = RichView::MaxUnbrokenRun;
    const QString x = QStringLiteral("x");
    QTest::newRow("ordinary words") << rtf("Alpha {\\b beta} gamma-delta, \\'c2\\'ee\\'ef\\'f0\\'ee\\'f1.")
                                    << QStringLiteral("Alpha beta gamma-delta, Вопрос.") << false;
    QTest::newRow("a word as long as the bound") << rtf(QByteArray(n, 'x')) << x.repeated(n) << false;
    QTest::newRow("words as long as the bound") << rtf((QByteArray(n, 'x') + ' ').repeated(20))
                                                << (x.repeated(n) + u' ').repeated(20) << false;
    QTest::newRow("a word one past the bound") << rtf(QByteArray(n + 1, 'x')) << x.repeated(n + 1) << true;
    QTest::newRow("50,000 letters") << rtf(QByteArray(50000, 'x')) << x.repeated(50000) << true;

    QByteArray sizes, sizesBold;
    for (int hp = 1; hp <= 3276; ++hp) {
        sizes += "\\fs" + QByteArray::number(hp) + " x";
        sizesBold += "\\fs" + QByteArray::number(hp) + " x\\b x\\b0 ";
    }
    QTest::newRow("a font size per letter") << rtf(sizes) << x.repeated(3276) << true;
    QTest::newRow("a font size per letter, bold toggled") << rtf(sizesBold) << x.repeated(6552) << true;
    QTest::newRow("letters joined by no-break spaces") << rtf(QByteArray("x\\~").repeated(300))
                                                       << (x + QChar(QChar::Nbsp)).repeated(300) << true;
    const QString face = QString::fromUcs4(U"\U0001F600");
    QTest::newRow("surrogate pairs") << rtf(rtfUnicode(face.repeated(300))) << face.repeated(300) << true;
    QTest::newRow("across runs and a picture")
        << rtf("{\\b " + QByteArray(70, 'a') + "}{\\i " + QByteArray(70, 'b') + "}" + pictureRtf(Qt::red) + QByteArray(70, 'c'))
        << QString(QStringLiteral("a").repeated(70) + QStringLiteral("b").repeated(70) + QStringLiteral("c").repeated(70)) << true;
    QTest::newRow("zero-width spaces of its own") << rtf(rtfUnicode((x.repeated(90) + QChar(0x200B)).repeated(5)))
                                                  << (x.repeated(90) + QChar(0x200B)).repeated(5) << false;
    QTest::newRow("a long word after a short one, two paragraphs")
        << rtf("Go " + QByteArray(250, 'y') + "\\par " + QByteArray(120, 'z'))
        << QString(QStringLiteral("Go ") + QStringLiteral("y").repeated(250) + u'\n' + QStringLiteral("z").repeated(120)) << true;
}

// Text runs without a break opportunity longer than the bound get breaks in the document only;
// what the view gives back is the fragment's text, and shorter runs go in untouched.
void TstRichView::longRunsAreBroken()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    QFETCH(bool, broken);

    RichViewEdit v;
    v.setRichStyle(questionStyle());
    v.resize(500, 300);
    v.show();
    QVERIFY(QTest::qWaitForWindowExposed(&v));
    // Built as the test window builds a task: the number, the question joined to it, and text
    // appended after it.
    v.BeginUpdate();
    v.Add(QStringLiteral("13. "), 0);
    QVERIFY(v.LoadRTF(body));
    joinAfter(v, 0);
    v.AddNL(QStringLiteral("A) "), 0, 0);
    v.EndUpdate();
    const QString whole = QStringLiteral("13. ") + expected + QStringLiteral("\nA) ");

    checkInSync(v);
    QCOMPARE(v.plainText(), whole);
    QVERIFY2(longestUnbrokenRun(v.document()) <= RichView::MaxUnbrokenRun,
             qPrintable(QString::number(longestUnbrokenRun(v.document()))));
    const QString docText = v.document()->toPlainText();
    QCOMPARE(docText.count(QChar(0x200B)) > expected.count(QChar(0x200B)), broken);
    if (!broken) {
        QString shown = docText;
        shown.remove(QChar(QChar::ObjectReplacementCharacter));
        QCOMPARE(shown, whole);
    }
    // No break goes between the halves of a surrogate pair.
    for (qsizetype i = 1; i + 1 < docText.size(); ++i)
        if (docText.at(i) == QChar(0x200B))
            QVERIFY(!docText.at(i - 1).isHighSurrogate());

    // Read back: the selection operations, and a copy of the user's selection.
    const int last = v.LineCount() - 1;
    v.SetSelectionBounds(0, v.GetOffsBeforeItem(0), last, v.GetOffsAfterItem(last));
    QCOMPARE(v.GetSelText(), whole);
    // Four characters around the place of the first inserted break.
    const int n = RichView::MaxUnbrokenRun;
    if (v.item(1).isText() && v.item(1).length() >= n + 3) {
        v.SetSelectionBounds(1, n - 1, 1, n + 3);
        QCOMPARE(v.GetSelText(), v.item(1).text.mid(n - 2, 4));
    }
    v.selectAll();
    v.copy();
    // The copy holds a picture as U+FFFC and a no-break space as a space, as the text edit's own.
    QString copied = QGuiApplication::clipboard()->text();
    copied.remove(QChar(QChar::ObjectReplacementCharacter));
    copied.replace(QChar(QChar::Nbsp), u' ');
    QCOMPARE(copied, QString(whole).replace(QChar(QChar::Nbsp), u' '));
}

// Deleting a part of a long run that crosses inserted breaks keeps the items and the document
// in step, and text appended after it is broken again as needed.
void TstRichView::deleteAcrossInsertedBreaks()
{
    QString word;
    for (int i = 0; i < 400; ++i)
        word += QChar(u'a' + i % 26);
    RichViewEdit v;
    v.setRichStyle(questionStyle());
    v.AddNL(word, 0, 0);
    QVERIFY(!v.item(0).breaks.isEmpty());
    v.SetSelectionBounds(0, 51, 0, 251);   // the characters 50 to 249
    QVERIFY(v.DeleteSelection());
    QString expected = word;
    expected.remove(50, 200);
    QCOMPARE(v.plainText(), expected);
    checkInSync(v);
    v.Add(word, 0);
    QCOMPARE(v.plainText(), expected + word);
    checkInSync(v);
    QCOMPARE(longestUnbrokenRun(v.document()), RichView::MaxUnbrokenRun);
    // Everything but the last letter.
    const int last = v.LineCount() - 1;
    v.SetSelectionBounds(0, v.GetOffsBeforeItem(0), last, v.GetOffsAfterItem(last) - 1);
    QCOMPARE(v.GetSelText(), QString(expected + word).chopped(1));
    QVERIFY(v.DeleteSelection());
    QCOMPARE(v.plainText(), QString(word.back()));
    checkInSync(v);
}

void TstRichView::updateBatch()
{
    RichViewEdit v;
    v.resize(300, 120);
    v.show();
    QVERIFY(QTest::qWaitForWindowExposed(&v));
    v.BeginUpdate();
    v.BeginUpdate();   // batches nest
    v.Clear();
    for (int i = 0; i < 40; ++i)
        v.AddNL(QStringLiteral("line %1").arg(i), 0, 0);
    v.SetSelectionBounds(39, 1, 39, 5);
    QCOMPARE(v.GetSelText(), QStringLiteral("line"));
    v.EndUpdate();
    QVERIFY(!v.updatesEnabled());
    v.ScrollTo(0);
    v.EndUpdate();
    QVERIFY(v.updatesEnabled());
    // Laid out once the batch has ended, scrolled to the top, the selection shown.
    QVERIFY(v.document()->documentLayout()->documentSize().height() > 120);
    QVERIFY(v.verticalScrollBar()->maximum() > 0);
    QCOMPARE(v.verticalScrollBar()->value(), 0);
    QCOMPARE(v.textCursor().selectedText(), QStringLiteral("line"));
    v.EndUpdate();   // an unmatched end does nothing
    QVERIFY(v.updatesEnabled());
}

void TstRichView::loadFromStream()
{
    RichViewEdit v;
    QByteArray data = "junk{\\rtf1 streamed}";
    QBuffer buf(&data);
    buf.open(QIODevice::ReadOnly);
    buf.seek(4);
    QVERIFY(v.LoadRTFFromStream(buf));
    QCOMPARE(v.plainText(), QStringLiteral("streamed"));
    QBuffer closed;
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, v.LoadRTFFromStream(closed));
}

void TstRichView::badArgumentsThrow()
{
    RichViewEdit v;
    v.Add(QStringLiteral("a"), 0);
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, v.SetSelectionBounds(0, 1, 1, 1));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, v.SetSelectionBounds(-1, 1, 0, 1));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, v.Add(QStringLiteral("b"), 5));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, v.AddNL(QStringLiteral("b"), 0, 3));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, v.item(1));
    QCOMPARE(v.LineCount(), 1);
    checkInSync(v);
}

void TstRichView::awkwardTextStaysInStep_data()
{
    QTest::addColumn<QByteArray>("fragment");
    QTest::addColumn<QString>("added");   // Add() after the fragment
    QTest::addColumn<QString>("expected");

    QTest::newRow("paragraph separator and object marks in \\u")
        << QByteArray("{\\rtf1 a\\u8233?b\\u65532?c\\u64976?d\\u64977?e}") << QString()
        << QStringLiteral("a\nb\uFFFDc\uFFFDd\uFFFDe");
    QTest::newRow("control characters in \\u") << QByteArray("{\\rtf1 a\\u10?b\\u13?c\\u0?d\\u7?e}") << QString()
                                               << QStringLiteral("a\nb\ncde");
    QTest::newRow("line ends in added text") << QByteArray("{\\rtf1 x}") << QStringLiteral("1\r\n2\n3\r4")
                                             << QStringLiteral("x1\n2\n3\n4");
    QTest::newRow("tab and nbsp") << QByteArray("{\\rtf1 a\\tab b\\~c}") << QString() << QStringLiteral("a\tb\u00A0c");
}

void TstRichView::awkwardTextStaysInStep()
{
    QFETCH(QByteArray, fragment);
    QFETCH(QString, added);
    QFETCH(QString, expected);
    RichViewEdit v;
    QVERIFY(v.LoadRTF(fragment));
    v.Add(added, 0);
    QCOMPARE(v.plainText(), expected);
    QCOMPARE(v.document()->blockCount(), 1);
    checkInSync(v);

    // Random bytes never break the link between the items and the document.
    QRandomGenerator rng(7);
    for (int round = 0; round < 5; ++round) {
        QByteArray junk(4096, Qt::Uninitialized);
        for (char &c : junk)
            c = char(rng.bounded(256));
        v.LoadRTF(round % 2 ? "{\\rtf1 " + junk : junk);
        checkInSync(v);
    }
}

void TstRichView::groupBuildsQuickly()
{
    // 24 tasks of six fragments each, the largest group a test window shows.
    const QByteArray body = "{\\b Lorem} ipsum dolor sit amet, \\'ea\\'ee\\'ed\\'f1\\'e5\\'ea\\'f2\\'e5\\'f2\\'f3\\'f0 "
                            "{\\i adipiscing} elit, \\u1179?\\u1201?\\u1257? sed do eiusmod tempor {\\cf1 incididunt} "
                            "ut labore et dolore magna aliqua.";
    Task t{0, rtf(body), {rtf("Alpha " + body.left(60)), rtf("Beta"), rtf("Gamma"), rtf("Delta")}, rtf("\\i Ending")};
    RichViewEdit v;
    v.setRichStyle(questionStyle());
    v.resize(700, 500);
    QElapsedTimer timer;
    timer.start();
    v.BeginUpdate();
    v.SetReadOnly(false);
    v.Clear();
    v.DeleteUnusedStyles();
    for (int n = 1; n <= 24; ++n) {
        t.number = n;
        addTask(v, t);
    }
    v.ScrollTo(0);
    v.SetReadOnly(true);
    v.EndUpdate();
    v.document()->documentLayout()->documentSize();
    const qint64 ms = timer.elapsed();
    qInfo("24 tasks built and laid out in %lld ms", ms);
    QVERIFY2(ms < 1500, qPrintable(QStringLiteral("%1 ms").arg(ms)));
    const QStringList lines = v.plainText().split(QLatin1Char('\n'));
    QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("^D\\) Delta$"))).size(), 24);
    QVERIFY(lines.contains(QStringLiteral("24. Lorem ipsum dolor sit amet, \u043a\u043e\u043d\u0441\u0435\u043a\u0442\u0435\u0442\u0443\u0440 "
                                          "adipiscing elit, \u049b\u04b1\u04e9 sed do eiusmod tempor incididunt ut labore et dolore magna aliqua.")));
    checkInSync(v);
}

int main(int argc, char **argv)
{
    TestEnv env;
    QApplication app(argc, argv);
    TstRichView t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_richview.moc"
