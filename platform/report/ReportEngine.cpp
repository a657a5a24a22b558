#include "ReportEngine.h"

#include "ReportPreview.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <algorithm>
#include <cmath>

namespace {

// Placeholder for the page count, filled in once every page exists.
const QString kTotalPagesMark = QStringLiteral("\x01TotalPages\x01");

constexpr double kEps = 1e-6;
// The smallest font a shrinking text takes, points.
constexpr double kMinShrinkSize = 5;

struct Scope
{
    int first = 0; // rows the aggregates run over: [first, last)
    int last = 0;
};

// An object of a band laid out for one row, its place relative to the band's top, and the
// block of a grid it has to stay on one page with (-1: none).
struct LaidItem
{
    PreparedItem item;
    int keep = -1;
};

struct LaidBand
{
    QVector<LaidItem> items;
    double height = 0;
};

// The largest font size, down to kMinShrinkSize, at which a text fits its box.
ReportFont fittedFont(const QString &text, ReportFont font, const QRectF &box, bool wrap, bool widthOnly)
{
    while (font.size > kMinShrinkSize) {
        const QSizeF need = MeasureTextSize(text, font, box.width(), wrap);
        if (need.width() <= box.width() + 0.01 && (widthOnly || need.height() <= box.height() + 0.01))
            break;
        font.size = std::max(kMinShrinkSize, font.size - 0.5);
    }
    return font;
}

// The ruler over the tasks start+1 .. start+count of a grid row: the units digit of each,
// and above it every tenth number ending over its task.
QString unitsRuler(int start, int count)
{
    QString s;
    for (int i = 1; i <= count; ++i)
        s += QChar(u'0' + (start + i) % 10);
    return s;
}

QString tensRuler(int start, int count)
{
    QString s(count, QLatin1Char(' '));
    for (int i = 0; i < count; ++i) {
        const int task = start + i + 1;
        if (task % 10 != 0)
            continue;
        const QString number = QString::number(task);
        const int from = i + 1 - int(number.size());
        if (from >= 0)
            s.replace(from, number.size(), number);
    }
    return s;
}

class Renderer
{
public:
    Renderer(const ReportTemplate &t, const ReportData *data) : m_t(t), m_data(data)
    {
        m_out.pageSize = t.pageSize();
        m_out.landscape = t.landscape;
        m_out.margins = t.margins;
    }

    PreparedReport run()
    {
        const ReportBand *title = m_t.band(BandKind::ReportTitle);
        const ReportBand *master = m_t.band(BandKind::MasterData);
        const ReportBand *summary = m_t.band(BandKind::ReportSummary);
        const ReportBand *footer = m_t.band(BandKind::PageFooter);
        m_limit = m_t.pageSize().height() - m_t.margins.bottom() - (footer ? footer->height : 0);

        int rows = 0;
        if (master) {
            if (!m_data || master->dataSet.compare(m_data->userName(), Qt::CaseInsensitive) != 0)
                throw ReportError(QStringLiteral("the data band reads the dataset \"%1\", which is not bound to the report").arg(master->dataSet));
            rows = m_data->rowCount();
        }
        checkFields();

        m_title = title;
        newPage(0, false);
        for (int row = 0; row < rows; ++row) {
            LaidBand band = layout(*master, row, row + 1);
            if ((master->startNewPage && row > 0) || (m_y + band.height > m_limit + kEps && pageHasBody())) {
                endPage(row);
                newPage(row, master->resetPageNumbers && master->startNewPage);
                band = layout(*master, row, row + 1); // its page has changed
            }
            put(band, row);
        }
        if (summary) {
            LaidBand band = layout(*summary, rows - 1, 0);
            if (m_y + band.height > m_limit + kEps && pageHasBody()) {
                endPage(rows);
                newPage(rows, false);
                band = layout(*summary, rows - 1, 0);
            }
            put(band, rows - 1);
        }
        endPage(rows);

        // Each page's count is that of the pages numbered with it.
        QHash<int, int> pagesOfGroup;
        for (const int g : m_pageGroup)
            ++pagesOfGroup[g];
        for (int i = 0; i < m_out.pages.size(); ++i) {
            const QString total = QString::number(pagesOfGroup.value(m_pageGroup[i]));
            for (PreparedItem &it : m_out.pages[i].items)
                it.text.replace(kTotalPagesMark, total);
        }
        return m_out;
    }

private:
    void checkFields() const
    {
        for (const ReportBand &b : m_t.bands)
            for (const ReportObject &o : b.objects) {
                QVector<const ReportText *> texts{&o.text};
                for (const ReportText &row : o.grid.rows)
                    texts << &row;
                for (const ReportText *t : texts)
                    for (const ReportExpr &e : t->parts) {
                        if (e.field.isEmpty())
                            continue;
                        if (!m_data || e.dataSet.compare(m_data->userName(), Qt::CaseInsensitive) != 0)
                            throw ReportError(QStringLiteral("the text reads the dataset \"%1\", which is not bound to the report").arg(e.dataSet));
                        if (m_data->fieldIndex(e.field) < 0)
                            throw ReportError(QStringLiteral("the dataset \"%1\" has no field \"%2\"").arg(e.dataSet, e.field));
                    }
            }
    }

