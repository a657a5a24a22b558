// A recursive-descent reading of a formula that only says whether it is well formed; the
// formula is stored as it was given.
#include "XlsxFormula.h"

#include <QRegularExpression>

namespace xlsx {

namespace {

// Limits of the desktop program: a longer formula, a longer text in it or deeper nesting is
// refused there too. The nesting limit also keeps this reader's recursion short.
constexpr int kMaxLength = 8192;
constexpr int kMaxText = 255;
// Parentheses, function calls and array constants share this count: 64 levels pass and the 65th is
// refused.
constexpr int kMaxDepth = 64;
constexpr int kMaxArguments = 255;
constexpr int kMaxRow = 1048576;
constexpr int kMaxColumn = 16384;

// read() starts expression(0), which goes down through the operator levels to unary() and
// primary(), and primary() picks a reader by the next character. A reader moves m_pos past what it
// accepts, or records a reason with error() and returns false, which is passed straight up and
// ends the read. The helpers take(), keyword(), quoted() and referenceEnd() fail without a reason,
// leaving the caller to decide. One object serves one read, since m_pos, m_depth and m_error are
// not reset.
class Reader
{
public:
    explicit Reader(const QString &s) : m_s(s) {}

    bool read(QString &why)
    {
        if (m_s.size() > kMaxLength)
            return refuse(QStringLiteral("the formula is longer than %1 characters").arg(kMaxLength), why);
        // With control characters refused here, null among them, the null QChar that peek() gives
        // past the end cannot be confused with a character of the formula. Tabs are refused too,
        // so skipSpace() need not know them.
        for (QChar c : m_s)
            if (c.unicode() < 0x20 && c != QLatin1Char('\n') && c != QLatin1Char('\r'))
                return refuse(QStringLiteral("the formula holds a control character"), why);
        skipSpace();
        if (atEnd())
            return refuse(QStringLiteral("the formula is empty"), why);
        // expression() stops at the first thing it cannot use, so the whole text must also be used
        // up. For "1 2" it succeeds after the 1 with no reason recorded, and the message made here
        // is: unexpected "2" at position 3.
        if (!expression(0) || (skipSpace(), !atEnd())) {
            if (m_error.isEmpty())
                m_error = QStringLiteral("unexpected \"%1\" at position %2").arg(m_s.mid(m_pos, 10)).arg(m_pos + 1);
            why = m_error;
            return false;
        }
        return true;
    }

private:
    bool refuse(const QString &reason, QString &why)
    {
        why = reason;
        return false;
    }
    bool error(const QString &reason)
    {
        // The first reason comes from the innermost reader and is the one kept, so callers on the
        // way out may report again without hiding it.
        if (m_error.isEmpty())
            m_error = reason;
        return false;
    }
    bool atEnd() const { return m_pos >= m_s.size(); }
    QChar peek(int ahead = 0) const { return m_pos + ahead < m_s.size() ? m_s.at(m_pos + ahead) : QChar(); }
    void skipSpace()
    {
        while (!atEnd() && (peek() == QLatin1Char(' ') || peek() == QLatin1Char('\n') || peek() == QLatin1Char('\r')))
            ++m_pos;
    }
    bool take(char c)
    {
        // Spaces are skipped even when the character is not found, so a failed take() may still
        // move m_pos.
        skipSpace();
        if (peek() != QLatin1Char(c))
            return false;
        ++m_pos;
        return true;
    }

    // Binary operators by precedence, loosest first: comparison, &, + -, * /, ^.
    int binaryOperator(int level)
    {
        skipSpace();
        const QChar c = peek(), n = peek(1);
        switch (level) {
        case 0:
            // The two-character signs are tested first; otherwise "<=" would be taken as "<" and
            // its "=" met where an operand is expected.
            if (c == QLatin1Char('<') && (n == QLatin1Char('>') || n == QLatin1Char('=')))
                return 2;
            if (c == QLatin1Char('>') && n == QLatin1Char('='))
                return 2;
            return c == QLatin1Char('=') || c == QLatin1Char('<') || c == QLatin1Char('>') ? 1 : 0;
        case 1: return c == QLatin1Char('&') ? 1 : 0;
        case 2: return c == QLatin1Char('+') || c == QLatin1Char('-') ? 1 : 0;
        case 3: return c == QLatin1Char('*') || c == QLatin1Char('/') ? 1 : 0;
        case 4: return c == QLatin1Char('^') ? 1 : 0;
        }
        return 0;
    }

