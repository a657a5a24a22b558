#include "ReportEngine.h"

#include "ReportPreview.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace {

// Placeholder for the page count, filled in once every page exists.
const QString kTotalPagesMark = QStringLiteral("\x01TotalPages\x01");

struct Scope
{
    int first = 0; // rows the aggregates run over: [first, last)
    int last = 0;
};

class Renderer
{
public:
    Renderer(const ReportTemplate &t, const ReportData *data) : m_t(t), m_data(data)
    {
        m_out.pageSize = t.pageSize();
        m_out.landscape = t.landscape;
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
        newPage(0);
        for (int row = 0; row < rows; ++row) {
            const double h = bandHeight(*master, row);
            if ((master->startNewPage && row > 0) || (m_y + h > m_limit + 1e-6 && pageHasBody())) {
                endPage(row);
                newPage(row);
            }
            place(*master, row, row + 1);
        }
        if (summary) {
            const double h = bandHeight(*summary, rows - 1);
            if (m_y + h > m_limit + 1e-6 && pageHasBody()) {
                endPage(rows);
                newPage(rows);
            }
            place(*summary, rows - 1, 0);
        }
        endPage(rows);

        const QString total = QString::number(m_out.pages.size());
        for (PreparedPage &page : m_out.pages)
            for (PreparedItem &it : page.items)
                it.text.replace(kTotalPagesMark, total);
        return m_out;
    }

private:
    void checkFields() const
    {
        for (const ReportBand &b : m_t.bands)
            for (const ReportObject &o : b.objects)
                for (const ReportExpr &e : o.text.parts) {
                    if (e.field.isEmpty())
                        continue;
                    if (!m_data || e.dataSet.compare(m_data->userName(), Qt::CaseInsensitive) != 0)
                        throw ReportError(QStringLiteral("the text reads the dataset \"%1\", which is not bound to the report").arg(e.dataSet));
                    if (m_data->fieldIndex(e.field) < 0)
                        throw ReportError(QStringLiteral("the dataset \"%1\" has no field \"%2\"").arg(e.dataSet, e.field));
                }
    }

    void newPage(int firstRow)
    {
        m_out.pages.push_back(PreparedPage());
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
    bool pageHasBody() const { return m_y > m_bodyTop + 1e-6; }

    void endPage(int endRow)
    {
        const ReportBand *footer = m_t.band(BandKind::PageFooter);
        if (!footer)
            return;
        m_y = m_t.pageSize().height() - m_t.margins.bottom() - footer->height;
        m_scope = Scope{m_pageFirstRow, endRow};
        emitBand(*footer, endRow - 1, 0, footer->height);
    }

    // Places a band at the current height; line is its row number for [Line#] (0: none).
    void place(const ReportBand &b, int row, int line)
    {
        m_scope = Scope{0, m_data ? m_data->rowCount() : 0};
        const double h = bandHeight(b, row);
        emitBand(b, row, line, h);
        m_y += h;
    }

    double bandHeight(const ReportBand &b, int row)
    {
        if (!b.stretch)
            return b.height;
        double h = b.height;
        for (const ReportObject &o : b.objects) {
            if (o.kind != ReportObjectKind::Text || !o.wrap)
                continue;
            const QString text = evaluate(o, row, 0);
            h = std::max(h, o.rect.top() + MeasureTextHeight(text, o.font, o.rect.width(), true));
        }
        // Never more than a page can hold.
        return std::min(h, m_limit - m_t.margins.top());
    }

    void emitBand(const ReportBand &b, int row, int line, double height)
    {
        PreparedPage &page = m_out.pages.last();
        for (const ReportObject &o : b.objects) {
            PreparedItem it;
            it.kind = o.kind;
            it.rect = o.rect.translated(m_t.margins.left(), m_y);
            // Objects that reach the bottom of a stretched band grow with it, so the cells
            // of a table row keep one height.
            if (height > b.height && o.rect.bottom() >= b.height - 0.01)
                it.rect.setBottom(m_y + height);
            it.font = o.font;
            it.align = o.align;
            it.wrap = o.wrap;
            it.frame = o.frame;
            it.lineWidth = o.lineWidth;
            it.color = o.color;
            it.fill = o.fill;
            it.picture = o.picture;
            if (o.kind == ReportObjectKind::Text) {
                it.text = evaluate(o, row, line);
                it.number = isNumber(o, row);
            }
            page.items.push_back(it);
        }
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

    QString evaluate(const ReportObject &o, int row, int line) const
    {
        QString s;
        for (const ReportExpr &e : o.text.parts) {
            switch (e.kind) {
            case ReportExpr::Literal:
                s += e.text;
                break;
            case ReportExpr::Field:
                if (row >= 0 && m_data && row < m_data->rowCount())
                    s += FormatReportValue(m_data->value(row, m_data->fieldIndex(e.field)), o.format);
                break;
            case ReportExpr::Page:
                s += QString::number(m_out.pages.size());
                break;
            case ReportExpr::TotalPages:
                s += kTotalPagesMark;
                break;
            case ReportExpr::Line:
                if (line > 0)
                    s += QString::number(line);
                break;
            case ReportExpr::Date:
                s += FormatReportValue(QDate::currentDate(), o.format);
                break;
            default:
                s += aggregate(e, o.format);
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

void ReportEngine::ShowReport(QWidget *parent) const
{
    ReportPreview preview(PrepareReport(), parent);
    preview.setDocumentName(QFileInfo(m_fileName).completeBaseName());
    preview.exec();
}
