#pragma once
#include <QString>

// The owner of a temporary file or folder, written into its name, so that what a killed
// process left behind can be told from what a running one still uses.
//
// A mark is "<pid>-<start>": the process id and the time the process started (clock ticks
// after boot, 0 where the system does not tell it). The start time tells a later process that
// was given the same id from the owner, so a leftover is not kept for ever because its id came
// round again; without it, the id alone decides.
namespace ProcessMark {

// The mark of this process.
QString own();

// The mark of the process with this id, as it is now (empty when there is no such process).
QString of(long long pid);

// Whether the process a mark names has ended: no process has its id, or the one that has it is
// a zombie (ended, not yet collected by its parent) or started at another time. A text that is
// no mark, or a process that may be the owner (it runs, or it cannot be checked), gives false:
// only what certainly belongs to nobody is given up.
bool ended(const QString &mark);

// Whether a text has the form of a mark.
bool isMark(const QString &text);

} // namespace ProcessMark
