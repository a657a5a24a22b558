// The results journal of the main window: loading it for the role, its columns, the date
// filter, the sort and select-all by title click, and the two selections of results that
// the journal's actions work on.
#include "unitUserData.h"

#include "GridLook.h"
#include "Messages.h"
#include "Notices.h"
#include "db/DataSetModel.h"
#include "ui_formUserData.h"
#include "unitConnector.h"
#include "unitFireBird.h"
#include "unitLang.h"
#include "unitSettings.h"

#include <QHeaderView>
#include <QStyledItemDelegate>

namespace {

const QString kTick = QStringLiteral("BOOLEAN_IS_VICTIM");
const QString kResultId = QStringLiteral("RESULTID");

FbDataSet *journal()
{
    return formConnector->dtstTestResult->dataSet();
}

// Column set-up of the journal, by field: width, caption key, centred cells.
struct JournalColumn
{
    const char *field;
    int width;
    const char *captionKey;
    bool centred;
};
const JournalColumn kJournalColumns[] = {
    {"BOOLEAN_IS_VICTIM", 70, "dgb2_BOOLEAN_IS_VICTIM", false},
    {"LASTNAME", 150, "dgb2_LASTNAME", false},
    {"FIRSTNAME", 150, "dgb2_FIRSTNAME", false},
    {"PROCESSDATE", 150, "dgb2_PROCESSDATE", false},
    {"TESTTYPEKAZ", 250, "dgb2_TESTTYPE", false},
    {"TESTTYPERUS", 250, "dgb2_TESTTYPE", false},
    {"TESTNAME", 250, "dgb2_TESTNAME", false},
    {"BALL1", 110, "dgb2_BALL1", true},
    {"BALL2", 280, "dgb2_BALL2", true},
    {"BALL3", 100, "dgb2_BALL3", true},
    {"BALLALL", 110, "dgb2_BALLALL", true},
    {"RECOMENDKAZ", 190, "dgb2_RECOMEND", false},
    {"RECOMENDRUS", 190, "dgb2_RECOMEND", false},
    {"ACPTD", 100, "dgb2_ACPTD", false},
};

const char *const kHiddenJournalFields[] = {"MEMBERID", "RESULTID", "MAKETNUM", "LEVELCODE", "LEVELNAMEKAZ",
                                            "LEVELNAMERUS", "BALLPRO1", "BALLPRO2", "BALLPRO3", "ISLOCAL"};

bool isHiddenJournalField(const QString &f)
{
    for (const char *h : kHiddenJournalFields)
        if (f == QLatin1String(h))
            return true;
    return false;
}

// The column of a field shown in one language only: the Kazakh one under Kazakh, the
// Russian one under any other language.
bool hiddenByLanguage(const QString &f)
{
    const bool kazakh = CurrentLanguage == QLatin1String("Kazakh");
    if (f == QLatin1String("TESTTYPEKAZ") || f == QLatin1String("RECOMENDKAZ"))
        return !kazakh;
    if (f == QLatin1String("TESTTYPERUS") || f == QLatin1String("RECOMENDRUS"))
        return kazakh;
    return false;
}

bool isTicked(FbDataSet *ds)
{
    return ds->fieldByName(kTick).asBoolean();
}

void setTick(FbDataSet *ds, bool on)
{
    ds->edit();
    ds->fieldByName(kTick).setValue(on);
    ds->post();
}

int tagOf(const QObject *o)
{
    return o->property("Tag").toInt();
}

} // namespace

void TformUserData::LoadTestResultList(const QString &DateBeg, const QString &DateEnd, const QString &ResList)
{
    dtmdFireBird->fbdsTestResult->setDisplayFormat(QStringLiteral("PROCESSDATE"), QStringLiteral("dd.MM.yyyy hh:mm AP"));
    OpenTestResults(CurrentMemberId, DateBeg, DateEnd, ResList);
    // A reload clears every tick, so the select-all toggle's next click ticks again.
    m_ui->sDBGrid2->setProperty("Tag", 0);
    SetupResultGrid();
}

void TformUserData::SetupResultGrid()
{
    DataSetModel *model = m_resultModel;
    if (!model)
        return;
    FbDataSet *ds = model->dataSet();
    QTableView *grid = m_ui->sDBGrid2;
    for (int c = 0; c < ds->fieldCount(); ++c) {
        const QString f = ds->field(c).name().toUpper();
        grid->setColumnHidden(c, isHiddenJournalField(f) || hiddenByLanguage(f));
        grid->setItemDelegateForColumn(c, nullptr);
        for (const JournalColumn &jc : kJournalColumns) {
            if (f != QLatin1String(jc.field))
                continue;
            grid->setColumnWidth(c, jc.width);
            model->setCaption(f, GlobalTexts.value(QString::fromLatin1(jc.captionKey)));
            // The tick title says how all rows are ticked and unticked, by mouse and by keys.
            if (f == kTick)
                model->setTitleTip(f, Notices::Text("JournalTickAll"));
            if (jc.centred)
                grid->setItemDelegateForColumn(c, m_centredCells);
        }
    }
    // The result storage puts the journal back to newest first without a click; the title
    // of an earlier click then no longer tells the order and loses its marker.
    if (ResultListOrder != m_resultSortOrder) {
        m_resultSortField.clear();
        m_resultSortMarker = SortMarker::None;
        m_resultSortOrder = ResultListOrder;
    }
    ShowSortMarker(grid, model, m_resultSortField, m_resultSortMarker);
    KeepCurrentCellShown(grid);
}

void TformUserData::ReapplyDateFilter()
{
    if (tagOf(m_ui->sGroupBox1) == 1)
        sButton9Click();
    else
        sButton10Click();
}

