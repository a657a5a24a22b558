/*
 * Sorts a Firebird error, together with the state of the file on disk, into one message for the
 * user. The tests run in a fixed order and the first match wins, so moving one can change the text
 * a user sees.
 */
#include "DatabaseFailure.h"

#include "Notices.h"
#include "db/FbError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <ibase.h>

namespace {

// A readable file that does not start with a database header page.
bool isNoDatabase(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(1);
    // Too short for a header page, or a first byte other than 1, the page type of a header page.
    return f.size() < 1024 || head.size() != 1 || head[0] != 1;
}

} // namespace

QString DatabaseFailureReason(const FbError &e, const QString &path)
{
    const QString shown = QDir::toNativeSeparators(path);
    if (e.hasCode(isc_wrong_ods) || e.hasCode(isc_badodsver)) {
        static const QRegularExpression re(QStringLiteral("found (\\d+\\.\\d+)"));
        // An engine text with "found 11.2" puts 11.2 into the message; without such a number a
        // question mark stands there.
        const auto m = re.match(e.text());
        return Notices::Text("DbOtherVersion").arg(shown, m.hasMatch() ? m.captured(1) : QStringLiteral("?"));
    }
    // Has to come before the test for isc_io_error, which the engine also raises for a missing
    // file and which is reported as damage.
    if (!QFileInfo::exists(path))
        return Notices::Text("DbMissing").arg(shown);
    if (e.hasCode(isc_bad_db_format) || isNoDatabase(path))
        return Notices::Text("DbNotDatabase").arg(shown);
    if (e.hasCode(isc_db_corrupt) || e.hasCode(isc_bug_check) || e.hasCode(isc_io_error))
        return Notices::Text("DbDamaged").arg(shown);
    if (e.hasCode(isc_no_priv) || e.hasCode(isc_read_only_database))
        return Notices::Text("DbNoAccess").arg(shown);
    return Notices::Text("DbOther").arg(shown);
}

QString DatabaseFailureDetails(const FbError &e, const QString &path)
{
    return DatabaseFailureReason(e, path) + QStringLiteral("\n\n") + e.text();
}
