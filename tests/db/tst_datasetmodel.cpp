/*
 * Checks how DataSetModel shows an FbDataSet to Qt views: columns, captions, display text, tick
 * boxes, resets and the current row. One database with three rows serves the whole class, while a
 * fresh dataset is configured but left closed before each test. A test builds its model on that
 * closed dataset and then opens it, so the model has to pick up columns and rows that appear
 * later. Changes are followed both ways: from model and view to the dataset, and from the dataset
 * back.
 */
#include "DbTestSupport.h"

#include "db/DataSetModel.h"
#include "db/FbDataSet.h"
#include "db/FbDatabase.h"
#include "db/FbQuery.h"

#include <QSignalSpy>
#include <QTableView>

class TestDataSetModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void columnsAndDisplay();
    void tickColumn();
    void onlyFlaggedFieldsAreEditable();
    void reopeningResets();
    void viewFollowsCurrentRow();

private:
    std::unique_ptr<FbDatabase> m_db;
    std::unique_ptr<FbDataSet> m_ds;
};

void TestDataSetModel::initTestCase()
{
    m_db = std::make_unique<FbDatabase>();
    m_db->create(newDbPath(QStringLiteral("model.fdb")));
    FbQuery q(*m_db);
    q.execute(QStringLiteral("create table results (ord integer, lastname varchar(66), processdate timestamp, acptd integer)"));
    q.setSql(QStringLiteral("insert into results values (:ORD, :NAME, :WHEN, :ACPTD)"));
    const char *names[] = {"Иванов", "Петров", "Smith"};
    for (int i = 0; i < 3; ++i) {
        q.setParam(QStringLiteral("ORD"), i + 1);
        q.setParam(QStringLiteral("NAME"), QString::fromUtf8(names[i]));
        q.setParam(QStringLiteral("WHEN"), QDateTime(QDate(2024, 3, 1 + i), QTime(14, 5)));
        // Only the second row gets NULL; the others hold 0 and 2, which columnsAndDisplay() relies
        // on.
        q.setParam(QStringLiteral("ACPTD"), i == 1 ? QVariant() : QVariant(i));
        q.execute();
    }
}

// Runs before each test function. The select returns a constant 0 named like the client field, so
// the Boolean field takes that column's place at index 0 and starts unticked.
void TestDataSetModel::init()
{
    m_ds = std::make_unique<FbDataSet>(*m_db);
    m_ds->addClientField(QStringLiteral("BOOLEAN_IS_VICTIM"), FbFieldKind::Boolean);
    m_ds->setDisplayFormat(QStringLiteral("PROCESSDATE"), QStringLiteral("dd.MM.yyyy hh:mm"));
    m_ds->setSelectSql(QStringLiteral("select 0 as BOOLEAN_IS_VICTIM, ord, lastname, processdate, acptd from results order by ord"));
}

// Drops the dataset after each test, while the database it was built on still exists.
void TestDataSetModel::cleanup()
{
    m_ds.reset();
}

void TestDataSetModel::columnsAndDisplay()
{
    DataSetModel model(m_ds.get());
    QCOMPARE(model.columnCount(), 0);
    m_ds->open();
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.columnCount(), 5);
    QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("LASTNAME"));
    // The caption is set with a lower-case name although the column is LASTNAME: the match ignores
    // case.
    model.setCaption(QStringLiteral("lastname"), QStringLiteral("Тегі"));
    QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Тегі"));
    QCOMPARE(model.data(model.index(1, 2)).toString(), QStringLiteral("Петров"));
    // Row index 1 was stored with day 1 + 1 = 2 March; the format set in init() shapes the text.
    QCOMPARE(model.data(model.index(1, 3)).toString(), QStringLiteral("02.03.2024 14:05"));
    QCOMPARE(model.data(model.index(1, 4)).toString(), QString()); // NULL
    QCOMPARE(model.data(model.index(2, 4)).toString(), QStringLiteral("2"));
    // A text column must give no check state, or a view would draw a box beside the name.
    QVERIFY(!model.data(model.index(0, 2), Qt::CheckStateRole).isValid());
    // Captions are kept by name across a reopening.
    m_ds->close();
    m_ds->open();
    QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Тегі"));
}

