// The tests page of the main window: the tests grid, the choice of the current test, the
// start button, the open/close toggle, the sort by title click and the sound check.
#include "unitUserData.h"

#include "GridLook.h"
#include "Messages.h"
#include "audio/AudioOut.h"
#include "audio/Mp3In.h"
#include "db/DataSetModel.h"
#include "testing/unitMain.h"
#include "ui_formUserData.h"
#include "unitConnector.h"
#include "unitFireBird.h"
#include "unitLang.h"
#include "unitSettings.h"

#include <QFileInfo>
#include <QHeaderView>

namespace {

// In capitals because SetupTestGrid compares them with upper-cased field names.
const QString kTestId = QStringLiteral("TESTID");
const QString kMaketId = QStringLiteral("MAKETID");

bool isKazakh()
{
    return CurrentLanguage == QLatin1String("Kazakh");
}

// Asked of the data source at each call and not kept, since the source can be bound to another
// dataset.
FbDataSet *testList()
{
    return formConnector->dtsrTestList->dataSet();
}

} // namespace

// Gives the grid a new model when the source's dataset has changed. The model parameter refers to
// m_testModel or m_resultModel itself, so the methods that read those members see the replacement,
// or null while the source has no dataset. With the dataset unchanged, the model and its
// connections stay as they are.
void TformUserData::BindGrid(QTableView *grid, DataSource *source, DataSetModel *&model)
{
    if (model && model->dataSet() == source->dataSet())
        return;
    delete model;
    model = nullptr;
    if (!source->dataSet())
        return;
    model = new DataSetModel(source->dataSet(), grid);
    grid->setModel(model);
    model->attachView(grid);
    StyleDataGrid(grid);
    // A reload resets the grid's columns, so their set-up is put back after every reset.
    if (grid == m_ui->sDBGrid1) {
        connect(model, &QAbstractItemModel::modelReset, this, &TformUserData::SetupTestGrid);
    } else {
        model->setFieldEditable(QStringLiteral("BOOLEAN_IS_VICTIM"), true);
        connect(model, &QAbstractItemModel::modelReset, this, &TformUserData::SetupResultGrid);
    }
    // A data source bound to another dataset takes its grid along.
    disconnect(source, &DataSource::dataSetChanged, this, nullptr);
    // The disconnect above keeps this to one connection per source; without it every rebind would
    // add another. The member to replace is picked from the grid, as in the first call.
    connect(source, &DataSource::dataSetChanged, this, [this, grid, source] {
        BindGrid(grid, source, grid == m_ui->sDBGrid1 ? m_testModel : m_resultModel);
    });
}

// Runs after each model reset and directly after a sort or a change of state. Columns are found by
// field name, so their order in the query does not matter. Hiding a column leaves its field
// readable: TESTID, MAKETID and OPENID are hidden here but used by the button handlers.
void TformUserData::SetupTestGrid()
{
    DataSetModel *model = m_testModel;
    if (!model)
        return;
    FbDataSet *ds = model->dataSet();
    QTableView *grid = m_ui->sDBGrid1;
    // Any language but Kazakh shows the Russian variant of the language-dependent columns.
    const bool kazakh = isKazakh();
    for (int c = 0; c < ds->fieldCount(); ++c) {
        const QString f = ds->field(c).name().toUpper();
        const bool hidden = f == kTestId || f == kMaketId || f == QLatin1String("OPENID") || f == QLatin1String("MAKETNUM")
                            || f == QLatin1String("LEVELID") || f == QLatin1String("LEVELCODE")
                            || (f == QLatin1String("LEVELNAMERUS") && kazakh)
                            || (f == QLatin1String("LEVELNAMEKAZ") && !kazakh);
        grid->setColumnHidden(c, hidden);

        if (f == QLatin1String("TESTTYPEKAZ") || f == QLatin1String("TESTTYPERUS")) {
            grid->setColumnWidth(c, 190);
            model->setCaption(f, GlobalTexts.value(QStringLiteral("dgb1_TESTTYPE")));
            // Hidden when the column's language is not the current one. Under Kazakh, TESTTYPEKAZ
            // gives true != true, so it shows, and TESTTYPERUS gives false != true, so it is
            // hidden.
            grid->setColumnHidden(c, (f == QLatin1String("TESTTYPEKAZ")) != kazakh);
        } else if (f == QLatin1String("TESTNAME")) {
            grid->setColumnWidth(c, 250);
            model->setCaption(f, GlobalTexts.value(QStringLiteral("dgb1_TESTNAME")));
        } else if (f == QLatin1String("LEVELNAMEKAZ") || f == QLatin1String("LEVELNAMERUS")) {
            grid->setColumnWidth(c, 190);
            model->setCaption(f, GlobalTexts.value(QStringLiteral("dgb1_LEVELNAME")));
        } else if (f == QLatin1String("OPENEDKAZ") || f == QLatin1String("OPENEDRUS")) {
            grid->setColumnWidth(c, 150);
            model->setCaption(f, GlobalTexts.value(QStringLiteral("dgb1_OPENED")));
            grid->setColumnHidden(c, (f == QLatin1String("OPENEDKAZ")) != kazakh);
        }
    }
    ShowSortMarker(grid, model, m_testSortField, m_testSortMarker);
    KeepCurrentCellShown(grid);
}

