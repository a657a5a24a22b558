/*
 * Turns the bytes of a connection into requests, one at a time, with a state machine that examines
 * the head byte by byte and the body by its length alone. Bytes come in through Space and
 * Received, or through feed, which drives the two; parse then hands each complete line to
 * requestLine or headerLine, and these choose the next stage. Until the end the parts of the head
 * are kept as offsets, because grow moves the buffer; done makes views of them when the buffer has
 * its final place. A finished or failed request stays so until reset.
 */
#include "HttpRequestParser.h"

#include <algorithm>
#include <cstring>

namespace {

// Also the smallest buffer made, and the room for one read beyond MaxHead.
constexpr std::size_t kFirstRead = 4096;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The result is a part of `s`, not a copy; requestLine relies on this to turn it back into an
// offset.
std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// The text before the first blank, trimmed; `rest` becomes the text after it, trimmed (empty
// when there is no blank).
std::string_view fetch(std::string_view &rest)
{
    const std::size_t blank = rest.find(' ');
    const std::string_view first = trimmed(rest.substr(0, blank));
    // Trimming the rest makes a run of blanks count as one. Without the test for npos, blank + 1
    // would wrap to 0 and the whole text would come back as its own rest.
    rest = blank == std::string_view::npos ? std::string_view() : trimmed(rest.substr(blank + 1));
    return first;
}

// Only `s` is raised to upper case, so `prefix` must be given in capitals. Letters outside ASCII
// are compared as they are, whatever the locale.
bool startsWithNoCase(std::string_view s, std::string_view prefix)
{
    if (s.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = s[i];
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
        if (c != prefix[i])
            return false;
    }
    return true;
}

bool equalsNoCase(std::string_view s, std::string_view word)
{
    return s.size() == word.size() && startsWithNoCase(s, word);
}

} // namespace

// `capacity` must be at least m_size. Pointers and views into the old buffer end here, while a
// Span stays right because the bytes keep their offsets.
void HttpRequestParser::grow(std::size_t capacity)
{
    std::unique_ptr<char[]> data(new char[capacity]);
    if (m_size)
        std::memcpy(data.get(), m_data.get(), m_size);
    m_data = std::move(data);
    m_capacity = capacity;
}

char *HttpRequestParser::Space(std::size_t &size)
{
    size = 0;
    if (m_stage == Stage::Done || m_stage == Stage::Failed)
        return nullptr;
    if (m_stage == Stage::Body) {
        // The buffer was made to the request's size when its head ended.
        size = m_headEnd + std::size_t(m_request.contentLength) - m_size;
        return m_data.get() + m_size;
    }
    // With 3100 bytes in a buffer of 4096 only 996 are free, less than 1024, so it doubles to
    // 8192; the next steps are 16384 and then the limit, 20480.
    if (m_capacity - m_size < kFirstRead / 4) {
        // The head is not complete yet: it fails at MaxHead, so the buffer stays below that
        // and one read more.
        const std::size_t limit = MaxHead + kFirstRead;
        if (m_capacity >= limit)
            return nullptr;
        grow(std::min(limit, std::max(kFirstRead, m_capacity * 2)));
    }
    size = m_capacity - m_size;
    return m_data.get() + m_size;
}

HttpRequestParser::Event HttpRequestParser::Received(std::size_t size)
{
    m_size += std::min(size, m_capacity - m_size);
    return parse();
}

HttpRequestParser::Event HttpRequestParser::feed(const char *data, std::size_t size, std::size_t &consumed)
{
    consumed = 0;
    // Bytes that reset kept may already hold a whole request, so they are read before anything new
    // is taken.
    Event event = parse();
    while (event == Event::NeedMore && consumed < size) {
        std::size_t room = 0;
        char *space = Space(room);
        const std::size_t take = std::min(room, size - consumed);
        if (!space || take == 0)
            break;
        std::memcpy(space, data + consumed, take);
        consumed += take;
        event = Received(take);
    }
    // If 100 bytes are fed in one go and the request ends after 60, m_size is 100 and m_end 60:
    // the extra 40 are given back and `consumed` becomes 60.
    if (event != Event::NeedMore) {
        // Bytes past the request (or past the byte that spoilt it) stay with the caller.
        const std::size_t extra = m_size - m_end;
        consumed -= std::min(consumed, extra);
        m_size = m_end;
    }
    return event;
}

