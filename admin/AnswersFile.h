#pragma once
#include <QString>

class FbDatabase;
class ForeignDbReader;

// An answers file: a Firebird database made elsewhere whose table TSRESULT gives, per result
// ID, the acceptance flag ACPTD (1 accepted). It comes from outside and is not trusted: it is
// checked whole before anything of it reaches the program database, and its values reach the
// program database only as parameters.

// Sets ACPTD of the program database's results to the flags of the file, row by row as the
// file gives them (for an id given twice the later flag holds), while the rows are read: one
// row of the file is in memory at a time, whatever the file's size. Everything happens in one
// transaction of the program database, committed after the last row: a file with a fault
// anywhere, even in its last row, changes nothing. Ids the program database lacks are passed
// over. Returns the number of rows read.
//
// The file is read through the reader process (it is never attached by the program, nor
// written). Throws FbError naming the file and what is wrong with it: it cannot be opened (not
// a database, an older on-disk structure), TSRESULT is missing or is no table of stored rows,
// ID or ACPTD is missing, an ID is not a 16-byte id, a flag is empty or not a whole number; or
// the program database's error.
int applyAnswersFile(ForeignDbReader &file, const QString &fileName, FbDatabase &db);
