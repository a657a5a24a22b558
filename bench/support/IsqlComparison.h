#pragma once
#include <QString>

// Runs `statement` on `database` through the engine's own isql-fb with its output thrown
// away, once as is and once with a trivial select (isql's start and attach), and prints its
// time against `ours` seconds taken by our code `ourName`. Script files go to `workDir`.
// Returns the exit code for the benchmark's main: 0, or 1 when isql-fb failed. Without
// isql-fb (package firebird3.0-utils) it says so and returns 0.
int CompareWithIsql(const QString &database, const QString &statement, double ours, const char *ourName,
                    const QString &workDir);
