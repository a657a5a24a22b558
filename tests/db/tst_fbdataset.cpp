/*
 * Tests FbDataSet against a real database file: column types, navigation, scroll events, client
 * and calculated fields, searching, posting, quiet mode and selects made of several parts. The
 * table is filled once and one attachment is shared by all tests, each of which builds its own
 * dataset on it. Rows are held in memory after opening, so tests use a second attachment or a
 * reopening to see what is really stored. Tests that write put back the values later tests depend
 * on, because the slots run in the order of their declaration.
 */
#include "DbTestSupport.h"

#include "db/FbDataSet.h"
#include "db/FbDatabase.h"
#include "db/FbError.h"
#include "db/FbQuery.h"

#include <QSignalSpy>

// QTest::addColumn and QFETCH pass values through QVariant, which has to know these types.
Q_DECLARE_METATYPE(FbFieldKind)
Q_DECLARE_METATYPE(FbColumnClass)

namespace {

// One row of test data. The texts are UTF-8 and must be read with QString::fromUtf8.
struct Person
{
    int ord;
    const char *last;
    const char *first;
    const char *code; // nullptr: NULL
    int score;
};

// The rows are chosen for the searches: two last names differ only in case, two rows share the
// code C1, one code is NULL, and Cyrillic and Kazakh letters test the character set. Order and
// score rise together, so an expected row can be told by either.
const Person people[] = {
    {1, "Иванов", "Иван", "A1", 10},
    {2, "Петров", "Пётр", "B2", 20},
    {3, "Smith", "John", nullptr, 30},
    {4, "smith", "Anna", "C1", 40},
    {5, "Абай", "Құнанбайұлы", "C1", 50},
};

// The constant 0 gives a client field of the same name a column to replace. The binary id is read
// as text, so update statements turn it back with char_to_uuid. Sorting by ord makes row index
// equal ord - 1.
const char *const selectPeople =
    "select 0 as BOOLEAN_IS_VICTIM, uuid_to_char(id) as id, ord, lastname, firstname, code, score, photo"
    " from people order by ord";

} // namespace

class TestFbDataSet : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void kindsAndWidths_data();
    void kindsAndWidths();
    void openFetchesEverythingAndEndsItsTransaction();
    void navigation();
    void afterScrollRules();
    void calcAndClientFields();
    void locate_data();
    void locate();
    void locateMissKeepsRow();
    void postCommitsAtOnce();
    void failedPostStaysInEdit();
    void withoutUpdateSqlOnlyClientFieldsChange();
    void disabledControlsAreQuiet();
    void failedOpenLeavesItClosed();
    void selectParams();
    void moreSelectsAndRowFilter();

private:
    void openPeople(FbDataSet &ds);
    // Kept so that tests can attach to the same file a second time and see only committed data.
    QString m_path;
    std::unique_ptr<FbDatabase> m_db;
};

// Creates the table and its five rows once. The check on score is there for
// failedPostStaysInEdit(), which needs a row the engine refuses.
void TestFbDataSet::initTestCase()
{
    m_path = newDbPath(QStringLiteral("dataset.fdb"));
    m_db = std::make_unique<FbDatabase>();
    m_db->create(m_path, 16384);
    FbQuery q(*m_db);
    q.execute(QStringLiteral(
        "create table people (id char(16) character set octets not null primary key, ord integer,"
        " lastname varchar(66), firstname varchar(66), code char(10), score integer check (score >= 0),"
        " photo blob sub_type 0)"));
    q.setSql(QStringLiteral("insert into people values (gen_uuid(), :ORD, :LAST, :FIRST, :CODE, :SCORE, :PHOTO)"));
    for (const Person &p : people) {
        q.setParam(QStringLiteral("ORD"), p.ord);
        q.setParam(QStringLiteral("LAST"), QString::fromUtf8(p.last));
        q.setParam(QStringLiteral("FIRST"), QString::fromUtf8(p.first));
        q.setParam(QStringLiteral("CODE"), p.code ? QVariant(QString::fromUtf8(p.code)) : QVariant());
        q.setParam(QStringLiteral("SCORE"), p.score);
        // Each photo has its own length and content: row 1 gets 100 bytes of value 1, row 5 gets
        // 500 bytes of value 5.
        q.setParam(QStringLiteral("PHOTO"), QByteArray(p.ord * 100, char(p.ord)));
        q.execute();
    }
}

