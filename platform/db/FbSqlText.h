#pragma once
#include <QString>
#include <QStringList>

// Lexical work on SQL text that respects quoted strings ('...'), quoted names ("...") and
// comments (-- to the end of the line, /* ... */).
class FbSqlText
{
public:
    struct Params
    {
        QString sql;            // the text with every parameter replaced by "?"
        QStringList positions;  // per "?", the upper-case name, or empty for a plain "?"
    };

    // Finds the named parameters ":NAME" (letters, digits, "_" and "$", starting with a letter
    // or "_") and the plain "?" parameters outside strings, quoted names and comments.
    static Params parseParams(const QString &sql);

    // Splits a script into statements at ";". Comments are left out, text in quotes is kept
    // as it stands; statements that are blank once the comments are gone are dropped.
    static QStringList splitStatements(const QString &script);
};
