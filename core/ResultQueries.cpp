// The journal, analysis and certificate queries.
#include "AnswerLetters.h"
#include "SqlList.h"
#include "unitConnector.h"
#include "unitFireBird.h"
#include "unitSettings.h"

#include <QSet>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Doubles each apostrophe so that the text can stand inside an SQL literal: O'Neil becomes
// O''Neil. The outer apostrophes are left to the caller.
QString Quoted(const QString &Text)
{
    return QString(Text).replace(QLatin1Char('\''), QStringLiteral("''"));
}

// The items of a list without repeats, in their first order; a repeated id would otherwise
// give its row twice once the list is split over several statements.
QStringList DistinctItems(const QString &List)
{
    QStringList items;
    QSet<QString> seen;
    // Items are compared as written, so the same id in another letter case or another form counts
    // as a second item.
    for (const QString &item : SplitSqlList(List)) {
        if (!seen.contains(item)) {
            seen.insert(item);
            items << item;
        }
    }
    return items;
}

// One statement per group of ids: Head + group + Tail, each group as large as the engine
// takes in one IN list.
QStringList StatementsForIds(const QString &Head, const QString &Ids, const QString &Tail)
{
    // 3200 distinct ids give three statements, with 1500, 1500 and 200 ids; an empty list gives no
    // statement.
    QStringList statements;
    for (const QString &chunk : ChunkSqlList(DistinctItems(Ids), kMaxInListItems))
        statements << Head + chunk + Tail;
    return statements;
}

// Opens ds on the statements: the first as its select, the others appended.
void OpenStatements(FbDataSet *ds, const QStringList &Statements)
{
    // value(0) gives an empty text when there is no statement, where at(0) would be out of range.
    ds->setSelectSql(Statements.value(0));
    if (Statements.size() > 1)
        ds->setMoreSelectSql(Statements.mid(1));
    ds->open();
}

// Whether the list fits in one IN list.
bool FitsOneList(const QString &Ids)
{
    // Repeats are counted here, so 1501 items take the long way even when fewer of them are
    // distinct; StatementsForIds may then still come out with a single statement.
    return SplitSqlList(Ids).size() <= kMaxInListItems;
}