// Sets the common select and opens. Client fields, calculated fields and the handler are added
// before this call, so they take part in the opening.
void TestFbDataSet::openPeople(FbDataSet &ds)
{
    ds.setSelectSql(QString::fromLatin1(selectPeople));
    ds.open();
}

// What the layer reports for the column types, and the copy class that follows.
void TestFbDataSet::kindsAndWidths_data()
{
    QTest::addColumn<QString>("expr");
    QTest::addColumn<FbFieldKind>("kind");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("scale");
    QTest::addColumn<FbColumnClass>("cls");
    using K = FbFieldKind;
    using C = FbColumnClass;
    QTest::newRow("varchar 66") << "lastname" << K::Text << 66 << 0 << C::Text;
    QTest::newRow("char 10") << "code" << K::Text << 10 << 0 << C::Text;
    // The same id column appears twice: raw it is 16 octets and classed as Id, through
    // uuid_to_char it is plain text of 36 characters.
    QTest::newRow("octets id") << "id" << K::Octets << 16 << 0 << C::Id;
    QTest::newRow("id as text") << "uuid_to_char(id)" << K::Text << 36 << 0 << C::Text;
    QTest::newRow("smallint") << "cast(1 as smallint)" << K::Integer << 0 << 0 << C::Integer;
    QTest::newRow("integer") << "ord" << K::Integer << 0 << 0 << C::Integer;
    QTest::newRow("bigint") << "cast(1 as bigint)" << K::Int64 << 0 << 0 << C::None;
    // Scale is reported as a negative power of ten, so two decimals give -2. The class depends on
    // more than the kind: numeric(9,2) and numeric(18,6) are Floating, numeric(15,2) has none.
    QTest::newRow("numeric 9,2") << "cast(1 as numeric(9,2))" << K::Numeric << 0 << -2 << C::Floating;
    QTest::newRow("numeric 15,2") << "cast(1 as numeric(15,2))" << K::Numeric << 0 << -2 << C::None;
    QTest::newRow("numeric 18,6") << "cast(1 as numeric(18,6))" << K::Numeric << 0 << -6 << C::Floating;
    QTest::newRow("double") << "cast(1 as double precision)" << K::Float << 0 << 0 << C::Floating;
    QTest::newRow("date") << "current_date" << K::Date << 0 << 0 << C::DateTime;
    QTest::newRow("time") << "current_time" << K::Time << 0 << 0 << C::DateTime;
    QTest::newRow("timestamp") << "current_timestamp" << K::Timestamp << 0 << 0 << C::DateTime;
    QTest::newRow("blob") << "photo" << K::Blob << 0 << 0 << C::Blob;
    QTest::newRow("boolean") << "true" << K::Boolean << 0 << 0 << C::None;
}

void TestFbDataSet::kindsAndWidths()
{
    QFETCH(QString, expr);
    QFETCH(FbFieldKind, kind);
    QFETCH(int, width);
    QFETCH(int, scale);
    QFETCH(FbColumnClass, cls);
    FbDataSet ds(*m_db);
    // Each expression is selected under the name x, and one row is enough to read its field
    // description.
    ds.setSelectSql(QStringLiteral("select %1 as x from people where ord = 1").arg(expr));
    ds.open();
    const FbField &f = ds.fieldByName(QStringLiteral("x"));
    // Compared by name, so a mismatch prints readable kinds instead of numbers.
    QCOMPARE(fbFieldKindName(f.kind()), fbFieldKindName(kind));
    QCOMPARE(f.width(), width);
    QCOMPARE(f.scale(), scale);
    QCOMPARE(int(f.column().columnClass()), int(cls));
}

