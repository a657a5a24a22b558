#pragma once
#include <QByteArray>
#include <array>
#include <cstdint>

// The RC4 stream cipher. One object is one key stream: it starts at the beginning of the
// stream for its key, and every call to apply() continues where the previous one stopped.
// Enciphering and deciphering are the same operation.
class Rc4
{
public:
    // key: 1 to 256 bytes; anything else throws std::invalid_argument.
    explicit Rc4(const QByteArray &key);

    // XORs the next n bytes of the key stream into data, in place.
    void apply(char *data, qsizetype n);
    QByteArray process(const QByteArray &data);

private:
    std::array<std::uint8_t, 256> m_s{};
    std::uint8_t m_i = 0;
    std::uint8_t m_j = 0;
};
