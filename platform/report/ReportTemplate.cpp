/*
 * Reads an XML report template into a ReportTemplate and throws a ReportError at the first thing
 * it cannot accept. LoadReportTemplate supplies the bytes and the folder, ParseReportTemplate
 * walks the page and the bands, and Reader builds each band with its objects. They share one
 * forward-only stream: a method that reads an element takes its attributes first and leaves the
 * stream at its end tag, which is what lets the calling loop find the next sibling.
 */
#include "ReportTemplate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

// For failures with no place inside the file; Reader::fail adds the line number.
ReportError ReportError::inFile(const QString &fileName, const QString &why)
{
    return ReportError(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(fileName), why));
}

namespace {

struct Reader
{
    // Refers to the stream in ParseReportTemplate, so a Reader must not outlive that call.
    QXmlStreamReader &xml;
    // The folder that relative picture paths start from.
    QString baseDir;
    QString name;

    // The line is where the stream stands now, which after reading an element's content is its end
    // and not its start. The attribute lets helpers that return a value end in this call.
    [[noreturn]] void fail(const QString &why) const
    {
        throw ReportError(QStringLiteral("%1: line %2: %3").arg(name).arg(xml.lineNumber()).arg(why));
    }

    // A missing attribute and an empty one count the same: both give the default, or an error when
    // required. The decimal sign is a point whatever the system language, and negative values are
    // refused, so sizes and margins read here are not negative.
    double number(const char *attr, double def, bool required = false) const
    {
        const QStringView v = xml.attributes().value(QLatin1String(attr));
        if (v.isEmpty()) {
            if (required)
                fail(QStringLiteral("\"%1\" is missing").arg(QLatin1String(attr)));
            return def;
        }
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok || d < 0)
            fail(QStringLiteral("\"%1\" is not a length: %2").arg(QLatin1String(attr), v.toString()));
        return d;
    }

    // Unlike number, this tells missing from empty: align="" yields an empty text and not the
    // default.
    QString text(const char *attr, const QString &def = QString()) const
    {
        const QXmlStreamAttributes a = xml.attributes();
        return a.hasAttribute(QLatin1String(attr)) ? a.value(QLatin1String(attr)).toString() : def;
    }

    // Anything other than "1" or "true" counts as off, without an error.
    bool flag(const char *attr) const
    {
        const QString v = text(attr);
        return v == QLatin1String("1") || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    }

    // The default may itself be an invalid colour, as it is for fill, so only a colour that was
    // written down is checked.
    QColor color(const char *attr, const QColor &def) const
    {
        const QString v = text(attr);
        if (v.isEmpty())
            return def;
        const QColor c = QColor::fromString(v);
        if (!c.isValid())
            fail(QStringLiteral("\"%1\" is not a colour: %2").arg(QLatin1String(attr), v));
        return c;
    }

    QRectF rect() const
    {
        return QRectF(number("left", 0), number("top", 0), number("width", 0), number("height", 0));
    }

    // Unknown words are not errors: they fall back to left and to the vertical centre.
    int alignment() const
    {
        const QString h = text("align", QStringLiteral("left"));
        const QString v = text("valign", QStringLiteral("center"));
        int a = h == QLatin1String("center") ? Qt::AlignHCenter : h == QLatin1String("right") ? Qt::AlignRight : Qt::AlignLeft;
        a |= v == QLatin1String("top") ? Qt::AlignTop : v == QLatin1String("bottom") ? Qt::AlignBottom : Qt::AlignVCenter;
        return a;
    }