void TestFbDataSet::openFetchesEverythingAndEndsItsTransaction()
{
    FbDataSet ds(*m_db);
    openPeople(ds);
    QCOMPARE(ds.recordCount(), 5);
    QVERIFY(ds.isOpen());
    QCOMPARE(ds.recNo(), 1);
    // Rows read by another attachment after opening show only when the dataset is opened again.
    FbDatabase other;
    // A separate attachment stands for another program changing the table while the dataset is
    // open.
    other.attach(m_path);
    FbQuery q(other);
    q.execute(QStringLiteral("insert into people (id, ord, lastname) values (gen_uuid(), 99, 'Late')"));
    QCOMPARE(ds.recordCount(), 5);
    ds.close();
    ds.open();
    QCOMPARE(ds.recordCount(), 6);
    // The added row has ord 99 and therefore sorts last; its photo was not given, and a NULL blob
    // reads as an empty byte array.
    ds.last();
    QCOMPARE(ds.fieldByName("LASTNAME").asString(), QStringLiteral("Late"));
    QCOMPARE(ds.fieldByName("photo").asBytes(), QByteArray());
    ds.first();
    QCOMPARE(ds.fieldByName("PHOTO").asBytes(), QByteArray(100, char(1)));
    // Removes the extra row, as later tests count on five.
    q.execute(QStringLiteral("delete from people where ord = 99"));
}

void TestFbDataSet::navigation()
{
    FbDataSet ds(*m_db);
    openPeople(ds);
    QVERIFY(ds.bof());
    QVERIFY(!ds.eof());
    QStringList names;
    for (ds.first(); !ds.eof(); ds.next())
        names << ds.fieldByName("lastname").asString();
    QCOMPARE(names.size(), 5);
    QCOMPARE(names.first(), QStringLiteral("Иванов"));
    QCOMPARE(ds.recNo(), 5); // the row stays on the last one at eof
    // moveBy() returns the distance really moved: from row index 4, a step of -10 stops at index
    // 0, which is -4, and sets bof.
    QCOMPARE(ds.moveBy(-10), -4);
    QVERIFY(ds.bof());
    QCOMPARE(ds.moveBy(2), 2);
    QCOMPARE(ds.fieldByName("ORD").asInteger(), 3);
    ds.setRecNo(5);
    QCOMPARE(ds.fieldByName("ORD").asInteger(), 5);
    // setRow() counts from 0 and setRecNo() from 1, so with five rows record 5 exists but row 5
    // does not.
    QVERIFY_THROWS_EXCEPTION(FbError, ds.setRow(5));
    QVERIFY_THROWS_EXCEPTION(FbError, ds.fieldByName(QStringLiteral("NOPE")));

    // The dataset is still open here; a new select can be set and opened without calling close()
    // first.
    ds.setSelectSql(QStringLiteral("select * from people where 1 = 0"));
    ds.open();
    QVERIFY(ds.isEmpty());
    QVERIFY(ds.eof() && ds.bof());
    QCOMPARE(ds.recNo(), 0);
    // With no rows the fields still exist and read as NULL, and moving on is harmless.
    QVERIFY(ds.fieldByName("LASTNAME").isNull());
    ds.next();
    QVERIFY(ds.eof());
}

