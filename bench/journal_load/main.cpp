// Reloads the results journal of the main window (LoadTestResultList: the journal query, the
// fetch of every row and the grid's column set-up) over 100 000 stored results, then runs the
// same statement through isql-fb with its output thrown away; prints both times and their
// ratio. Runs in temporary folders of its own, with the shipped database from the build
// folder. Usage: bench_journal_load [results]
#include "admin/ProgramObjects.h"
#include "admin/unitUserData.h"
#include "core/unitConnector.h"
#include "core/unitFireBird.h"
#include "core/unitLang.h"
#include "core/unitSettings.h"
#include "db/DataSetModel.h"
#include "db/FbError.h"
#include "db/FbStatement.h"
#include "MsgBox.h"

#include "IsqlComparison.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

// Members with names and results spread over three years, a fifth of them local.
static void fillResults(int results)
{
    FbTransaction tr(dtmdFireBird->Connection);
    FbStatement st(dtmdFireBird->Connection);
    st.prepare(tr, QStringLiteral(
                       "execute block as declare i integer = 0; begin"
                       " while (i < 1000) do begin"
                       " insert into tsmember (id, lastname, firstname) values"
                       " (char_to_uuid(lpad(:i, 8, '0') || '-0000-4000-8000-000000000000'), 'Lastname ' || :i, 'Firstname ' || :i);"
                       " i = i + 1; end"
                       " i = 0;"
                       " while (i < %1) do begin"
                       " insert into tsresult (id, memberid, maketnum, levelid, ball1, ball2, ball3, processdate,"
                       " askcnt1, askcnt2, askcnt3, acptd) values"
                       " (gen_uuid(), char_to_uuid(lpad(mod(:i, 1000), 8, '0') || '-0000-4000-8000-000000000000'),"
                       " iif(mod(:i, 5) = 0, 'Trial (local) - 1', 'Certificate - ' || mod(:i, 7)),"
                       " char_to_uuid('E2726EDE-C17C-4121-B0CA-9B319E63C7F4'), mod(:i, 16), mod(:i, 21), mod(:i, 16),"
                       " dateadd(-mod(:i * 7919, 1000000) minute to timestamp '2026-01-01 00:00:00'),"
                       " 15, 20, 15, mod(:i, 2));"
                       " i = i + 1; end end")
                       .arg(results),
               false);
    st.execute(tr);
    tr.commit();
}

int main(int argc, char **argv)
{
    QTemporaryDir root;
    for (const char *sub : {"data", "config", "runtime", "app"})
        QDir(root.path()).mkpath(QString::fromLatin1(sub));
    QFile::setPermissions(root.filePath(QStringLiteral("runtime")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    setenv("XDG_DATA_HOME", QFile::encodeName(root.filePath(QStringLiteral("data"))).constData(), 1);
    setenv("XDG_CONFIG_HOME", QFile::encodeName(root.filePath(QStringLiteral("config"))).constData(), 1);
    setenv("XDG_RUNTIME_DIR", QFile::encodeName(root.filePath(QStringLiteral("runtime"))).constData(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    QApplication app(argc, argv);
    const int results = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;

    LangInitialization();
    SettingsInitialization();
    const QString build = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    AppDir = root.filePath(QStringLiteral("app")) + QLatin1Char('/');
    const QString shipped = AppDir + QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + QStringLiteral(".dat");
    if (!QFile::copy(build + QStringLiteral("ostrel.dat"), shipped)) {
        std::fprintf(stderr, "no ostrel.dat in %s\n", qPrintable(build));
        return 1;
    }
    MsgBox::setAutoAnswer(true);
    CurrentMemberId.clear();   // the administrator: the whole journal, no login window
    CurrentLanguage = QStringLiteral("Russian");

    CreateProgramObjects();

    QString statement;
    QString workingFile;
    double load = 0;
    try {
        if (ConnectDatabase() != 0)
            return 1;
        workingFile = dtmdFireBird->Connection.path();
        fillResults(results);
        formUserData->show();
        formUserData->FormActivate();   // binds the grids and loads the journal once

        QElapsedTimer t;
        t.start();
        formUserData->LoadTestResultList(QString(), QString(), QString());
        load = t.nsecsElapsed() / 1e9;
        const int rows = formUserData->resultGridModel()->rowCount();
        if (rows != results) {
            std::fprintf(stderr, "the grid shows %d rows instead of %d\n", rows, results);
            return 1;
        }
        statement = dtmdFireBird->fbdsTestResult->selectSql();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::printf("LoadTestResultList (%d results into the grid): %.3f s\n", results, load);

    // The embedded engine keeps the file to itself: the connection goes before isql runs.
    DestroyProgramObjects();

    return CompareWithIsql(workingFile, statement, load, "LoadTestResultList", root.path());
}