// Copies the current row into the Cur... values step by step, loading the levels and then the
// makets of the test and stopping with a message when either list is empty. Values set before a
// failed step stay: without makets, CurTestId and CurLevelId are already new while CurMaketId is
// still the earlier one. A caller must therefore not go on after false.
bool TformUserData::SelectCurrentTest()
{
    FbDataSet *list = testList();
    if (!list->isOpen())
        list->open();
    // Without a row there is no test to choose.
    if (list->isEmpty()) {
        Messages::Show(QStringLiteral("NoFoundTest"), QStringLiteral("Attention"), MsgBox::Icon::Warning);
        return false;
    }
    CurTestId = list->fieldByName(kTestId).asString();

    LoadTestLevels(CurTestId);
    if (formConnector->dtsrLevel->dataSet()->recordCount() == 0) {
        Messages::Show(QStringLiteral("WantNewMaket"), QStringLiteral("Attention"), MsgBox::Icon::Warning);
        return false;
    }
    CurLevelId = list->fieldByName(QStringLiteral("LEVELID")).asString();
    CurLevelName = list->fieldByName(isKazakh() ? QStringLiteral("LEVELNAMEKAZ") : QStringLiteral("LEVELNAMERUS")).asString();

    LoadTestMakets(CurTestId);
    if (formConnector->dtsrMaket->dataSet()->recordCount() == 0) {
        Messages::Show(QStringLiteral("NoFoundTest"), QStringLiteral("Attention"), MsgBox::Icon::Warning);
        return false;
    }
    CurMaketId = list->fieldByName(kMaketId).asString();
    CurTestName = list->fieldByName(QStringLiteral("TESTNAME")).asString();
    return true;
}

void TformUserData::sButton1Click()
{
    FbDataSet *list = testList();
    if (list->fieldByName(QStringLiteral("OPENID")).asString() != QLatin1String("T")) {
        Messages::Show(QStringLiteral("CanNotLoadClosed"), QStringLiteral("Attention"), MsgBox::Icon::Information);
        return;
    }
    // A test is never started with the ids of an earlier choice or with none at all.
    if (!SelectCurrentTest())
        return;
    LoadMaketTasks();
    // Returns only when the test window closes, so the journal loaded below can include the result
    // just made. The empty dates load it without a date filter.
    formMain->exec();
    m_ui->sPageControl1->setCurrentWidget(m_ui->tbshResultList);
    LoadTestResultList(QString(), QString(), QString());
    // The start button is out of view now: the focus goes to the journal that shows the result.
    activateWindow();
    m_ui->sDBGrid2->setFocus(Qt::OtherFocusReason);
}

