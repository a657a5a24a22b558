#pragma once
#include <QString>
#include <QStringList>

// The fixed ids of the reference rows (resources/sql/02_reference.sql, taken in when the tool
// is built) that variant files refer to: sections (tbgroup) and levels (tblevel).
class PtdReference
{
public:
    // Section by code: 1 listening, 2 lexicon and grammar, 3 reading. Empty for an unknown code.
    static QString sectionId(int code);
    // Level by code ("A1", "B2", ...; any case). Empty for an unknown code.
    static QString levelId(const QString &code);
    static QStringList levelCodes();
};
