#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

class FbDatabase;

// Test-variant files and program databases for the import tests.
namespace VariantFixture {

// The CREATE TABLE statements of the six test-content tables, as the program database has them.
QStringList contentTableDdl();
// A fresh copy of the shipped program database at path.
void copyProgramDatabase(const QString &path);
// Creates a file with the six tables, runs `sql` on it (each statement committed on its own)
// and detaches. The file must not exist.
void makeFile(const QString &path, const QStringList &sql, int pageSize = 16384);
// Runs statements on an open database, each committed on its own.
void run(FbDatabase &db, const QStringList &sql);
// The value of a one-row, one-column select.
QVariant scalar(FbDatabase &db, const QString &sql);
// The number of rows of each of the six tables, "TBTEST=1;TBMAKETINGROUP=1;...".
QString tableCounts(FbDatabase &db);

// One test with a variant group, a variant, three tasks (two of them sharing a material with
// `soundBytes` of audio, one without material) and the links of the variant to its tasks.
// Ids are made from `tag` (one hex digit), so two tags give two independent tests.
QStringList sampleRows(char tag, int soundBytes = 1000);
QString sampleTestId(char tag);
QString sampleTaskId(char tag, int n);
// Bytes of a sample recording: a fixed pattern of the given size.
QByteArray soundData(int size);

// Writes a shell script ("#!/bin/sh" and `body`) at `path`, executable by its owner: a
// stand-in for the database reader. False when the file cannot be written.
bool writeScript(const QString &path, const QByteArray &body);

// Statements that insert a row with the given id literal expressions.
QString uuid(const QString &id);

} // namespace VariantFixture
