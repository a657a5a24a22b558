// The result server's request reader on a table of requests, whole and split at every byte.
#include "HttpRequestParser.h"

#include <QtTest>

#include <cstring>

namespace {

using Event = HttpRequestParser::Event;

// Copies by length, not up to a NUL, so the bytes of the view arrive unchanged whatever they are.
QByteArray Bytes(std::string_view v)
{
    return QByteArray(v.data(), qsizetype(v.size()));
}

// A request as handed over, copied out of the parser's buffer.
struct Request
{
    QByteArray method, uri, protocol, body;
    QList<QByteArray> headers;
    bool closeConnection = false;

    Request() = default;
    // The copies have to own their bytes: Feed returns them after its parser is gone, and
    // readStraightIntoTheBuffer resets the parser right after taking one.
    explicit Request(const HttpRequest &r)
        : method(Bytes(r.method)), uri(Bytes(r.uri)), protocol(Bytes(r.protocol)), body(Bytes(r.body)),
          closeConnection(r.closeConnection)
    {
        for (std::string_view h : r.headers)
            headers << Bytes(h);
    }
};

// What a run of Feed ended with. The request and the rest are filled in only when the parser
// reached a verdict, Request or Malformed; after NeedMore or an overrun they keep their defaults.
struct Outcome
{
    Event event = Event::NeedMore;
    bool overran = false;   // the parser claimed more bytes than it was given
    Request request;
    std::size_t rest = 0;   // bytes left after the request
};

// Feeds the text in pieces cut at the given offsets, as they would arrive from a socket.
Outcome Feed(const QByteArray &text, const QList<int> &cuts = {})
{
    // A fresh parser for each run, so no state carries over between rows or cuts.
    HttpRequestParser p;
    Outcome o;
    int from = 0;
    QList<int> ends = cuts;
    // The end of the text is always the last cut, so without cuts the text goes in as one piece.
    // The cuts must rise and lie inside the text: 10 bytes with a cut at 4 are fed as bytes 0 to
    // 3, then 4 to 9.
    ends << int(text.size());
    for (int end : ends) {
        std::size_t pos = std::size_t(from);
        while (pos < std::size_t(end)) {
            std::size_t used = 0;
            o.event = p.feed(text.constData() + pos, std::size_t(end) - pos, used);
            // Tested before pos moves on, since a count that is too large would put pos past the
            // piece and make the unsigned rest below wrap around.
            if (used > std::size_t(end) - pos) {
                o.overran = true;
                return o;
            }
            pos += used;
            if (o.event != Event::NeedMore) {
                o.request = Request(p.request());
                // Measured against the whole text, so pieces not yet fed count as left over too.
                o.rest = std::size_t(text.size()) - pos;
                return o;
            }
            // With nothing taken and no verdict, the same bytes would be offered forever. Leaving
            // the loop drops what remains of this piece, and a test then sees the wrong event
            // instead of hanging.
            if (used == 0)
                break;
        }
        from = end;
    }
    return o;
}

// Builds a request whose length header fits the body, counted in bytes. Without extra headers it
// carries two header lines, Host and Content-Length, which is the count the rows below expect.
// Extra headers must bring their own CR LF.
QByteArray Post(const QByteArray &body, const QByteArray &extraHeaders = {})
{
    return "POST / HTTP/1.0\r\nHost: x\r\n" + extraHeaders + "Content-Length: " + QByteArray::number(body.size()) +
           "\r\n\r\n" + body;
}

} // namespace

// Qt Test runs the private slots as test functions and calls the slot of the same name with _data
// first to fill its table. splitAtEveryByte borrows the table of requests this way, so a new row
// there is also tested in pieces.
class TstHttpParser : public QObject
{
    Q_OBJECT
private slots:
    void requests_data();
    void requests();
    void splitAtEveryByte_data() { requests_data(); }
    void splitAtEveryByte();
    void malformed_data();
    void malformed();
    void limits_data();
    void limits();
    void readStraightIntoTheBuffer();
    void bytesAfterARequestAreLeftForTheNext();
    void resetServesTheNextRequest();
};