    // Reads operands of the next tighter level joined by this level's operators. In 1+2*3, level 2
    // reads the 1, takes the + and asks level 3 for the right side, which takes 2*3 whole. A chain
    // such as 1+1+1 is handled by the loop and does not deepen the recursion.
    bool expression(int level)
    {
        if (level > 4)
            return unary();
        if (!expression(level + 1))
            return false;
        while (const int len = binaryOperator(level)) {
            m_pos += len;
            if (!expression(level + 1))
                return error(QStringLiteral("an operator at position %1 has no right-hand operand").arg(m_pos));
        }
        return true;
    }

    // Signs and percent marks are passed in loops, so --5%% is accepted without deepening the
    // recursion. Signs are read below the level of ^ and so belong to the operand.
    bool unary()
    {
        skipSpace();
        while (peek() == QLatin1Char('+') || peek() == QLatin1Char('-')) {
            ++m_pos;
            skipSpace();
        }
        if (!primary())
            return false;
        while (take('%')) {
        }
        return true;
    }

    // parenthesised() and arguments() lead back to expression(0), so entering them through here is
    // what bounds the recursion. When the limit is hit m_depth stays raised, but that failure ends
    // the read and the count is not used again.
    bool nested(bool (Reader::*inner)())
    {
        if (++m_depth > kMaxDepth)
            return error(QStringLiteral("the formula is nested more than %1 levels deep").arg(kMaxDepth));
        const bool ok = (this->*inner)();
        --m_depth;
        return ok;
    }

    bool primary()
    {
        skipSpace();
        if (atEnd())
            return error(QStringLiteral("the formula ends where an operand is expected"));
        const QChar c = peek();
        if (c == QLatin1Char('('))
            return nested(&Reader::parenthesised);
        if (c == QLatin1Char('"'))
            return text();
        if (c == QLatin1Char('{'))
            return nested(&Reader::array);
        if (c == QLatin1Char('#'))
            return errorValue();
        // A digit may start a number or a range of rows such as 1:3, so numberOrReference() has to
        // look further.
        if (c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char('$') || c == QLatin1Char('\''))
            return numberOrReference();
        if (isNameStart(c))
            return nameOrCall();
        return error(QStringLiteral("unexpected \"%1\" at position %2").arg(c).arg(m_pos + 1));
    }

    bool parenthesised()
    {
        ++m_pos; // (
        if (!expression(0))
            return false;
        return take(')') || error(QStringLiteral("a parenthesis is not closed"));
    }

    // Passes a text in `quote` marks, where a doubled mark stands for one; the length of the
    // text it stands for, or -1 when it is not closed.
    int quoted(QChar quote)
    {
        ++m_pos;
        int length = 0;
        for (;;) {
            if (atEnd())
                return -1;
            // A mark followed by another counts as one character, and a mark alone closes the
            // text: "a""b" gives 3 and "" gives 0.
            if (peek() == quote) {
                if (peek(1) != quote)
                    break;
                ++m_pos;
            }
            ++m_pos;
            ++length;
        }
        ++m_pos;
        return length;
    }

    bool text()
    {
        const int length = quoted(QLatin1Char('"'));
        if (length < 0)
            return error(QStringLiteral("a text in quotes is not closed"));
        return length <= kMaxText || error(QStringLiteral("a text in the formula is longer than %1 characters").arg(kMaxText));
    }

    bool errorValue()
    {
        static const char *const values[] = {"#NULL!", "#DIV/0!", "#VALUE!", "#REF!", "#NAME?", "#NUM!", "#N/A"};
        for (const char *v : values) {
            const QLatin1String s(v);
            if (m_s.mid(m_pos, s.size()).compare(s, Qt::CaseInsensitive) == 0) {
                m_pos += s.size();
                return true;
            }
        }
        return error(QStringLiteral("unknown error value at position %1").arg(m_pos + 1));
    }

    // Digits are needed on at least one side of the dot: "5." and ".5" pass, "." does not. An
    // exponent needs a digit after its optional sign, so "1E+" is refused.
    bool number()
    {
        const int start = m_pos;
        while (peek().isDigit())
            ++m_pos;
        if (peek() == QLatin1Char('.')) {
            ++m_pos;
            while (peek().isDigit())
                ++m_pos;
        }
        if (m_pos == start || (m_pos == start + 1 && m_s.at(start) == QLatin1Char('.')))
            return error(QStringLiteral("a number is malformed at position %1").arg(start + 1));
        if (peek().toUpper() == QLatin1Char('E')) {
            ++m_pos;
            if (peek() == QLatin1Char('+') || peek() == QLatin1Char('-'))
                ++m_pos;
            const int digits = m_pos;
            while (peek().isDigit())
                ++m_pos;
            if (m_pos == digits)
                return error(QStringLiteral("a number is malformed at position %1").arg(start + 1));
        }
        return true;
    }

