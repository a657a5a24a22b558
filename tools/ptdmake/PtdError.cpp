/*
 * Joins line number and message into one text, used both for the UTF-8 what() of the exception and
 * for text().
 */
#include "PtdError.h"

namespace {
QString formatted(int line, const QString &message)
{
    return line > 0 ? QStringLiteral("line %1: %2").arg(line).arg(message) : message;
}
} // namespace

PtdError::PtdError(int line, const QString &message)
    : std::runtime_error(formatted(line, message).toStdString()), m_line(line), m_message(message)
{
}

QString PtdError::text() const
{
    return formatted(m_line, m_message);
}
