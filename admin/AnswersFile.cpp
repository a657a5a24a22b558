#include "AnswersFile.h"

#include "ColumnClass.h"
#include "FileConnection.h"
#include "FileTables.h"
#include "foreigndb/ForeignDbReader.h"
#include "db/FbError.h"
#include "db/FbQuery.h"
#include "db/FbStatement.h"
#include "db/FbTransaction.h"

#include <QDir>
#include <QRegularExpression>
#include <QScopeGuard>

#include <cmath>
#include <limits>
#include <optional>

namespace {

const QString kTable = QStringLiteral("TSRESULT");

// A flag as a whole number that an INTEGER column holds; nothing for anything else.
std::optional<int> wholeNumber(const FbField &f)
{
    if (f.isNull())
        return std::nullopt;
    auto inRange = [](double v) {
        return v >= double(std::numeric_limits<int>::min()) && v <= double(std::numeric_limits<int>::max());
    };
    switch (f.kind()) {
    case FbFieldKind::Integer:
        return f.asInteger();
    case FbFieldKind::Int64: {
        const qint64 v = f.asInt64();
        if (inRange(double(v)))
            return int(v);
        return std::nullopt;
    }
    case FbFieldKind::Float:
    case FbFieldKind::Numeric: {
        const double v = f.asDouble();
        if (std::isfinite(v) && v == std::trunc(v) && inRange(v))
            return int(v);
        return std::nullopt;
    }
    case FbFieldKind::Text: {
        static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]{1,10}$"));
        const QString t = f.asString().trimmed();
        bool ok = false;
        const int v = t.toInt(&ok);
        if (digits.match(t).hasMatch() && ok)
            return v;
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

// The flag's value for a message, shortened when long.
QString shown(const FbField &f)
{
    QString t = f.kind() == FbFieldKind::Blob || f.kind() == FbFieldKind::Octets ? QStringLiteral("(binary data)")
                                                                                  : f.asString();
    if (t.size() > 60)
        t = t.left(60) + QStringLiteral("...");
    return t;
}

} // namespace

int applyAnswersFile(ForeignDbReader &file, const QString &fileName, FbDatabase &db)
{
    const QString where = QStringLiteral("The answers file \"%1\"").arg(QDir::toNativeSeparators(fileName));
    file.open(fileName, FileConnection::Password);
    const auto closer = qScopeGuard([&file] { file.close(); });

    const QStringList columns = FileTables::columnNames(file, kTable);
    if (columns.isEmpty())
        throw FbError(where + QStringLiteral(" has no table TSRESULT."));
    for (const char *needed : {"ID", "ACPTD"})
        if (!columns.contains(QLatin1String(needed)))
            throw FbError(where + QStringLiteral(": its table TSRESULT has no column %1.").arg(QLatin1String(needed)));
    FileTables::checkStoredTable(file, kTable, {QStringLiteral("ID"), QStringLiteral("ACPTD")});

    // The ids must be the 16-byte ids of the program database before they are read as text.
    file.execute(QStringLiteral("select first 0 ID from TSRESULT"));
    if (file.columns().value(0).columnClass() != FbColumnClass::Id)
        throw FbError(where + QStringLiteral(": the column ID of TSRESULT does not hold 16-byte result ids."));

    // Each row is checked and applied as it arrives. The transaction is committed only after
    // the last row: a fault in any row, or a reader that fails half-way, leaves the function
    // with the transaction still active, and its end rolls back every row applied before.
    FbTransaction tr(db);
    FbStatement update(db);
    update.prepare(tr, QStringLiteral("update TSRESULT set ACPTD = :ACPTD where ID = CHAR_TO_UUID(:ID)"));
    int row = 0;
    for (file.execute(QStringLiteral("select UUID_TO_CHAR(ID) as ID, ACPTD from TSRESULT")); !file.eof(); file.next()) {
        ++row;
        const FbField &id = file.field(0);
        if (id.isNull() || !ColumnClass::isIdText(id.asString()))
            throw FbError(where + QStringLiteral(": row %1 of TSRESULT has no result id.").arg(row));
        const FbField &flag = file.field(1);
        const std::optional<int> accepted = wholeNumber(flag);
        if (!accepted) {
            if (flag.isNull())
                throw FbError(where + QStringLiteral(": row %1 of TSRESULT (result %2) has no flag ACPTD.")
                                          .arg(row)
                                          .arg(id.asString()));
            throw FbError(where + QStringLiteral(": the flag ACPTD of row %1 of TSRESULT (result %2) is not a whole "
                                                 "number: \"%3\".")
                                      .arg(row)
                                      .arg(id.asString(), shown(flag)));
        }
        update.setParam(QStringLiteral("ACPTD"), *accepted);
        update.setParam(QStringLiteral("ID"), id.asString().toUpper());
        update.execute(tr);
    }
    if (tr.isActive())
        tr.commit();
    return row;
}