// The certificate query up to its list of results. The percentage of a section without
// tasks (a task count of 0) reads 0.00, and that of a result without any task 0.000,
// instead of dividing by zero.
const char *const kCertificateLines[] = {
    "select ",
    "  tsmember.lastname || ' ' || tsmember.firstname as username, ",
    "  tbtest.name, ",
    "  tblevel.code, ",
    "  tblevel.namekaz, ",
    "  tblevel.namerus, ",
    "  tbmaket.code as maketnum, ",
    "  cast(tsresult.ball1 as varchar(3)) || ' балл (' || coalesce(cast(cast(tsresult.ball1 as INTEGER) * 10.0 / nullif(0.1 * coalesce(tsresult.askcnt1, 30), 0) as varchar(7)), '0.00') || '%)' as ball1, ",
    "  cast(tsresult.ball2 as varchar(3)) || ' балл (' || coalesce(cast(cast(tsresult.ball2 as INTEGER) * 10.0 / nullif(0.1 * coalesce(tsresult.askcnt2, 70), 0) as varchar(7)), '0.00') || '%)' as ball2, ",
    "  cast(tsresult.ball3 as varchar(3)) || ' балл (' || coalesce(cast(cast(tsresult.ball3 as INTEGER) * 10.0 / nullif(0.1 * coalesce(tsresult.askcnt3, 50), 0) as varchar(7)), '0.00') || '%)' as ball3, ",
    "  cast(tsresult.ball1 + tsresult.ball2 + tsresult.ball3 as varchar(3)) || ' балл (' || coalesce(cast((tsresult.ball1 + tsresult.ball2 + tsresult.ball3) * 1.0 / nullif(0.01 * (coalesce(tsresult.askcnt1, 30) + coalesce(tsresult.askcnt2, 70) + coalesce(tsresult.askcnt3, 50)), 0) as varchar(7)), '0.000') || '%)' as sumball, ",
    "  tsresult.ball1 + tsresult.ball2 + tsresult.ball3 as sumballnum, ",
    "  tsresult.processdate, ",
    "  case when coalesce(tsresult.askcnt1, 30) + coalesce(tsresult.askcnt2, 70) + coalesce(tsresult.askcnt3, 50) = 150 then ",
    "  case ",
    "    when tsresult.ball1 + tsresult.ball2 + tsresult.ball3 < 31 then  ",
    "      ' ' ",
    "    when tsresult.ball1 + tsresult.ball2 + tsresult.ball3 < 65 then  ",
    "      'Ұсынылған нәтижелерінің талдауы:   31-64 – тіл үйренуші қарапайым деңгейде (A1) меңгерген' ",
    "    when tsresult.ball1 + tsresult.ball2 + tsresult.ball3 < 105 then ",
    "      'Ұсынылған нәтижелерінің талдауы:   65-104 – тіл үйренуші базалық деңгейде (A2) меңгерген' ",
    "    when tsresult.ball1 + tsresult.ball2 + tsresult.ball3 < 120 then ",
    "      'Ұсынылған нәтижелерінің талдауы:   105-119 – тіл үйренуші орта деңгейде (B1) меңгерген' ",
    "    when tsresult.ball1 + tsresult.ball2 + tsresult.ball3 < 135 then ",
    "      'Ұсынылған нәтижелерінің талдауы:   120-134 – тіл үйренуші ортадан жоғары (B2) деңгейде меңгерген' ",
    "    else 'Ұсынылған нәтижелерінің талдауы:   135-145 – тіл үйренуші жоғары (C1) деңгейде меңгерген' ",
    "  end ",
    "  else ",
    "  case ",
    "    when tsresult.ball1 + tsresult.ball2 + tsresult.ball3 < 8 then  ",
    "      ' ' ",
    "    when tsresult.ball1 + tsresult.ball2 + tsresult.ball3 < 20 then  ",
    "      'Ұсынылған нәтижелерінің талдауы:   8-19 – тіл үйренуші қарапайым деңгейде (A1) меңгерген' ",
    "    when tsresult.ball1 + tsresult.ball2 + tsresult.ball3 < 28 then ",
    "      'Ұсынылған нәтижелерінің талдауы:   20-27 – тіл үйренуші базалық деңгейде (A2) меңгерген' ",
    "    when tsresult.ball1 + tsresult.ball2 + tsresult.ball3 < 36 then ",
    "      'Ұсынылған нәтижелерінің талдауы:   28-35 – тіл үйренуші орта деңгейде (B1) меңгерген' ",
    "    when tsresult.ball1 + tsresult.ball2 + tsresult.ball3 < 44 then ",
    "      'Ұсынылған нәтижелерінің талдауы:   36-43 – тіл үйренуші ортадан жоғары (B2) деңгейде меңгерген' ",
    "    else 'Ұсынылған нәтижелерінің талдауы:   44-50 – тіл үйренуші жоғары (C1) деңгейде меңгерген' ",
    "  end ",
    "  end as recomend, ",
    "  coalesce(tsresult.askcnt1, 30) as askcnt1, ",
    "  coalesce(tsresult.askcnt2, 70) as askcnt2, ",
    "  coalesce(tsresult.askcnt3, 50) as askcnt3, ",
    "  coalesce(tsresult.askcnt1, 30) + ",
    "  coalesce(tsresult.askcnt2, 70) + ",
    "  coalesce(tsresult.askcnt3, 50) as askcntall ",
    "from tsresult ",
    "  left outer join tsmember on (tsresult.memberid = tsmember.id) ",
    "  left outer join tbmaket on (tsresult.maketid = tbmaket.id) ",
    "  left outer join tblevel on (tsresult.levelid = tblevel.id) ",
    "  left outer join tbtest on (tsresult.testid = tbtest.id) ",
    "where tsresult.id in (",
};

} // namespace

