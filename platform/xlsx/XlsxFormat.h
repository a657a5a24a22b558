#pragma once
// Common looks of a block of cells in one call, for code that builds a workbook directly
// (reports exported as spreadsheets): fonts, a grid of lines, alignment and fills.
#include "XlsxWorksheet.h"

namespace xlsx {

// Font name (unchanged when empty), size in points (unchanged when 0), bold and italic.
void setFont(Worksheet &ws, const Block &b, const QString &name, double size, bool bold, bool italic = false);
// Every edge of every cell of the block: "thin", "medium", ... or empty for none; colour
// as 0xRRGGBB.
void setGrid(Worksheet &ws, const Block &b, const QString &style = QStringLiteral("thin"), quint32 rgb = 0);
// "left", "center", "right", ... ; empty leaves that direction as it is.
void setAlignment(Worksheet &ws, const Block &b, const QString &horizontal, const QString &vertical, bool wrap);
// A solid fill of colour 0xRRGGBB.
void setFill(Worksheet &ws, const Block &b, quint32 rgb);

} // namespace xlsx