// Each row is one complete request with nothing after it, which requests() relies on when it
// expects no bytes left. The headers column holds the number of header lines, not their text.
void TstHttpParser::requests_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("uri");
    QTest::addColumn<QByteArray>("protocol");
    QTest::addColumn<int>("headers");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("close");

    QTest::newRow("GET HTTP/1.0") << QByteArray("GET / HTTP/1.0\r\n\r\n") << QByteArray("GET") << QByteArray("/")
                                  << QByteArray("HTTP/1.0") << 0 << QByteArray() << true;
    QTest::newRow("GET HTTP/1.1 keeps open") << QByteArray("GET /a?b HTTP/1.1\r\nHost: h\r\n\r\n") << QByteArray("GET")
                                             << QByteArray("/a?b") << QByteArray("HTTP/1.1") << 1 << QByteArray() << false;
    QTest::newRow("Connection: close in any case") << QByteArray("GET / HTTP/1.1\r\nconnection: CloSe\r\n\r\n")
                                                   << QByteArray("GET") << QByteArray("/") << QByteArray("HTTP/1.1") << 1
                                                   << QByteArray() << true;
    QTest::newRow("close among tokens") << QByteArray("GET / HTTP/1.1\r\nConnection: keep-alive, close\r\n\r\n")
                                        << QByteArray("GET") << QByteArray("/") << QByteArray("HTTP/1.1") << 1
                                        << QByteArray() << true;
    QTest::newRow("keep-alive does not hold HTTP/1.0")
        << QByteArray("GET / HTTP/1.0\r\nConnection: keep-alive\r\n\r\n") << QByteArray("GET") << QByteArray("/")
        << QByteArray("HTTP/1.0") << 1 << QByteArray() << true;
    // The only row without an empty line: lacking a protocol, the request is whole at its first CR
    // LF. It is also expected not to ask for closing, unlike the HTTP/1.0 rows.
    QTest::newRow("no protocol: no headers, no body") << QByteArray("GET /\r\n") << QByteArray("GET") << QByteArray("/")
                                                      << QByteArray() << 0 << QByteArray() << false;
    QTest::newRow("blanks between parts") << QByteArray("GET   /x   HTTP/1.0  \r\n\r\n") << QByteArray("GET")
                                          << QByteArray("/x") << QByteArray("HTTP/1.0") << 0 << QByteArray() << true;
    QTest::newRow("a fourth part is ignored") << QByteArray("GET / HTTP/1.0 extra\r\n\r\n") << QByteArray("GET")
                                              << QByteArray("/") << QByteArray("HTTP/1.0") << 0 << QByteArray() << true;
    QTest::newRow("lower-case method kept") << QByteArray("get / HTTP/1.0\r\n\r\n") << QByteArray("get")
                                            << QByteArray("/") << QByteArray("HTTP/1.0") << 0 << QByteArray() << true;
    // Bytes above 0x7f and a second equals sign in a value have to come back untouched; the parser
    // hands the body over without interpreting it.
    const QByteArray record("RESID=1\r\nLASTNAME=\xd2\x9a\xd0\xb0\r\nMAKETNUM=a=b\r\n");
    QTest::newRow("POST with body") << Post(record) << QByteArray("POST") << QByteArray("/") << QByteArray("HTTP/1.0")
                                    << 2 << record << true;
    // The body holds a blank line of its own, so its end can come only from the announced 11 bytes
    // and not from a search for CR LF CR LF.
    QTest::newRow("body with CR LF and bare LF kept")
        << Post("A=1\nB=2\r\n\r\n") << QByteArray("POST") << QByteArray("/") << QByteArray("HTTP/1.0") << 2
        << QByteArray("A=1\nB=2\r\n\r\n") << true;
    QTest::newRow("Content-Length without blank") << QByteArray("POST / HTTP/1.0\r\nContent-Length:3\r\n\r\nabc")
                                                  << QByteArray("POST") << QByteArray("/") << QByteArray("HTTP/1.0") << 1
                                                  << QByteArray("abc") << true;
    QTest::newRow("Content-Length 0") << QByteArray("POST / HTTP/1.0\r\nContent-Length: 0\r\n\r\n") << QByteArray("POST")
                                      << QByteArray("/") << QByteArray("HTTP/1.0") << 1 << QByteArray() << true;
    // Without a length the request has to be finished at the blank line; waiting for a body would
    // leave the event at NeedMore.
    QTest::newRow("POST without length: empty body") << QByteArray("POST / HTTP/1.0\r\n\r\n") << QByteArray("POST")
                                                     << QByteArray("/") << QByteArray("HTTP/1.0") << 0 << QByteArray()
                                                     << true;
    QTest::newRow("tab in a header value") << QByteArray("GET / HTTP/1.0\r\nX-A:\tb\r\n\r\n") << QByteArray("GET")
                                           << QByteArray("/") << QByteArray("HTTP/1.0") << 1 << QByteArray() << true;
    QTest::newRow("8-bit URI") << QByteArray("GET /\xd0\x96 HTTP/1.0\r\n\r\n") << QByteArray("GET")
                               << QByteArray("/\xd0\x96") << QByteArray("HTTP/1.0") << 0 << QByteArray() << true;
}