// afterScroll is raised when the current row really changes, and once on opening with rows. The
// running count shows which calls are silent: setting the same row, stepping before the first or
// past the last, and finding the row that is already current.
void TestFbDataSet::afterScrollRules()
{
    FbDataSet ds(*m_db);
    QSignalSpy spy(&ds, &FbDataSet::afterScroll);
    openPeople(ds);
    QCOMPARE(spy.count(), 1); // opening a dataset with rows
    ds.next();
    QCOMPARE(spy.count(), 2);
    ds.setRow(1); // no change of row
    ds.first();
    QCOMPARE(spy.count(), 3);
    ds.prior(); // already on the first row
    QCOMPARE(spy.count(), 3);
    ds.last();
    ds.next();
    // last() raised the fourth event; next() only reaches eof and stays on the same row.
    QCOMPARE(spy.count(), 4);
    QVERIFY(ds.locate(QStringLiteral("ORD"), 5)); // the current row
    QCOMPARE(spy.count(), 4);
    QVERIFY(ds.locate(QStringLiteral("ORD"), 2));
    QCOMPARE(spy.count(), 5);

    ds.close();
    ds.setSelectSql(QStringLiteral("select * from people where 1 = 0"));
    // Cleared after the new select is set, so that only the empty opening and the moves after it
    // are counted.
    spy.clear();
    ds.open();
    ds.first();
    ds.last();
    QCOMPARE(spy.count(), 0); // never for an empty dataset
}

void TestFbDataSet::calcAndClientFields()
{
    FbDataSet ds(*m_db);
    ds.addClientField(QStringLiteral("BOOLEAN_IS_VICTIM"), FbFieldKind::Boolean);
    // The last argument is the text width: NOTE keeps 5 characters, FullName 8.
    ds.addClientField(QStringLiteral("NOTE"), FbFieldKind::Text, 5);
    ds.addCalcField(QStringLiteral("FullName"), FbFieldKind::Text, 8);
    ds.addCalcField(QStringLiteral("DOUBLED"), FbFieldKind::Integer);
    int calls = 0;
    // The handler may write calculated fields without edit(), which the counter below relies on to
    // run once for each row at opening.
    ds.setCalcFieldsHandler([&calls](FbDataSet &d) {
        ++calls;
        d.fieldByName("FULLNAME").setValue(d.fieldByName("LASTNAME").asString() + QLatin1Char(' ')
                                           + d.fieldByName("NOTE").asString());
        d.fieldByName("DOUBLED").setValue(d.fieldByName("SCORE").asInteger() * 2);
    });
    openPeople(ds);
    QCOMPARE(calls, 5);
    // The client field named like the select column takes its place and its value.
    QCOMPARE(ds.fieldIndex(QStringLiteral("BOOLEAN_IS_VICTIM")), 0);
    QCOMPARE(ds.field(0).kind(), FbFieldKind::Boolean);
    QCOMPARE(ds.field(0).value(), QVariant(false));
    // Calculated fields come last, in the order they were added, so FullName is second from the
    // end. The name keeps its given spelling, while lookups ignore case.
    QCOMPARE(ds.field(ds.fieldCount() - 2).name(), QStringLiteral("FullName"));
    QVERIFY(ds.fieldByName("NOTE").isNull());
    QCOMPARE(ds.fieldByName("fullname").asString(), QStringLiteral("Иванов ")); // cut to 8
    // Calculated from the stored score: 10 * 2 = 20.
    QCOMPARE(ds.fieldByName("DOUBLED").asInteger(), 20);

    QVERIFY_THROWS_EXCEPTION(FbError, ds.fieldByName("NOTE").setValue("x")); // not in edit
    ds.edit();
    // Even in edit state a calculated field cannot be set from outside its handler.
    QVERIFY_THROWS_EXCEPTION(FbError, ds.fieldByName("FULLNAME").setValue("x"));
    ds.fieldByName("NOTE").setValue(QStringLiteral("abcdefgh"));
    ds.fieldByName("BOOLEAN_IS_VICTIM").setValue(true);
    // The value is cut when it is set, before any post: eight letters become five.
    QCOMPARE(ds.fieldByName("NOTE").asString(), QStringLiteral("abcde"));
    ds.post();
    QCOMPARE(calls, 6); // the posted row again
    // The handler joins the name, a blank and "abcde" into 12 characters; the width of 8 leaves
    // the name, the blank and one letter.
    QCOMPARE(ds.fieldByName("FULLNAME").asString(), QStringLiteral("Иванов a"));
    QVERIFY(ds.fieldByName("BOOLEAN_IS_VICTIM").asBoolean());
    // A reopening reads the rows afresh: ticks and notes are gone.
    ds.close();
    ds.open();
    QVERIFY(!ds.fieldByName("BOOLEAN_IS_VICTIM").asBoolean());
    QVERIFY(ds.fieldByName("NOTE").isNull());
}

