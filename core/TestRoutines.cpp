// Test variants and examinees: the tests list, the levels, variants, tasks and sections of
// the chosen test, and the lists of examinees with their search and registration.
#include "unitConnector.h"
#include "unitFireBird.h"
#include "unitSettings.h"

#include <QStringList>

namespace {

// A text placed between apostrophes in a statement: every apostrophe doubled, so the value
// can never end its literal early.
QString SqlText(const QString &text)
{
    QString doubled = text;
    doubled.replace(QLatin1Char('\''), QStringLiteral("''"));
    return doubled;
}

QString Quoted(const QString &text)
{
    return QLatin1Char('\'') + SqlText(text) + QLatin1Char('\'');
}

// The test's variant groups as a list for "in (...)": the stored text with its braces
// removed is a comma-separated list of quoted id texts. The stored text comes from an
// imported variant file, so it is not pasted into the statement as it stands: each item is
// taken out of its apostrophes and quoted again, which keeps a malformed file from changing
// the statement. Ids compare with uuid_to_char, which gives upper case. Empty when the
// test names no group.
QString TestGroupList(const QString &TestId)
{
    FbQuery *q = dtmdFireBird->Query;
    if (q->isOpen())
        q->close();
    q->execute(QStringLiteral("select maketingroupids from tbtest where tbtest.id = char_to_uuid(") + Quoted(TestId)
               + QStringLiteral(")"));
    QString ids = q->eof() ? QString() : q->fieldByName(QStringLiteral("maketingroupids")).asString();
    q->close();

    ids.remove(QLatin1Char('}'));
    ids.remove(QLatin1Char('{'));
    QStringList items;
    const QStringList parts = ids.split(QLatin1Char(','));
    for (QString item : parts) {
        item = item.trimmed();
        if (item.size() >= 2 && item.startsWith(QLatin1Char('\'')) && item.endsWith(QLatin1Char('\'')))
            item = item.mid(1, item.size() - 2).trimmed();
        if (!item.isEmpty())
            items << Quoted(item.toUpper());
    }
    return items.join(QStringLiteral(", "));
}

void Bind(DataSource *source, FbDataSet *ds)
{
    if (source)
        source->setDataSet(ds);
}

void Reopen(FbDataSet *ds, const QString &sql)
{
    if (ds->isOpen())
        ds->close();
    ds->setSelectSql(sql);
    ds->open(); // fetches every row
}

} // namespace

QString UuidSqlExpr(const QString &IdText)
{
    if (IdText.trimmed().isEmpty())
        return QStringLiteral(" null ");
    return QStringLiteral(" char_to_uuid('") + SqlText(IdText) + QStringLiteral("') ");
}

void ReopenTestList()
{
    TdtmdFireBird *dm = dtmdFireBird;
    if (!dm->fbtbTest->isOpen())
        dm->fbtbTest->open();
    Reopen(dm->fbdsTestList, QStringLiteral("select * from VWTESTLIST ") + TestListOrder);
}

void LoadTestLevels(const QString &TestId)
{
    TdtmdFireBird *dm = dtmdFireBird;
    const QString groups = TestGroupList(TestId);
    // Without groups the list stays empty; no statement with an empty id list is sent.
    const QString where = groups.isEmpty()
        ? QStringLiteral("(1 = 0)")
        : QStringLiteral("tblevel.id in ( \n"
                         "select tbmaketingroup.levelid from tbmaketingroup where uuid_to_char(tbmaketingroup.id) in \n"
                         "(") + groups + QStringLiteral("))");
    const QString sql =
        QStringLiteral("select uuid_to_char(tblevel.id) as id, tblevel.code, (tblevel.code || ' - ' || tblevel.namekaz) as namekaz, \n"
                       "(tblevel.code || ' - ' || tblevel.namerus) as namerus from tblevel where ")
        + where + QStringLiteral(" order by tblevel.code;");
    Reopen(dm->fbtbLevel, sql);
    if (formConnector)
        Bind(formConnector->dtsrLevel, dm->fbtbLevel);
}

void LoadTestMakets(const QString &TestId)
{
    TdtmdFireBird *dm = dtmdFireBird;
    const QString groups = TestGroupList(TestId);
    const QString groupCondition = groups.isEmpty()
        ? QStringLiteral("(1 = 0)")
        : QStringLiteral("(uuid_to_char(tbmaketingroup.id) in (") + groups + QStringLiteral("))");
    const QString sql = QStringLiteral("select uuid_to_char(id) as id, code from TBMAKET where MAKETGROUPID in "
                                       "(select tbmaketingroup.id from tbmaketingroup where ")
        + groupCondition + QStringLiteral(" and (uuid_to_char(tbmaketingroup.levelid) = ") + Quoted(CurLevelId)
        + QStringLiteral(")) order by code");
    Reopen(dm->fbtbMaket, sql);
}