void TestDataSetModel::tickColumn()
{
    DataSetModel model(m_ds.get());
    // Set by name while the dataset is closed; the flag must hold once the columns appear.
    model.setFieldEditable(QStringLiteral("BOOLEAN_IS_VICTIM"), true);
    m_ds->open();
    const QModelIndex tick = model.index(2, 0);
    QCOMPARE(model.data(tick, Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    // Without display text a view shows the box alone, with no 0 or false beside it.
    QVERIFY(!model.data(tick, Qt::DisplayRole).isValid());
    QVERIFY(model.flags(tick) & Qt::ItemIsUserCheckable);
    QVERIFY(!(model.flags(tick) & Qt::ItemIsEditable));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QVERIFY(model.setData(tick, Qt::Checked, Qt::CheckStateRole));
    // One signal for the tick, although the current row moves from 0 to 2 in the same call.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(model.data(tick, Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QCOMPARE(m_ds->row(), 2); // ticking a row makes it current, as clicking it does
    QVERIFY(m_ds->fieldByName("BOOLEAN_IS_VICTIM").asBoolean());
    QVERIFY(model.setData(tick, Qt::Unchecked, Qt::CheckStateRole));
    QVERIFY(!m_ds->fieldByName("BOOLEAN_IS_VICTIM").asBoolean());
}

void TestDataSetModel::onlyFlaggedFieldsAreEditable()
{
    DataSetModel model(m_ds.get());
    m_ds->open();
    const QModelIndex tick = model.index(0, 0);
    QVERIFY(!(model.flags(tick) & Qt::ItemIsUserCheckable));
    // A refused change returns false and must also leave the dataset's value as it was.
    QVERIFY(!model.setData(tick, Qt::Checked, Qt::CheckStateRole));
    QVERIFY(!m_ds->fieldByName("BOOLEAN_IS_VICTIM").asBoolean());
    const QModelIndex name = model.index(0, 2);
    QVERIFY(!(model.flags(name) & Qt::ItemIsEditable));
    QVERIFY(!model.setData(name, QStringLiteral("X")));
    QCOMPARE(m_ds->fieldByName("LASTNAME").asString(), QStringLiteral("Иванов"));
}

void TestDataSetModel::reopeningResets()
{
    DataSetModel model(m_ds.get());
    model.setFieldEditable(QStringLiteral("BOOLEAN_IS_VICTIM"), true);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    m_ds->open();
    QCOMPARE(resets.count(), 1);
    model.setData(model.index(0, 0), Qt::Checked, Qt::CheckStateRole);
    m_ds->close();
    m_ds->open();
    // Opening, closing and opening again give one reset each: 1 + 1 + 1 = 3.
    QCOMPARE(resets.count(), 3);
    QCOMPARE(model.data(model.index(0, 0), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    // Changes made with the controls off show after one reset.
    m_ds->disableControls();
    m_ds->setSelectSql(QStringLiteral("select ord from results where ord = 1"));
    m_ds->open();
    QCOMPARE(resets.count(), 3);
    m_ds->enableControls();
    // Both the new select and the opening happened in silence; switching the controls on reports
    // them together.
    QCOMPARE(resets.count(), 4);
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.columnCount(), 2); // ORD, then the client field that no column replaced
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("BOOLEAN_IS_VICTIM"));
}

void TestDataSetModel::viewFollowsCurrentRow()
{
    DataSetModel model(m_ds.get());
    QTableView view;
    view.setModel(&model);
    // Comes after setModel(), which gives the view a new selection model.
    model.attachView(&view);
    m_ds->open();
    QCOMPARE(view.currentIndex().row(), 0);
    // The dataset moves: the view follows.
    QVERIFY(m_ds->locate(QStringLiteral("LASTNAME"), QStringLiteral("Smith")));
    QCOMPARE(view.currentIndex().row(), 2);
    // The user picks a row in the view: the dataset follows and raises its scroll event.
    QSignalSpy scroll(m_ds.get(), &FbDataSet::afterScroll);
    view.setCurrentIndex(model.index(1, 2));
    QCOMPARE(m_ds->row(), 1);
    // Exactly one event shows that view and dataset do not keep answering each other's move.
    QCOMPARE(scroll.count(), 1);
    QCOMPARE(view.currentIndex().column(), 2);
    // Moving the dataset changes only the view's row; the column the user picked, 2, stays.
    m_ds->next();
    QCOMPARE(view.currentIndex().row(), 2);
    QCOMPARE(view.currentIndex().column(), 2);
    // After a reopening the view is on the dataset's first row again.
    m_ds->close();
    m_ds->open();
    QCOMPARE(view.currentIndex().row(), 0);
}

DB_TEST_MAIN(TestDataSetModel)
#include "tst_datasetmodel.moc"