    // Starts a page; with restartNumbers its number is 1 and it begins a new count of pages.
    void newPage(int firstRow, bool restartNumbers)
    {
        if (restartNumbers && !m_out.pages.isEmpty()) {
            ++m_group;
            m_numberStart = int(m_out.pages.size());
        }
        m_out.pages.push_back(PreparedPage());
        m_pageGroup.push_back(m_group);
        m_pageFirstRow = firstRow;
        m_y = m_t.margins.top();
        // The report title opens the first page, above the page header.
        if (m_out.pages.size() == 1 && m_title)
            place(*m_title, firstRow, 0);
        if (const ReportBand *header = m_t.band(BandKind::PageHeader))
            place(*header, firstRow, 0);
        m_bodyTop = m_y;
    }

    // A band too high for what is left of the page goes to the next page, unless nothing
    // but the page header is on this one (a new page would not give it more room).
    bool pageHasBody() const { return m_y > m_bodyTop + kEps; }

    void endPage(int endRow)
    {
        const ReportBand *footer = m_t.band(BandKind::PageFooter);
        if (!footer)
            return;
        m_y = m_t.pageSize().height() - m_t.margins.bottom() - footer->height;
        m_scope = Scope{m_pageFirstRow, endRow};
        LaidBand band = layout(*footer, endRow - 1, 0, false);
        band.height = footer->height;
        emitItems(band.items);
    }

    // Places a band of the page's own (title, header) at the current height; line is its row
    // number for [Line#] (0: none).
    void place(const ReportBand &b, int row, int line)
    {
        const LaidBand band = layout(b, row, line);
        emitItems(band.items);
        m_y += band.height;
    }

    // Places a data or summary band at the current height; what the page cannot hold goes on
    // to the next pages, broken between objects.
    void put(LaidBand band, int row)
    {
        for (;;) {
            const double room = m_limit - m_y;
            if (band.height <= room + kEps) {
                emitItems(band.items);
                m_y += band.height;
                return;
            }
            const double cut = breakPoint(band, room);
            if (cut <= kEps) {
                if (pageHasBody()) {
                    endPage(row + 1);
                    newPage(row, false);
                    continue;
                }
                // Not even the first object fits an empty page: drawn as far as the page goes.
                emitItems(band.items);
                m_y = m_limit;
                return;
            }
            LaidBand rest;
            rest.height = band.height - cut;
            QVector<LaidItem> here;
            for (const LaidItem &li : band.items) {
                const QRectF &r = li.item.rect;
                if (r.bottom() <= cut + kEps) {
                    here.push_back(li);
                } else if (r.top() >= cut - kEps) {
                    LaidItem moved = li;
                    moved.item.rect.translate(0, -cut);
                    rest.items.push_back(moved);
                } else { // a frame or a vertical line across the break: its part on each page
                    LaidItem upper = li, lower = li;
                    upper.item.rect.setBottom(cut);
                    lower.item.rect.setTop(cut);
                    lower.item.rect.translate(0, -cut);
                    here.push_back(upper);
                    rest.items.push_back(lower);
                }
            }
            emitItems(here);
            if (rest.items.isEmpty()) { // only empty room was left over: the page is full
                m_y = m_limit;
                return;
            }
            m_y += cut;
            endPage(row + 1);
            newPage(row, false);
            band = rest;
        }
    }

