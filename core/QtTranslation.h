#pragma once
#include <QString>

// Qt's own texts (the buttons of message boxes, the file dialogs) in the interface language:
// Kazakh from our translation built into the program, Russian from Qt's translation for
// every other language (the program's own built-in texts are Russian too). A dialog shows
// the texts of the language current when it opens; when Qt's Russian file is missing the
// texts stay in Qt's English.
void SetQtLanguage(const QString &Lang);
// Removes the translation (at the end of the program).
void ClearQtLanguage();
