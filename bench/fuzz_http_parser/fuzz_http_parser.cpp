// libFuzzer target for the result server's request reader. The input is fed twice: whole, and
// in pieces whose sizes come from the input itself. Both must give the same outcome, the
// reader must never claim more bytes than it was given, and a request it hands over must
// keep within its limits.
#include "exchange/HttpRequestParser.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

struct Outcome
{
    HttpRequestParser::Event event = HttpRequestParser::Event::NeedMore;
    HttpRequest request;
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
            o.request = p.request();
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
    check(whole.event == pieces.event && whole.used == pieces.used);
    if (whole.event == HttpRequestParser::Event::Request) {
        const HttpRequest &a = whole.request, &b = pieces.request;
        check(a.method == b.method && a.uri == b.uri && a.protocol == b.protocol && a.headers == b.headers &&
              a.body == b.body && a.closeConnection == b.closeConnection && a.contentLength == b.contentLength);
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