    // The lowest height within room at which a band can be broken: no text or picture and no
    // block of a grid reaches across it. 0 when there is none.
    static double breakPoint(const LaidBand &band, double room)
    {
        QVector<QPair<double, double>> solid; // spans that must not be broken
        QHash<int, QPair<double, double>> blocks;
        for (const LaidItem &li : band.items) {
            const QRectF &r = li.item.rect;
            if (li.keep >= 0) {
                auto it = blocks.find(li.keep);
                if (it == blocks.end())
                    blocks.insert(li.keep, {r.top(), r.bottom()});
                else
                    *it = {std::min(it->first, r.top()), std::max(it->second, r.bottom())};
            } else if (li.item.kind == ReportObjectKind::Text || li.item.kind == ReportObjectKind::Picture) {
                solid.push_back({r.top(), r.bottom()});
            }
        }
        for (const auto &span : std::as_const(blocks))
            solid.push_back(span);
        double best = 0;
        for (const LaidItem &li : band.items)
            for (const double y : {li.item.rect.top(), li.item.rect.bottom()}) {
                if (y <= best || y > room + kEps)
                    continue;
                const bool across = std::any_of(solid.begin(), solid.end(), [y](const QPair<double, double> &s) {
                    return s.first < y - 0.01 && s.second > y + 0.01;
                });
                if (!across)
                    best = y;
            }
        return best;
    }

    void emitItems(const QVector<LaidItem> &items)
    {
        PreparedPage &page = m_out.pages.last();
        for (LaidItem li : items) {
            li.item.rect.translate(m_t.margins.left(), m_y);
            page.items.push_back(li.item);
        }
    }

    PreparedItem itemOf(const ReportObject &o) const
    {
        PreparedItem it;
        it.kind = o.kind;
        it.rect = o.rect;
        it.font = o.font;
        it.align = o.align;
        it.wrap = o.wrap;
        it.frame = o.frame;
        it.lineWidth = o.lineWidth;
        it.color = o.color;
        it.fill = o.fill;
        it.picture = o.picture;
        return it;
    }

    // Lays out a band for one row. Texts that grow and grids push down what lies below them
    // and stretch what encloses them; a stretching band then grows to fit its wrapped texts.
    LaidBand layout(const ReportBand &b, int row, int line, bool scopeAll = true)
    {
        if (scopeAll)
            m_scope = Scope{0, m_data ? m_data->rowCount() : 0};
        struct Laid
        {
            QVector<LaidItem> items;
            double grownHeight = -1; // -1: keeps its height
            bool ownLayout = false;  // a grid: its rows keep their places under its top
        };
        QVector<Laid> laid;
        QMap<double, double> growthAt; // the bottom of a grown object: by how much it grew
        for (const ReportObject &o : b.objects) {
            Laid l;
            if (o.kind == ReportObjectKind::Grid) {
                l.grownHeight = layoutGrid(o, row, line, l.items);
                l.ownLayout = true;
            } else {
                PreparedItem it = itemOf(o);
                if (o.kind == ReportObjectKind::Text) {
                    it.text = evaluate(o.text, o.format, row, line);
                    it.number = isNumber(o, row);
                    if (o.shrink)
                        it.font = fittedFont(it.text, it.font, it.rect, it.wrap, b.stretch || o.grow);
                    if (o.grow)
                        l.grownHeight = MeasureTextHeight(it.text, it.font, it.rect.width(), it.wrap);
                }
                l.items.push_back(LaidItem{it, -1});
            }
            if (l.grownHeight > o.rect.height() + kEps) {
                double &g = growthAt[std::round(o.rect.bottom() * 1000) / 1000];
                g = std::max(g, l.grownHeight - o.rect.height());
            } else {
                l.grownHeight = -1;
            }
            laid.push_back(l);
        }
        // A height of the band's design, moved down by the growth of every object that ends
        // at or above it.
        auto moved = [&growthAt](double y) {
            double d = 0;
            for (auto it = growthAt.cbegin(); it != growthAt.cend() && it.key() <= y + 0.001; ++it)
                d += it.value();
            return y + d;
        };
        LaidBand band;
        band.height = moved(b.height);
        for (int i = 0; i < laid.size(); ++i) {
            const QRectF design = b.objects[i].rect;
            const double top = moved(design.top());
            for (LaidItem li : laid[i].items) {
                QRectF &r = li.item.rect;
                if (laid[i].ownLayout) {
                    r.translate(0, top - design.top());
                } else if (laid[i].grownHeight >= 0) {
                    r = QRectF(r.left(), top, r.width(), laid[i].grownHeight);
                } else {
                    r = QRectF(r.left(), top, r.width(), moved(design.bottom()) - top);
                }
                band.height = std::max(band.height, r.bottom());
                band.items.push_back(li);
            }
        }
        if (b.stretch)
            stretch(band);
        return band;
    }

