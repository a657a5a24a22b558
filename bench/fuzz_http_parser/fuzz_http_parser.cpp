// libFuzzer target for the result server's request reader. The input is fed twice: whole, and
// in pieces whose sizes come from the input itself. Both must give the same outcome, the
// reader must never claim more bytes than it was given, and a request it hands over must
// keep within its limits.
#include "exchange/HttpRequestParser.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A request copied out of the parser's buffer.
struct Request
{
    std::string method, uri, protocol, body;
    std::vector<std::string> headers;
    long contentLength = -1;
    bool closeConnection = false;

    Request() = default;
    explicit Request(const HttpRequest &r)
        : method(r.method), uri(r.uri), protocol(r.protocol), body(r.body), contentLength(r.contentLength),
          closeConnection(r.closeConnection)
    {
        for (std::string_view h : r.headers)
            headers.emplace_back(h);
    }
    bool operator==(const Request &) const = default;
};

struct Outcome
{
    HttpRequestParser::Event event = HttpRequestParser::Event::NeedMore;
    Request request;
    std::size_t used = 0;
};

void check(bool ok)
{
    if (!ok)
        std::abort();
}

Outcome run(const uint8_t *data, std::size_t size, const uint8_t *cuts, std::size_t cutCount)
{
    HttpRequestParser p;
    Outcome o;
    std::size_t pos = 0, cut = 0;
    while (pos < size) {
        std::size_t piece = size - pos;
        if (cutCount)
            piece = std::min<std::size_t>(piece, std::size_t(cuts[cut++ % cutCount]) + 1);
        std::size_t used = 0;
        o.event = p.feed(reinterpret_cast<const char *>(data) + pos, piece, used);
        check(used <= piece);
        pos += used;
        if (o.event != HttpRequestParser::Event::NeedMore) {
            o.request = Request(p.request());
            o.used = pos;
            // A finished request takes nothing more until reset.
            std::size_t again = 1;
            const auto next = p.feed(reinterpret_cast<const char *>(data), size, again);
            check(next == o.event && again == 0);
            return o;
        }
        check(used == piece);
    }
    o.used = pos;
    return o;
}

// As the connection reads: straight into the parser's space, in pieces. The request must be
// the one `run` gives, and the bytes read past it must be read after reset as a fresh parser
// reads them.
Outcome direct(const uint8_t *data, std::size_t size, const uint8_t *cuts, std::size_t cutCount)
{
    HttpRequestParser p;
    Outcome o;
    std::size_t pos = 0, cut = 0;
    while (pos < size) {
        std::size_t room = 0;
        char *space = p.Space(room);
        check(space && room > 0);
        std::size_t piece = std::min(room, size - pos);
        if (cutCount)
            piece = std::min<std::size_t>(piece, std::size_t(cuts[cut++ % cutCount]) + 1);
        std::memcpy(space, data + pos, piece);
        pos += piece;
        o.event = p.Received(piece);
        if (o.event == HttpRequestParser::Event::NeedMore)
            continue;
        o.request = Request(p.request());
        if (o.event == HttpRequestParser::Event::Request) {
            const std::size_t end = run(data, size, nullptr, 0).used;
            check(end <= pos);
            p.reset();
            const HttpRequestParser::Event next = p.Received(0);
            const Outcome fresh = run(data + end, pos - end, nullptr, 0);
            check(next == fresh.event);
            if (next == HttpRequestParser::Event::Request)
                check(Request(p.request()) == fresh.request);
        }
        return o;
    }
    return o;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    // The first bytes choose the piece sizes; the rest is what arrives on the socket.
    const std::size_t cutCount = size ? std::min<std::size_t>(data[0] % 16, size - 1) : 0;
    const uint8_t *cuts = data + (size ? 1 : 0);
    const uint8_t *text = cuts + cutCount;
    const std::size_t textSize = size - std::size_t(text - data);

    const Outcome whole = run(text, textSize, nullptr, 0);
    const Outcome pieces = run(text, textSize, cuts, cutCount);
    const Outcome read = direct(text, textSize, cuts, cutCount);
    check(whole.event == pieces.event && whole.used == pieces.used && whole.event == read.event);
    if (whole.event == HttpRequestParser::Event::Request) {
        const Request &a = whole.request;
        check(a == pieces.request && a == read.request);
        check(!a.method.empty() && !a.uri.empty());
        check(a.protocol.empty() || a.protocol.compare(0, 5, "HTTP/") == 0);
        check(a.headers.size() <= HttpRequestParser::MaxHeaders);
        for (const std::string &h : a.headers)
            check(h.size() <= HttpRequestParser::MaxLine);
        check(a.body.size() <= HttpRequestParser::MaxBody);
        check(a.contentLength < 0 ? a.body.empty() : a.body.size() == std::size_t(a.contentLength));
    }
    return 0;
}
