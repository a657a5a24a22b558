// The RTF export of small pages of report objects, read back: cells of a table, frames and
// rules that share their edges are drawn once each, and texts sit in their boxes where the
// PDF puts them (anchored by their vertical alignment, and held there by the insets for
// readers that put every text at the top of its box).
#include "RtfShapes.h"
#include "report/ReportExport.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace rtfread;

namespace {

// The letters of the frame name the sides that are drawn: l, t, r and b for left, top, right and
// bottom. An empty frame draws none. Positions and widths are in millimetres.
PreparedItem cell(double x, double y, double w, double h, const QString &frame = QStringLiteral("ltrb"), double lineWidth = 0.2)
{
    PreparedItem it;
    it.rect = QRectF(x, y, w, h);
    it.text = QStringLiteral("x");
    it.frame = frame;
    it.lineWidth = lineWidth;
    return it;
}

// The rectangle carries the two ends, not an area: the rule from (0, 10) to (20, 10) is 20 wide
// and 0 high. Code that skips empty rectangles would lose it.
PreparedItem line(double x1, double y1, double x2, double y2, double lineWidth = 0.2)
{
    PreparedItem it;
    it.kind = ReportObjectKind::Line;
    it.rect = QRectF(QPointF(x1, y1), QPointF(x2, y2));
    it.lineWidth = lineWidth;
    return it;
}

// Unlike a cell it has no text and no side letters: its kind alone makes it a border on all four
// sides.
PreparedItem frame(double x, double y, double w, double h, double lineWidth = 0.3)
{
    PreparedItem it;
    it.kind = ReportObjectKind::Rect;
    it.rect = QRectF(x, y, w, h);
    it.lineWidth = lineWidth;
    return it;
}

// Puts the items on a single page, writes the RTF and reads its shapes back. If the file cannot be
// opened, or holds no page, the list is empty, and the tests then fail on their counts.
QVector<RtfShape> exported(const QVector<PreparedItem> &items)
{
    PreparedReport r;
    r.pages.push_back({items});
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("out.rtf"));
    ReportExport::Rtf(r, file);
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // The reader needs somewhere to report this count, but these tests do not look at it.
    int framesOutside = 0;
    return rtfShapes(f.readAll(), framesOutside).value(0);
}

} // namespace

class TestRtfExport : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void edgesDrawnOnce_data();
    void edgesDrawnOnce();
    void textsSitWhereThePdfPutsThem_data();
    void textsSitWhereThePdfPutsThem();
};

