/*
 * Lines from any thread are made safe, appended to one pending list under g_mutex and carried to
 * the sink in batches by a call queued to the application object's thread. A posting thread holds
 * the lock only to append and schedule, so a slow sink does not hold it up.
 */
#include "ServerLog.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QMutex>

namespace ServerLog {

namespace {

QMutex g_mutex;
QStringList g_pending;
// True while a delivery is queued but has not yet taken the list; further posts then join that
// batch instead of queueing another event.
bool g_scheduled = false;
std::function<void(const QStringList &)> g_sink;   // GUI thread only

bool mustEscape(char32_t c)
{
    if (c < 0x20 || (c >= 0x7F && c < 0xA0))
        return true;
    switch (c) {
    case 0x061C:                                                       // Arabic letter mark
    case 0x200E: case 0x200F:                                          // LRM, RLM
    case 0x2028: case 0x2029:                                          // line and paragraph separators
    case 0x202A: case 0x202B: case 0x202C: case 0x202D: case 0x202E:   // embeddings, overrides
    case 0x2066: case 0x2067: case 0x2068: case 0x2069:                // isolates
    case 0xFEFF:
        return true;
    default:
        return false;
    }
}

QString escaped(char32_t c)
{
    const QString hex = QString::number(uint(c), 16).toUpper();
    if (c < 0x100)
        return QStringLiteral("\\x") + hex.rightJustified(2, QLatin1Char('0'));
    return QStringLiteral("\\u{") + hex.rightJustified(4, QLatin1Char('0')) + QLatin1Char('}');
}

void deliver()
{
    QStringList lines;
    {
        // The list is taken and the flag cleared in one locked step, so a line posted afterwards
        // schedules its own delivery. The sink runs unlocked and may itself post.
        QMutexLocker lock(&g_mutex);
        lines.swap(g_pending);
        g_scheduled = false;
    }
    if (g_sink && !lines.isEmpty())
        g_sink(lines);
}

} // namespace

QString SafeLine(const QString &text)
{
    // Escapes count towards the length: what the log keeps per line stays bounded whatever
    // the line holds.
    QString out;
    out.reserve(qMin<qsizetype>(text.size(), MaxLineLength) + 1);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        char32_t c = text.at(i).unicode();
        qsizetype units = 1;
        if (QChar::isHighSurrogate(c) && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            units = 2;
        }
        if (units == 1 && QChar::isSurrogate(c))
            c = QChar::ReplacementCharacter;   // half of a pair
        const QString piece = mustEscape(c) ? escaped(c) : units == 2 ? text.mid(i, 2) : QString(QChar(c));
        // A piece goes in whole or not at all, so no escape is cut in half: at 998 characters the
        // four of \x07 do not fit, and the line ends at 999 with the ellipsis.
        if (out.size() + piece.size() > MaxLineLength) {
            out += QChar(0x2026);
            break;
        }
        out += piece;
        i += units;
    }
    return out;
}

void Post(const QStringList &text)
{
    QStringList lines;
    lines.reserve(text.size());
    for (const QString &line : text)
        lines << SafeLine(line);
    QCoreApplication *app = QCoreApplication::instance();
    QMutexLocker lock(&g_mutex);
    g_pending += lines;
    if (g_pending.size() > MaxPending)
        g_pending.remove(0, g_pending.size() - MaxPending);
    // Without an application object the lines stay queued until a later post finds one.
    if (!g_scheduled && app) {
        g_scheduled = true;
        QMetaObject::invokeMethod(app, &deliver, Qt::QueuedConnection);
    }
}

void SetSink(std::function<void(const QStringList &)> sink)
{
    g_sink = std::move(sink);
}

} // namespace ServerLog
