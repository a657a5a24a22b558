#pragma once
#include <QString>
#include <vector>

// The engine's own isql-fb running a statement on a database with its output thrown away.
// Each time is the minimum of `runs` runs of one script, with what the script shares with a
// shorter one subtracted:
// - cold: the statement once, less a trivial select (isql's start and attach): the fetch in a
//   fresh engine whose page cache is empty, as our first load after attaching;
// - warm: the statement twice, less the statement once: the fetch in an engine that has just
//   read the same rows, as our later loads.
// The database must not be attached by this process (the embedded engine keeps the file).
struct IsqlFetch
{
    bool available = false; // isql-fb found (package firebird3.0-utils)
    bool failed = false;    // it ran but reported an error
    double cold = 0;
    double warm = 0;
};
IsqlFetch MeasureIsqlFetch(const QString &database, const QString &statement, const QString &workDir, int runs);

// The two ratio lines of a bench measured against isql-fb: every later load against isql's
// warm fetch ("<bench>_later"), every first load against its cold fetch ("<bench>", printed
// last, so it is the line bench/run reads as the bench's own).
void PrintIsqlRatios(const char *bench, const std::vector<double> &first, const std::vector<double> &later,
                     const IsqlFetch &isql, double coldGoal, double warmGoal);