void LoadMaketTasks()
{
    TdtmdFireBird *dm = dtmdFireBird;
    const QString maket = Quoted(CurMaketId);
    const QStringList tasks{
        QStringLiteral("select "),
        QStringLiteral("uuid_to_char(tbtesttask.id) as id, cast(tbtesttask.num as int) as tasknum, tbtesttask.keyanswer, "
                       "tbtesttask.question, tbtesttask.answera,"),
        QStringLiteral("tbtesttask.answerb, tbtesttask.answerc, tbtesttask.answerd, tbtesttask.answere, "
                       "tbtesttask.questionending, uuid_to_char(tbtesttask.groupid) as groupid, "),
        QStringLiteral("tbtestmaterial.contenttype, tbtestmaterial.content, uuid_to_char(tbtestmaterial.id) as testmaterialid"),
        QStringLiteral("from tbmaketoftask inner join tbtesttask on (tbmaketoftask.testtaskid = tbtesttask.id)"),
        QStringLiteral("left outer join tbtestmaterial on (tbtesttask.testmaterialid = tbtestmaterial.id)"),
        QStringLiteral("where tbmaketoftask.maketid = char_to_uuid(") + maket + QStringLiteral(")"),
        QStringLiteral("order by uuid_to_char(tbtesttask.groupid), tasknum"),
    };
    Reopen(dm->fbtbTestTask, tasks.join(QLatin1Char('\n')));
    if (formConnector)
        Bind(formConnector->dtsrTestTask, dm->fbtbTestTask);

    const QStringList groups{
        QStringLiteral("select uuid_to_char(ID) as ID from TBGROUP inner join"),
        QStringLiteral("  (select tbtesttask.groupid from tbtesttask"),
        QStringLiteral("  inner join tbmaketoftask on (tbtesttask.id = tbmaketoftask.testtaskid)"),
        QStringLiteral("  inner join tbmaket on (tbmaketoftask.maketid = tbmaket.id)"),
        QStringLiteral("where tbmaket.id = char_to_uuid(") + maket + QStringLiteral(")"),
        QStringLiteral("  group by tbtesttask.groupid) temptable on (TBGROUP.id = temptable.groupid)"),
        QStringLiteral("order by TBGROUP.code"),
    };
    Reopen(dm->fbtbGroup, groups.join(QLatin1Char('\n')));
    if (formConnector)
        Bind(formConnector->dtsrGroup, dm->fbtbGroup);
}

void OpenMemberLists()
{
    TdtmdFireBird *dm = dtmdFireBird;
    for (FbDataSet *ds : {dm->fbtbMember, dm->fbtbCategory, dm->fbtbRegion})
        if (!ds->isOpen())
            ds->open();
}

void FindMember(const QString &LastName, const QString &FirstName, const QString &Passwd, bool UsePasswd, QString &Id)
{
    FbDataSet *members = dtmdFireBird->fbtbMember;
    const bool found = UsePasswd
        ? members->locate({QStringLiteral("lastname"), QStringLiteral("firstname"), QStringLiteral("passwd")},
                          {LastName, FirstName, Passwd}, FbDataSet::CaseInsensitive)
        : members->locate({QStringLiteral("lastname"), QStringLiteral("firstname")}, {LastName, FirstName},
                          FbDataSet::CaseInsensitive);
    Id = found ? members->fieldByName(QStringLiteral("ID")).asString() : QString();
}

void RegisterMember(const QString &Id, const QString &LastName, const QString &FirstName, const QString &RegionText,
                    const QString &CategoryText, const QString &Passwd)
{
    TdtmdFireBird *dm = dtmdFireBird;
    const QString keyField = CurrentLanguage == QLatin1String("Kazakh") ? QStringLiteral("CODEKAZ")
                                                                        : QStringLiteral("CODERUS");
    auto refExpr = [&keyField](FbDataSet *list, const QString &text) {
        if (list->isOpen() && list->locate(keyField, text, FbDataSet::CaseInsensitive))
            return QStringLiteral("char_to_uuid(") + Quoted(list->fieldByName(QStringLiteral("ID")).asString())
                + QStringLiteral(")");
        return QStringLiteral("NULL");
    };
    const QString regionExpr = refExpr(dm->fbtbRegion, RegionText);
    const QString categoryExpr = refExpr(dm->fbtbCategory, CategoryText);

    FbQuery *q = dm->Query;
    if (q->isOpen())
        q->close();
    // The names and the password travel as parameters: the engine gets them as typed.
    q->setSql(QStringLiteral("insert into tsmember (id, lastname, firstname, passwd, categoryid, regionid) values (char_to_uuid(")
              + Quoted(Id) + QStringLiteral("), :LASTNAME, :FIRSTNAME, :PASSWD, ") + categoryExpr + QStringLiteral(", ")
              + regionExpr + QStringLiteral(");"));
    q->setParam(QStringLiteral("LASTNAME"), LastName);
    q->setParam(QStringLiteral("FIRSTNAME"), FirstName);
    q->setParam(QStringLiteral("PASSWD"), Passwd);
    q->execute();

    dm->fbtbMember->close();
    OpenMemberLists();
    dm->fbtbMember->locate(QStringLiteral("ID"), Id, FbDataSet::CaseInsensitive);
}
