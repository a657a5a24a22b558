// The Excel statement: the reportable results written into a copy of the template
// "Results.xlsx", one row each under the template's headings, and shown in the desktop's
// spreadsheet program.
#include "unitUserData.h"

#include "FileMessages.h"
#include "GridLook.h"
#include "Messages.h"
#include "MsExcel.h"
#include "db/FbDataSet.h"
#include "unitConnector.h"
#include "unitFireBird.h"
#include "unitSettings.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

namespace {

// Journal fields of the sheet's columns 2 to 12 (column 1 is the sequence number). The
// level and the result band are the Kazakh ones whatever the interface language. Names,
// levels and bands are written as typed text; scores and percentages as numbers.
const struct
{
    const char *name;
    bool number;
} kStatementFields[] = {{"LASTNAME", false}, {"FIRSTNAME", false}, {"LEVELNAMEKAZ", false}, {"BALL1", true},
                        {"BALLPRO1", true},  {"BALL2", true},      {"BALLPRO2", true},      {"BALL3", true},
                        {"BALLPRO3", true},  {"BALLALL", true},    {"RECOMENDKAZ", false}};
constexpr int kStatementColumns = 12;

// What is written into a cell. The spreadsheet reads a value as typed input, where "=..."
// is a formula, "007" the number 7 and "12.05.2015" a date; a leading apostrophe makes the
// rest text as it stands, so a name such as "=1+" or "007" arrives unchanged and keeps the
// typed-text mark. A score or a percentage goes in bare, and becomes a number; anything else
// in those columns is written as text.
QString cellInput(const QString &value, bool number)
{
    static const QRegularExpression plain(QStringLiteral("^[0-9]{1,15}(\\.[0-9]{1,6})?%?$"));
    if (value.isEmpty() || (number && plain.match(value).hasMatch()))
        return value;
    // Every text gets it, not only those that look like an entry today: a name is never read
    // as anything but the text it is, whatever another spreadsheet program makes of it.
    return QLatin1Char('\'') + value;
}

// Copies the template to the working copy through a temporary file renamed over it, so
// that an earlier statement is replaced whole or not at all.
bool copyTemplate(const QString &from, const QString &to, QString &error)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) {
        error = in.errorString();
        return false;
    }
    QSaveFile out(to);
    if (!out.open(QIODevice::WriteOnly) || out.write(in.readAll()) < 0 || !out.commit()) {
        error = out.errorString();
        return false;
    }
    return true;
}

} // namespace

TExcelBooks *TformUserData::ExcelBooks() const
{
    return m_excelBooks.get();
}

void TformUserData::btnVedExcelClick()
{
    QString list;
    CollectSelectedResults(false, list);
    if (list.isEmpty()) {
        Messages::Show(QStringLiteral("ResultSelectedEmptyAcptd"), QStringLiteral("Attention"), MsgBox::Icon::Information);
        return;
    }
    LoadTestResultList(QString(), QString(), list);

    // The journal goes back to its filter however the statement ends.
    struct Reapply
    {
        TformUserData *w;
        ~Reapply() { w->ReapplyDateFilter(); }
    } reapply{this};

    const QString templateFile = AppDir + QStringLiteral("Results.xlsx");
    const QString workFile = DataDir + QStringLiteral("Results_last.xlsx");
    if (!QFileInfo::exists(templateFile)) {
        FileMessages::Missing(templateFile);
        return;
    }
    QString error;
    if (!copyTemplate(templateFile, workFile, error)) {
        FileMessages::Failed(workFile, error);
        return;
    }

    // The previous statement's wrapper (and its application) gives way to a new one.
    m_excelBooks.reset();
    m_excelBooks = std::make_unique<TExcelBooks>(true);
    TExcelBooks &xl = *m_excelBooks;
    if (xl.Excel.isNone()) {
        FileMessages::Failed(workFile, xl.LastErrorText);
        return;
    }
    if (!xl.Open(workFile, false, QString(), QString())) {
        FileMessages::Failed(workFile, xl.LastErrorText.isEmpty() ? QStringLiteral("?") : xl.LastErrorText);
        return;
    }
    xl.SheetActivate(1);

    FbDataSet *ds = formConnector->dtstTestResult->dataSet();
    int row = 1;
    {
        ControlsSuspended suspended(ds);
        for (ds->first(); !ds->eof(); ds->next()) {
            ++row;
            xl.SheetCellSetValue(row, 1, QString::number(row - 1));
            int col = 2;
            for (const auto &f : kStatementFields)
                xl.SheetCellSetValue(row, col++, cellInput(ds->fieldByName(QString::fromLatin1(f.name)).asString(), f.number));
        }
    }
    // The template borders its headings; the rows written get the same grid. Its name,
    // level and band columns wrap: the rows grow to the lines of long names.
    if (row > 1) {
        xl.SheetRangeDrawAllBorders(2, 1, row - 1, kStatementColumns, XlNoColor);
        xl.SheetRangeSetAutoFit(2, 1, row - 1, kStatementColumns, true, false);
    }

    try {
        xl.Excel.put(QStringLiteral("Visible"), true);
    } catch (const automation::Error &e) {
        if (e.hresult() == automation::kNoAssociation)
            FileMessages::NoViewer(workFile);
        else
            FileMessages::Failed(workFile, e.message());
    } catch (const std::exception &e) {
        FileMessages::Failed(workFile, QString::fromUtf8(e.what()));
    }
}