    // Takes constants only, each with an optional sign. In {1,2;3,4} the semicolon ends the first
    // row with inRow at 2, which becomes columns, and the closing brace compares the second row
    // with it. An empty {} is refused, since a constant is expected first.
    bool array()
    {
        ++m_pos; // {
        int columns = -1, inRow = 0;
        for (;;) {
            skipSpace();
            if (peek() == QLatin1Char('+') || peek() == QLatin1Char('-'))
                ++m_pos;
            const QChar c = peek();
            bool ok;
            if (c == QLatin1Char('"'))
                ok = text();
            else if (c == QLatin1Char('#'))
                ok = errorValue();
            else if (c.isDigit() || c == QLatin1Char('.'))
                ok = number();
            else
                ok = keyword("TRUE") || keyword("FALSE") || error(QStringLiteral("an array holds something other than constants"));
            if (!ok)
                return false;
            ++inRow;
            if (take(','))
                continue;
            const bool rowEnds = take(';');
            if (!rowEnds && !take('}'))
                return error(QStringLiteral("an array is not closed"));
            // columns is -1 until the first row has ended, so that row has nothing to match.
            if (columns >= 0 && columns != inRow)
                return error(QStringLiteral("the rows of an array differ in length"));
            columns = inRow;
            inRow = 0;
            if (!rowEnds)
                return true;
        }
    }

    bool keyword(const char *word)
    {
        const QLatin1String w(word);
        // The word must end here, so TRUE is not found at the start of TRUEX.
        if (m_s.mid(m_pos, w.size()).compare(w, Qt::CaseInsensitive) != 0 || isNamePart(peek(w.size())))
            return false;
        m_pos += w.size();
        return true;
    }

    static bool isNameStart(QChar c) { return c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char('\\'); }
    static bool isNamePart(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('.'); }

    // A reference's end: a cell (A1, $A$1), a whole column (A, $A) or a whole row (1, $1).
    enum class Ref { None, Cell, Column, Row };
    // Passes one end of a reference and tells its kind. On None it puts m_pos back and records no
    // error, so callers can use it to try a reading.
    Ref referenceEnd()
    {
        const int start = m_pos;
        if (peek() == QLatin1Char('$'))
            ++m_pos;
        int col = 0, letters = 0;
        // Four letters are already past the last column (AAAA is 18279), so reading stops there.
        // The limits on letters and digits also keep col and row from overflowing.
        while (peek().isLetter() && peek().unicode() < 128 && letters < 4) {
            // Letters are digits of base 26 counted from 1: XFD is 24*676 + 6*26 + 4 = 16384, the
            // last column.
            col = col * 26 + (peek().toUpper().unicode() - 'A' + 1);
            ++m_pos;
            ++letters;
        }
        const bool dollar = peek() == QLatin1Char('$');
        if (dollar && letters)
            ++m_pos;
        qint64 row = 0;
        int digits = 0;
        while (peek().isDigit() && peek().unicode() < 128 && digits < 8) {
            row = row * 10 + (peek().unicode() - '0');
            ++m_pos;
            ++digits;
        }
        Ref kind = Ref::None;
        if (letters && digits && col <= kMaxColumn && row >= 1 && row <= kMaxRow)
            kind = Ref::Cell;
        else if (letters && !digits && !dollar && col <= kMaxColumn)
            kind = Ref::Column;
        else if (!letters && digits && row >= 1 && row <= kMaxRow)
            kind = Ref::Row;
        // Whatever follows must not continue the word, so A1B is not taken as the cell A1 with a
        // stray B.
        if (kind == Ref::None || isNamePart(peek()) || peek() == QLatin1Char('$')) {
            m_pos = start;
            return Ref::None;
        }
        return kind;
    }

