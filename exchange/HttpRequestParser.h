#pragma once
#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

// One request of the result server's subset of HTTP/1.x, as the parser hands it over: views
// into the parser's buffer, valid until the parser takes more bytes or is reset.
struct HttpRequest
{
    std::string_view method;
    std::string_view uri;
    std::string_view protocol;               // empty: a request line without protocol (no headers, no body)
    std::vector<std::string_view> headers;   // every non-empty header line, in order
    long contentLength = -1;                 // -1: no Content-Length line
    std::string_view body;
    bool closeConnection = false;            // not HTTP/1.1, or "Connection: close"
};

// The request reader of the result server: bytes in, events out. A request is held in one
// buffer from its first byte to the end of its body, and nothing of it is copied again: the
// connection reads into the buffer (Space, Received), and what is handed over are views into
// it. Lines end with CR LF; the request line is split at blanks into method, URI and protocol;
// with a protocol (which must begin with "HTTP/") header lines follow up to an empty line,
// then a body of exactly Content-Length bytes.
//
// Anything outside the limits or the format is Malformed, after which the connection is to
// be closed without a reply: an empty request line or one without URI, a protocol not
// beginning with "HTTP/", a control character in a line (tab allowed in header lines), a
// lone CR, a line longer than MaxLine bytes, a request line and header lines longer than
// MaxHead bytes together, more than MaxHeaders header lines, a Content-Length that is not a
// decimal integer, is repeated or exceeds MaxBody, and any Transfer-Encoding (a body that
// cannot be framed would be read as further requests).
class HttpRequestParser
{
public:
    static constexpr std::size_t MaxLine = 8 * 1024;
    static constexpr std::size_t MaxHead = 16 * 1024;   // request line and header lines with their line ends
    static constexpr std::size_t MaxHeaders = 100;
    // A result record is about 0.4 to 1.3 KB; the limit leaves ample room for long names and
    // long tests and keeps what a burst of senders can make the server hold small.
    static constexpr std::size_t MaxBody = 64 * 1024;

    enum class Event { NeedMore, Request, Malformed };

    HttpRequestParser() = default;
    HttpRequestParser(const HttpRequestParser &) = delete;
    HttpRequestParser &operator=(const HttpRequestParser &) = delete;

    // Room at the end of the buffer for the next bytes of the request (`size` tells how much;
    // 0 once the request is complete or malformed). In the body no more is offered than the
    // body still needs; while the head is read the bytes after it may come along.
    char *Space(std::size_t &size);
    // Takes the `size` bytes just written into the Space and reads on. After a request a
    // connection may have delivered bytes of the next one too; Reset keeps them, and
    // Received(0) reads them.
    Event Received(std::size_t size);

    // Bytes from elsewhere: copied into the buffer as far as they belong to the request.
    // `consumed` tells how many were taken; after Request the rest belongs to the next
    // request on the connection.
    Event feed(const char *data, std::size_t size, std::size_t &consumed);

    // True once any byte of the current request has arrived.
    bool started() const { return m_size > 0; }
    const HttpRequest &request() const { return m_request; }
    // Starts over for the next request on the same connection, keeping bytes of it that came
    // with the last one. The buffer is given up when there are none.
    void reset();

private:
    enum class Stage { RequestLine, Headers, Body, Done, Failed };
    struct Span
    {
        std::size_t at = 0, size = 0;
    };

    Event parse();
    Event lineEnded(Span line);
    Event requestLine(Span line);
    Event headerLine(Span line);
    Event done(std::size_t end);
    Event fail();
    void grow(std::size_t capacity);
    std::string_view view(Span s) const { return {m_data.get() + s.at, s.size}; }

    Stage m_stage = Stage::RequestLine;
    std::unique_ptr<char[]> m_data;
    std::size_t m_capacity = 0;
    std::size_t m_size = 0;        // bytes in the buffer
    std::size_t m_pos = 0;         // next byte of the head to read
    std::size_t m_lineStart = 0;
    std::size_t m_headEnd = 0;     // where the body begins
    std::size_t m_end = 0;         // after the request, or after the byte that made it malformed
    bool m_pendingCr = false;
    Span m_method, m_uri, m_protocol;
    std::vector<Span> m_headers;
    HttpRequest m_request;
};
