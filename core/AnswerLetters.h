#pragma once
#include <QChar>

#include <array>

// Which look-alike set of the letters A to E a character belongs to (1 to 5), 0 for none:
// "aAаА", "bBвВ", "cCсС", "dDдД", "eEеЕ" (Latin lower, Latin upper, Cyrillic lower, Cyrillic
// upper). Two answers name the same letter when both belong to one set (SameAnswerLetter);
// the analysis compares whole strings with this, looked up in two small tables.
inline int AnswerLetterSet(char16_t u)
{
    struct Tables
    {
        std::array<unsigned char, 128> latin{};
        std::array<unsigned char, 64> cyrillic{}; // U+0410 to U+044F
    };
    static constexpr Tables tables = [] {
        Tables t;
        constexpr const char16_t *sets[] = {u"aAаА", u"bBвВ", u"cCсС", u"dDдД", u"eEеЕ"};
        for (int s = 0; s < 5; ++s)
            for (const char16_t *p = sets[s]; *p; ++p) {
                if (*p < 128)
                    t.latin[*p] = static_cast<unsigned char>(s + 1);
                else
                    t.cyrillic[*p - 0x410] = static_cast<unsigned char>(s + 1);
            }
        return t;
    }();
    if (u < 128)
        return tables.latin[u];
    if (u >= 0x410 && u < 0x450)
        return tables.cyrillic[u - 0x410];
    return 0;
}

inline int AnswerLetterSet(QChar c)
{
    return AnswerLetterSet(c.unicode());
}