void TstHttpParser::requests()
{
    QFETCH(QByteArray, text);
    const Outcome o = Feed(text);
    QVERIFY(!o.overran);
    QCOMPARE(o.event, Event::Request);
    QTEST(o.request.method, "method");
    QTEST(o.request.uri, "uri");
    QTEST(o.request.protocol, "protocol");
    QTEST(int(o.request.headers.size()), "headers");
    QTEST(o.request.body, "body");
    QTEST(o.request.closeConnection, "close");
    // Nothing left over shows that the parser also took the closing blank line and the full body.
    QCOMPARE(o.rest, std::size_t(0));
}

void TstHttpParser::splitAtEveryByte()
{
    QFETCH(QByteArray, text);
    // The run in one piece is the yardstick here; requests() checks that same run against the
    // table's columns.
    const Outcome whole = Feed(text);
    // One cut at every position, then one byte at a time.
    for (int cut = 1; cut < text.size(); ++cut) {
        // A text of n bytes gives n - 1 of these runs: the 18 bytes of the plain HTTP/1.0 GET are
        // cut in 17 places, among them between the CR and the LF of each line end.
        const Outcome o = Feed(text, {cut});
        QCOMPARE(o.event, whole.event);
        QCOMPARE(o.request.body, whole.request.body);
        QCOMPARE(o.request.headers, whole.request.headers);
    }
    QList<int> everyByte;
    for (int i = 1; i < text.size(); ++i)
        everyByte << i;
    const Outcome bytes = Feed(text, everyByte);
    // Compared with Request itself and not with whole.event, so a text refused in both runs cannot
    // pass as equal.
    QCOMPARE(bytes.event, Event::Request);
    QCOMPARE(bytes.request.method, whole.request.method);
    QCOMPARE(bytes.request.uri, whole.request.uri);
    QCOMPARE(bytes.request.protocol, whole.request.protocol);
    QCOMPARE(bytes.request.body, whole.request.body);
    QCOMPARE(bytes.request.closeConnection, whole.request.closeConnection);
}

