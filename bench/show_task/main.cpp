// Builds the display of one group of 24 tasks (a text material, question, four options and
// a question ending per task, as RTF fragments of the kind the variant files carry) and paints
// the window, again and again, and prints the time until it is painted against one frame at
// 60 Hz (16.7 ms): the first display apart, then the median of the others (goal: half a frame).
// The opening of the window, which shows the group for the first time, is timed on its own, and
// the peak resident memory of the process is printed at the end.
// Usage: bench_show_task [--runs N | runs] [--material FILE] [--question FILE]
//   --material FILE  the RTF file is the group's text material
//   --question FILE  the RTF file is every task's question
// bench/show_task/fragments.sh makes the fragments of the picture and text-style cases and runs
// this program on each.
#include "Application.h"
#include "MsgBox.h"
#include "db/FbQuery.h"
#include "testing/TestModel.h"
#include "testing/unitMain.h"
#include "unitConnector.h"
#include "unitCrypt.h"
#include "unitFireBird.h"
#include "unitLang.h"
#include "unitSettings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QUuid>
#include <algorithm>

#include "BenchStats.h"
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(); }

// A Cyrillic text as RTF: 8-bit code page 1251 escapes, the way word processors write it.
QByteArray cp1251(const QString &text)
{
    QByteArray out;
    for (QChar c : text) {
        const ushort u = c.unicode();
        if (u < 128) {
            out += char(u);
        } else {
            // А..я map to 0xC0..0xFF in code page 1251.
            const int b = (u >= 0x410 && u <= 0x44F) ? 0xC0 + (u - 0x410) : '?';
            out += "\\'" + QByteArray::number(b, 16);
        }
    }
    return out;
}

QByteArray fragment(const QString &body, bool bold = false)
{
    return "{\\rtf1\\ansi\\ansicpg1251\\deff0\\deflang1049{\\fonttbl{\\f0\\froman\\fcharset204 Times New Roman;}"
           "{\\f1\\fswiss\\fcharset204 Arial;}}{\\colortbl ;\\red0\\green0\\blue0;\\red192\\green0\\blue0;}"
           "{\\*\\generator Msftedit 5.41.21.2510;}\\viewkind4\\uc1\\pard\\sa200\\sl276\\slmult1\\lang1049\\f0\\fs28 "
        + QByteArray(bold ? "\\b " : "") + cp1251(body) + QByteArray(bold ? "\\b0" : "") + "\\par\n}";
}

