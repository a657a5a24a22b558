#pragma once
// A recording stand-in for an automation application, for tests: every call on it or on any
// object reached through it is logged with its argument names, types and values, and
// answers come from a script. A call can be made to fail (the n-th call, with an automation
// error or with another failure), and the application can refuse to start.
//
// Log lines: "get PATH.Member(ARGS)", "put PATH.Member(ARGS) = VALUE", "call PATH.Member(ARGS)",
// where an argument is "Name: Type value" or "Type value" and texts are in double quotes.
// PATH is the object's label: the application is "Excel"; an object returned by a property
// get is labelled PATH.Member or PATH.Member(values); one returned by a method call is
// labelled by the script (nameResult) or PATH.Member#n.
#include "Automation.h"

#include <QHash>
#include <QStringList>
#include <memory>

namespace automation {

class RecordingLog
{
public:
    QStringList lines;
    int calls = 0;
    // The call number (1-based, counted over all objects) that fails, 0 for none.
    int failAt = 0;
    bool failAsAutomation = true;
    qint32 failHresult = kException;
    QString failMessage = QStringLiteral("Simulated failure");
    // Answers by "PATH.Member" (case as written in the call); a missing answer gives a new
    // object. Labels for the results of method calls by "PATH.Member".
    QHash<QString, QVariant> answers;
    QHash<QString, QString> resultLabels;
    int resultCounter = 0;
};

class RecordingObject : public Dispatch
{
public:
    RecordingObject(std::shared_ptr<RecordingLog> log, QString label);
    QVariant invoke(CallKind kind, const QString &member, const Args &args) override;
    const QString &label() const { return m_label; }

private:
    std::shared_ptr<RecordingLog> m_log;
    QString m_label;
};

// Text of an argument list as it appears in the log.
QString formatArgs(const Args &args);
QString formatValue(const QVariant &v);

// Registers a recording application under a programmatic identifier and gives its log.
// With refuseStart the identifier's creation fails with the given HRESULT.
std::shared_ptr<RecordingLog> installRecording(const QString &progId, const QString &label,
                                               bool refuseStart = false,
                                               qint32 startHresult = kClassString);

} // namespace automation