void TestRtfExport::edgesDrawnOnce_data()
{
    QTest::addColumn<QVector<PreparedItem>>("items");
    // The lines that must come out: "h" or "v", where, from, to, width ("h 10 0-40 0.2").
    QTest::addColumn<QStringList>("wanted");
    QTest::newRow("one framed cell") << QVector<PreparedItem>{cell(10, 10, 30, 6)}
                                     << QStringList{"v 10 10-16 0.2", "h 10 10-40 0.2", "v 40 10-16 0.2", "h 16 10-40 0.2"};
    // The side at x = 40 belongs to both cells and comes out once. The tops 10-40 and 40-60 join
    // into 10-60, as do the bottoms, so eight sides leave five lines.
    QTest::newRow("two cells side by side")
        << QVector<PreparedItem>{cell(10, 10, 30, 6), cell(40, 10, 20, 6)}
        << QStringList{"v 10 10-16 0.2", "h 10 10-60 0.2", "v 40 10-16 0.2", "h 16 10-60 0.2", "v 60 10-16 0.2"};
    // Six cells have 24 sides between them; four verticals and three horizontals must remain.
    QTest::newRow("table of two rows and three columns")
        << QVector<PreparedItem>{cell(0, 0, 10, 5), cell(10, 0, 10, 5), cell(20, 0, 10, 5),
                                 cell(0, 5, 10, 5), cell(10, 5, 10, 5), cell(20, 5, 10, 5)}
        << QStringList{"h 0 0-30 0.2", "h 5 0-30 0.2", "h 10 0-30 0.2",
                       "v 0 0-10 0.2", "v 10 0-10 0.2", "v 20 0-10 0.2", "v 30 0-10 0.2"};
    // The vertical at x = 10 starts at 5, below the heading, while the outer ones run the full
    // height.
    QTest::newRow("heading over two columns")
        << QVector<PreparedItem>{cell(0, 0, 20, 5), cell(0, 5, 10, 5), cell(10, 5, 10, 5)}
        << QStringList{"h 0 0-20 0.2", "h 5 0-20 0.2", "h 10 0-20 0.2", "v 0 0-10 0.2", "v 20 0-10 0.2", "v 10 5-10 0.2"};
    // The heading's top and the upper 7 mm of its sides lie on the frame and disappear into it.
    // Only its bottom at 7 remains as a line of its own.
    QTest::newRow("frame round a heading with its own border")
        << QVector<PreparedItem>{cell(0, 0, 50, 7, QStringLiteral("ltrb"), 0.3), frame(0, 0, 50, 40, 0.3)}
        << QStringList{"h 0 0-50 0.3", "v 0 0-40 0.3", "v 50 0-40 0.3", "h 7 0-50 0.3", "h 40 0-50 0.3"};
    // The border is cut where the heavier rule lies, so 0-50 becomes 0-20, the rule at 0.8, and
    // 30-50. The thin line must not run on beneath the rule.
    QTest::newRow("a heavier rule over part of a border")
        << QVector<PreparedItem>{cell(0, 0, 50, 10, QStringLiteral("b")), line(20, 10, 30, 10, 0.8)}
        << QStringList{"h 10 0-20 0.2", "h 10 20-30 0.8", "h 10 30-50 0.2"};
    QTest::newRow("a rule continuing another")
        << QVector<PreparedItem>{line(0, 10, 20, 10), line(20, 10, 45, 10)} << QStringList{"h 10 0-45 0.2"};
    // This and the next case bound the merging: edges 0.5 mm apart remain two lines, edges a
    // ten-millionth of a millimetre apart become one.
    QTest::newRow("borders a little apart stay apart")
        << QVector<PreparedItem>{cell(0, 0, 20, 5, QStringLiteral("r")), cell(20.5, 0, 20, 5, QStringLiteral("l"))}
        << QStringList{"v 20 0-5 0.2", "v 20.5 0-5 0.2"};
    QTest::newRow("cell edges that differ by less than the file can say")
        << QVector<PreparedItem>{cell(0, 0, 20.0000001, 5, QStringLiteral("r")), cell(20, 0, 20, 5, QStringLiteral("l"))}
        << QStringList{"v 20 0-5 0.2"};
}

void TestRtfExport::edgesDrawnOnce()
{
    QFETCH(QVector<PreparedItem>, items);
    QFETCH(QStringList, wanted);
    const QVector<Stretch> lines = stretches(exported(items));
    const QStringList twice = drawnTwice(lines);
    QVERIFY2(twice.isEmpty(), qPrintable(twice.join(QStringLiteral("; "))));
    QStringList got;
    for (const Stretch &s : lines)
        got << QStringLiteral("%1 %2 %3-%4 %5").arg(QLatin1String(s.horizontal ? "h" : "v")).arg(s.at).arg(s.from, 0, 'f', 2).arg(s.to, 0, 'f', 2).arg(s.width);
    // The count catches lines that nobody asked for; the loop below only proves that the wanted
    // ones are present.
    QCOMPARE(lines.size(), wanted.size());
    for (const QString &w : wanted) {
        const QStringList f = w.split(QLatin1Char(' '));
        const bool h = f[0] == QLatin1String("h");
        // The range is split at its hyphen, "10-60" into 10 and 60, so the wanted coordinates
        // cannot be negative.
        const double at = f[1].toDouble(), from = f[2].section(QLatin1Char('-'), 0, 0).toDouble(),
                     to = f[2].section(QLatin1Char('-'), 1, 1).toDouble(), width = f[3].toDouble();
        // An end that nothing continues reaches half the width further, as a square end does.
        const auto found = std::find_if(lines.begin(), lines.end(), [&](const Stretch &s) {
            // For "h 10 10-40 0.2" the start may lie from 9.88 to 10.02 and the end from 39.98 to
            // 40.12: half the width outwards, plus 0.02 for rounding.
            return s.horizontal == h && qAbs(s.at - at) < 0.02 && qAbs(s.width - width) < 0.001
                   && s.from <= from + 0.02 && s.from >= from - width / 2 - 0.02 && s.to >= to - 0.02 && s.to <= to + width / 2 + 0.02;
        });
        QVERIFY2(found != lines.end(), qPrintable(w + QStringLiteral(" is not among: ") + got.join(QStringLiteral("; "))));
    }
}

