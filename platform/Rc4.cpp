/*
 * Shuffles a 256-byte table by the key, then keeps swapping its entries to yield one key stream
 * byte per data byte.
 */
#include "Rc4.h"

#include <stdexcept>
#include <string>
#include <utility>

Rc4::Rc4(const QByteArray &key)
{
    if (key.isEmpty() || key.size() > 256)
        throw std::invalid_argument("RC4 key must be 1 to 256 bytes long, got "
                                    + std::to_string(key.size()));
    for (int i = 0; i < 256; ++i)
        m_s[i] = std::uint8_t(i);
    std::uint8_t j = 0;
    const auto len = key.size();
    for (int i = 0; i < 256; ++i) {
        // The casts wrap the sum at 256 and keep a negative char from being sign-extended; a short
        // key repeats.
        j = std::uint8_t(j + m_s[i] + std::uint8_t(key[i % len]));
        std::swap(m_s[i], m_s[j]);
    }
}

void Rc4::apply(char *data, qsizetype n)
{
    for (qsizetype k = 0; k < n; ++k) {
        m_i = std::uint8_t(m_i + 1);
        m_j = std::uint8_t(m_j + m_s[m_i]);
        std::swap(m_s[m_i], m_s[m_j]);
        data[k] = char(std::uint8_t(data[k]) ^ m_s[std::uint8_t(m_s[m_i] + m_s[m_j])]);
    }
}

// Advances the same stream as apply(), so deciphering the result needs a new object with the same
// key.
QByteArray Rc4::process(const QByteArray &data)
{
    QByteArray out = data;
    apply(out.data(), out.size());
    return out;
}