// Fills the journal dataset. An empty argument leaves its condition out, so four empty ones select
// the whole view. MemberId and the dates are plain texts and are quoted here; ResIds is ready SQL
// whose items carry their own apostrophes, so it goes in as it is.
void OpenTestResults(const QString &MemberId, const QString &DateFrom, const QString &DateTo, const QString &ResIds)
{
    FbDataSet *ds = dtmdFireBird->fbdsTestResult;
    if (ds->isOpen())
        ds->close();

    auto build = [&](bool withList) {
        QString s = QStringLiteral("select 0 as BOOLEAN_IS_VICTIM, VWTESTRESULT.* from VWTESTRESULT ") + kCrLf;
        // A condition that always holds lets each condition below begin with "and", whichever of
        // them comes first.
        if (!MemberId.isEmpty() || !DateFrom.isEmpty() || !DateTo.isEmpty() || withList)
            s += QStringLiteral(" where (1=1) ");
        if (!MemberId.isEmpty())
            s += QStringLiteral("and (memberid = '") + Quoted(MemberId) + QStringLiteral("') ") + kCrLf;
        if (!DateFrom.isEmpty())
            s += QStringLiteral("and (processdate >= CAST('") + Quoted(DateFrom) + QStringLiteral("' as date)) ") + kCrLf;
        if (!DateTo.isEmpty()) // before the start of the next day: the whole day DateTo is in
            s += QStringLiteral("and (processdate < dateadd(1 day to CAST('") + Quoted(DateTo) +
                 QStringLiteral("' as date))) ") + kCrLf;
        if (withList)
            s += QStringLiteral("and (resultid IN (") + ResIds + QStringLiteral(")) ") + kCrLf;
        // Takes the placeholder out again together with the first "and", 9 characters in all:
        // "where (1=1) and (memberid" keeps only "where" and "(memberid". The first occurrence is
        // the right one because the placeholder stands before any value put into the text. With no
        // condition nothing is found and the text stays.
        const int glue = s.indexOf(QStringLiteral("(1=1) and"));
        if (glue >= 0)
            s.remove(glue, 9);
        // ResultListOrder is shared state holding the whole "order by" clause. It is read at each
        // opening, so a new order shows only when the journal is opened again; ReloadJournal sets
        // it back to newest first.
        return s + QStringLiteral(" ") + ResultListOrder;
    };
    // A list too long for one IN list is applied to the fetched rows instead, so that the
    // journal keeps its order.
    const bool listInStatement = ResIds.isEmpty() || FitsOneList(ResIds);
    // With a long list the statement keeps only the member and date conditions, so it can fetch
    // many more rows than the journal shows.
    const QString s = build(!ResIds.isEmpty() && listInStatement);

    ds->setSelectSql(s);
    if (!ResIds.isEmpty() && !listInStatement) {
        // List items and row values are brought to one form, without outer blanks and in upper
        // case, the items also without their apostrophes: the item 'ab12' finds the row whose
        // RESULTID reads AB12.
        QSet<QString> wanted;
        for (const QString &item : SplitSqlList(ResIds))
            wanted.insert(UnquoteSqlItem(item).toUpper());
        // The lambda holds its own copy of the set. A reference would dangle, since the local set
        // ends with this block, before open is called.
        ds->setRowFilter(QStringLiteral("RESULTID"), [wanted](const QVariant &v) {
            return wanted.contains(v.toString().trimmed().toUpper());
        });
    }
    ds->open();
}