// The anchor is 0 for top, 1 for centre and 2 for bottom. It follows the vertical alignment alone,
// also when the text is taller than its box.
void TestRtfExport::textsSitWhereThePdfPutsThem_data()
{
    QTest::addColumn<int>("align");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("anchor");
    const QString one = QStringLiteral("Жумабаева");
    const QString three = QStringLiteral("Жумабаева\nАлия\nСерікқызы");
    QTest::newRow("centred, one line") << int(Qt::AlignLeft | Qt::AlignVCenter) << one << 1;
    QTest::newRow("centred, three lines") << int(Qt::AlignHCenter | Qt::AlignVCenter) << three << 1;
    QTest::newRow("top") << int(Qt::AlignLeft | Qt::AlignTop) << three << 0;
    QTest::newRow("bottom") << int(Qt::AlignRight | Qt::AlignBottom) << one << 2;
    QTest::newRow("taller than its box") << int(Qt::AlignLeft | Qt::AlignVCenter) << three + QLatin1Char('\n') + three << 1;
}

void TestRtfExport::textsSitWhereThePdfPutsThem()
{
    QFETCH(int, align);
    QFETCH(QString, text);
    QFETCH(int, anchor);
    // No sides are framed, so the text's box is the one shape expected back.
    PreparedItem it = cell(10, 10, 40, 20, QString());
    it.text = text;
    it.align = align;
    const QVector<RtfShape> shapes = exported({it});
    QCOMPARE(shapes.size(), 1);
    const RtfShape &s = shapes.first();
    QCOMPARE(s.anchor, anchor);
    // This holds for the overfull box too, where centring by plain subtraction would give negative
    // insets.
    QVERIFY(s.insetTop >= 0 && s.insetBottom >= 0);
    // The room left between the insets is the height of the text's lines, where the PDF
    // draws them.
    const QRectF lines = TextLinesRect(it);
    // If 5 mm of lines are centred in the 20 mm box, the insets are 7.5 mm each and the room is 5
    // mm.
    const double room = s.box.height() - s.insetTop - s.insetBottom;
    // Lines taller than the box leave no room that could match them, so position and height are
    // compared only when they fit.
    if (lines.height() < it.rect.height()) {
        QVERIFY2(qAbs(room - lines.height()) < 0.05, qPrintable(QStringLiteral("%1 mm for %2 mm of lines").arg(room).arg(lines.height())));
        QVERIFY(qAbs(s.box.top() + s.insetTop - lines.top()) < 0.05);
    }
    if (anchor == 1 && lines.height() < it.rect.height())
        QVERIFY(qAbs(s.insetTop - s.insetBottom) < 0.05);
    // At the top or the bottom, the inset on the anchored side is the usual text margin, and the
    // opposite one takes up the rest of the height.
    if (anchor == 0)
        QVERIFY(qAbs(s.insetTop - kTextInsetY) < 0.05);
    if (anchor == 2)
        QVERIFY(qAbs(s.insetBottom - kTextInsetY) < 0.05);
}

int main(int argc, char **argv)
{
    TestEnv env;
    QApplication app(argc, argv);
    TestRtfExport t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_rtfexport.moc"