// Each row gives field names, the values wanted, the options and the ord of the expected row.
// Options travel as a plain int and are turned back into LocateOptions in locate().
void TestFbDataSet::locate_data()
{
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<int>("options");
    QTest::addColumn<int>("foundOrd"); // 0: not found
    const int ci = FbDataSet::CaseInsensitive;
    const int partial = FbDataSet::PartialKey;
    const QStringList last{QStringLiteral("LASTNAME")};
    QTest::newRow("exact") << last << QVariantList{"Smith"} << 0 << 3;
    QTest::newRow("exact is case-sensitive") << last << QVariantList{"smith"} << 0 << 4;
    // Rows 3 and 4 both match when case is ignored; the earlier one wins.
    QTest::newRow("case-insensitive takes the first") << last << QVariantList{"SMITH"} << ci << 3;
    QTest::newRow("case-insensitive Cyrillic") << last << QVariantList{"пЕТРОВ"} << ci << 2;
    QTest::newRow("whole values only") << last << QVariantList{"Пет"} << 0 << 0;
    QTest::newRow("partial key") << last << QVariantList{"Пет"} << partial << 2;
    QTest::newRow("trailing blank does not match") << last << QVariantList{"Smith "} << ci << 0;
    QTest::newRow("several fields") << QStringList{"lastname", "FirstName"} << QVariantList{"SMITH", "anna"} << ci << 4;
    QTest::newRow("several fields, one differs") << QStringList{"lastname", "firstname"} << QVariantList{"Smith", "Anna"} << 0 << 0;
    QTest::newRow("integer") << QStringList{"SCORE"} << QVariantList{40} << 0 << 4;
    QTest::newRow("integer given as text") << QStringList{"SCORE"} << QVariantList{"50"} << 0 << 5;
    // char(10) is padded with blanks by the engine, yet "C1" finds it. Rows 4 and 5 both have this
    // code, so 4 is expected.
    QTest::newRow("char without its blanks") << QStringList{"CODE"} << QVariantList{"C1"} << 0 << 4;
    // A null QVariant searches for NULL, unlike an SQL comparison; row 3 is the only one without a
    // code.
    QTest::newRow("null") << QStringList{"CODE"} << QVariantList{QVariant()} << 0 << 3;
    // Text that is no valid id simply finds nothing and raises no error.
    QTest::newRow("id text") << QStringList{"ID"} << QVariantList{"no-such-id"} << ci << 0;
}

void TestFbDataSet::locate()
{
    QFETCH(QStringList, fields);
    QFETCH(QVariantList, values);
    QFETCH(int, options);
    QFETCH(int, foundOrd);
    FbDataSet ds(*m_db);
    openPeople(ds);
    // Starting on the last row shows that the search covers the whole dataset and not just the
    // rows after the current one.
    ds.last();
    const bool found = ds.locate(fields, values, FbDataSet::LocateOptions(options));
    QCOMPARE(found, foundOrd != 0);
    if (found)
        QCOMPARE(ds.fieldByName("ORD").asInteger(), foundOrd);
}

// A failed search must change nothing: neither the row nor the scroll event count.
void TestFbDataSet::locateMissKeepsRow()
{
    FbDataSet ds(*m_db);
    openPeople(ds);
    ds.setRow(2);
    QSignalSpy spy(&ds, &FbDataSet::afterScroll);
    QVERIFY(!ds.locate(QStringLiteral("LASTNAME"), QStringLiteral("Nobody")));
    QCOMPARE(ds.row(), 2);
    QCOMPARE(spy.count(), 0);
}