// Fills the analysis dataset with the results in Ids, or without an id condition when Ids is
// empty. TdtmdFireBird::fbtbProcessCalcFields looks up MEMBERID, ASKCNT1 to 3, ANSWERS1 to 3 and
// KEYANS1 to 3 by name, so these aliases must change together with it. It also derives the cipher
// key from the text of MEMBERID, which is why that id is selected through uuid_to_char.
void OpenProcessData(const QString &Ids)
{
    FbDataSet *ds = dtmdFireBird->fbtbProcess;
    if (ds->isOpen())
        ds->close();
    ds->setSelectSql(QString());

    // The language is built into the statement, so after a change of language the level names
    // follow only at the next opening.
    const QString levelName = CurrentLanguage == QLatin1String("Kazakh") ? QStringLiteral("  tblevel.namekaz as LEVELNAME,")
                                                                         : QStringLiteral("  tblevel.namerus as LEVELNAME,");
    // The inner join leaves out a result whose member row is missing. The outer joins keep a
    // result without a category or level and give null for that name.
    const QStringList lines = {
        QStringLiteral("select"),
        QStringLiteral("  0 as BOOLEAN_IS_VICTIM,"),
        QStringLiteral("  uuid_to_char(tsresult.ID) as ID,"),
        QStringLiteral("  uuid_to_char(tsresult.MEMBERID) as MEMBERID,"),
        QStringLiteral("  tsmember.lastname AS FAM,"),
        QStringLiteral("  tsmember.firstname AS NAME,"),
        QStringLiteral("  tsmember.middlename AS OTCH,"),
        levelName,
        QStringLiteral("  tscategory.namerus as CATEGORY,"),
        QStringLiteral("  tsresult.MAKETNUM,"),
        QStringLiteral("  tsresult.ANSWERS1 AS ANSWERS1,"),
        QStringLiteral("  tsresult.ANSWERS2 AS ANSWERS2,"),
        QStringLiteral("  tsresult.ANSWERS3 AS ANSWERS3,"),
        QStringLiteral("  tsresult.KEYANS1  AS KEYANS1,"),
        QStringLiteral("  tsresult.KEYANS2  AS KEYANS2,"),
        QStringLiteral("  tsresult.KEYANS3  AS KEYANS3,"),
        QStringLiteral("  tsresult.PROCESSDATE,"),
        QStringLiteral("  tsresult.CERTIFIED,"),
        QStringLiteral("  tsresult.CERTIFPRINTED,"),
        QStringLiteral("  tsresult.ASKCNT1  AS ASKCNT1,"),
        QStringLiteral("  tsresult.ASKCNT2  AS ASKCNT2,"),
        QStringLiteral("  tsresult.ASKCNT3  AS ASKCNT3"),
        QStringLiteral("from"),
        QStringLiteral("  tsresult"),
        QStringLiteral("  inner join tsmember on tsresult.memberid = tsmember.id"),
        QStringLiteral("  left outer join tscategory on tsmember.categoryid = tscategory.id"),
        QStringLiteral("  left outer join tblevel on tsresult.levelid = tblevel.id"),
    };
    const QString base = lines.join(kCrLf);
    if (Ids.isEmpty()) {
        OpenStatements(ds, {base});
        return;
    }
    // The id is compared as text here, so the items must be quoted ids in the upper case that
    // uuid_to_char returns, not char_to_uuid calls.
    const QString head = base + kCrLf + QStringLiteral("where") + kCrLf + QStringLiteral("  uuid_to_char(tsresult.ID) in (");
    // A list that fits goes in unchanged, repeats included, since one IN list gives a row once
    // however often its id is named.
    OpenStatements(ds, FitsOneList(Ids) ? QStringList{head + Ids + QStringLiteral(")")}
                                        : StatementsForIds(head, Ids, QStringLiteral(")")));
}

// Fills the shared DataSet for the certificates. Here the stored id itself is compared, so the
// items are char_to_uuid expressions, and at least one is needed to fill the IN list. The level
// text has two scales: 110 points with 150 tasks fall below 120 and give B1, while for any other
// number of tasks 30 points fall below 36 and give B1. Missing task counts read as 30, 70 and 50,
// which selects the first scale.
void OpenCertificateData(const QString &IdsExpr)
{
    FbDataSet *ds = dtmdFireBird->DataSet;
    if (ds->isOpen())
        ds->close();
    QStringList lines;
    // The lines contain Kazakh letters, so they are read as UTF-8; reading them as Latin-1 would
    // garble the level texts.
    for (const char *line : kCertificateLines)
        lines << QString::fromUtf8(line);
    const QString head = lines.join(kCrLf);
    // Closes the parenthesis that the last of the certificate lines opens.
    const QString tail = QStringLiteral(") ");
    OpenStatements(ds, FitsOneList(IdsExpr) ? QStringList{head + IdsExpr + tail} : StatementsForIds(head, IdsExpr, tail));
}

// Applies the same test as the recount in fbtbProcessCalcFields, so a change to one must be made
// in the other. A character whose set is 0 matches nothing, not even itself: two unanswered
// positions do not count as equal.
bool SameAnswerLetter(QChar a, QChar b)
{
    const int set = AnswerLetterSet(a);
    return set != 0 && set == AnswerLetterSet(b);
}
