#pragma once
#include <QString>
#include <stdexcept>

// A failure of the sound chain (unreadable MP3 data, no usable sound device), with a text
// that can be shown to the user as it stands.
class AudioError : public std::runtime_error
{
public:
    explicit AudioError(const QString &text)
        : std::runtime_error(text.toStdString()), m_text(text) {}
    QString text() const { return m_text; }

private:
    QString m_text;
};