// Each text must be refused by its end at the latest. One that merely left the parser waiting
// would yield NeedMore and fail the test, as would one accepted as a request.
void TstHttpParser::malformed_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("empty request line") << QByteArray("\r\n");
    QTest::newRow("method alone") << QByteArray("GET\r\n");
    QTest::newRow("method and blanks") << QByteArray("GET   \r\n");
    QTest::newRow("leading blank") << QByteArray(" GET / HTTP/1.0\r\n\r\n");
    QTest::newRow("protocol not HTTP/") << QByteArray("GET / FOO/1.0\r\n\r\n");
    QTest::newRow("protocol in lower case") << QByteArray("GET / http/1.0\r\n\r\n");
    QTest::newRow("bare LF ends nothing") << QByteArray("GET / HTTP/1.0\n\n");
    QTest::newRow("lone CR") << QByteArray("GET / HTTP/1.0\rX\r\n\r\n");
    // The length is given because the constructor would otherwise stop at the embedded NUL and
    // leave just the harmless start of the line.
    QTest::newRow("NUL in request line") << QByteArray("GET /\0 HTTP/1.0\r\n\r\n", 20);
    QTest::newRow("DEL in request line") << QByteArray("GET /\x7f HTTP/1.0\r\n\r\n");
    QTest::newRow("tab in request line") << QByteArray("GET\t/ HTTP/1.0\r\n\r\n");
    QTest::newRow("control in header") << QByteArray("GET / HTTP/1.0\r\nX: a\x01\r\n\r\n");
    QTest::newRow("header without colon") << QByteArray("GET / HTTP/1.0\r\nNoColon\r\n\r\n");
    // The name must touch its colon. Were the line skipped as an unknown header instead, the three
    // body bytes would be left over as the start of another request.
    QTest::newRow("blank before colon") << QByteArray("POST / HTTP/1.0\r\nContent-Length : 3\r\n\r\nabc");
    QTest::newRow("folded header") << QByteArray("GET / HTTP/1.0\r\nX: a\r\n  b\r\n\r\n");
    QTest::newRow("length not a number") << QByteArray("POST / HTTP/1.0\r\nContent-Length: abc\r\n\r\n");
    QTest::newRow("negative length") << QByteArray("POST / HTTP/1.0\r\nContent-Length: -1\r\n\r\n");
    QTest::newRow("signed length") << QByteArray("POST / HTTP/1.0\r\nContent-Length: +3\r\n\r\nabc");
    QTest::newRow("empty length") << QByteArray("POST / HTTP/1.0\r\nContent-Length:\r\n\r\n");
    QTest::newRow("length with trailing text") << QByteArray("POST / HTTP/1.0\r\nContent-Length: 3 4\r\n\r\nabc");
    // More than 64 bits can hold, so a conversion that wraps around would come out as some other
    // length.
    QTest::newRow("huge length") << QByteArray("POST / HTTP/1.0\r\nContent-Length: 99999999999999999999\r\n\r\n");
    // Refused even though both values agree; the parser is not expected to choose between repeated
    // lengths, and the next row shows that the name's case does not hide a repeat.
    QTest::newRow("doubled length, same value")
        << QByteArray("POST / HTTP/1.0\r\nContent-Length: 3\r\nContent-Length: 3\r\n\r\nabc");
    QTest::newRow("doubled length, other value")
        << QByteArray("POST / HTTP/1.0\r\nContent-Length: 3\r\ncontent-length: 5\r\n\r\nabcde");
    // Refused for the header itself, although the chunks that follow are well formed.
    QTest::newRow("transfer encoding") << QByteArray("POST / HTTP/1.0\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n");
}

void TstHttpParser::malformed()
{
    QFETCH(QByteArray, text);
    QCOMPARE(Feed(text).event, Event::Malformed);
    QList<int> everyByte;
    for (int i = 1; i < text.size(); ++i)
        everyByte << i;
    // Fed bytewise as well, since the verdict must not depend on a bad sequence arriving in one
    // piece.
    QCOMPARE(Feed(text, everyByte).event, Event::Malformed);
}

