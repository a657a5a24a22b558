#pragma once
#include "tests/support/TestEnv.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// A program database in the test's temporary folder with the data module, the data-source
// holder and the test window, and helpers that write a test variant into it by SQL.
class TestWinFixture
{
public:
    // Call first in main (before the application object) and init() in initTestCase.
    static TestWinFixture &instance();
    void init();
    void cleanup();

    // A new variant: CurMaketId and CurTestId are set, no tasks yet.
    void newVariant();
    // A material of the variant; returns its id.
    QString addMaterial(const QString &kind, const QByteArray &content);
    // A task of section 1..3 with number num; the key is stored enciphered (an empty key
    // gives an empty blob). Texts are turned into RTF fragments; an empty text gives no blob.
    QString addTask(int section, int num, const QString &materialId, const QString &key,
                    const QString &question = QString(), const QStringList &options = {},
                    const QString &ending = QString());
    // Opens the task and section lists of the current variant and the member list on the
    // examinee, as the tests page leaves them before showing the test window.
    void loadVariant();
    // Rows in tsresult.
    int resultCount();

    static QByteArray rtf(const QString &text);
    static QString newId();
    static QString sectionId(int section);

    QString memberId;
    qint64 now = 0;          // the window's clock, in milliseconds
    QStringList errors;      // texts that reached the application's error handler

private:
    TestWinFixture() = default;
    TestEnv m_env;
};

#define TESTWIN_MAIN(TestClass)                                                                                 \
    int main(int argc, char **argv)                                                                             \
    {                                                                                                           \
        TestWinFixture::instance();                                                                             \
        Application app(argc, argv);                                                                            \
        TestClass t;                                                                                            \
        return QTest::qExec(&t, argc, argv);                                                                    \
    }