    ReportObject textObject()
    {
        ReportObject o;
        o.kind = ReportObjectKind::Text;
        o.rect = rect();
        o.font.family = text("font", o.font.family);
        o.font.size = number("size", o.font.size);
        o.font.bold = flag("bold");
        o.font.italic = flag("italic");
        o.align = alignment();
        // Wrapping is on unless switched off with exactly "0", so flag, which is off by default,
        // does not fit here.
        o.wrap = text("wrap", QStringLiteral("1")) != QLatin1String("0");
        o.frame = text("frame");
        o.lineWidth = number("lineWidth", o.lineWidth);
        o.color = color("color", Qt::black);
        o.fill = color("fill", QColor());
        o.format = text("format");
        // Only the prefix is checked here; what follows it is taken over as written.
        if (!o.format.isEmpty() && !o.format.startsWith(QLatin1String("date:")) && !o.format.startsWith(QLatin1String("number:")))
            fail(QStringLiteral("unknown format \"%1\"").arg(o.format));
        o.grow = flag("grow");
        o.shrink = flag("shrink");
        QString error;
        // Reading the content moves the stream past the attributes, so this has to stay after all
        // of them.
        if (!ParseReportText(xml.readElementText(), o.text, error))
            fail(error);
        return o;
    }

    ReportObject pictureObject()
    {
        ReportObject o;
        o.kind = ReportObjectKind::Picture;
        o.rect = rect();
        const QString file = text("file");
        // Read even when a file is named, because it also takes the stream to the end of the
        // element.
        const QString data = xml.readElementText().trimmed();
        if (!file.isEmpty()) {
            // An absolute path is used as it is; a relative one starts at the template's folder.
            const QString path = QDir(baseDir).filePath(file);
            if (!o.picture.load(path))
                fail(QStringLiteral("cannot read the picture %1").arg(path));
        } else if (!o.picture.loadFromData(QByteArray::fromBase64(data.toLatin1()))) {
            fail(QStringLiteral("the picture holds no image"));
        }
        return o;
    }

    ReportObject gridObject()
    {
        ReportObject o;
        o.kind = ReportObjectKind::Grid;
        o.rect = rect();
        // A grid has its own default font and does not use the one a new object carries.
        o.font.family = text("font", QStringLiteral("DejaVu Sans Mono"));
        o.font.size = number("size", 8);
        o.color = color("color", Qt::black);
        ReportGrid &g = o.grid;
        g.labelWidth = number("labelWidth", 40);
        g.rowHeight = number("rowHeight", 4.5);
        g.labelFont.size = number("labelSize", 8);
        g.labelColor = color("labelColor", Qt::black);
        g.rulerLabel = text("ruler");
        // The label column has to be narrower than the grid. A width of 180 leaves 140 beside the
        // default 40, while a grid without a width fails, since 40 is not less than 0.
        if (o.font.size <= 0 || g.labelFont.size <= 0 || g.rowHeight <= 0 || g.labelWidth < 0 || g.labelWidth >= o.rect.width())
            fail(QStringLiteral("the grid has no room for its rows"));
        while (xml.readNextStartElement()) {
            if (xml.name() != QLatin1String("row"))
                fail(QStringLiteral("unknown object <%1> in a grid").arg(xml.name().toString()));
            // Each row adds one label and one text, so the two lists share their index. The label
            // is read before the content, while the attributes are still there.
            g.labels << text("label");
            ReportText row;
            QString error;
            if (!ParseReportText(xml.readElementText(), row, error))
                fail(error);
            g.rows.push_back(row);
        }
        return o;
    }

    ReportObject shapeObject(ReportObjectKind kind)
    {
        ReportObject o;
        o.kind = kind;
        o.rect = rect();
        o.lineWidth = number("lineWidth", o.lineWidth);
        o.color = color("color", Qt::black);
        o.fill = color("fill", QColor());
        // Shapes have no content of their own; anything inside is passed over without an error.
        xml.skipCurrentElement();
        return o;
    }