void HttpRequestParser::reset()
{
    // A request broken off midway is dropped with all its bytes; after an end or a failure the
    // bytes from m_end on are kept.
    const std::size_t from = m_stage == Stage::Done || m_stage == Stage::Failed ? m_end : m_size;
    const std::size_t left = m_size - from;
    if (left == 0) {
        m_data.reset();
        m_capacity = 0;
    } else {
        // The kept bytes move to the front of a new buffer, since MaxHead is measured from offset
        // 0. This also frees a buffer that was enlarged for a body.
        std::unique_ptr<char[]> data(new char[std::max(kFirstRead, left)]);
        std::memcpy(data.get(), m_data.get() + from, left);
        m_data = std::move(data);
        m_capacity = std::max(kFirstRead, left);
    }
    m_size = left;
    m_stage = Stage::RequestLine;
    m_pos = m_lineStart = m_headEnd = m_end = 0;
    m_pendingCr = false;
    m_method = m_uri = m_protocol = Span();
    m_headers.clear();
    m_request = HttpRequest();
}

HttpRequestParser::Event HttpRequestParser::parse()
{
    if (m_stage == Stage::Done)
        return Event::Request;
    if (m_stage == Stage::Failed)
        return Event::Malformed;
    // m_pos and m_pendingCr outlive the call, so no byte of the head is examined twice and a CR LF
    // may be split between two reads.
    while (m_stage != Stage::Body && m_pos < m_size) {
        const char c = m_data[m_pos++];
        if (m_pos > MaxHead)
            return fail();
        if (m_pendingCr) {
            m_pendingCr = false;
            if (c != '\n')
                return fail();
            // m_pos is already past the LF: for "GET / HTTP/1.0" at the start of the buffer it is
            // 16, and taking off the two bytes of the line end leaves 14.
            const Span line{m_lineStart, m_pos - 2 - m_lineStart};
            m_lineStart = m_pos;
            const Event e = lineEnded(line);
            if (e != Event::NeedMore)
                return e;
            continue;
        }
        if (c == '\r') {
            m_pendingCr = true;
            continue;
        }
        // Where char is signed, bytes from 0x80 up would be negative and be refused as control
        // characters. A LF without a CR before it is below 0x20 and fails here.
        const unsigned char u = static_cast<unsigned char>(c);
        if ((u < 0x20 && !(c == '\t' && m_stage == Stage::Headers)) || u == 0x7F)
            return fail();
        // A line of exactly 8192 bytes passes, as its CR does not get this far; the 8193rd byte
        // fails.
        if (m_pos - 1 - m_lineStart >= MaxLine)
            return fail();
    }
    // Body bytes that came along with the head count too, so a small request can be complete after
    // one read.
    if (m_stage == Stage::Body && m_size - m_headEnd >= std::size_t(m_request.contentLength))
        return done(m_headEnd + std::size_t(m_request.contentLength));
    return Event::NeedMore;
}

HttpRequestParser::Event HttpRequestParser::done(std::size_t end)
{
    m_stage = Stage::Done;
    m_end = end;
    m_request.method = view(m_method);
    m_request.uri = view(m_uri);
    m_request.protocol = view(m_protocol);
    m_request.headers.clear();
    m_request.headers.reserve(m_headers.size());
    for (const Span &h : m_headers)
        m_request.headers.push_back(view(h));
    // m_headEnd is still 0 for a request without protocol; a view from there would present the
    // request line as its body.
    m_request.body = m_headEnd ? std::string_view(m_data.get() + m_headEnd, end - m_headEnd) : std::string_view();
    return Event::Request;
}

