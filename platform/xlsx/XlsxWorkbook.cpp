/*
 * Holds an .xlsx package as XML trees and keeps them in step while sheets are added, removed,
 * moved or renamed. load() follows the relationships from the package root to the workbook part,
 * then to styles, shared strings and sheets; create() writes a minimal package and goes through
 * the same load(). The <sheet> elements and m_sheets must stay in the same order, because a
 * position in one is used in the other, and localSheetId of a defined name is such a position too.
 * Edits raise a flag per tree, and flush() copies the flagged trees to the package before
 * toBytes() or save() outputs it.
 */
#include "XlsxWorkbook.h"
#include "XlsxXml.h"

#include <QRegularExpression>

namespace xlsx {

namespace {

const char kMainNs[] = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char kRelNs[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const char kWorksheetType[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet";
const char kWorksheetContent[] = "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";

// The sequence the SpreadsheetML schema fixes for the children of <workbook>. It goes to
// orderedChild() wherever "sheets", "definedNames" or "calcPr" may have to be made, so the order
// of this list matters, not just its content.
const std::initializer_list<const char *> kWorkbookOrder = {
    "fileVersion", "fileSharing", "workbookPr", "workbookProtection", "bookViews", "sheets", "functionGroups",
    "externalReferences", "definedNames", "calcPr", "oleSize", "customWorkbookViews", "pivotCaches",
    "smartTagPr", "smartTagTypes", "webPublishing", "fileRecoveryPr", "webPublishObjects", "extLst"};

// Serves both create() and addSheet(). <sheetData/> stays in although it is empty, because the
// schema requires that element in a worksheet.
QByteArray emptySheet()
{
    return QByteArray(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                      R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
                      R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
                      R"(<dimension ref="A1"/><sheetViews><sheetView workbookViewId="0"/></sheetViews>)"
                      R"(<sheetFormatPr defaultRowHeight="15"/><sheetData/>)"
                      R"(<pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" footer="0.3"/>)"
                      R"(</worksheet>)");
}

// The relationship id attribute of a <sheet>, whatever prefix the file gives it.
pugi::xml_attribute relIdAttr(pugi::xml_node sheet)
{
    for (pugi::xml_attribute a : sheet.attributes()) {
        // The colon is part of the test, so the plain "sheetId" attribute is not taken for "r:id".
        const QString n = text(a.name());
        if (n.endsWith(QLatin1String(":id")))
            return a;
    }
    // A null attribute: it tests false in addSheet(), and in load() its value reads as an empty
    // id.
    return {};
}

// The relationships part of a part: "xl/_rels/workbook.xml.rels" for "xl/workbook.xml".
QString relsPartOf(const QString &part)
{
    // section(0, -2) is the folder, everything before the last slash, and section(-1) is the file
    // name after it.
    return part.section(QLatin1Char('/'), 0, -2) + QStringLiteral("/_rels/") + part.section(QLatin1Char('/'), -1)
           + QStringLiteral(".rels");
}

// The first "rIdN" that no relationship of the part uses yet.
QString freeRelId(pugi::xml_node relationships)
{
    QSet<QString> ids;
    for (pugi::xml_node r : relationships.children("Relationship"))
        ids.insert(text(r.attribute("Id").value()));
    // Counting starts at 1 each time, so gaps are filled: with rId1 and rId3 taken the result is
    // rId2.
    int rid = 1;
    while (ids.contains(QStringLiteral("rId%1").arg(rid)))
        ++rid;
    return QStringLiteral("rId%1").arg(rid);
}

// The sheet name as it stands before the "!" of a reference. Names made of Latin letters, digits,
// "_" and "." that do not begin with a digit or a dot pass unchanged; others are put in
// apostrophes with inner ones doubled, so Plan's data becomes 'Plan''s data'.
QString quotedSheet(const QString &name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_.]*$"));
    if (plain.match(name).hasMatch())
        return name;
    QString n = name;
    n.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + n + QLatin1Char('\'');
}

// The plain text of one shared string entry. An entry holds either one <t> or a row of formatted
// runs <r>, whose texts are joined and their formatting dropped. Phonetic hints (<rPh>) are
// neither, so they stay out of the text.
QString readRichText(pugi::xml_node si)
{
    QString s;
    if (si.child("t"))
        s = text(si.child("t").text().get());
    for (pugi::xml_node r : si.children("r"))
        s += text(r.child("t").text().get());
    return unescapeCellText(s);
}

} // namespace

std::unique_ptr<Workbook> Workbook::create()
{
    // The constructor is private, which std::make_unique cannot reach, hence the plain new.
    std::unique_ptr<Workbook> b(new Workbook);
    // The four parts below have to agree with each other: each Override names a part written here,
    // and the r:id of the <sheet> matches the Id of the worksheet relationship. load() follows
    // these links and throws when one leads nowhere.
    b->m_pkg.write(QStringLiteral("[Content_Types].xml"),
                   R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                   R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
                   R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
                   R"(<Default Extension="xml" ContentType="application/xml"/>)"
                   R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
                   R"(<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"
                   R"(<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>)"
                   R"(</Types>)");
    // The entry point: load() finds the workbook part through this relationship, not by a fixed
    // path.
    b->m_pkg.write(QStringLiteral("_rels/.rels"),
                   R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                   R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                   R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
                   R"(</Relationships>)");
    b->m_pkg.write(QStringLiteral("xl/workbook.xml"),
                   R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                   R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
                   R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
                   R"(<bookViews><workbookView/></bookViews><sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets>)"
                   R"(</workbook>)");
    // Targets are relative to the folder of the workbook part, so "worksheets/sheet1.xml" means
    // "xl/worksheets/sheet1.xml".
    b->m_pkg.write(QStringLiteral("xl/_rels/workbook.xml.rels"),
                   R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                   R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                   R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
                   R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
                   R"(</Relationships>)");
    // An empty style sheet is loaded just to obtain the default one, the same call load() makes
    // for a workbook that has no styles part.
    Styles minimal;
    minimal.load(QByteArray());
    b->m_pkg.write(QStringLiteral("xl/styles.xml"), minimal.save());
    b->m_pkg.write(QStringLiteral("xl/worksheets/sheet1.xml"), emptySheet());
    // Reading the new package back fills the trees and m_sheets in one place for new and opened
    // workbooks alike.
    b->load();
    return b;
}

std::unique_ptr<Workbook> Workbook::open(const QString &path)
{
    std::unique_ptr<Workbook> b(new Workbook);
    // Outside the try block, so an error from opening the package itself reaches the caller
    // unchanged. Errors from load() do not know the file and get its path added below.
    b->m_pkg = Package::open(path);
    try {
        b->load();
    } catch (const Error &e) {
        throw Error(QStringLiteral("The file %1 is not a workbook: %2").arg(path, e.message()));
    }
    return b;
}

// Turns a relationship's target into a part name as the package uses it, without a leading slash.
// A target that begins with "/" counts from the package root; another counts from the folder of
// `base`. With base "xl/workbook.xml", "worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml".
QString Workbook::resolve(const QString &base, const QString &target) const
{
    if (target.startsWith(QLatin1Char('/')))
        return target.mid(1);
    // The last section of `base` is its file name and is left out. An empty base, as used for the
    // root relationships, leaves no folder at all.
    QStringList parts = base.section(QLatin1Char('/'), 0, -2).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &p : target.split(QLatin1Char('/'))) {
        if (p == QLatin1String(".."))
            parts.removeLast();
        else if (p != QLatin1String("."))
            parts << p;
    }
    return parts.join(QLatin1Char('/'));
}

