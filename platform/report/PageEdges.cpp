/*
 * Reduces a page's borders, lines and outlines to stretches that are each drawn once. PageEdges()
 * feeds the items to one Collector, whose add() snaps end points to whole grains and groups
 * straight pieces by direction and position, setting slanted ones aside. Once all are in, edges()
 * cuts each line at its pieces' ends, picks the piece that shows in each cut and joins neighbours
 * of one look. Whole grains make "the same place" an exact integer comparison.
 */
#include "PageEdges.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// One horizontal or vertical piece, in grains: it lies on the line `at` from a to b (a < b).
struct Piece
{
    qint64 a = 0, b = 0;
    double width = 0;
    QColor color;
    // Rises with each piece added, so between pieces of equal width the higher one was drawn later
    // and wins.
    int order = 0;
};

struct Line
{
    bool horizontal = true;
    qint64 at = 0;
    QVector<Piece> pieces;
};

bool sameLook(const Piece &x, const Piece &y)
{
    return std::abs(x.width - y.width) < 1e-9 && x.color == y.color;
}

class Collector
{
public:
    explicit Collector(double grain) : m_grain(grain) {}

    void add(QPointF from, QPointF to, double width, const QColor &color)
    {
        const qint64 x1 = snap(from.x()), y1 = snap(from.y()), x2 = snap(to.x()), y2 = snap(to.y());
        // Both ends fall on one grain, so nothing is left to draw: with a grain of 0.1, 0.96 and
        // 1.04 both become 10.
        if (x1 == x2 && y1 == y2)
            return;
        if (x1 != x2 && y1 != y2) {
            // Keeps the original millimetres, not the snapped ends.
            m_slanted.push_back({from, to, width, color});
            return;
        }
        const bool horizontal = y1 == y2;
        const qint64 at = horizontal ? y1 : x1;
        Piece p;
        p.a = horizontal ? std::min(x1, x2) : std::min(y1, y2);
        p.b = horizontal ? std::max(x1, x2) : std::max(y1, y2);
        p.width = width;
        p.color = color;
        p.order = m_order++;
        const std::pair<bool, qint64> key{horizontal, at};
        auto it = m_index.find(key);
        if (it == m_index.end()) {
            // The index holds positions, not pointers, because m_lines may move as it grows. Its
            // order of first appearance also fixes the order of the output.
            it = m_index.insert(key, int(m_lines.size()));
            m_lines.push_back({horizontal, at, {}});
        }
        m_lines[*it].pieces.push_back(p);
    }

    void addBox(const QRectF &r, const QString &sides, double width, const QColor &color)
    {
        if (sides.contains(QLatin1Char('l')))
            add(r.topLeft(), r.bottomLeft(), width, color);
        if (sides.contains(QLatin1Char('t')))
            add(r.topLeft(), r.topRight(), width, color);
        if (sides.contains(QLatin1Char('r')))
            add(r.topRight(), r.bottomRight(), width, color);
        if (sides.contains(QLatin1Char('b')))
            add(r.bottomLeft(), r.bottomRight(), width, color);
    }

    QVector<PageEdge> edges() const
    {
        QVector<PageEdge> out;
        for (const Line &line : m_lines)
            stretches(line, out);
        out += m_slanted;
        return out;
    }

private:
    // Divides by the grain, which must therefore be above zero.
    qint64 snap(double mm) const { return qint64(std::llround(mm / m_grain)); }

    // The line's pieces cut at every end of a piece; each cut shows its heaviest piece, and
    // neighbouring cuts of one look join into a stretch.
    void stretches(const Line &line, QVector<PageEdge> &out) const
    {
        QVector<qint64> cuts;
        for (const Piece &p : line.pieces)
            cuts << p.a << p.b;
        std::sort(cuts.begin(), cuts.end());
        cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
        // There are at least two cuts, since a line is created together with its first piece and a
        // < b. An entry left null is a gap.
        QVector<const Piece *> shown(cuts.size() - 1, nullptr);
        // Pieces 0 to 10 of width 0.2 and 5 to 15 of width 0.5 give cuts 0, 5, 10, 15; the first
        // interval shows the thin piece, the other two the thick one.
        for (int i = 0; i + 1 < cuts.size(); ++i)
            for (const Piece &p : line.pieces)
                if (p.a <= cuts[i] && p.b >= cuts[i + 1]
                    && (!shown[i] || p.width > shown[i]->width + 1e-9
                        || (std::abs(p.width - shown[i]->width) < 1e-9 && p.order > shown[i]->order)))
                    shown[i] = &p;
        for (int i = 0; i < shown.size();) {
            if (!shown[i]) {
                ++i;
                continue;
            }
            int j = i;
            while (j + 1 < shown.size() && shown[j + 1] && sameLook(*shown[j + 1], *shown[i]))
                ++j;
            const Piece &look = *shown[i];
            // Square ends where nothing continues the stretch.
            const double half = look.width / 2;
            // With a grain of 0.1, that example yields -0.1 to 0.5 and 0.5 to 1.75: the outer ends
            // gain half a width, the shared one stays put.
            const double from = cuts[i] * m_grain - (i == 0 || !shown[i - 1] ? half : 0);
            const double to = cuts[j + 1] * m_grain + (j + 1 == shown.size() || !shown[j + 1] ? half : 0);
            const double at = line.at * m_grain;
            PageEdge e;
            e.from = line.horizontal ? QPointF(from, at) : QPointF(at, from);
            e.to = line.horizontal ? QPointF(to, at) : QPointF(at, to);
            e.width = look.width;
            e.color = look.color;
            out.push_back(e);
            i = j + 1;
        }
    }

    double m_grain;
    int m_order = 0;
    QVector<Line> m_lines;
    QHash<std::pair<bool, qint64>, int> m_index; // a line by direction and place
    QVector<PageEdge> m_slanted;
};

} // namespace

QVector<PageEdge> PageEdges(const PreparedPage &page, double grain)
{
    Collector c(grain);
    for (const PreparedItem &it : page.items) {
        switch (it.kind) {
        case ReportObjectKind::Text:
            if (!it.frame.isEmpty())
                c.addBox(it.rect, it.frame, it.lineWidth, it.color);
            break;
        case ReportObjectKind::Line:
            // Runs from corner to corner, so a rectangle with both width and height gives a
            // slanted line.
            c.add(it.rect.topLeft(), it.rect.bottomRight(), it.lineWidth, it.color);
            break;
        case ReportObjectKind::Rect:
            c.addBox(it.rect, QStringLiteral("ltrb"), it.lineWidth, it.color);
            break;
        // DrawPreparedPage() draws no lines for these kinds either.
        case ReportObjectKind::Picture:
        case ReportObjectKind::Grid:
            break;
        }
    }
    return c.edges();
}