void TformUserData::btnChangeTestStateClick()
{
    FbDataSet *list = testList();
    // With no row there is no test to open or close.
    if (!list->isOpen() || list->isEmpty())
        return;
    // The quotes are part of the text because it is pasted into the statement as an SQL literal.
    // Any state other than T turns into T.
    const QString state = list->fieldByName(QStringLiteral("OPENID")).asString() == QLatin1String("T")
                              ? QStringLiteral("'F'")
                              : QStringLiteral("'T'");
    // Row number, key and id are read now, since the list is closed below and its current row is
    // lost with it.
    const int row = list->row();
    const QVariantList key{list->fieldByName(kTestId).value(), list->fieldByName(kMaketId).value()};
    const QString testId = list->fieldByName(kTestId).asString();
    {
        ControlsSuspended suspended(list);
        FbQuery *q = dtmdFireBird->Query;
        if (q->isOpen())
            q->close();
        q->setSql(QStringLiteral("update tbtest set opened = ") + state + QStringLiteral(" where id = char_to_uuid('")
                  + testId + QStringLiteral("')"));
        q->execute();

        // The list still holds the rows read before the update, so it is closed and read again to
        // show the new state.
        dtmdFireBird->fbtbTest->close();
        list->close();
        ReopenTestList();
        RestoreRow(testList(), {kTestId, kMaketId}, key, row);
    }
    SetupTestGrid();
}

// Sorts by reading the list again in a new order, which NextTestListOrder works out from the
// present order and the clicked field, along with the marker to show. The current test is then
// found again by its key, since its row number may have changed.
void TformUserData::sDBGrid1TitleClick(int column)
{
    DataSetModel *model = m_testModel;
    if (!model || column < 0 || column >= model->dataSet()->fieldCount())
        return;
    FbDataSet *list = model->dataSet();
    const QString field = list->field(column).name();
    const int row = list->row();
    QVariantList key;
    // A negative row means there is no current record: no key is read and no row is restored.
    if (row >= 0)
        key = {list->fieldByName(kTestId).value(), list->fieldByName(kMaketId).value()};

    {
        ControlsSuspended suspended(list);
        SortMarker marker;
        TestListOrder = NextTestListOrder(TestListOrder, field.toLower(), marker);
        m_testSortField = field;
        m_testSortMarker = marker;
        ReopenTestList();
        if (row >= 0)
            RestoreRow(testList(), {kTestId, kMaketId}, key, row);
    }
    // Called after the block, when the list is reopened and the new sort field and marker are set,
    // so that the title shows them.
    SetupTestGrid();
}

void TformUserData::sBitBtn3Click()
{
    const QString file = AppDir + QStringLiteral("Sample.mp3");
    // A click while the sample is playing is ignored, so the file name is not changed under a
    // running output.
    if (!QFileInfo::exists(file) || DSAudioOut1->Status() == AudioOut::Playing)
        return;
    MP3In1->setFileName(file);
    // A failure to play shows nothing: the user hears that the sound does not work.
    (void)DSAudioOut1->Run();
}

void TformUserData::ShowSortMarker(QTableView *grid, DataSetModel *model, const QString &field, SortMarker marker)
{
    QHeaderView *h = grid->horizontalHeader();
    // The column is looked up by name at each call, as its position may differ after a reload. An
    // empty field gives -1, which hides the marker.
    const int c = field.isEmpty() ? -1 : model->columnOf(field);
    if (c < 0 || marker == SortMarker::None) {
        h->setSortIndicatorShown(false);
        return;
    }
    h->setSortIndicatorShown(true);
    h->setSortIndicator(c, marker == SortMarker::Ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

// Goes back to the record with the given key or, if it is gone, to the nearest row still there.
// The values in key must be in the order of keyFields.
void TformUserData::RestoreRow(FbDataSet *ds, const QStringList &keyFields, const QVariantList &key, int row)
{
    if (!ds->isOpen() || ds->isEmpty())
        return;
    if (!key.isEmpty() && ds->locate(keyFields, key))
        return;
    // Row 7 of a list that now has 5 records becomes 4, the last one, and -1 becomes 0. The check
    // for an empty list above keeps the upper bound from being -1.
    ds->setRow(qBound(0, row, ds->recordCount() - 1));
}