HttpRequestParser::Event HttpRequestParser::fail()
{
    m_stage = Stage::Failed;
    // m_pos is already past the offending byte. The views in m_request stay empty after a failure,
    // as only done fills them.
    m_end = m_pos;
    return Event::Malformed;
}

HttpRequestParser::Event HttpRequestParser::lineEnded(Span line)
{
    return m_stage == Stage::RequestLine ? requestLine(line) : headerLine(line);
}

HttpRequestParser::Event HttpRequestParser::requestLine(Span line)
{
    std::string_view rest = view(line);
    const char *base = m_data.get();
    auto span = [base](std::string_view v) { return Span{std::size_t(v.data() - base), v.size()}; };
    // The method is the text before the first blank: a line that begins with a blank or has
    // none carries no request.
    const std::string_view method = fetch(rest);
    if (method.empty() || rest.empty())
        return fail();
    const std::string_view uri = fetch(rest);
    if (uri.empty())
        return fail();
    const std::string_view protocol = fetch(rest);
    m_method = span(method);
    m_uri = span(uri);
    if (protocol.empty())   // no protocol: no header lines and no body
        return done(m_pos);
    // This must follow the test for an empty protocol: such a view may have a null pointer, from
    // which no offset can be computed.
    m_protocol = span(protocol);
    if (protocol.substr(0, 5) != "HTTP/")
        return fail();
    // Only the starting value: a Connection line can turn it to true later but not back, so
    // HTTP/1.0 closes even with "keep-alive".
    m_request.closeConnection = protocol.substr(0, 8) != "HTTP/1.1";
    m_stage = Stage::Headers;
    return Event::NeedMore;
}

HttpRequestParser::Event HttpRequestParser::headerLine(Span span)
{
    if (span.size == 0) {
        m_headEnd = m_pos;
        if (m_request.contentLength > 0) {
            m_stage = Stage::Body;
            // The buffer is made to the request's size once, here.
            const std::size_t total = m_headEnd + std::size_t(m_request.contentLength);
            // grow carries over the body bytes already read with the head. The largest total is
            // 16384 + 65536 = 81920 bytes.
            if (m_capacity < total)
                grow(total);
            return Event::NeedMore;
        }
        return done(m_pos);
    }
    if (m_headers.size() >= MaxHeaders)
        return fail();
    const std::string_view line = view(span);
    // "Name: value", the name without blanks (a folded continuation line has none either).
    const std::size_t colon = line.find(':');
    // The two tests of `colon` come first because any_of would run past the end of the line with
    // npos.
    if (colon == 0 || colon == std::string_view::npos || std::any_of(line.begin(), line.begin() + std::ptrdiff_t(colon), isBlank))
        return fail();
    const std::string_view value = trimmed(line.substr(colon + 1));

    if (startsWithNoCase(line, "CONTENT-LENGTH:")) {
        // A length that is already 0 or more means a second Content-Length line. Nine digits make
        // at most 999999999, which fits a 32-bit long, so the sum below cannot overflow.
        if (m_request.contentLength >= 0 || value.empty() || value.size() > 9 ||
            !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return fail();
        long length = 0;
        for (const char c : value)
            length = length * 10 + (c - '0');
        if (std::size_t(length) > MaxBody)
            return fail();
        m_request.contentLength = length;
    } else if (startsWithNoCase(line, "TRANSFER-ENCODING:")) {
        return fail();
    } else if (startsWithNoCase(line, "CONNECTION:")) {
        // The value may be a list: "keep-alive, Close" is cut at the comma and its second part
        // matches.
        std::string_view tokens = value;
        for (;;) {
            const std::size_t comma = tokens.find(',');
            if (equalsNoCase(trimmed(tokens.substr(0, comma)), "CLOSE"))
                m_request.closeConnection = true;
            if (comma == std::string_view::npos)
                break;
            tokens.remove_prefix(comma + 1);
        }
    }
    m_headers.push_back(span);
    return Event::NeedMore;
}
