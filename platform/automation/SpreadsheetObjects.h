#pragma once
// The objects of the in-process spreadsheet application ("Excel.Application"): the
// application, its workbooks, sheets, ranges, fonts, fills, borders, page set-up and page
// breaks, each answering the automation members the program's wrapper uses. A member that
// is not supported raises an automation error (unknown name).
#include "Automation.h"
#include "xlsx/XlsxWorkbook.h"

#include <memory>
#include <vector>

namespace spreadsheet {

struct AppState;

struct BookState
{
    std::unique_ptr<xlsx::Workbook> wb;
    QString path;          // the file it was opened from or last saved to; empty for a new one
    QString name;          // "Book1" for a new workbook, else the file name
    bool readOnly = false;
    bool open = true;
    xlsx::Worksheet *active = nullptr;
    AppState *app = nullptr;
};

struct AppState
{
    bool visible = false;
    bool printCommunication = true;
    int newBooks = 0;
    std::vector<std::shared_ptr<BookState>> books;
    QHash<QString, QVariant> settings; // Display..., Enable..., and the like: kept, not used
};

enum class RangeKind { Cells, Rows, Columns };

// Helpers shared by the objects.
[[noreturn]] void unknownMember(const QString &member);
[[noreturn]] void fail(const QString &message);
QVariant argAt(const automation::Args &args, int position, const char *name);
QVariant putValue(const automation::Args &args);
bool is(const QString &member, const char *name);
automation::Object makeObject(std::shared_ptr<automation::Dispatch> d);
// The sheet's position in its workbook (0-based); fails when it has been deleted.
int sheetPosition(const BookState &book, const xlsx::Worksheet *ws);

automation::Object newRange(std::shared_ptr<BookState> book, xlsx::Worksheet *ws, xlsx::Block block, RangeKind kind);
automation::Object newSheet(std::shared_ptr<BookState> book, xlsx::Worksheet *ws);

} // namespace spreadsheet
