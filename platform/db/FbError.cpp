/*
 * Keeps the text twice: as a standard string for what() and as a QString for text().
 */
#include "FbError.h"

FbError::FbError(const QString &text, const QVector<long> &codes)
    : std::runtime_error(text.toStdString()), m_text(text), m_codes(codes)
{
}
