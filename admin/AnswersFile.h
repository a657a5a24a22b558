#pragma once
#include <QString>
#include <QVector>

class FbDatabase;
class ForeignDbReader;

// An answers file: a Firebird database made elsewhere whose table TSRESULT gives, per result
// ID, the acceptance flag ACPTD (1 accepted). It comes from outside and is not trusted: it is
// checked whole before anything of it reaches the program database, and its values reach the
// program database only as parameters.

struct AnswerFlag
{
    QString resultId; // 36-character id text, upper case
    int accepted = 0;
};

// Reads the flags of the file, in the order the file gives its rows, through the reader
// process (the file is never attached by the program, nor written). Throws FbError naming the
// file and what is wrong with it: it cannot be opened (not a database, an older on-disk
// structure), TSRESULT is missing or is no table of stored rows, ID or ACPTD is missing, an ID
// is not a 16-byte id, a flag is empty or not a whole number.
QVector<AnswerFlag> readAnswersFile(ForeignDbReader &file, const QString &fileName);

// Sets ACPTD of the program database's results to the flags, in order (for an id given twice
// the later flag holds), in one transaction: all or nothing. Ids the program database lacks
// are passed over.
void applyAnswerFlags(FbDatabase &db, const QVector<AnswerFlag> &flags);
