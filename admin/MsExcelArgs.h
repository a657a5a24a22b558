#pragma once
// The typed argument values of the spreadsheet wrapper's automation calls, shared by its two
// source files (MsExcel.cpp, MsExcelCells.cpp).
#include "MsExcel.h"

namespace msexcel_args {

using automation::Arg;
using automation::Object;
using automation::named;

inline QVariant Int(int v) { return QVariant(v); }
inline QVariant Bool(bool v) { return QVariant(v); }
inline QVariant Str(const QString &v) { return QVariant(v); }
inline QVariant Single(float v) { return QVariant(v); }
inline QVariant Color(XlColor v) { return QVariant(quint32(v)); }
inline QVariant Obj(const Object &o) { return QVariant::fromValue(o); }
inline Arg Pos(const QVariant &v) { return Arg{QString(), v}; }

} // namespace msexcel_args
