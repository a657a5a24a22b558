/*
 * Runs the statements of a script in order and commits after each one, so a failure stops the
 * script but keeps the work of the statements before it. All of them share one transaction object,
 * which is rolled back on failure before the error is passed on with the statement's number and
 * beginning.
 */
#include "FbScript.h"

#include "FbError.h"
#include "FbStatement.h"
#include "FbSqlText.h"
#include "FbTransaction.h"

#include <QFile>
#include <QRegularExpression>

void FbScript::loadFile(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw FbError(QStringLiteral("Cannot read the script %1: %2").arg(fileName, f.errorString()));
    m_script = QString::fromUtf8(f.readAll());
}

void FbScript::execute()
{
    static const QRegularExpression endOfWork(QStringLiteral("^(COMMIT|ROLLBACK)(\\s+WORK)?$"),
                                              QRegularExpression::CaseInsensitiveOption);
    m_executed = 0;
    const QStringList statements = FbSqlText::splitStatements(m_script);
    FbTransaction tr(m_db);
    for (int i = 0; i < statements.size(); ++i) {
        const QString &sql = statements[i];
        // A COMMIT or ROLLBACK of its own is counted but not sent: the work before it is already
        // committed, so a ROLLBACK undoes nothing.
        if (!endOfWork.match(sql).hasMatch()) {
            try {
                // Script text is sent as written: a ":" in it is no parameter.
                FbStatement st(m_db);
                st.prepare(tr, sql, false);
                if (st.hasCursor()) {
                    // A select is opened and closed without fetching; its rows are not used.
                    st.openCursor(tr);
                    st.closeCursor();
                } else {
                    st.execute(tr);
                }
                st.free();
                tr.commit();
            } catch (const FbError &e) {
                if (tr.isActive())
                    tr.rollback();
                QString start = sql.section(QLatin1Char('\n'), 0, 0).simplified();
                if (start.size() > 80)
                    start = start.left(77) + QStringLiteral("...");
                throw FbError(QStringLiteral("Statement %1 of the script failed (%2):\n%3")
                                  .arg(i + 1)
                                  .arg(start, e.text()),
                              e.codes());
            }
        }
        ++m_executed;
    }
}
