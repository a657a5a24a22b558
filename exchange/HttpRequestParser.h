#pragma once
#include <cstddef>
#include <string>
#include <vector>

// One request of the result server's subset of HTTP/1.x, as the parser hands it over.
struct HttpRequest
{
    std::string method;
    std::string uri;
    std::string protocol;               // empty: a request line without protocol (no headers, no body)
    std::vector<std::string> headers;   // every non-empty header line, in order
    long contentLength = -1;            // -1: no Content-Length line
    std::string body;
    bool closeConnection = false;       // not HTTP/1.1, or "Connection: close"
};

// The request reader of the result server: bytes in, events out. It keeps no more than one
// request and never looks past the bytes it is given, whatever arrives. Lines end with CR LF;
// the request line is split at blanks into method, URI and protocol; with a protocol (which
// must begin with "HTTP/") header lines follow up to an empty line, then a body of exactly
// Content-Length bytes.
//
// Anything outside the limits or the format is Malformed, after which the connection is to
// be closed without a reply: an empty request line or one without URI, a protocol not
// beginning with "HTTP/", a control character in a line (tab allowed in header lines), a
// lone CR, a line longer than MaxLine bytes, more than MaxHeaders header lines, a
// Content-Length that is not a decimal integer, is repeated or exceeds MaxBody, and any
// Transfer-Encoding (a body that cannot be framed would be read as further requests).
class HttpRequestParser
{
public:
    static constexpr std::size_t MaxLine = 8 * 1024;
    static constexpr std::size_t MaxHeaders = 100;
    static constexpr std::size_t MaxBody = 256 * 1024;

    enum class Event { NeedMore, Request, Malformed };

    // Takes bytes until a request is complete or malformed. `consumed` tells how many were
    // taken; after Request the rest belongs to the next request on the connection.
    Event feed(const char *data, std::size_t size, std::size_t &consumed);

    // True once any byte of the current request has arrived.
    bool started() const { return m_started; }
    const HttpRequest &request() const { return m_request; }
    // Starts over for the next request on the same connection.
    void reset();

private:
    enum class Stage { RequestLine, Headers, Body, Done, Failed };

    Event lineEnded();
    Event requestLine();
    Event headerLine();
    Event fail();

    Stage m_stage = Stage::RequestLine;
    std::string m_line;
    bool m_pendingCr = false;
    bool m_started = false;
    HttpRequest m_request;
};
