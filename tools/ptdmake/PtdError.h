#pragma once
#include <QString>

#include <stdexcept>

// An error of the variant-file tool: a bad description (with the number of its line, 1 for
// the first) or an inconsistent spec (line 0).
class PtdError : public std::runtime_error
{
public:
    PtdError(int line, const QString &message);
    int line() const { return m_line; }
    QString message() const { return m_message; }
    // "line N: message", or the message alone for line 0.
    QString text() const;

private:
    int m_line;
    QString m_message;
};