void Workbook::load()
{
    // Reads a part the workbook cannot do without. The message is half a sentence because open()
    // puts its own beginning before it.
    auto need = [this](const QString &name) {
        if (!m_pkg.contains(name))
            throw Error(QStringLiteral("the part %1 is missing").arg(name));
        return m_pkg.read(name);
    };
    parsePart(m_types, need(QStringLiteral("[Content_Types].xml")), QStringLiteral("[Content_Types].xml"));
    pugi::xml_document rootRels;
    parsePart(rootRels, need(QStringLiteral("_rels/.rels")), QStringLiteral("_rels/.rels"));
    // Relationship types are compared by their ending, here and below, because the transitional
    // and the strict form of the format use different addresses with the same last word. The root
    // has no folder, hence the empty base.
    for (pugi::xml_node r : rootRels.child("Relationships").children("Relationship"))
        if (text(r.attribute("Type").value()).endsWith(QLatin1String("/officeDocument")))
            m_bookPart = resolve(QString(), text(r.attribute("Target").value()));
    if (m_bookPart.isEmpty())
        throw Error(QStringLiteral("it names no workbook part"));
    parsePart(m_book, need(m_bookPart), m_bookPart);
    if (!m_book.child("workbook"))
        throw Error(QStringLiteral("the part %1 is not a workbook").arg(m_bookPart));
    m_bookRelsPart = relsPartOf(m_bookPart);
    parsePart(m_bookRels, need(m_bookRelsPart), m_bookRelsPart);

    // The relationships come first, since a <sheet> gives just an id and its part is found through
    // this table.
    QHash<QString, QString> targets;
    for (pugi::xml_node r : m_bookRels.child("Relationships").children("Relationship")) {
        const QString type = text(r.attribute("Type").value());
        const QString target = resolve(m_bookPart, text(r.attribute("Target").value()));
        targets.insert(text(r.attribute("Id").value()), target);
        if (type.endsWith(QLatin1String("/styles")))
            m_stylesPart = target;
        else if (type.endsWith(QLatin1String("/sharedStrings")) && m_pkg.contains(target)) {
            // Cells refer to shared strings by position, so each <si> must add one entry in file
            // order, even when its text is empty. A table that is named but absent from the
            // package is passed over, and the list stays empty.
            pugi::xml_document sst;
            parsePart(sst, m_pkg.read(target), target);
            for (pugi::xml_node si : sst.child("sst").children("si"))
                m_sharedStrings << readRichText(si);
        }
    }
    // A styles part that is named must exist, or need() throws; a workbook that names none starts
    // from the defaults.
    m_styles.load(m_stylesPart.isEmpty() ? QByteArray() : need(m_stylesPart));
    if (m_stylesPart.isEmpty()) {
        // A workbook without a style sheet gets one when it is saved.
        m_stylesPart = m_bookPart.section(QLatin1Char('/'), 0, -2) + QStringLiteral("/styles.xml");
        // The new part needs both entries: a relationship, with a target relative to the
        // workbook's folder, and a content type, with a full part name beginning with "/".
        pugi::xml_node r = m_bookRels.child("Relationships").append_child("Relationship");
        setAttr(r, "Id", QStringLiteral("rIdStyles1"));
        setAttr(r, "Type", QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles"));
        setAttr(r, "Target", QStringLiteral("styles.xml"));
        pugi::xml_node o = m_types.child("Types").append_child("Override");
        setAttr(o, "PartName", QLatin1Char('/') + m_stylesPart);
        setAttr(o, "ContentType", QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"));
        m_relsChanged = m_typesChanged = true;
    }
    for (pugi::xml_node s : sheetsNode().children("sheet")) {
        SheetEntry e;
        e.name = text(s.attribute("name").value());
        e.relId = text(relIdAttr(s).value());
        const QString part = targets.value(e.relId);
        // Also reached when the <sheet> has no relationship id, since the empty id finds no
        // target.
        if (part.isEmpty())
            throw Error(QStringLiteral("the sheet %1 has no part").arg(e.name));
        // Each sheet keeps the addresses of m_styles and m_sharedStrings, so the Workbook must not
        // change its place in memory while its sheets live. create() and open() hold it on the
        // heap for its whole life.
        e.ws = std::make_unique<Worksheet>(need(part), part, &m_styles, &m_sharedStrings);
        m_sheets.push_back(std::move(e));
    }
    if (m_sheets.empty())
        throw Error(QStringLiteral("it has no sheets"));
}

// Letter case is ignored because sheet names must differ by more than case: "sheet1" finds
// "Sheet1".
int Workbook::sheetIndex(const QString &name) const
{
    for (size_t i = 0; i < m_sheets.size(); ++i)
        if (m_sheets[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

void Workbook::renameSheet(int index, const QString &name)
{
    static const QRegularExpression bad(QStringLiteral("[:\\\\/?*\\[\\]]"));
    if (name.isEmpty() || name.size() > 31 || name.contains(bad) || name.startsWith(QLatin1Char('\''))
        || name.endsWith(QLatin1Char('\'')))
        throw Error(QStringLiteral("The sheet name \"%1\" is not allowed").arg(name));
    // Finding the sheet itself is no clash, which lets a rename change just the letter case, such
    // as "data" to "Data".
    const int other = sheetIndex(name);
    if (other >= 0 && other != index)
        throw Error(QStringLiteral("A sheet named \"%1\" is already in the workbook").arg(name));
    // at() throws for an index out of range, before anything has been changed; the unchecked
    // access further down relies on this.
    const QString oldRef = quotedSheet(m_sheets.at(size_t(index)).name) + QLatin1Char('!');
    const QString newRef = quotedSheet(name) + QLatin1Char('!');
    for (pugi::xml_node d : m_book.child("workbook").child("definedNames").children("definedName")) {
        QString t = text(d.text().get());
        if (t.contains(oldRef))
            d.text().set(t.replace(oldRef, newRef).toUtf8().constData());
    }
    // The index counts <sheet> elements, which stand in the same order as m_sheets.
    int i = 0;
    for (pugi::xml_node s : sheetsNode().children("sheet"))
        if (i++ == index)
            setAttr(s, "name", name);
    m_sheets[size_t(index)].name = name;
    m_bookChanged = true;
}

// Registers the new sheet in four places: the workbook's relationships, the content types, the
// <sheets> list and m_sheets. Positions outside the range are clamped, so a negative one puts the
// sheet first and a large one puts it last.
int Workbook::addSheet(int position)
{
    position = qBound(0, position, sheetCount());
    // The first free file number, which is independent of the sheet's name and position:
    // "sheet2.xml" may well hold the sheet called "Sheet5".
    int n = 1;
    while (m_pkg.contains(QStringLiteral("xl/worksheets/sheet%1.xml").arg(n)))
        ++n;
    const QString part = QStringLiteral("xl/worksheets/sheet%1.xml").arg(n);
    const QString relId = freeRelId(m_bookRels.child("Relationships"));
    pugi::xml_node rel = m_bookRels.child("Relationships").append_child("Relationship");
    setAttr(rel, "Id", relId);
    setAttr(rel, "Type", QString::fromLatin1(kWorksheetType));
    setAttr(rel, "Target", QLatin1Char('/') + part);
    pugi::xml_node o = m_types.child("Types").append_child("Override");
    setAttr(o, "PartName", QLatin1Char('/') + part);
    setAttr(o, "ContentType", QString::fromLatin1(kWorksheetContent));

    // sheetId identifies a sheet and is not its position, so the new one is the highest in use
    // plus one: 1, 2 and 7 give 8. The same pass picks up the namespace prefix of the relationship
    // ids, "r" if no sheet shows one.
    int sheetId = 0;
    QString prefix = QStringLiteral("r");
    for (pugi::xml_node s : sheetsNode().children("sheet")) {
        sheetId = qMax(sheetId, s.attribute("sheetId").as_int());
        if (pugi::xml_attribute a = relIdAttr(s))
            prefix = text(a.name()).section(QLatin1Char(':'), 0, 0);
    }
    pugi::xml_node root = m_book.child("workbook");
    // The prefix has to be declared, or the new "r:id" attribute would make the XML invalid for
    // readers that check namespaces.
    const QByteArray nsAttr = "xmlns:" + prefix.toUtf8();
    if (!root.attribute(nsAttr.constData()))
        root.append_attribute(nsAttr.constData()) = kRelNs;
    // Starts after the present number of sheets: with three sheets, one of them named "Sheet4",
    // the new one becomes "Sheet5".
    int k = sheetCount() + 1;
    while (sheetIndex(QStringLiteral("Sheet%1").arg(k)) >= 0)
        ++k;
    const QString name = QStringLiteral("Sheet%1").arg(k);
    pugi::xml_node sheets = orderedChild(root, "sheets", kWorkbookOrder);
    // Stays null when the position is the end of the list, and the new element is then appended.
    pugi::xml_node before;
    int i = 0;
    for (pugi::xml_node s : sheets.children("sheet"))
        if (i++ == position) {
            before = s;
            break;
        }
    pugi::xml_node s = before ? sheets.insert_child_before("sheet", before) : sheets.append_child("sheet");
    setAttr(s, "name", name);
    s.append_attribute("sheetId") = sheetId + 1;
    setAttr(s, (prefix + QStringLiteral(":id")).toUtf8().constData(), relId);

    // Written to the package at once, because flush() writes only sheets that are modified and
    // this one may stay empty.
    m_pkg.write(part, emptySheet());
    SheetEntry e;
    e.name = name;
    e.relId = relId;
    e.ws = std::make_unique<Worksheet>(emptySheet(), part, &m_styles, &m_sharedStrings);
    // Built before the insertion, while sheetCount() is still the old count. With three sheets and
    // position 1 it is {0, 2, 3}.
    std::vector<int> remap;
    for (int j = 0; j < sheetCount(); ++j)
        remap.push_back(j < position ? j : j + 1);
    m_sheets.insert(m_sheets.begin() + position, std::move(e));
    // Must follow the insertion into m_sheets, because it compares the selected tab with the new
    // sheetCount().
    renumberLocalSheets(remap);
    m_bookChanged = m_relsChanged = m_typesChanged = true;
    return position;
}

// Undoes what ties the sheet to the workbook, then its parts. The order matters: `e` refers into
// m_sheets and is used for the relationship id, so the entry is erased after the last use.
void Workbook::removeSheet(int index)
{
    if (sheetCount() <= 1)
        throw Error(QStringLiteral("A workbook keeps at least one sheet"));
    SheetEntry &e = m_sheets.at(size_t(index));
    // A copy, because the name is still needed when the Worksheet is gone.
    const QString part = e.ws->partName();
    pugi::xml_node rels = m_bookRels.child("Relationships");
    for (pugi::xml_node r : rels.children("Relationship"))
        if (text(r.attribute("Id").value()) == e.relId) {
            rels.remove_child(r);
            // The loop has to end here: the node it stands on no longer exists. The same holds for
            // the two loops below.
            break;
        }
    pugi::xml_node types = m_types.child("Types");
    for (pugi::xml_node o : types.children("Override"))
        if (text(o.attribute("PartName").value()) == QLatin1Char('/') + part) {
            types.remove_child(o);
            break;
        }
    int i = 0;
    for (pugi::xml_node s : sheetsNode().children("sheet"))
        if (i++ == index) {
            sheetsNode().remove_child(s);
            break;
        }
    m_pkg.remove(part);
    m_pkg.remove(relsPartOf(part));
    m_sheets.erase(m_sheets.begin() + index);
    // sheetCount() is already one less, so "<=" runs over all the old positions. Removing sheet 1
    // of three gives {0, -1, 1}, where -1 marks the sheet that is gone.
    std::vector<int> remap;
    for (int j = 0; j <= sheetCount(); ++j)
        remap.push_back(j < index ? j : j == index ? -1 : j - 1);
    renumberLocalSheets(remap);
    m_bookChanged = m_relsChanged = m_typesChanged = true;
}

// `to` is the position the sheet has after the move. Both indexes must be valid; nodes.at() throws
// for a bad one before anything is moved.
void Workbook::moveSheet(int from, int to)
{
    if (from == to)
        return;
    pugi::xml_node sheets = sheetsNode();
    // The nodes are collected first, so both positions are those before the move.
    std::vector<pugi::xml_node> nodes;
    for (pugi::xml_node s : sheets.children("sheet"))
        nodes.push_back(s);
    pugi::xml_node moving = nodes.at(size_t(from));
    // Moving right goes after the target and moving left goes before it, because the sheets
    // between close the gap. Moving A in A, B, C from 0 to 2 puts it after C: B, C, A.
    if (to > from)
        sheets.insert_move_after(moving, nodes.at(size_t(to)));
    else
        sheets.insert_move_before(moving, nodes.at(size_t(to)));
    // Taking the entry out and inserting it at `to` gives the same order as the node move above.
    SheetEntry e = std::move(m_sheets[size_t(from)]);
    m_sheets.erase(m_sheets.begin() + from);
    m_sheets.insert(m_sheets.begin() + to, std::move(e));
    // The moved sheet gets `to`, and those it passed shift one place towards its old position.
    // From 0 to 2 among three sheets gives {2, 0, 1}.
    std::vector<int> remap;
    for (int j = 0; j < sheetCount(); ++j) {
        int k = j;
        if (j == from)
            k = to;
        else if (from < to && j > from && j <= to)
            k = j - 1;
        else if (to < from && j >= to && j < from)
            k = j + 1;
        remap.push_back(k);
    }
    renumberLocalSheets(remap);
    // Parts and relationship ids stay as they are, so the other two trees need no writing.
    m_bookChanged = true;
}

// Carries the sheet-bound defined names over to new positions. newIndexOfOld[i] is the new index
// of old sheet i, or -1 if it was removed, and the names of a removed sheet go with it. Call it
// when m_sheets already has its new size.
void Workbook::renumberLocalSheets(const std::vector<int> &newIndexOfOld)
{
    pugi::xml_node names = m_book.child("workbook").child("definedNames");
    // Nodes to delete are gathered and removed after the loop, since removing the current one
    // would break the iteration.
    std::vector<pugi::xml_node> gone;
    for (pugi::xml_node d : names.children("definedName")) {
        pugi::xml_attribute a = d.attribute("localSheetId");
        // A name without localSheetId belongs to the whole workbook and does not depend on sheet
        // order.
        if (!a)
            continue;
        const int old = a.as_int();
        // An index beyond the map is kept as it is.
        const int now = old >= 0 && size_t(old) < newIndexOfOld.size() ? newIndexOfOld[size_t(old)] : old;
        if (now < 0)
            gone.push_back(d);
        else
            a.set_value(now);
    }
    for (pugi::xml_node d : gone)
        names.remove_child(d);
    // An emptied <definedNames> is dropped rather than written without children.
    if (names && !names.child("definedName"))
        m_book.child("workbook").remove_child(names);
    // The selected tab stays within the sheets.
    for (pugi::xml_node v : m_book.child("workbook").child("bookViews").children("workbookView"))
        for (const char *a : {"activeTab", "firstSheet"})
            if (v.attribute(a) && v.attribute(a).as_int() >= sheetCount())
                v.attribute(a).set_value(0);
}

// A name without localSheetId reads as -1, so index -1 finds workbook-wide names. The result is
// empty when there is no such name.
QString Workbook::definedName(int index, const QString &name) const
{
    for (pugi::xml_node d : m_book.child("workbook").child("definedNames").children("definedName"))
        if (text(d.attribute("name").value()) == name && d.attribute("localSheetId").as_int(-1) == index)
            return text(d.text().get());
    return QString();
}

// Sets, replaces or, with an empty value, removes a name bound to one sheet. The same name may
// exist for several sheets, so both name and localSheetId have to match.
void Workbook::setDefinedName(int index, const QString &name, const QString &value)
{
    pugi::xml_node root = m_book.child("workbook");
    pugi::xml_node names = root.child("definedNames");
    for (pugi::xml_node d : names.children("definedName"))
        if (text(d.attribute("name").value()) == name && d.attribute("localSheetId").as_int(-1) == index) {
            if (value.isEmpty())
                names.remove_child(d);
            else
                d.text().set(value.toUtf8().constData());
            m_bookChanged = true;
            // Returning at once also keeps the loop from stepping on from a removed node.
            return;
        }
    // Clearing a name that does not exist leaves the workbook unmodified.
    if (value.isEmpty())
        return;
    names = orderedChild(root, "definedNames", kWorkbookOrder);
    pugi::xml_node d = names.append_child("definedName");
    setAttr(d, "name", name);
    d.append_attribute("localSheetId") = index;
    d.text().set(value.toUtf8().constData());
    m_bookChanged = true;
}

// Columns come before rows, joined by a comma: "$1:$1" and "$A:$B" on Sheet1 give
// "Sheet1!$A:$B,Sheet1!$1:$1". With both empty the joined text is empty and the name is removed.
void Workbook::setPrintTitles(int index, const QString &rows, const QString &columns)
{
    const QString ref = quotedSheet(sheetName(index)) + QLatin1Char('!');
    QStringList parts;
    if (!columns.isEmpty())
        parts << ref + columns;
    if (!rows.isEmpty())
        parts << ref + rows;
    setDefinedName(index, QStringLiteral("_xlnm.Print_Titles"), parts.join(QLatin1Char(',')));
}

void Workbook::setPrintArea(int index, const QString &area)
{
    // The sheet prefix is added only to a real area, because setDefinedName() takes nothing but an
    // empty value as a request to clear.
    setDefinedName(index, QStringLiteral("_xlnm.Print_Area"),
                   area.isEmpty() ? QString() : quotedSheet(sheetName(index)) + QLatin1Char('!') + area);
}

void Workbook::setDrawing(int index, const QByteArray &drawingXml)
{
    Worksheet &ws = sheet(index);
    // Checked before anything is written, so a refused call leaves the package as it was.
    if (!ws.drawingRelation().isEmpty())
        throw Error(QStringLiteral("The sheet %1 already has a drawing").arg(sheetName(index)));
    int n = 1;
    while (m_pkg.contains(QStringLiteral("xl/drawings/drawing%1.xml").arg(n)))
        ++n;
    const QString part = QStringLiteral("xl/drawings/drawing%1.xml").arg(n);
    // A sheet's own relationships are not kept as a tree like the workbook's; they are read from
    // the package, extended and written back in this call. Existing entries, such as links, are
    // kept.
    const QString relsPart = relsPartOf(ws.partName());
    pugi::xml_document rels;
    if (m_pkg.contains(relsPart))
        parsePart(rels, m_pkg.read(relsPart), relsPart);
    else {
        newPart(rels);
        rels.append_child("Relationships").append_attribute("xmlns") =
            "http://schemas.openxmlformats.org/package/2006/relationships";
    }
    const QString relId = freeRelId(rels.child("Relationships"));
    pugi::xml_node rel = rels.child("Relationships").append_child("Relationship");
    setAttr(rel, "Id", relId);
    setAttr(rel, "Type", QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/drawing"));
    setAttr(rel, "Target", QLatin1Char('/') + part);
    pugi::xml_node o = m_types.child("Types").append_child("Override");
    setAttr(o, "PartName", QLatin1Char('/') + part);
    setAttr(o, "ContentType", QStringLiteral("application/vnd.openxmlformats-officedocument.drawing+xml"));
    m_pkg.write(part, drawingXml);
    m_pkg.write(relsPart, writePart(rels));
    // The sheet's XML must carry the same id as the relationship, or the drawing would not be
    // found.
    ws.setDrawingRelation(relId);
    // Of the trees held here only the content types changed; the drawing and the relationships are
    // already in the package.
    m_typesChanged = true;
}

void Workbook::requestFullCalculation()
{
    // calcPr may not exist yet, as in a workbook from create(), so it is asked for together with
    // the order of its siblings.
    pugi::xml_node calc = orderedChild(m_book.child("workbook"), "calcPr", kWorkbookOrder);
    setAttr(calc, "fullCalcOnLoad", QStringLiteral("1"));
    m_bookChanged = true;
}

// Covers changes made directly on a Worksheet or on the styles too, which raise none of the three
// flags here.
bool Workbook::isModified() const
{
    if (m_bookChanged || m_relsChanged || m_typesChanged || m_styles.isModified())
        return true;
    for (const SheetEntry &e : m_sheets)
        if (e.ws->isModified())
            return true;
    return false;
}

// Brings the package up to date with the objects in memory. Parts without changes are left out,
// which keeps their original bytes.
void Workbook::flush()
{
    for (SheetEntry &e : m_sheets)
        if (e.ws->isModified())
            m_pkg.write(e.ws->partName(), e.ws->write());
    if (m_styles.isModified())
        m_pkg.write(m_stylesPart, m_styles.write());
    if (m_bookChanged)
        m_pkg.write(m_bookPart, writePart(m_book));
    if (m_relsChanged)
        m_pkg.write(m_bookRelsPart, writePart(m_bookRels));
    if (m_typesChanged)
        m_pkg.write(QStringLiteral("[Content_Types].xml"), writePart(m_types));
    // The flags stand for trees the package does not hold yet, and at this point it holds them
    // all.
    m_bookChanged = m_relsChanged = m_typesChanged = false;
}

QByteArray Workbook::toBytes()
{
    // Without this the package would still give the parts as they were before the latest edits;
    // save() depends on it in the same way.
    flush();
    return m_pkg.toBytes();
}

void Workbook::save(const QString &path)
{
    flush();
    m_pkg.save(path);
}

} // namespace xlsx
