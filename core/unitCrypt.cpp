#include "unitCrypt.h"

#include "Rc4.h"

#include <QCryptographicHash>
#include <QtEndian>
#include <algorithm>
#include <array>

namespace {

// Positions (0-based) in the 32 hexadecimal digits of an id, taken in this order. They are
// the same for task ids and member ids, and the test-variant files are enciphered with
// them: never change them, or the key answers of every imported test can no longer be
// read. None of the first three is the version digit (12) or the variant digit (16) of a
// GUID, which are nearly constant; only the first three characters reach the hash (see
// HashedKeyBytes).
constexpr std::array<int, 6> kKeyPositions = {1, 6, 10, 17, 22, 30};
constexpr int kHighestKeyPosition = *std::ranges::max_element(kKeyPositions);

// The bytes that are hashed for a key text: the first L bytes of its UTF-16LE form, where
// L is its number of characters. For a six-character key text these are the first three
// characters, each as a low byte and a high byte.
QByteArray HashedKeyBytes(const QString &KeyText)
{
    return TextToBlob(KeyText).left(KeyText.size());
}

// The RC4 key derived from the SHA-1 digest, as CryptDeriveKey(CALG_RC4, flags 0) makes it
// on the default PROV_RSA_FULL provider (the Base provider's defaults): a 40-bit key,
// salted with 11 zero bytes, that is, the first 5 digest bytes followed by 11 zero bytes.
// For data made on a site whose default provider gives 128-bit RC4 keys without salt,
// return digest.left(16) instead; nothing else changes.
QByteArray DeriveRc4Key(const QByteArray &digest)
{
    return digest.left(5) + QByteArray(11, '\0');
}

} // namespace

QByteArray TextToBlob(const QString &Text)
{
    QByteArray out(Text.size() * 2, Qt::Uninitialized);
    auto *p = reinterpret_cast<uchar *>(out.data());
    for (qsizetype i = 0; i < Text.size(); ++i)
        qToLittleEndian<quint16>(Text.at(i).unicode(), p + 2 * i);
    return out;
}

QString BlobToText(const QByteArray &Blob)
{
    const qsizetype n = Blob.size() / 2;
    QString out(n, Qt::Uninitialized);
    const auto *p = reinterpret_cast<const uchar *>(Blob.constData());
    for (qsizetype i = 0; i < n; ++i)
        out[i] = QChar(qFromLittleEndian<quint16>(p + 2 * i));
    return out;
}

CipherKey::CipherKey(const QString &KeyText)
    : m_rc4(DeriveRc4Key(QCryptographicHash::hash(HashedKeyBytes(KeyText), QCryptographicHash::Sha1)))
{
}

QString CipherKey::decipher(const QByteArray &Blob) const
{
    // The stored bytes are the UTF-16LE cipher text (an odd last byte is no part of any
    // character): each is combined with the key stream byte at its place, straight into the
    // characters of the text.
    const qsizetype n = Blob.size() / 2;
    QString out(n, Qt::Uninitialized);
    if (n == 0)
        return out;
    const qsizetype bytes = 2 * n;
    if (m_stream.size() < bytes) {
        const qsizetype have = m_stream.size();
        m_stream.resize(bytes);
        std::fill(m_stream.begin() + have, m_stream.end(), '\0');
        m_rc4.apply(m_stream.data() + have, bytes - have);
    }
    const auto *in = reinterpret_cast<const uchar *>(Blob.constData());
    const auto *stream = reinterpret_cast<const uchar *>(m_stream.constData());
    char16_t *chars = reinterpret_cast<char16_t *>(out.data());
    for (qsizetype i = 0; i < n; ++i)
        chars[i] = char16_t((in[2 * i] ^ stream[2 * i]) | (in[2 * i + 1] ^ stream[2 * i + 1]) << 8);
    return out;
}

bool CryptString(const QString &KeyText, const QString &Data, QString &Res, bool Encrypt)
{
    // RC4 is its own inverse: enciphering and deciphering run the same key stream.
    Q_UNUSED(Encrypt);
    const QByteArray digest =
        QCryptographicHash::hash(HashedKeyBytes(KeyText), QCryptographicHash::Sha1);
    Rc4 rc4(DeriveRc4Key(digest));
    QByteArray bytes = TextToBlob(Data);
    rc4.apply(bytes.data(), bytes.size());
    Res = BlobToText(bytes);
    return true;
}

QString KeyTextFromId(const QString &IdText)
{
    QString digits = IdText;
    digits.remove(QLatin1Char('{')).remove(QLatin1Char('}')).remove(QLatin1Char('-'));
    if (digits.size() <= kHighestKeyPosition)
        return QString();
    QString key;
    key.reserve(int(kKeyPositions.size()));
    for (int pos : kKeyPositions)
        key += digits.at(pos);
    return key;
}

QByteArray EncipherToBlob(const QString &KeyText, const QString &Plain)
{
    QString text = Plain;
    CryptString(KeyText, text, text, true);
    return TextToBlob(text);
}

QString DecipherBlob(const QString &KeyText, const QByteArray &Blob)
{
    return CipherKey(KeyText).decipher(Blob);
}