void TestFbDataSet::postCommitsAtOnce()
{
    FbDataSet ds(*m_db);
    // The parameters come from two places: LASTNAME, PHOTO and OLD_ID are served by the dataset's
    // fields, while STAMP is no field and takes the value given with setParam().
    ds.setUpdateSql(QStringLiteral(
        "update people set lastname = :LASTNAME, photo = :PHOTO, firstname = :STAMP where id = char_to_uuid(:OLD_ID)"));
    ds.setParam(QStringLiteral("STAMP"), QStringLiteral("Stamped"));
    openPeople(ds);
    QVERIFY(ds.locate(QStringLiteral("ORD"), 2));
    const QString id = ds.fieldByName("ID").asString();
    QSignalSpy changed(&ds, &FbDataSet::rowChanged);
    // The length 3 is given because the data starts with a zero byte, which would otherwise end
    // it. Repeating it makes a blob of 15000 bytes with zeros throughout.
    const QByteArray photo = QByteArray("\x00\x01\x02", 3).repeated(5000);
    ds.edit();
    ds.fieldByName("LASTNAME").setValue(QStringLiteral("Петрова"));
    ds.fieldByName("PHOTO").setValue(photo);
    ds.post();
    // The spy was set before edit(), so a single signal covers the two assignments and the post.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(ds.state(), FbDataSet::State::Browse);

    // Another attachment sees only committed rows, so finding the values here proves that post()
    // has ended its transaction.
    FbDatabase other;
    other.attach(m_path);
    FbQuery q(other);
    q.setSql(QStringLiteral("select lastname, firstname, photo from people where id = char_to_uuid(:ID)"));
    q.setParam(QStringLiteral("ID"), id);
    q.execute();
    QCOMPARE(q.fieldByName("LASTNAME").asString(), QStringLiteral("Петрова"));
    QCOMPARE(q.fieldByName("FIRSTNAME").asString(), QStringLiteral("Stamped"));
    QCOMPARE(q.fieldByName("PHOTO").asBytes(), photo);

    ds.close();
    ds.open();
    QVERIFY(ds.locate(QStringLiteral("ID"), id));
    QCOMPARE(ds.fieldByName("LASTNAME").asString(), QStringLiteral("Петрова"));
    QCOMPARE(ds.fieldByName("PHOTO").asBytes(), photo);

    // An update statement needing a value that is neither a field nor a set parameter.
    ds.setUpdateSql(QStringLiteral("update people set lastname = :LASTNAME where id = char_to_uuid(:OLD_ID) and 1 = :MISSING"));
    ds.edit();
    ds.fieldByName("LASTNAME").setValue(QStringLiteral("Петров"));
    try {
        ds.post();
        QFAIL("the missing parameter must be reported");
    } catch (const FbError &e) {
        QVERIFY2(e.text().contains(QLatin1String(":MISSING")), qPrintable(e.text()));
    }
    // The failed post left the row in edit; cancelling brings back the last posted name, not the
    // original one.
    ds.cancel();
    QCOMPARE(ds.fieldByName("LASTNAME").asString(), QStringLiteral("Петрова"));
    // Restores the last name for later tests. FIRSTNAME and PHOTO of this row keep the values
    // posted above.
    ds.setUpdateSql(QStringLiteral("update people set lastname = :LASTNAME where id = char_to_uuid(:OLD_ID)"));
    ds.edit();
    ds.fieldByName("LASTNAME").setValue(QStringLiteral("Петров"));
    ds.post();
}