    // After an optional sheet name: a cell, or a range of cells, columns or rows.
    bool reference(bool afterSheet)
    {
        const int start = m_pos;
        const Ref first = referenceEnd();
        if (first == Ref::None)
            return error(QStringLiteral("a reference is malformed at position %1").arg(start + 1));
        if (peek() != QLatin1Char(':')) {
            if (first != Ref::Cell)
                return error(QStringLiteral("a whole row or column needs a range at position %1").arg(start + 1));
            return true;
        }
        ++m_pos;
        // Both ends must be of one kind: A1:B2, A:C and 1:3 pass, A1:B does not. No spaces are
        // skipped around the colon.
        if (referenceEnd() != first)
            return error(QStringLiteral("a range is malformed at position %1").arg(start + 1));
        Q_UNUSED(afterSheet);
        return true;
    }

    bool sheetThenReference()
    {
        if (peek() == QLatin1Char('\'')) {
            const int length = quoted(QLatin1Char('\''));
            if (length < 0)
                return error(QStringLiteral("a sheet name in quotes is not closed"));
            // The length counts a doubled apostrophe once, so 'It''s' is a name of 4 characters.
            if (length == 0 || length > 31)
                return error(QStringLiteral("a sheet name is empty or longer than 31 characters"));
        } else {
            while (isNamePart(peek()))
                ++m_pos;
        }
        if (peek() != QLatin1Char('!'))
            return error(QStringLiteral("a sheet name is not followed by \"!\""));
        ++m_pos;
        return reference(true);
    }

    bool numberOrReference()
    {
        if (peek() == QLatin1Char('\''))
            return sheetThenReference();
        const int start = m_pos;
        // Only a colon makes plain digits a row: 1:3 is read again as a range, while 12 goes back
        // to the start and is read as a number.
        if (referenceEnd() != Ref::None && peek() == QLatin1Char(':')) {
            m_pos = start;
            return reference(false);
        }
        m_pos = start;
        if (peek() == QLatin1Char('$'))
            return reference(false);
        return number();
    }

    bool nameOrCall()
    {
        const int start = m_pos;
        while (isNamePart(peek()))
            ++m_pos;
        const QString name = m_s.mid(start, m_pos - start);
        if (peek() == QLatin1Char('!')) {
            m_pos = start;
            return sheetThenReference();
        }
        // Tested before referenceEnd(), because a function name can look like a cell: LOG10 is
        // column 8509, row 10, yet LOG10( is a call. The bracket must follow the name directly.
        if (peek() == QLatin1Char('(')) {
            if (name.contains(QLatin1Char('\\')))
                return error(QStringLiteral("\"%1\" is not a function name").arg(name));
            m_pos = start + name.size();
            return nested(&Reader::arguments);
        }
        m_pos = start;
        if (referenceEnd() != Ref::None) {
            // referenceEnd() has only tried the first end; going back lets reference() read it
            // again together with a possible range.
            m_pos = start;
            return reference(false);
        }
        m_pos = start + name.size();
        // Letters and then digits are a cell, which this one cannot be (past the last row or
        // column); nor may a name end with a dot.
        static const QRegularExpression cellLike(QStringLiteral("^[A-Za-z]{1,4}[0-9]+$"));
        if (name.endsWith(QLatin1Char('.')) || cellLike.match(name).hasMatch())
            return error(QStringLiteral("\"%1\" is not a name").arg(name));
        // TRUE, FALSE or a defined name.
        return true;
    }

    // An empty pair of brackets is settled first, as no arguments. After that each pass counts one
    // argument, left out or not, so f(a,,b) counts 3 and f(,) counts 2.
    bool arguments()
    {
        ++m_pos; // (
        if (take(')'))
            return true;
        int count = 0;
        for (;;) {
            if (++count > kMaxArguments)
                return error(QStringLiteral("a function has more than %1 arguments").arg(kMaxArguments));
            skipSpace();
            // An argument may be left out: f(a,,b).
            if (peek() != QLatin1Char(',') && peek() != QLatin1Char(')') && !expression(0))
                return false;
            if (take(','))
                continue;
            return take(')') || error(QStringLiteral("the arguments of a function are not closed"));
        }
    }

    // Held by reference, so the string must outlive the reader.
    const QString &m_s;
    int m_pos = 0;
    int m_depth = 0;
    QString m_error;
};

} // namespace

bool isStorableFormula(const QString &formula, QString *why)
{
    // Only one leading "=" is dropped, and positions in the reasons count from the character after
    // it: "=1 2" reports position 3.
    const QString body = formula.startsWith(QLatin1Char('=')) ? formula.mid(1) : formula;
    QString reason;
    const bool ok = Reader(body).read(reason);
    // The reason is written only on failure; on success *why keeps what it held, and a null why is
    // allowed.
    if (!ok && why)
        *why = reason;
    return ok;
}

} // namespace xlsx
