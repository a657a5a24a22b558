#pragma once
#include "ResultRecord.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

// The pieces of the result server's replies.
namespace HttpReply {

// "Tue, 20 Sep 2016 14:03:07 +0600": English day and month names, the day without a leading
// zero, the local offset from UTC (daylight saving included).
QByteArray Rfc822DateTime(const QDateTime &local);

// The page of a GET: the server is running. Lines end with CR LF, text in the system's
// 8-bit encoding.
QByteArray StatusPage(const QString &serverStarted);
// The page of a POST: every received line, escaped, written into one buffer line by line.
QByteArray PostPage(const ResultRecord::Reader &received);

// Status line and header block. Without a protocol only the status line (" 200") goes out;
// with one, `headers` are followed by the length, "Connection: close" when the connection
// ends after the reply, the date and the server's name, and an empty line.
QByteArray Head(const QByteArray &protocol, int status, const QStringList &headers, qsizetype bodySize,
                bool closeConnection, const QDateTime &now);

} // namespace HttpReply
