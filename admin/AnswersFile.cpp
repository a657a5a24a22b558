#include "AnswersFile.h"

#include "Notices.h"

#include "ColumnClass.h"
#include "FileConnection.h"
#include "FileTables.h"
#include "foreigndb/ForeignDbError.h"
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
    QString t = f.kind() == FbFieldKind::Blob || f.kind() == FbFieldKind::Octets ? Notices::Text("BinaryData")
                                                                                  : f.asString();
    if (t.size() > 60)
        t = t.left(60) + QStringLiteral("...");
    return t;
}

} // namespace

namespace {

int applyFlags(ForeignDbReader &file, const QString &fileName, FbDatabase &db);

// Why a file from elsewhere could not be read, in the user's words and naming the file; the
// reader's own text follows for the details.
const char *failureKey(ForeignDbError::Kind kind)
{
    switch (kind) {
    case ForeignDbError::Kind::NotRegularFile: return "AnswersNotRegular";
    case ForeignDbError::Kind::CannotRead: return "AnswersCannotRead";
    case ForeignDbError::Kind::TimedOut: return "AnswersTimedOut";
    case ForeignDbError::Kind::ReaderFailed: return "AnswersReaderFailed";
    case ForeignDbError::Kind::OtherFiles: return "AnswersOtherFiles";
    case ForeignDbError::Kind::NoFence: return "AnswersNoFence";
    case ForeignDbError::Kind::Engine: break;
    }
    return "AnswersDamaged";
}

} // namespace

int applyAnswersFile(ForeignDbReader &file, const QString &fileName, FbDatabase &db)
{
    try {
        return applyFlags(file, fileName, db);
    } catch (const ForeignDbError &e) {
        throw FbError(Notices::Text(failureKey(e.kind())).arg(QDir::toNativeSeparators(fileName))
                          + QStringLiteral("\n\n") + e.text(),
                      e.codes());
    }
}

namespace {

int applyFlags(ForeignDbReader &file, const QString &fileName, FbDatabase &db)
{
    // Every text names the file; values read from the file are put in by one arg() each time,
    // so a "%1" inside them stays as it is.
    const QString where = QDir::toNativeSeparators(fileName);
    file.open(fileName, FileConnection::Password);
    const auto closer = qScopeGuard([&file] { file.close(); });

    const QStringList columns = FileTables::columnNames(file, kTable);
    if (columns.isEmpty())
        throw FbError(Notices::Text("AnswersNoTable").arg(where));
    for (const char *needed : {"ID", "ACPTD"})
        if (!columns.contains(QLatin1String(needed)))
            throw FbError(Notices::Text("AnswersNoColumn").arg(where, QLatin1String(needed)));
    FileTables::checkStoredTable(file, kTable, {QStringLiteral("ID"), QStringLiteral("ACPTD")});

    // The ids must be the 16-byte ids of the program database before they are read as text.
    file.execute(QStringLiteral("select first 0 ID from TSRESULT"));
    if (file.columns().value(0).columnClass() != FbColumnClass::Id)
        throw FbError(Notices::Text("AnswersBadIdColumn").arg(where));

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
            throw FbError(Notices::Text("AnswersNoId").arg(where, QString::number(row)));
        const FbField &flag = file.field(1);
        const std::optional<int> accepted = wholeNumber(flag);
        if (!accepted) {
            if (flag.isNull())
                throw FbError(Notices::Text("AnswersNoFlag").arg(where, QString::number(row), id.asString()));
            throw FbError(
                Notices::Text("AnswersBadFlag").arg(where, QString::number(row), id.asString(), shown(flag)));
        }
        update.setParam(QStringLiteral("ACPTD"), *accepted);
        update.setParam(QStringLiteral("ID"), id.asString().toUpper());
        update.execute(tr);
    }
    if (tr.isActive())
        tr.commit();
    return row;
}

} // namespace