// Pairs of rows sit on each limit and one step past it. The sizes come from the parser's
// constants, so the rows follow when a limit changes.
void TstHttpParser::limits_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("accepted");
    const int max = int(HttpRequestParser::MaxLine);
    // This URI is max - 15 bytes long. With "GET " (4) and " HTTP/1.0" (9) the line comes to max -
    // 2, and leftJustified adds two or three x to the protocol to reach max or max + 1. The first
    // row thus also expects a protocol with such a tail to be accepted.
    const QByteArray longUri = "/" + QByteArray(max - 16, 'u');
    QTest::newRow("request line at the limit") << QByteArray("GET " + longUri + " HTTP/1.0").leftJustified(max, 'x') + "\r\n\r\n" << true;
    QTest::newRow("request line over the limit") << QByteArray("GET " + longUri + " HTTP/1.0").leftJustified(max + 1, 'x') + "\r\n\r\n" << false;
    // "X: " takes 3 bytes, so max - 3 more fill the line exactly. The CR LF does not count towards
    // the line limit.
    QTest::newRow("header at the limit") << "GET / HTTP/1.0\r\nX: " + QByteArray(max - 3, 'h') + "\r\n\r\n" << true;
    QTest::newRow("header over the limit") << "GET / HTTP/1.0\r\nX: " + QByteArray(max - 2, 'h') + "\r\n\r\n" << false;
    QByteArray headers;
    // Fills the table of headers to the limit with short lines, so that the Y line added below is
    // the one too many.
    for (std::size_t i = 0; i < HttpRequestParser::MaxHeaders; ++i)
        headers += "X-" + QByteArray::number(qulonglong(i)) + ": v\r\n";
    QTest::newRow("100 headers") << "GET / HTTP/1.0\r\n" + headers + "\r\n" << true;
    QTest::newRow("101 headers") << "GET / HTTP/1.0\r\n" + headers + "Y: v\r\n\r\n" << false;
    // The head as a whole: request line and header lines, each within its own limit.
    const int head = int(HttpRequestParser::MaxHead);
    const QByteArray get = "GET / HTTP/1.0\r\n";
    // Builds a head of exactly the given size, counting every CR LF and the final empty line,
    // unlike the line limit above.
    auto filledHead = [&](int size) {
        // Two header lines share what the request line and the final empty line leave.
        auto line = [](char name, int total) { return name + QByteArray(": ") + QByteArray(total - 5, 'v') + "\r\n"; };
        const int rest = size - int(get.size()) - 2;
        return get + line('X', rest / 2) + line('Y', rest - rest / 2) + "\r\n";
    };
    QTest::newRow("head at the limit") << filledHead(head) << true;
    QTest::newRow("head over the limit") << filledHead(head + 1) << false;
    const int body = int(HttpRequestParser::MaxBody);
    QTest::newRow("body at the limit") << Post(QByteArray(body, 'b')) << true;
    // No body follows, so the refusal has to come from the announced length alone, before a single
    // body byte is stored.
    QTest::newRow("body over the limit") << "POST / HTTP/1.0\r\nContent-Length: " + QByteArray::number(body + 1) + "\r\n\r\n" << false;
}

void TstHttpParser::limits()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, accepted);
    // A text past a limit is reported as Malformed, with no event of its own.
    QCOMPARE(Feed(text).event, accepted ? Event::Request : Event::Malformed);
}

