#pragma once
#include "tests/support/TestEnv.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

// A copy of the built program database, attached through the data module, with helpers that
// put fixture rows in by plain SQL and read rows back.
namespace ResultsFixture {

// The test's temporary folders; call first in main.
TestEnv &env();
// Copies the built database into the temporary folder, creates the data module and attaches.
void setUp();
void tearDown();

// Runs a statement, committed at once.
void exec(const QString &sql);
// The first column of the first row of a select (invalid without rows).
QVariant scalar(const QString &sql);
// Every row of a select, each as its list of column values.
QList<QVariantList> rows(const QString &sql);
// Empties tsresult and tsmember.
void clearResults();

QString newId();
QString uuid(const QString &id); // char_to_uuid('id')

void addMember(const QString &id, const QString &lastName, const QString &firstName = QStringLiteral("F"));

// One stored result; null task counts stay NULL. The six texts are stored enciphered with the
// member's key text, as the storage does.
struct Result
{
    QString id = newId();
    QString memberId;
    QVariant ball[3] = {0, 0, 0};
    QVariant askcnt[3] = {QVariant(), QVariant(), QVariant()};
    QString processDate = QStringLiteral("2024-03-10 12:00:00");
    QString answers[3];
    QString keys[3];
};
void addResult(const Result &r);

} // namespace ResultsFixture
