#include "HttpRequestParser.h"

#include <algorithm>

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string trimmed(const std::string &s)
{
    std::size_t b = 0, e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

// The text before the first blank, trimmed; `rest` becomes the text after it, trimmed (empty
// when there is no blank).
std::string fetch(std::string &rest)
{
    const std::size_t blank = rest.find(' ');
    std::string first = trimmed(rest.substr(0, blank));
    rest = blank == std::string::npos ? std::string() : trimmed(rest.substr(blank + 1));
    return first;
}

bool startsWithNoCase(const std::string &s, const char *prefix)
{
    std::size_t i = 0;
    for (; prefix[i]; ++i) {
        if (i >= s.size())
            return false;
        char c = s[i];
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
        if (c != prefix[i])
            return false;
    }
    return true;
}

bool equalsNoCase(const std::string &s, const char *word)
{
    std::size_t n = 0;
    while (word[n])
        ++n;
    return s.size() == n && startsWithNoCase(s, word);
}

} // namespace

HttpRequestParser::Event HttpRequestParser::feed(const char *data, std::size_t size, std::size_t &consumed)
{
    consumed = 0;
    if (m_stage == Stage::Done)
        return Event::Request;
    if (m_stage == Stage::Failed)
        return Event::Malformed;
    while (consumed < size) {
        if (m_stage == Stage::Body) {
            const std::size_t need = std::size_t(m_request.contentLength) - m_request.body.size();
            const std::size_t take = std::min(need, size - consumed);
            m_request.body.append(data + consumed, take);
            consumed += take;
            if (m_request.body.size() == std::size_t(m_request.contentLength)) {
                m_stage = Stage::Done;
                return Event::Request;
            }
            continue;
        }
        const char c = data[consumed++];
        m_started = true;
        if (m_pendingCr) {
            m_pendingCr = false;
            if (c != '\n')
                return fail();
            const Event e = lineEnded();
            if (e != Event::NeedMore)
                return e;
            continue;
        }
        if (c == '\r') {
            m_pendingCr = true;
            continue;
        }
        const unsigned char u = static_cast<unsigned char>(c);
        if ((u < 0x20 && !(c == '\t' && m_stage == Stage::Headers)) || u == 0x7F)
            return fail();
        if (m_line.size() >= MaxLine)
            return fail();
        m_line.push_back(c);
    }
    return Event::NeedMore;
}

void HttpRequestParser::reset()
{
    m_stage = Stage::RequestLine;
    m_line.clear();
    m_pendingCr = false;
    m_started = false;
    m_request = HttpRequest();
}

HttpRequestParser::Event HttpRequestParser::fail()
{
    m_stage = Stage::Failed;
    return Event::Malformed;
}

HttpRequestParser::Event HttpRequestParser::lineEnded()
{
    const Event e = m_stage == Stage::RequestLine ? requestLine() : headerLine();
    m_line.clear();
    return e;
}

HttpRequestParser::Event HttpRequestParser::requestLine()
{
    std::string rest = m_line;
    // The method is the text before the first blank: a line that begins with a blank or has
    // none carries no request.
    m_request.method = fetch(rest);
    if (m_request.method.empty() || rest.empty())
        return fail();
    m_request.uri = fetch(rest);
    if (m_request.uri.empty())
        return fail();
    m_request.protocol = fetch(rest);
    if (m_request.protocol.empty()) {
        // No protocol: no header lines and no body.
        m_stage = Stage::Done;
        return Event::Request;
    }
    if (m_request.protocol.compare(0, 5, "HTTP/") != 0)
        return fail();
    m_request.closeConnection = m_request.protocol.compare(0, 8, "HTTP/1.1") != 0;
    m_stage = Stage::Headers;
    return Event::NeedMore;
}

HttpRequestParser::Event HttpRequestParser::headerLine()
{
    if (m_line.empty()) {
        if (m_request.contentLength > 0) {
            m_stage = Stage::Body;
            return Event::NeedMore;
        }
        m_stage = Stage::Done;
        return Event::Request;
    }
    if (m_request.headers.size() >= MaxHeaders)
        return fail();
    // "Name: value", the name without blanks (a folded continuation line has none either).
    const std::size_t colon = m_line.find(':');
    if (colon == 0 || colon == std::string::npos ||
        std::any_of(m_line.begin(), m_line.begin() + std::ptrdiff_t(colon), isBlank))
        return fail();
    const std::string value = trimmed(m_line.substr(colon + 1));

    if (startsWithNoCase(m_line, "CONTENT-LENGTH:")) {
        if (m_request.contentLength >= 0 || value.empty() || value.size() > 9 ||
            !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return fail();
        const long length = std::stol(value);
        if (std::size_t(length) > MaxBody)
            return fail();
        m_request.contentLength = length;
    } else if (startsWithNoCase(m_line, "TRANSFER-ENCODING:")) {
        return fail();
    } else if (startsWithNoCase(m_line, "CONNECTION:")) {
        std::string tokens = value;
        std::size_t start = 0;
        while (start <= tokens.size()) {
            const std::size_t comma = std::min(tokens.find(',', start), tokens.size());
            if (equalsNoCase(trimmed(tokens.substr(start, comma - start)), "CLOSE"))
                m_request.closeConnection = true;
            start = comma + 1;
        }
    }
    m_request.headers.push_back(m_line);
    return Event::NeedMore;
}