    // Grows a stretching band to fit its wrapped texts; objects that reach the bottom of the
    // band grow with it, so the cells of a table row keep one height. Never more than a page
    // can hold.
    void stretch(LaidBand &band) const
    {
        const double designHeight = band.height;
        double h = designHeight;
        for (const LaidItem &li : band.items) {
            const PreparedItem &it = li.item;
            if (it.kind != ReportObjectKind::Text || !it.wrap)
                continue;
            h = std::max(h, it.rect.top() + MeasureTextHeight(it.text, it.font, it.rect.width(), true));
        }
        h = std::min(h, m_limit - m_t.margins.top());
        if (h <= designHeight)
            return;
        for (LaidItem &li : band.items)
            if (li.item.rect.bottom() >= designHeight - 0.01)
                li.item.rect.setBottom(h);
        band.height = h;
    }

    // Lays out a grid object as rows of texts from its top; returns the height it takes.
    double layoutGrid(const ReportObject &o, int row, int line, QVector<LaidItem> &out)
    {
        const ReportGrid &g = o.grid;
        QStringList texts;
        int count = 0;
        for (const ReportText &t : g.rows) {
            texts << evaluate(t, QString(), row, line);
            count = std::max(count, int(texts.last().size()));
        }
        // Items per line: what the value column holds, a little kept back for readers that
        // measure the font slightly wider, rounded down to whole tens for the ruler.
        const double charWidth = MeasureTextWidth(QStringLiteral("0"), o.font);
        const double room = (o.rect.width() - g.labelWidth - 2 * kTextInsetX) * 0.97;
        int perLine = charWidth > 0 ? int(std::min(room / charWidth, 1000.0)) : 1;
        if (perLine >= 10)
            perLine -= perLine % 10;
        perLine = std::max(1, perLine);
        const int blocks = std::max(1, (count + perLine - 1) / perLine);
        const int rowsPerBlock = 2 + int(texts.size());
        const double gap = g.rowHeight / 2;

        auto add = [&](double y, const QString &label, const QString &value, int keep) {
            if (!label.isEmpty()) {
                PreparedItem l;
                l.rect = QRectF(o.rect.left(), y, g.labelWidth, g.rowHeight);
                l.text = label;
                l.font = g.labelFont;
                l.color = g.labelColor;
                l.wrap = false;
                out.push_back(LaidItem{l, keep});
            }
            PreparedItem v;
            v.rect = QRectF(o.rect.left() + g.labelWidth, y, o.rect.width() - g.labelWidth, g.rowHeight);
            v.text = value;
            v.font = o.font;
            v.color = o.color;
            v.wrap = false;
            out.push_back(LaidItem{v, keep});
        };
        for (int b = 0; b < blocks; ++b) {
            const int start = b * perLine;
            const int n = std::clamp(count - start, 0, perLine);
            const int keep = m_nextBlock++;
            double y = o.rect.top() + b * (rowsPerBlock * g.rowHeight + gap);
            add(y, g.rulerLabel, tensRuler(start, n), keep);
            add(y += g.rowHeight, QString(), unitsRuler(start, n), keep);
            for (int k = 0; k < texts.size(); ++k)
                add(y += g.rowHeight, g.labels.value(k), texts[k].mid(start, n), keep);
        }
        return blocks * rowsPerBlock * g.rowHeight + (blocks - 1) * gap;
    }

    // Whether an object's text is one expression that gives a number: a field whose value
    // is a number, a page or row number, a count or another aggregate.
    bool isNumber(const ReportObject &o, int row) const
    {
        if (o.text.parts.size() != 1)
            return false;
        const ReportExpr &e = o.text.parts.first();
        switch (e.kind) {
        case ReportExpr::Literal:
        case ReportExpr::Date:
            return false;
        case ReportExpr::Field: {
            if (row < 0 || !m_data || row >= m_data->rowCount())
                return false;
            switch (m_data->value(row, m_data->fieldIndex(e.field)).metaType().id()) {
            case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
            case QMetaType::Short: case QMetaType::UShort: case QMetaType::Double: case QMetaType::Float:
                return true;
            default:
                return false;
            }
        }
        default:
            return true;
        }
    }

    QString evaluate(const ReportText &text, const QString &format, int row, int line) const
    {
        QString s;
        for (const ReportExpr &e : text.parts) {
            switch (e.kind) {
            case ReportExpr::Literal:
                s += e.text;
                break;
            case ReportExpr::Field:
                if (row >= 0 && m_data && row < m_data->rowCount())
                    s += FormatReportValue(m_data->value(row, m_data->fieldIndex(e.field)), format);
                break;
            case ReportExpr::Page:
                s += QString::number(m_out.pages.size() - m_numberStart);
                break;
            case ReportExpr::TotalPages:
                s += kTotalPagesMark;
                break;
            case ReportExpr::Line:
                if (line > 0)
                    s += QString::number(line);
                break;
            case ReportExpr::Date:
                s += FormatReportValue(QDate::currentDate(), format);
                break;
            default:
                s += aggregate(e, format);
                break;
            }
        }
        return s;
    }