// A post refused by the engine must lose nothing: the dataset stays in edit with the typed value,
// so the user can correct it or cancel.
void TestFbDataSet::failedPostStaysInEdit()
{
    FbDataSet ds(*m_db);
    ds.setUpdateSql(QStringLiteral("update people set score = :SCORE where id = char_to_uuid(:ID)"));
    openPeople(ds);
    ds.edit();
    ds.fieldByName("SCORE").setValue(-1); // breaks the check constraint
    try {
        ds.post();
        QFAIL("the engine must refuse the row");
    } catch (const FbError &e) {
        QVERIFY2(e.text().contains(QLatin1String("CHECK")), qPrintable(e.text()));
    }
    QCOMPARE(ds.state(), FbDataSet::State::Edit);
    QCOMPARE(ds.fieldByName("SCORE").asInteger(), -1);
    ds.cancel();
    QCOMPARE(ds.fieldByName("SCORE").asInteger(), 10);
    // Moving away from an edited row posts it.
    ds.edit();
    ds.fieldByName("SCORE").setValue(11);
    // next() leaves row 1 and so posts 11; the reopening below starts on row 1 again and reads it
    // from the database.
    ds.next();
    QCOMPARE(ds.state(), FbDataSet::State::Browse);
    ds.close();
    ds.open();
    QCOMPARE(ds.fieldByName("SCORE").asInteger(), 11);
    // Puts the score back to 10 for the tests that follow.
    ds.edit();
    ds.fieldByName("SCORE").setValue(10);
    ds.post();
}

// With no update statement a selected column refuses new values even in edit state, since they
// could not be stored. Client fields live only in memory, so they can still be set and posted.
void TestFbDataSet::withoutUpdateSqlOnlyClientFieldsChange()
{
    FbDataSet ds(*m_db);
    ds.addClientField(QStringLiteral("BOOLEAN_IS_VICTIM"), FbFieldKind::Boolean);
    openPeople(ds);
    ds.edit();
    QVERIFY_THROWS_EXCEPTION(FbError, ds.fieldByName("LASTNAME").setValue(QStringLiteral("X")));
    ds.fieldByName("BOOLEAN_IS_VICTIM").setValue(true);
    ds.post();
    QVERIFY(ds.fieldByName("BOOLEAN_IS_VICTIM").asBoolean());
    QCOMPARE(ds.fieldByName("LASTNAME").asString(), QStringLiteral("Иванов"));
}

// While controls are off, moves and posts raise no signals. Switching them on again raises one
// reset, plus one scroll event if the current row differs from the one before.
void TestFbDataSet::disabledControlsAreQuiet()
{
    FbDataSet ds(*m_db);
    ds.addClientField(QStringLiteral("BOOLEAN_IS_VICTIM"), FbFieldKind::Boolean);
    openPeople(ds);
    ds.setRow(1);
    QSignalSpy scroll(&ds, &FbDataSet::afterScroll);
    QSignalSpy about(&ds, &FbDataSet::aboutToReset);
    QSignalSpy reset(&ds, &FbDataSet::reset);
    QSignalSpy changed(&ds, &FbDataSet::rowChanged);

    // The walk of the journal actions: every row, then back to where it was.
    const int remembered = ds.row();
    ds.disableControls();
    int ticked = 0;
    for (ds.first(); !ds.eof(); ds.next()) {
        ds.edit();
        ds.fieldByName("BOOLEAN_IS_VICTIM").setValue(true);
        ds.post();
        ++ticked;
    }
    ds.setRow(remembered);
    QCOMPARE(scroll.count(), 0);
    QCOMPARE(changed.count(), 0);
    // Calls are counted: this pair is inside the outer one, so its enableControls() must not raise
    // the reset yet.
    ds.disableControls(); // nested
    ds.enableControls();
    QCOMPARE(reset.count(), 0);
    ds.enableControls();
    QCOMPARE(ticked, 5);
    QCOMPARE(about.count(), 1);
    QCOMPARE(reset.count(), 1);
    QCOMPARE(scroll.count(), 0); // back on the same row

    ds.disableControls();
    // Moves from row index 1 to 4, so this time the row at the end differs from the one at the
    // start.
    ds.last();
    ds.enableControls();
    QCOMPARE(scroll.count(), 1); // the row moved while the controls were off
    QCOMPARE(reset.count(), 2);
}

