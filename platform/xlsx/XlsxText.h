#pragma once
// Texts as the desktop spreadsheet program takes them when they are typed into a cell, and
// the names it accepts for a sheet.
#include <QString>

namespace xlsx {

// Whether a text, typed into a cell as it stands, would be taken for anything but this text:
// a formula or a sign ("=", "+", "-", "@"), a leading apostrophe (eaten as the typed-text
// mark), a number (grouped, with decimals, an exponent, a currency, in parentheses), a
// percentage, a date or a time ("12.05.2015", "2015-05-12", "5 мая", "12:30"), a Boolean
// (also in Russian and Kazakh), or an error value ("#N/A"); blanks around any of these
// included. Such a text is written with the typed-text mark (a leading apostrophe, or the
// cell's quotePrefix), so that it stays text when someone edits the cell. Errs on the side
// of marking: a mark on a text that needs none changes nothing.
bool readsAsEntry(const QString &text);

// A valid sheet name made from a wanted one (a document's title): the characters a sheet
// name cannot hold ([ ] : * ? / \ and control characters) become blanks, blanks are joined,
// apostrophes at either end are dropped, and it is cut to 31 characters (between words where
// one would be cut). A name that comes out blank gives `fallback`.
QString sheetNameFrom(const QString &wanted, const QString &fallback);

// A text for a page header or footer, where "&" starts a code: every "&" doubled.
QString headerFooterText(const QString &text);

} // namespace xlsx