    QString aggregate(const ReportExpr &e, const QString &format) const
    {
        if (e.kind == ReportExpr::Count && e.field.isEmpty())
            return QString::number(m_scope.last - m_scope.first);
        const int f = m_data->fieldIndex(e.field);
        int n = 0;
        double sum = 0, lo = 0, hi = 0;
        for (int r = m_scope.first; r < m_scope.last; ++r) {
            const QVariant v = m_data->value(r, f);
            if (v.isNull())
                continue;
            bool ok = false;
            const double d = v.toString().trimmed().toDouble(&ok);
            if (!ok && e.kind != ReportExpr::Count)
                continue;
            lo = n == 0 ? d : std::min(lo, d);
            hi = n == 0 ? d : std::max(hi, d);
            sum += d;
            ++n;
        }
        double result = 0;
        switch (e.kind) {
        case ReportExpr::Sum: result = sum; break;
        case ReportExpr::Avg: result = n ? sum / n : 0; break;
        case ReportExpr::Min: result = lo; break;
        case ReportExpr::Max: result = hi; break;
        default: return QString::number(n);
        }
        return FormatReportValue(result, format);
    }

    const ReportTemplate &m_t;
    const ReportData *m_data;
    PreparedReport m_out;
    double m_y = 0;
    double m_limit = 0;
    double m_bodyTop = 0;
    int m_pageFirstRow = 0;
    Scope m_scope;
    const ReportBand *m_title = nullptr;
    int m_numberStart = 0;     // index of the page numbered 1
    int m_group = 0;           // pages numbered together
    QVector<int> m_pageGroup;  // per page
    int m_nextBlock = 0;       // grid blocks that stay on one page
};

} // namespace

QString FormatReportValue(const QVariant &value, const QString &format)
{
    if (value.isNull() || !value.isValid())
        return QString();
    const int type = value.typeId();
    if (format.startsWith(QLatin1String("date:"))) {
        const QString f = format.mid(5);
        if (type == QMetaType::QDateTime)
            return value.toDateTime().toString(f);
        if (type == QMetaType::QDate)
            return value.toDate().toString(f);
        return value.toString();
    }
    if (format.startsWith(QLatin1String("number:"))) {
        bool ok = false;
        const double d = value.toString().trimmed().toDouble(&ok);
        return ok ? QString::number(d, 'f', format.mid(7).toInt()) : value.toString();
    }
    if (type == QMetaType::QDateTime) {
        const QDateTime dt = value.toDateTime();
        return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("dd.MM.yyyy")) : dt.toString(QStringLiteral("dd.MM.yyyy hh:mm"));
    }
    if (type == QMetaType::QDate)
        return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    if (type == QMetaType::Double || type == QMetaType::Float)
        return QString::number(value.toDouble(), 'g', 15);
    return value.toString();
}

void ReportEngine::Clear()
{
    m_template = ReportTemplate();
    m_loaded = false;
    m_fileName.clear();
}

bool ReportEngine::LoadFromFile(const QString &fileName)
{
    Clear();
    m_lastError.clear();
    m_fileName = fileName;
    if (!QFileInfo(fileName).isFile()) {
        m_lastError = QDir::toNativeSeparators(fileName);
        return false;
    }
    try {
        m_template = LoadReportTemplate(fileName);
    } catch (const ReportError &e) {
        m_lastError = e.text();
        return false;
    }
    m_loaded = true;
    return true;
}

QString ReportEngine::lastReason() const
{
    const QString prefix = QDir::toNativeSeparators(m_fileName) + QStringLiteral(": ");
    return m_lastError.startsWith(prefix) ? m_lastError.mid(prefix.size()) : QString();
}

void ReportEngine::LoadFromTemplate(const ReportTemplate &t)
{
    Clear();
    m_template = t;
    m_loaded = true;
}

PreparedReport ReportEngine::PrepareReport() const
{
    if (!m_loaded)
        return PreparedReport();
    try {
        return Renderer(m_template, m_data).run();
    } catch (const ReportError &e) {
        // Name the template, so the user knows which file does not fit its data.
        if (m_fileName.isEmpty())
            throw;
        throw ReportError::inFile(m_fileName, e.text());
    }
}

void ReportEngine::ShowReport(QWidget *parent, const QString &title) const
{
    ReportPreview preview(PrepareReport(), parent);
    preview.setDocumentName(title.isEmpty() ? QFileInfo(m_fileName).completeBaseName() : title);
    preview.exec();
}
