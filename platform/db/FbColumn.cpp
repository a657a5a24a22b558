/*
 * Sorts result columns in two independent ways from the engine's raw description. describe()
 * derives the field kind and width, and must run after sqlType, scale, length and charSet are set;
 * columnClass() reads those same raw members, so its answer does not depend on describe() having
 * run.
 */
#include "FbColumn.h"

#include <firebird/Interface.h>
#include <ibase.h>

// Gives the most bytes one character can take. Unlisted ids count as 1, so the result can serve as
// a divisor.
int FbColumn::bytesPerChar(unsigned charSet)
{
    // The multi-byte character sets of the engine (RDB$CHARACTER_SETS).
    switch (charSet) {
    case 3:  // UNICODE_FSS
        return 3;
    case 4:  // UTF8
    case 69: // GB18030
        return 4;
    case 5:  // SJIS_0208
    case 6:  // EUCJ_0208
    case 44: // KSC_5601
    case 56: // BIG_5
    case 57: // GB_2312
    case 67: // GBK
    case 68: // CP943C
        return 2;
    default:
        return 1;
    }
}

void FbColumn::describe()
{
    // Cleared first because the non-text cases leave it alone: a column described again keeps no
    // old width.
    width = 0;
    switch (sqlType) {
    case SQL_TEXT:
    case SQL_VARYING:
        if (charSet == 1) {
            kind = FbFieldKind::Octets;
            width = int(length);
        } else {
            kind = FbFieldKind::Text;
            // The length counts bytes for the widest characters: a VARCHAR(20) in UTF8 has length
            // 80, and 80 / 4 gives 20.
            width = int(length) / bytesPerChar(charSet);
        }
        break;
    case SQL_SHORT:
    case SQL_LONG:
        // A NUMERIC(9,2) arrives as SQL_LONG with scale -2 and becomes Numeric; with scale 0 the
        // same type is a plain Integer.
        kind = scale < 0 ? FbFieldKind::Numeric : FbFieldKind::Integer;
        break;
    case SQL_INT64:
        kind = scale < 0 ? FbFieldKind::Numeric : FbFieldKind::Int64;
        break;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        kind = FbFieldKind::Float;
        break;
    case SQL_TYPE_DATE:
        kind = FbFieldKind::Date;
        break;
    case SQL_TYPE_TIME:
        kind = FbFieldKind::Time;
        break;
    case SQL_TIMESTAMP:
        kind = FbFieldKind::Timestamp;
        break;
    case SQL_BLOB:
    case SQL_ARRAY:
        kind = FbFieldKind::Blob;
        break;
    case SQL_BOOLEAN:
        kind = FbFieldKind::Boolean;
        break;
    // A type not listed above is reported as text of width 0.
    default:
        kind = FbFieldKind::Text;
        break;
    }
}

FbColumnClass FbColumn::columnClass() const
{
    switch (sqlType) {
    case SQL_TEXT:
    case SQL_VARYING:
        // The ids: 16 bytes of a single-byte character set without letters (OCTETS, NONE).
        return (length == 16 && (charSet == 0 || charSet == 1)) ? FbColumnClass::Id : FbColumnClass::Text;
    case SQL_SHORT:
    case SQL_LONG:
        return scale < 0 ? FbColumnClass::Floating : FbColumnClass::Integer;
    // Scales 0 and -4 both give None, -5 gives Floating.
    case SQL_INT64:
        // Up to four decimals these are fixed-point numbers, which the copy does not carry.
        return scale < -4 ? FbColumnClass::Floating : FbColumnClass::None;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return FbColumnClass::Floating;
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME:
    case SQL_TIMESTAMP:
        return FbColumnClass::DateTime;
    case SQL_BLOB:
    case SQL_ARRAY:
        return FbColumnClass::Blob;
    // Booleans end here too, so they have no copy class.
    default:
        return FbColumnClass::None;
    }
}

QString fbFieldKindName(FbFieldKind kind)
{
    switch (kind) {
    case FbFieldKind::Text: return QStringLiteral("text");
    case FbFieldKind::Octets: return QStringLiteral("octets");
    case FbFieldKind::Integer: return QStringLiteral("integer");
    case FbFieldKind::Int64: return QStringLiteral("int64");
    case FbFieldKind::Float: return QStringLiteral("float");
    case FbFieldKind::Numeric: return QStringLiteral("numeric");
    case FbFieldKind::Date: return QStringLiteral("date");
    case FbFieldKind::Time: return QStringLiteral("time");
    case FbFieldKind::Timestamp: return QStringLiteral("timestamp");
    case FbFieldKind::Blob: return QStringLiteral("blob");
    case FbFieldKind::Boolean: return QStringLiteral("boolean");
    }
    return QString();
}
