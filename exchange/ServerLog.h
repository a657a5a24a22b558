#pragma once
#include <QString>
#include <QStringList>
#include <functional>

// The result server's log: lines from the server threads reach the server page's memo on the
// GUI thread without the threads waiting for it.
namespace ServerLog {

// Longest line shown; a longer one is cut and ends with "…".
inline constexpr int MaxLineLength = 1000;
// Lines waiting for the GUI thread at most (the memo keeps no more either); the oldest go.
inline constexpr int MaxPending = 10000;

// A line as it may be shown: control, bidirectional and line-separating characters written
// as \xHH or \u{HHHH}, cut (and ended with "…") where it would pass MaxLineLength characters,
// escapes included.
QString SafeLine(const QString &text);

// Hands lines over from any thread: each is made safe and queued, and the sink receives the
// queued lines on the GUI thread, in order.
void Post(const QStringList &lines);

// Where the lines go (GUI thread). Without a sink queued lines are dropped when delivered.
void SetSink(std::function<void(const QStringList &lines)> sink);

} // namespace ServerLog
