#pragma once
#include <QByteArray>
#include <QString>

// An RTF fragment holding a plain text: one paragraph per line of the text (no paragraph
// break after the last), in Times New Roman 12 pt, every character beyond ASCII as a \u
// control word, so the fragment is pure ASCII and reads the same under any code page.
QByteArray plainTextToRtf(const QString &text);
