#pragma once
// The check a formula passes before it is stored in a cell. A workbook holds a formula as
// its text, and the spreadsheet program that opens the file parses it; a formula it cannot
// parse spoils the cell (an error in place of the value) or the whole file. So only
// formulas of the common grammar are stored: numbers, texts, TRUE and FALSE, error values,
// cell and range references (with a sheet name), names, function calls, array constants,
// parentheses and the operators + - * / ^ & = <> < > <= >= % : , ;
// Anything else (an operator without its operand, an unclosed text, the space operator,
// structured references, ...) is refused.
#include <QString>

namespace xlsx {

// True when `formula` (with or without its leading "=") is one of the above; otherwise
// false with the reason in `why`.
bool isStorableFormula(const QString &formula, QString *why = nullptr);

} // namespace xlsx