void TformUserData::sButton9Click()
{
    m_ui->sGroupBox1->setProperty("Tag", 1);
    LoadTestResultList(m_ui->sDateEdit1->date().toString(QStringLiteral("yyyy-MM-dd")),
                       m_ui->sDateEdit2->date().toString(QStringLiteral("yyyy-MM-dd")), QString());
}

void TformUserData::sButton10Click()
{
    m_ui->sGroupBox1->setProperty("Tag", 0);
    LoadTestResultList(QString(), QString(), QString());
}

void TformUserData::sDateEdit1Change()
{
    if (m_ui->sDateEdit2->date() < m_ui->sDateEdit1->date())
        m_ui->sDateEdit2->setDate(m_ui->sDateEdit1->date());
}

void TformUserData::sDateEdit2Change()
{
    if (m_ui->sDateEdit2->date() < m_ui->sDateEdit1->date())
        m_ui->sDateEdit1->setDate(m_ui->sDateEdit2->date());
}

void TformUserData::sDBGrid2TitleClick(int column)
{
    DataSetModel *model = m_resultModel;
    if (!model || column < 0 || column >= model->dataSet()->fieldCount())
        return;
    FbDataSet *ds = model->dataSet();
    const QString field = ds->field(column).name();
    const int row = ds->row();

    if (field.compare(kTick, Qt::CaseInsensitive) == 0) {
        // The select-all toggle follows the ticks: it unticks every row when every row is
        // ticked, and ticks every row otherwise (after a reload, after a report, after ticks
        // set one by one), so its click never leaves the ticks as they were.
        bool on = false;
        {
            ControlsSuspended suspended(ds);
            for (ds->first(); !ds->eof() && !on; ds->next())
                on = !isTicked(ds);
            if (row >= 0)
                ds->setRow(row);
        }
        TickAllResults(on);
        return;
    }

    const QVariant key = row >= 0 ? ds->fieldByName(kResultId).value() : QVariant();
    {
        ControlsSuspended suspended(ds);
        SortMarker marker;
        ResultListOrder = NextResultListOrder(ResultListOrder, field.toLower(), marker);
        m_resultSortField = field;
        m_resultSortMarker = marker;
        m_resultSortOrder = ResultListOrder;
        ReapplyDateFilter();
        if (row >= 0)
            RestoreRow(journal(), {kResultId}, {key}, row);
    }
}

void TformUserData::TickAllResults(bool on)
{
    DataSetModel *model = m_resultModel;
    if (!model)
        return;
    FbDataSet *ds = model->dataSet();
    const int row = ds->row();
    {
        ControlsSuspended suspended(ds);
        for (ds->first(); !ds->eof(); ds->next())
            if (isTicked(ds) != on)
                setTick(ds, on);
        if (row >= 0)
            ds->setRow(row);
    }
    m_ui->sDBGrid2->setProperty("Tag", on ? 1 : 0);
    // Ticks sort nothing: the sort marker stays where it was.
    ShowSortMarker(m_ui->sDBGrid2, model, m_resultSortField, m_resultSortMarker);
}

void TformUserData::CollectSelectedResults(bool AsUuid, QString &ResList)
{
    ResList.clear();
    FbDataSet *ds = journal();
    if (!ds->isOpen())
        return;
    auto item = [AsUuid](const QString &id) {
        return AsUuid ? QStringLiteral(", char_to_uuid('") + id + QStringLiteral("')")
                      : QStringLiteral(", '") + id + QStringLiteral("'");
    };
    QString list;
    const int row = ds->row();
    ControlsSuspended suspended(ds);
    for (ds->first(); !ds->eof(); ds->next()) {
        const bool reportable = ds->fieldByName(QStringLiteral("ACPTD")).asString() == QLatin1String("1")
                                || ds->fieldByName(QStringLiteral("ISLOCAL")).asString() == QLatin1String("1");
        if (isTicked(ds) && reportable)
            list += item(ds->fieldByName(kResultId).asString());
    }
    // Without a qualifying tick, the current local result is taken.
    if (list.isEmpty() && row >= 0) {
        ds->setRow(row);
        if (ds->fieldByName(QStringLiteral("ISLOCAL")).asString() == QLatin1String("1"))
            list += item(ds->fieldByName(kResultId).asString());
    }
    if (list.isEmpty()) {
        if (row >= 0)
            ds->setRow(row);
        return;
    }
    list.remove(0, 2);
    // Every listed row shows ticked, the current local row taken without a tick included.
    for (ds->first(); !ds->eof(); ds->next()) {
        if (!isTicked(ds) && list.contains(ds->fieldByName(kResultId).asString()))
            setTick(ds, true);
    }
    ds->setRow(row);
    ResList = list;
}

bool TformUserData::CollectTickedResults(QString &ResList, QString &MemberList, int &Count)
{
    ResList.clear();
    MemberList.clear();
    Count = 0;
    FbDataSet *ds = journal();
    if (ds->isOpen() && !ds->isEmpty()) {
        const int row = ds->row();
        ControlsSuspended suspended(ds);
        for (ds->first(); !ds->eof(); ds->next()) {
            if (!isTicked(ds))
                continue;
            ResList += QStringLiteral(", '") + ds->fieldByName(kResultId).asString() + QLatin1Char('\'');
            MemberList += QStringLiteral(", '") + ds->fieldByName(QStringLiteral("MEMBERID")).asString() + QLatin1Char('\'');
            ++Count;
        }
        ds->setRow(row);
    }
    if (ResList.isEmpty()) {
        Messages::Show(QStringLiteral("ResultNotSelected"), QStringLiteral("Attention"), MsgBox::Icon::Information);
        return false;
    }
    ResList.remove(0, 2);
    MemberList.remove(0, 2);
    return true;
}