    ReportBand band()
    {
        // The names are compared exactly, upper and lower case included.
        static const struct { const char *name; BandKind kind; } kinds[] = {
            {"ReportTitle", BandKind::ReportTitle}, {"PageHeader", BandKind::PageHeader},
            {"MasterData", BandKind::MasterData}, {"PageFooter", BandKind::PageFooter},
            {"ReportSummary", BandKind::ReportSummary}};
        ReportBand b;
        const QString type = text("type");
        bool known = false;
        for (const auto &k : kinds) {
            if (type == QLatin1String(k.name)) {
                b.kind = k.kind;
                known = true;
            }
        }
        if (!known)
            fail(QStringLiteral("unknown band type \"%1\"").arg(type));
        // The height must be written out, though 0 is accepted.
        b.height = number("height", 0, true);
        b.startNewPage = flag("startNewPage");
        b.stretch = flag("stretch");
        b.resetPageNumbers = flag("resetPageNumbers");
        b.dataSet = text("dataset");
        if (b.kind == BandKind::MasterData && b.dataSet.isEmpty())
            fail(QStringLiteral("the data band names no dataset"));
        // Every branch either reads its element to the end or throws, so this loop sees only
        // direct children and stops at the band's end tag.
        while (xml.readNextStartElement()) {
            // A view into the stream, valid only until the next read, so it is compared before an
            // object is read and not used afterwards.
            const QStringView n = xml.name();
            if (n == QLatin1String("text"))
                b.objects.push_back(textObject());
            else if (n == QLatin1String("line"))
                b.objects.push_back(shapeObject(ReportObjectKind::Line));
            else if (n == QLatin1String("rect"))
                b.objects.push_back(shapeObject(ReportObjectKind::Rect));
            else if (n == QLatin1String("picture"))
                b.objects.push_back(pictureObject());
            else if (n == QLatin1String("grid"))
                b.objects.push_back(gridObject());
            else
                fail(QStringLiteral("unknown object <%1>").arg(n.toString()));
        }
        return b;
    }
};

} // namespace

// Gives the first band of the kind, or null. The pointer holds only while the list of bands is not
// changed.
const ReportBand *ReportTemplate::band(BandKind kind) const
{
    for (const ReportBand &b : bands)
        if (b.kind == kind)
            return &b;
    return nullptr;
}

ReportTemplate ParseReportTemplate(const QByteArray &data, const QString &baseDir, const QString &nameForErrors)
{
    QXmlStreamReader xml(data);
    Reader r{xml, baseDir, nameForErrors};
    ReportTemplate t;
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("report"))
        r.fail(QStringLiteral("not a report template"));
    bool page = false;
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("page")) {
            // The default is upright A4 in millimetres; the orientation is kept apart from these
            // numbers.
            t.paper = QSizeF(r.number("width", 210), r.number("height", 297));
            t.landscape = r.text("orientation") == QLatin1String("landscape");
            t.margins = QMarginsF(r.number("left", 10), r.number("top", 10), r.number("right", 10), r.number("bottom", 10));
            if (t.paper.width() <= 0 || t.paper.height() <= 0)
                r.fail(QStringLiteral("the page has no size"));
            page = true;
            xml.skipCurrentElement();
        } else if (xml.name() == QLatin1String("band")) {
            // The page has to come before the first band in the file.
            if (!page)
                r.fail(QStringLiteral("a band before the page"));
            t.bands.push_back(r.band());
        } else {
            r.fail(QStringLiteral("unknown element <%1>").arg(xml.name().toString()));
        }
    }
    // On broken XML the reading loops simply end, as they do at an end tag. Without this test a
    // file cut off in the middle would pass as a shorter template.
    if (xml.hasError())
        r.fail(xml.errorString());
    if (!page)
        r.fail(QStringLiteral("the template has no page"));
    // With a page height of 297 and margins of 10, a band may be up to 277 high. The check waits
    // until here so that it uses the final page settings.
    const double printable = t.pageSize().height() - t.margins.top() - t.margins.bottom();
    for (const ReportBand &b : t.bands)
        if (b.height > printable)
            r.fail(QStringLiteral("a band is higher than the page"));
    return t;
}

ReportTemplate LoadReportTemplate(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw ReportError::inFile(fileName, f.errorString());
    // Pictures are looked up beside the template itself and not in the program's working folder.
    return ParseReportTemplate(f.readAll(), QFileInfo(fileName).absolutePath(), QDir::toNativeSeparators(fileName));
}
