#pragma once
#include <QByteArray>
#include <QString>
#include <QStringDecoder>

#include <memory>
#include <unordered_map>

// Turns 8-bit text of a Windows code page into Unicode. Code pages 1251 and 1252 come from
// built-in tables; others go through the system's converters when it knows them, and any
// code page it does not know is read as 1252.
class CodePageDecoder
{
public:
    CodePageDecoder();
    ~CodePageDecoder();

    QString decode(const QByteArray &bytes, int codePage);
    QString decode(const char *data, qsizetype size, int codePage);

    // The code page of an RTF font character set; "default" (1) and unknown sets give
    // documentCodePage.
    static int codePageForCharset(int charset, int documentCodePage);

private:
    QStringDecoder *systemDecoder(int codePage);

    std::unordered_map<int, std::unique_ptr<QStringDecoder>> m_decoders;   // null: unknown
};
