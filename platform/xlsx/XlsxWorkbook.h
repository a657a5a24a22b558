#pragma once
// An .xlsx workbook read from a file (or made new), changed in memory and written back.
// Parts the changes do not reach stay byte for byte as they were; the parts that change
// are written with their elements in the order the file format requires. Saving writes a
// temporary file beside the target and renames it over the target.
//
// Typical use:
//     auto book = xlsx::Workbook::open(path);          // or Workbook::create()
//     xlsx::Worksheet &ws = book->sheet(0);
//     ws.setText(2, 1, "text"); ws.setNumber(2, 2, 5);
//     ws.applyStyle({2, 1, 2, 2}, xlsx::Styles::Part::Font,
//                   [](pugi::xml_node f) { xlsx::edit::fontFlag(f, "b", true); });
//     book->save(path);
#include "XlsxPackage.h"
#include "XlsxStyles.h"
#include "XlsxWorksheet.h"

#include <memory>
#include <vector>

namespace xlsx {

class Workbook
{
public:
    // One empty sheet "Sheet1".
    static std::unique_ptr<Workbook> create();
    // Throws Error for a missing, damaged or foreign file.
    static std::unique_ptr<Workbook> open(const QString &path);

    int sheetCount() const { return int(m_sheets.size()); }
    Worksheet &sheet(int index) { return *m_sheets.at(size_t(index)).ws; }
    QString sheetName(int index) const { return m_sheets.at(size_t(index)).name; }
    int sheetIndex(const QString &name) const; // -1 when there is none
    // A sheet name must be unique (in any case), 1 to 31 characters, none of : \ / ? * [ ].
    void renameSheet(int index, const QString &name);
    // Adds an empty sheet at `position` (0-based) with a new name "SheetN"; returns its index.
    int addSheet(int position);
    void removeSheet(int index);
    void moveSheet(int from, int to);

    // Print titles ("$1:$1", "$A:$B") and print area ("$A$1:$L$20") of a sheet; empty clears.
    void setPrintTitles(int index, const QString &rows, const QString &columns);
    void setPrintArea(int index, const QString &area);
    QString definedName(int index, const QString &name) const;

    // Puts a drawing part (DrawingML, see XlsxDrawing.h) over a sheet that has none yet:
    // the part, the sheet's relationship to it and its content type. Throws Error when the
    // sheet already has a drawing.
    void setDrawing(int index, const QByteArray &drawingXml);

    // Asks the spreadsheet program to calculate every formula when it opens the file.
    void requestFullCalculation();

    bool isModified() const;
    void save(const QString &path);
    QByteArray toBytes();

private:
    struct SheetEntry
    {
        QString name;
        QString relId;
        std::unique_ptr<Worksheet> ws;
    };

    Workbook() = default;
    void load();
    void flush();
    pugi::xml_node sheetsNode() const { return m_book.child("workbook").child("sheets"); }
    void setDefinedName(int index, const QString &name, const QString &value);
    void renumberLocalSheets(const std::vector<int> &newIndexOfOld);
    QString resolve(const QString &base, const QString &target) const;

    Package m_pkg;
    QString m_bookPart;
    QString m_bookRelsPart;
    pugi::xml_document m_book, m_bookRels, m_types;
    bool m_bookChanged = false, m_relsChanged = false, m_typesChanged = false;
    Styles m_styles;
    QString m_stylesPart;
    QStringList m_sharedStrings;
    std::vector<SheetEntry> m_sheets;
};

} // namespace xlsx
