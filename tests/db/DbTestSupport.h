#pragma once
#include "tests/support/TestEnv.h"

#include <QApplication>
#include <QString>
#include <QtTest>

// The test process's own temporary folders; set up in main before anything else.
TestEnv &dbTestEnv();
// A path for a new database file in the test's temporary folder.
QString newDbPath(const QString &name);

// main() of a database test: the temporary folders first, then the application object.
#define DB_TEST_MAIN(TestClass)                                                                                 \
    int main(int argc, char **argv)                                                                             \
    {                                                                                                           \
        dbTestEnv();                                                                                            \
        QApplication app(argc, argv);                                                                           \
        TestClass t;                                                                                            \
        return QTest::qExec(&t, argc, argv);                                                                    \
    }