// Removes "--name FILE" from argv and returns the file's content; `given` tells whether the
// option was there. A file that cannot be read ends the program.
QByteArray takeFileOption(int &argc, char **argv, const char *name, bool &given)
{
    const char *path = TakeOption(argc, argv, name);
    given = path != nullptr;
    if (!path)
        return QByteArray();
    QFile f(QFile::decodeName(path));
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", path);
        std::exit(2);
    }
    return f.readAll();
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    QDir().mkpath(home.filePath(QStringLiteral("run")));
    QFile::setPermissions(home.filePath(QStringLiteral("run")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home.filePath(QStringLiteral("run"))));
    const int optionRuns = TakeRunsOption(argc, argv, 50);
    bool givenMaterial = false, givenQuestion = false;
    const QByteArray materialFile = takeFileOption(argc, argv, "--material", givenMaterial);
    const QByteArray questionFile = takeFileOption(argc, argv, "--question", givenQuestion);
    Application app(argc, argv);
    const int runs = argc > 1 ? qMax(5, QByteArray(argv[1]).toInt()) : optionRuns;

    LangInitialization();
    formLang = new TformLang;
    MsgBox::setAutoAnswer(true);
    AppDir = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    DataDir = home.filePath(QStringLiteral("data/Velmora5/"));
    QDir().mkpath(DataDir);
    const QString shipped = QFileInfo::exists(AppDir + QStringLiteral("ostrel.dat"))
        ? AppDir + QStringLiteral("ostrel.dat")
        : qEnvironmentVariable("OSTREL_BUILD_DIR") + QStringLiteral("/ostrel.dat");
    const QString working = DataDir + QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + QStringLiteral(".dat");
    if (!QFile::copy(shipped, working)) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(shipped));
        return 1;
    }
    QFile::setPermissions(working, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    formConnector = new TformConnector;
    dtmdFireBird = new TdtmdFireBird;
    formConnector->BindDataSources();
    if (ConnectDatabase() != 0)
        return 1;

    try {
        CurMaketId = newId();
        FbQuery q(dtmdFireBird->Connection);
        q.execute(QStringLiteral("insert into tbmaket (id, code) values (char_to_uuid('%1'), '1')").arg(CurMaketId));
        const QString material = newId();
        QString text;
        for (int i = 0; i < 40; ++i)
            text += QStringLiteral("Прочитайте текст и ответьте на вопросы. ");
        q.setSql(QStringLiteral("insert into tbtestmaterial (id, contenttype, content) values (char_to_uuid(:ID), 'text', :C)"));
        q.setParam(QStringLiteral("ID"), material);
        q.setParam(QStringLiteral("C"), givenMaterial ? materialFile : fragment(text));
        q.execute();
        for (int n = 1; n <= 24; ++n) {
            const QString id = newId();
            q.setSql(QStringLiteral("insert into tbtesttask (id, num, keyanswer, question, answera, answerb, answerc, answerd, "
                                    "questionending, groupid, testmaterialid) values (char_to_uuid(:ID), :N, :K, :Q, :A, :B, :C, :D, :E, "
                                    "char_to_uuid('60BE480E-79EF-4B96-9CDC-3EAFFB4D4150'), char_to_uuid(:M))"));
            q.setParam(QStringLiteral("ID"), id);
            q.setParam(QStringLiteral("N"), n);
            q.setParam(QStringLiteral("K"), EncipherToBlob(KeyTextFromId(id), QStringLiteral("B")));
            q.setParam(QStringLiteral("Q"), givenQuestion ? questionFile
                                                          : fragment(QStringLiteral("Какое утверждение соответствует содержанию текста о городе и его жителях?")));
            q.setParam(QStringLiteral("A"), fragment(QStringLiteral("Город основан в прошлом веке")));
            q.setParam(QStringLiteral("B"), fragment(QStringLiteral("Жители гордятся своей историей"), true));
            q.setParam(QStringLiteral("C"), fragment(QStringLiteral("В городе нет музеев")));
            q.setParam(QStringLiteral("D"), fragment(QStringLiteral("Город расположен у моря")));
            q.setParam(QStringLiteral("E"), fragment(QStringLiteral("Выберите один ответ.")));
            q.setParam(QStringLiteral("M"), material);
            q.execute();
            FbQuery link(dtmdFireBird->Connection);
            link.execute(QStringLiteral("insert into tbmaketoftask (maketid, testtaskid) values (char_to_uuid('%1'), char_to_uuid('%2'))")
                             .arg(CurMaketId, id));
        }
        LoadMaketTasks();
        dtmdFireBird->fbtbMember->open();

        formMain = new TformMain;
        formMain->resize(1280, 900);
        QElapsedTimer opening;
        opening.start();
        formMain->show();   // builds the test and shows the first group
        formMain->repaint();
        const double openingMs = opening.nsecsElapsed() / 1e6;
        QCoreApplication::processEvents();

        // The first group was shown by the window itself; this first display of the benchmark is
        // still the first of its kind for the views' caches.
        const double budget = 1000.0 / 60.0;
        std::vector<double> ms;
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer t;
            t.start();
            formMain->DecodeShowTask(Section(1));
            formMain->repaint();   // paints the whole window now, children included
            ms.push_back(t.nsecsElapsed() / 1e6);
            QCoreApplication::processEvents();
        }
        const std::vector<double> later(ms.begin() + 1, ms.end());
        std::printf("group of 24 tasks shown and painted: first %.2f ms, later median %.2f ms over %d runs (min %.2f)\n",
                    ms.front(), Median(later), runs - 1, Minimum(later));
        std::vector<double> firstRatio{ms.front() / budget}, ratios;
        for (double v : later)
            ratios.push_back(v / budget);
        std::printf("window opened with the group shown and painted: %.2f ms\n", openingMs);
        std::printf("peak resident memory: %.1f MB\n", PeakResidentBytes() / 1048576.0);
        PrintRatioLine("show_task_first", firstRatio, 0.5);
        PrintRatioLine("show_task", ratios, 0.5);
        formMain->Timer1->stop();
        formMain->Timer2->stop();
        delete formMain;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    delete dtmdFireBird;
    delete formConnector;
    return 0;
}
