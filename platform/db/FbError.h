#pragma once
#include <QString>
#include <QVector>
#include <stdexcept>

// An error of the database layer: the engine's own message (or the layer's, for misuse such
// as an unknown field name) together with the engine's error codes, first one first.
class FbError : public std::runtime_error
{
public:
    explicit FbError(const QString &text, const QVector<long> &codes = {});

    QString text() const { return m_text; }
    // The engine's first error code (isc_... value), 0 for errors raised by the layer itself.
    long gdsCode() const { return m_codes.isEmpty() ? 0 : m_codes.first(); }
    const QVector<long> &codes() const { return m_codes; }
    bool hasCode(long code) const { return m_codes.contains(code); }

private:
    QString m_text;
    QVector<long> m_codes;
};
