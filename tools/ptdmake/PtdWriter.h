#pragma once
#include "PtdVariant.h"

#include <QStringList>

class FbDatabase;

// Writes test variant files (".ptd"): Firebird databases holding the six test-content tables
// TBTEST, TBMAKETINGROUP, TBMAKET, TBTESTTASK, TBTESTMATERIAL and TBMAKETOFTASK with the
// columns of the program database (their CREATE TABLE statements are taken from
// resources/sql/01_schema.sql when the tool is built). Ids are stored as 16-byte UUIDs, key
// answers enciphered with the key text of their task's id, as the program reads them.
//
//     VariantSpec spec = parseDescription(text, dir);   // or build it in code
//     assignPtdIds(spec);                               // when the caller needs the ids
//     writePtd(spec, "/tmp/x.ptd");
//
// Errors: PtdError for an inconsistent spec (checked before anything is written), FbError
// from the database layer.

struct PtdWriteOptions
{
    // Statements run on the finished file, after every row is in, each committed on its
    // own: to make files that differ from the program's tables on purpose ("alter table
    // tbtest add extra varchar(10)", "alter table tbmaket drop code", "drop table ...").
    QStringList finalSql;
};

// Fills every empty id of the variant: a fresh GUID for the test; for the other objects a
// name-based GUID derived from the test id and the object's place, so the same spec with
// the same test id always gives the same ids. Ids already given are put in upper case.
void assignPtdIds(VariantSpec &spec);

// Throws PtdError when an index points nowhere, an id given is no GUID, two objects of one
// table share an id, or a variant names the same task twice.
void checkPtdSpec(const VariantSpec &spec);

// Creates the file (it must not exist) with page size 16384 and character set UTF8, makes
// the six tables and fills them. On an error the partial file is removed.
void writePtd(const VariantSpec &spec, const QString &path, const PtdWriteOptions &options = {});

// Inserts the variant's rows into the six tables of an open database: a variant file, or the
// program database itself for a test that needs a variant loaded without an import. Empty
// ids are filled as by assignPtdIds on a copy, so call that first to know them.
void insertPtdRows(const VariantSpec &spec, FbDatabase &db);

// The six table names in the order an import copies them.
QStringList ptdTableNames();
// Their CREATE TABLE statements, as resources/sql/01_schema.sql has them.
QStringList ptdTableDdl();
// The tbtest.maketingroupids text that writePtd stores for the variant.
QString ptdMaketInGroupIds(const VariantSpec &spec);
