#pragma once
#include <QByteArray>
#include <QString>
#include <QVarLengthArray>

#include "Rc4.h"

// The cipher of key answers and of stored answer and key strings.
//
// A short key text, derived from an id (KeyTextFromId), is hashed with SHA-1; the digest
// gives an RC4 key, and RC4 runs over the UTF-16LE bytes of the text. The scheme is the
// one the test-variant files are prepared with (CryptoAPI: SHA-1 hash, CryptDeriveKey with
// CALG_RC4 on the default PROV_RSA_FULL provider), so it must stay bit-compatible.
//
// Stored form of every enciphered blob: the raw UTF-16LE code units of the cipher text,
// 2 bytes each, no length prefix, no byte-order mark, no terminator.

// Enciphers (encrypt true) or deciphers (false) Data with the key text. On success Res
// becomes the processed text (same length as Data) and the result is true; on failure Res
// keeps its value and the result is false. Data and Res may be the same variable.
// Every call starts from the beginning of the key stream.
bool CryptString(const QString &KeyText, const QString &Data, QString &Res, bool Encrypt);

// The six-character key text of an id: braces and dashes removed, then the characters at
// six fixed positions. An id too short for them gives the empty key text. Letter case is
// kept, so callers that may hold lower-case ids normalise them first.
QString KeyTextFromId(const QString &IdText);

// Raw conversions between a text and its stored UTF-16LE bytes. A blob of N bytes gives
// N div 2 characters; an odd last byte is ignored.
QByteArray TextToBlob(const QString &Text);
QString BlobToText(const QByteArray &Blob);

// Enciphers a text with the key text and gives its stored bytes (2 per character).
QByteArray EncipherToBlob(const QString &KeyText, const QString &Plain);
// Reads a stored blob and deciphers it with the key text.
QString DecipherBlob(const QString &KeyText, const QByteArray &Blob);

// A key text made ready once (its hash and RC4 key schedule), for deciphering the several blobs
// that share it, such as the six answer and key strings of one result. Every blob is
// enciphered from the beginning of the key stream, so the stream is generated once, as far as
// the longest blob needs, and each blob is combined with it. One object is not for use from
// several threads at once.
class CipherKey
{
public:
    explicit CipherKey(const QString &KeyText);
    // The same as DecipherBlob(KeyText, Blob).
    QString decipher(const QByteArray &Blob) const;

private:
    mutable Rc4 m_rc4;                         // the key stream where m_stream ends
    mutable QVarLengthArray<char, 512> m_stream; // the key stream generated so far
};