// A select that fails must leave the dataset closed, empty and ready for another opening.
void TestFbDataSet::failedOpenLeavesItClosed()
{
    FbDataSet ds(*m_db);
    QSignalSpy about(&ds, &FbDataSet::aboutToReset);
    QSignalSpy reset(&ds, &FbDataSet::reset);
    ds.setSelectSql(QStringLiteral("select no_such_column from people"));
    QVERIFY_THROWS_EXCEPTION(FbError, ds.open());
    QVERIFY(!ds.isOpen());
    QCOMPARE(ds.recordCount(), 0);
    // Every aboutToReset needs its reset even on failure, or a listener that pairs the two would
    // stay in the middle of a reset.
    QCOMPARE(about.count(), reset.count());
    openPeople(ds);
    QCOMPARE(ds.recordCount(), 5);
}

void TestFbDataSet::selectParams()
{
    FbDataSet ds(*m_db);
    ds.setSelectSql(QStringLiteral("select ord from people where score >= :MIN order by ord"));
    // The name is given in lower case for :MIN, so parameter names ignore case too. Scores 30, 40
    // and 50 pass the limit, which makes three rows.
    ds.setParam(QStringLiteral("min"), 30);
    ds.open();
    QCOMPARE(ds.recordCount(), 3);
    QCOMPARE(ds.fieldByName("ORD").asInteger(), 3);
}

// Rows of further selects follow the first one's; the row filter drops rows before they are
// stored or calculated; setSelectSql forgets both.
void TestFbDataSet::moreSelectsAndRowFilter()
{
    FbDataSet ds(*m_db);
    int calculated = 0;
    ds.addCalcField(QStringLiteral("TWICE"), FbFieldKind::Integer);
    ds.setCalcFieldsHandler([&](FbDataSet &d) {
        ++calculated;
        d.fieldByName(QStringLiteral("TWICE")).setValue(2 * d.fieldByName(QStringLiteral("ORD")).asInteger());
    });
    ds.setSelectSql(QStringLiteral("select ord from people where ord > 3 order by ord"));
    ds.setMoreSelectSql({QStringLiteral("select ord from people where ord = 1"),
                         QStringLiteral("select ord from people where ord = 2")});
    // The filter sees the value of the named column and keeps the row when it returns true; here
    // it drops ord 4.
    ds.setRowFilter(QStringLiteral("ORD"), [](const QVariant &v) { return v.toInt() != 4; });
    ds.open();
    QStringList got;
    for (ds.first(); !ds.eof(); ds.next())
        got << ds.fieldByName(QStringLiteral("ORD")).asString() + QLatin1Char('/') + ds.fieldByName(QStringLiteral("TWICE")).asString();
    // The first select gives 4 and 5, the filter leaves 5, and then 1 and 2 follow in the order of
    // the selects, not sorted by ord.
    QCOMPARE(got, (QStringList{"5/10", "1/2", "2/4"}));
    // Three calls for four rows read: the dropped row never reached the handler.
    QCOMPARE(calculated, 3);
    // The dataset is open at this point, and its further selects cannot be changed.
    QVERIFY_THROWS_EXCEPTION(FbError, ds.setMoreSelectSql({}));

    ds.setSelectSql(QStringLiteral("select ord from people"));
    ds.open();
    // All five rows, ord 4 included and none twice, so the old filter and the further selects are
    // gone.
    QCOMPARE(ds.recordCount(), 5);

    // Selects of other columns are refused and leave the dataset closed.
    ds.setSelectSql(QStringLiteral("select ord from people"));
    // Accepted because setSelectSql() came first; calling it straight on the open dataset would
    // throw as above. The second column makes this select differ from the first, which only open()
    // notices.
    ds.setMoreSelectSql({QStringLiteral("select ord, score from people")});
    QVERIFY_THROWS_EXCEPTION(FbError, ds.open());
    QVERIFY(!ds.isOpen());
}

DB_TEST_MAIN(TestFbDataSet)
#include "tst_fbdataset.moc"