// Plays the part of a socket read: Space() offers room, the bytes are copied in, and Received()
// says how many came and returns the event. feed() is not used here.
void TstHttpParser::readStraightIntoTheBuffer()
{
    // As the connection reads: into the parser's own space, several requests in one read.
    const QByteArray body(int(HttpRequestParser::MaxBody), 'b');
    // Four requests end to end. The third has a body of the largest size, so it cannot arrive
    // along with its neighbours and the buffer has to cope with both extremes.
    const QByteArray stream = "GET /1 HTTP/1.1\r\n\r\nPOST /2 HTTP/1.1\r\nContent-Length: 2\r\n\r\nok" + Post(body) +
                              "GET /4 HTTP/1.1\r\n\r\n";
    HttpRequestParser p;
    qsizetype pos = 0;
    QList<Request> got;
    Event e = Event::NeedMore;
    while (got.size() < 4) {
        if (e == Event::NeedMore) {
            std::size_t room = 0;
            char *space = p.Space(room);
            // While the parser needs more it must offer at least one byte of room, or the loop
            // could not move on.
            QVERIFY(space && room > 0);
            // In the body no more is offered than it still needs.
            if (got.size() == 2)
                QVERIFY(room <= std::size_t(stream.indexOf("GET /4") - pos));
            const qsizetype n = qMin(qsizetype(room), stream.size() - pos);
            // Fails if the parser still wants bytes after the stream has run out, where the loop
            // would otherwise spin.
            QVERIFY(n > 0);
            std::memcpy(space, stream.constData() + pos, size_t(n));
            pos += n;
            e = p.Received(std::size_t(n));
            continue;
        }
        QCOMPARE(e, Event::Request);
        // Copied before the reset, because the views point into the buffer that is about to be
        // used again.
        got << Request(p.request());
        p.reset();
        // Zero new bytes asks for a verdict on what the buffer already holds: a read that brought
        // /1 may have brought all of /2 as well. NeedMore sends the loop back to reading.
        e = p.Received(0);
    }
    QCOMPARE(pos, stream.size());
    QCOMPARE(got.at(0).uri, QByteArray("/1"));
    QCOMPARE(got.at(1).body, QByteArray("ok"));
    QCOMPARE(got.at(2).body, body);
    QCOMPARE(got.at(3).uri, QByteArray("/4"));
    // With the stream used up nothing is carried over, so after a reset the parser must count as
    // not started.
    p.reset();
    QVERIFY(!p.started());
}

// With feed() the caller keeps the surplus: the parser reports how much it used, and the rest has
// to be offered again after a reset.
void TstHttpParser::bytesAfterARequestAreLeftForTheNext()
{
    const QByteArray two = "GET /1 HTTP/1.1\r\n\r\nPOST /2 HTTP/1.1\r\nContent-Length: 2\r\n\r\nok";
    HttpRequestParser p;
    std::size_t used = 0;
    QCOMPARE(p.feed(two.constData(), std::size_t(two.size()), used), Event::Request);
    QCOMPARE(Bytes(p.request().uri), QByteArray("/1"));
    // The first request is 19 bytes long, 15 for its line and 4 for the two line ends, so the P of
    // POST must not have been taken.
    QCOMPARE(used, std::size_t(two.indexOf("POST")));
    // Until reset the finished request stays; nothing more is taken.
    std::size_t again = 1;
    // The count starts at 1 so that the zero checked next proves feed() wrote it.
    QCOMPARE(p.feed(two.constData() + used, std::size_t(two.size()) - used, again), Event::Request);
    QCOMPARE(again, std::size_t(0));
    p.reset();
    QVERIFY(!p.started());
    // The same bytes that were turned down before the reset are now taken and give the second
    // request.
    QCOMPARE(p.feed(two.constData() + used, std::size_t(two.size()) - used, again), Event::Request);
    QCOMPARE(Bytes(p.request().uri), QByteArray("/2"));
    QCOMPARE(Bytes(p.request().body), QByteArray("ok"));
}

// A refusal must not stick: after a reset the same parser has to accept a good request, with
// nothing of the bad line left in front of it.
void TstHttpParser::resetServesTheNextRequest()
{
    HttpRequestParser p;
    std::size_t used = 0;
    const QByteArray bad("BAD\r\n");
    QCOMPARE(p.feed(bad.constData(), std::size_t(bad.size()), used), Event::Malformed);
    p.reset();
    const QByteArray good("GET / HTTP/1.0\r\n\r\n");
    QCOMPARE(p.feed(good.constData(), std::size_t(good.size()), used), Event::Request);
    // A finished request still counts as started until the next reset.
    QVERIFY(p.started());
}

// Runs the tests without an application object, as nothing here needs an event loop. The moc
// output is included below because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_APPLESS_MAIN(TstHttpParser)
#include "tst_httpparser.moc"
