#pragma once
#include <QString>

// Qt's own texts (the buttons of message boxes, the file dialogs, the context menus of text
// fields, the print dialog with its printer properties and page set-up) and the locale
// (month and day names of calendars, dates in dialogs) in the interface language: kk_KZ for
// Kazakh, ru_RU for any other language. Qt's texts: Kazakh from our translation built into
// the program, Russian from Qt's translation for every other language (the program's own
// built-in texts are Russian too), completed by ours where Qt's leaves English (the names of
// paper sizes). A dialog shows the texts of the language current when it opens; when Qt's
// Russian file is missing the texts stay in Qt's English but for those ours completes.
void SetQtLanguage(const QString &Lang);
// Removes the translation (at the end of the program).
void ClearQtLanguage();
