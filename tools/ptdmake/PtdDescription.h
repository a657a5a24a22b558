#pragma once
#include "PtdVariant.h"

#include <QString>

// Reads the readable description of a test variant file into a spec. The format, one
// statement per line as "keyword: value" ("#" starts a comment line, blank lines are
// ignored, a line that starts with blanks continues the question, option or ending above
// as a new paragraph):
//
//     test: Демонстрационный тест (local)    the test's name; first, once
//     id: 3F2504E0-4F89-41D3-9A0C-0305E82C3301   the id of the object just opened (test,
//                                            level, variant, material or task); optional
//     created: 2026-12-01 09:00              date and time the test was made (optional)
//     opened: T                              T or F (optional, T)
//     level: A1                              a level code or a level id: opens a variant group
//     variant: 1                             the variant's code: opens a variant of the level
//     section: listening                     1, 2, 3, listening, grammar, reading or a section
//                                            id: the section of the tasks that follow
//     material: sound @talk.mp3              opens a shared material for the tasks that follow:
//     material: text @text.txt               "text" or "sound" and its source; "none" ends it;
//     material: none                         "=ID" takes an earlier material again
//     task:                                  opens a task of the current variant, section and
//                                            material; "task: N" gives its number, otherwise
//                                            tasks are numbered 1, 2, ... per section and variant
//     question: ...   a: ...   b: ...   c: ...   d: ...   e: ...   ending: ...
//     key: B                                 the key answer (plain; enciphered on writing)
//
// A value is a plain text (made an RTF fragment, one paragraph per line), an RTF fragment
// when it starts with "{\rtf", or "@file": a file beside the description (".rtf" as it
// stands, ".mp3" as bytes for a sound, anything else a plain UTF-8 text). Every task needs a
// question and a key. Errors: PtdError with the line number.
VariantSpec parseDescription(const QString &text, const QString &baseDir = QString());
