/*
 * Tests MHTTPStream against LoopbackServer, a local server that plays scripted reply steps and
 * records each request it receives. RequestBytes runs one request built by a prepare callback and
 * returns the raw bytes the server saw, so cases compare them byte for byte with the expected
 * HTTP/1.0 text; Body drains the reply into a memory stream. Cases cover URL splitting and percent
 * encoding, request layout, reply head parsing and its limits, redirects, scheme checks,
 * connection errors, time-outs and cancellation. Errors are checked through CodeOf, which yields
 * the thrown error code and fills in its message.
 */
#include "foundation/net/MHTTPStream.h"
#include "foundation/core/MException.h"
#include "foundation/streams/MMemoryStream.h"
#include "platform/Socket.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/Watchdog.h"

#include "tests/foundation/streams/StreamTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using test::CodeOf;
using test::LoopbackServer;
using test::Reply;
using test::ServerStep;

// No Content-Length, so the body runs until the server closes.
const char* const OkReply = "HTTP/1.0 200 OK\r\n\r\n";

// The expected request lines end in a bare line feed, not CR LF, and Host carries the loopback
// address with the port.
std::string HostLine(uint16_t port) { return "Host: 127.0.0.1:" + std::to_string(port) + "\n"; }

// Keeps the pairs in order, which the form encoding follows: {name, a b}, {op, x/y} becomes
// name=a%20b&op=x%2Fy.
MStringPairList Fields(const std::vector<std::pair<std::string, std::string>>& pairs)
{
    MStringPairList list;
    for (const auto& [name, value] : pairs)
        list.Add(new MStringPair(MString::FromUTF8(name), MString::FromUTF8(value)));
    return list;
}

// The bytes of the one request that prepare makes, answered with reply.
std::string RequestBytes(const std::function<void(MHTTPStream&, uint16_t)>& prepare,
                         const std::string& reply = OkReply)
{
    // One scripted reply; SendRequest(0) follows no redirect, and the one recorded request is
    // returned.
    LoopbackServer server({Reply(reply)});
    MHTTPStream http;
    prepare(http, server.Port());
    EXPECT_TRUE(http.SendRequest(0));
    return server.Request();
}

// Lower-case hexadecimal of the bytes and a line feed, as python's bytes.hex() prints them.
std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (const unsigned char b : bytes)
        text += {digits[b >> 4], digits[b & 15]};
    return text + "\n";
}

// An empty reply whose head holds the given number of header lines.
std::string ReplyWithHeaderLines(int32_t count)
{
    // Used at MaxReplyHeaderLines and one above it, to test both sides of the line limit.
    std::string reply = "HTTP/1.0 200 OK\r\n";
    for (int32_t i = 0; i < count; ++i)
        reply += "A: b\r\n";
    return reply + "\r\n";
}

// The reply body, read until the server closes.
std::string Body(MHTTPStream& http)
{
    MMemoryStream body;
    // Reads until the stream has no more data; a time-out on the way throws instead, which the
    // time-out tests rely on.
    http.CopyTo(body);
    return test::Contents(body);
}

} // namespace

TEST(HTTPStream, SplitURL)
{
    struct Case {
        const char* address;
        const char* host;
        const char* path;
        uint16_t port;
    };
    // The port falls back to 80 when missing or unusable: 0, -5, abc and 70000 (above 65535) all
    // give 80, while 8080x keeps its leading digits. The scheme is dropped whatever its case, and
    // an address without a path gets /.
    const Case cases[] = {
        {"http://server:8080/a/b?x=1", "server", "/a/b?x=1", 8080},
        {"HTTP://server/dir/file.php?a=1&b=2", "server", "/dir/file.php?a=1&b=2", 80},
        {"server", "server", "/", 80},
        {"server:81", "server", "/", 81},
        {"server:0/x", "server", "/x", 80},
        {"server:-5/x", "server", "/x", 80},
        {"server:abc/x", "server", "/x", 80},
        {"server:70000/x", "server", "/x", 80},
        {"server:8080x/y", "server", "/y", 8080},
        {"ftp://files/p", "files", "/p", 80}, // a pure splitter: the scheme is checked elsewhere
    };
    for (const Case& c : cases) {
        MString host, path;
        uint16_t port = 0;
        MHTTPStream::SplitURL(c.address, host, path, port);
        EXPECT_EQ(host.ToUTF8(), c.host) << c.address;
        EXPECT_EQ(path.ToUTF8(), c.path) << c.address;
        EXPECT_EQ(port, c.port) << c.address;
    }
}

TEST(HTTPStream, PercentEncodingOfUTF8Bytes)
{
    struct Case {
        const char* text;
        const char* urlEncoded;
        const char* pathEscaped;
    };
    // URLEncode keeps only ASCII letters and digits and escapes every other byte, even - _ . ~;
    // EscapePath keeps printable ASCII, including DEL, and escapes space, control bytes and
    // non-ASCII. Both work on UTF-8 bytes, so a character outside the BMP gives four escapes, not
    // two surrogate units.
    const Case cases[] = {
        {"a b", "a%20b", "a%20b"},
        {"x/y", "x%2Fy", "x/y"},
        {"&=%+?", "%26%3D%25%2B%3F", "&=%+?"},
        {"AZaz09", "AZaz09", "AZaz09"},
        {"-_.~", "%2D%5F%2E%7E", "-_.~"},
        {"\xC3\xA4", "%C3%A4", "%C3%A4"}, // two bytes, not the low byte of one character
        {"\xE2\x82\xAC", "%E2%82%AC", "%E2%82%AC"},
        {"\xF0\x9F\x98\x80", "%F0%9F%98%80", "%F0%9F%98%80"}, // a surrogate pair in UTF-16
        {"\t\n\x7F", "%09%0A%7F", "%09%0A\x7F"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MHTTPStream::URLEncode(MString::FromUTF8(c.text)).ToUTF8(), c.urlEncoded) << c.text;
        EXPECT_EQ(MHTTPStream::EscapePath(MString::FromUTF8(c.text)).ToUTF8(), c.pathEscaped) << c.text;
    }
}

TEST(HTTPStream, RequestBytes)
{
    test::Watchdog watchdog("request bytes", std::chrono::seconds(60));
    struct Case {
        const char* what;
        std::function<void(MHTTPStream&, uint16_t)> prepare;
        std::function<std::string(uint16_t)> expected;
    };
    const std::vector<Case> cases = {
        {"GetURL with a query",
         [](MHTTPStream& h, uint16_t port) {
             h.GetURL(
                 MString::FromUTF8("http://127.0.0.1:" + std::to_string(port) + "/dir/file.php?a=1&b=2"));
         },
         [](uint16_t port) {
             // GetURL keeps the query as given; the head is the request line, Host, Connection:
             // Close and an empty line.
             return "GET /dir/file.php?a=1&b=2 HTTP/1.0\n" + HostLine(port) + "Connection: Close\n\n";
         }},
        {"GetURL without a path",
         [](MHTTPStream& h, uint16_t port) {
             h.GetURL(MString::FromUTF8("127.0.0.1:" + std::to_string(port)));
         },
         [](uint16_t port) { return "GET / HTTP/1.0\n" + HostLine(port) + "Connection: Close\n\n"; }},
        {"Get without fields",
         [](MHTTPStream& h, uint16_t port) { h.Get("127.0.0.1", "/my dir/x.php", nullptr, port); },
         [](uint16_t port) {
             // Get escapes the path as EscapePath does, so the space becomes %20.
             return "GET /my%20dir/x.php HTTP/1.0\n" + HostLine(port) + "Connection: Close\n\n";
         }},
        {"Get with fields",
         [](MHTTPStream& h, uint16_t port) {
             const MStringPairList fields = Fields({{"name", "a b"}, {"op", "x/y"}});
             h.Get("127.0.0.1", "/q", &fields, port);
         },
         [](uint16_t port) {
             // Fields given to Get are URL-encoded and appended as a query after ?.
             return "GET /q?name=a%20b&op=x%2Fy HTTP/1.0\n" + HostLine(port) + "Connection: Close\n\n";
         }},
        {"Get with a query in the path",
         [](MHTTPStream& h, uint16_t port) {
             h.Get("127.0.0.1", "/downloadupdate/?name=x&op=getindex", nullptr, port);
         },
         [](uint16_t port) {
             // A query already in the path passes unchanged when no fields are given, & and =
             // included.
             return "GET /downloadupdate/?name=x&op=getindex HTTP/1.0\n" + HostLine(port)
                 + "Connection: Close\n\n";
         }},
        {"Post with fields",
         [](MHTTPStream& h, uint16_t port) {
             const MStringPairList fields = Fields({{"id", "7"}, {"cmd", "receive & send"}});
             h.Post("127.0.0.1", "/exchange.php", &fields, port);
         },
         [](uint16_t port) {
             // 29 is the byte count of the encoded form id=7&cmd=receive%20%26%20send: 4 for id=7,
             // 1 for &, 24 for the rest.
             return "POST /exchange.php HTTP/1.0\nContent-Type: application/x-www-form-urlencoded\n"
                    "Content-Length: 29\n"
                 + HostLine(port) + "Connection: Close\n\nid=7&cmd=receive%20%26%20send";
         }},
        {"Post with an empty body",
         [](MHTTPStream& h, uint16_t port) { h.Post("127.0.0.1", "/p", nullptr, port); },
         [](uint16_t port) {
             // Without fields a POST still sends the form content type, with length 0 and no body.
             return "POST /p HTTP/1.0\nContent-Type: application/x-www-form-urlencoded\nContent-Length: 0\n"
                 + HostLine(port) + "Connection: Close\n\n";
         }},
        {"extra request headers in list order",
         [](MHTTPStream& h, uint16_t port) {
             h.GetRequestHeaders().Add(new MStringPair("User-Agent", "Tarnwick"));
             h.GetRequestHeaders().Add(new MStringPair("Accept", "*/*"));
             h.Get("127.0.0.1", "/", nullptr, port);
         },
         [](uint16_t port) {
             // Headers added by the caller follow Host and Connection, in the order they were
             // added.
             return "GET / HTTP/1.0\n" + HostLine(port)
                 + "Connection: Close\nUser-Agent: Tarnwick\nAccept: */*\n\n";
         }},
    };
    for (const Case& c : cases) {
        // usedPort captures the server's port during the run, so the expected Host line can be
        // built afterwards.
        uint16_t usedPort = 0;
        const std::string request = RequestBytes([&](MHTTPStream& h, uint16_t port) {
            usedPort = port;
            c.prepare(h, port);
        });
        EXPECT_EQ(request, c.expected(usedPort)) << c.what;
    }
}

// python3's own URL decoding of the recorded request gives back every text.
TEST(HTTPStream, EncodedTextDecodesBackWithPython)
{
    test::Watchdog watchdog("encoding oracle", std::chrono::seconds(60));
    // Each text needs escaping in the form: &, =, %, +, a tab, a line break, multi-byte UTF-8, and
    // %41, which must come back literally, not decoded.
    const std::vector<std::string> texts = {
        "Gr\xC3\xBC\xC3\x9F"
        "e & more",
        "a=b",
        "100%",
        "1+1",
        "tab\tand space",
        "\xE6\x97\xA5\xE6\x9C\xAC",
        "\xF0\x9F\x98\x80",
        "%41",
        "line\nbreak",
    };
    // The path holds space, &, =, + and % plus a non-ASCII letter but no ?, so the oracle's split
    // at ? still finds the whole path.
    const std::string path = "/dir \xC3\xA4/a&b=c+d%/x.php";
    std::vector<std::pair<std::string, std::string>> pairs;
    for (size_t i = 0; i < texts.size(); ++i)
        pairs.push_back({"f" + std::to_string(i), texts[i]});
    const MStringPairList fields = Fields(pairs);

    // Prints the hexadecimal UTF-8 of the path, then of each name and value;
    // the request itself must be plain ASCII with a three-part request line.
    const std::string oracle = R"(
import sys
from urllib.parse import unquote, parse_qsl
data = sys.stdin.buffer.read().decode('ascii')
head, _, body = data.partition('\n\n')
method, target, version = head.split('\n')[0].split(' ')
path, _, query = target.partition('?')
out = [unquote(path, errors='strict')]
form = query if method == 'GET' else body
for name, value in parse_qsl(form, keep_blank_values=True, strict_parsing=True, errors='strict'):
    out += [name, value]
sys.stdout.write(''.join(s.encode('utf-8').hex() + '\n' for s in out))
)";
    // One line per string, the path first and then each name and value, the order in which the
    // oracle prints them.
    std::string expected = Hex(path);
    for (const auto& [name, value] : pairs)
        expected += Hex(name) + Hex(value);

    const std::string get = RequestBytes(
        [&](MHTTPStream& h, uint16_t port) { h.Get("127.0.0.1", MString::FromUTF8(path), &fields, port); });
    // Runs for GET, where the form is the query, and for POST, where it is the body; value_or
    // turns a failed python run into a mismatch.
    EXPECT_EQ(test::RunPython(oracle, get).value_or("python failed"), expected) << get;
    const std::string post = RequestBytes(
        [&](MHTTPStream& h, uint16_t port) { h.Post("127.0.0.1", MString::FromUTF8(path), &fields, port); });
    EXPECT_EQ(test::RunPython(oracle, post).value_or("python failed"), expected) << post;
}

TEST(HTTPStream, ReplyHeadersAndBody)
{
    test::Watchdog watchdog("reply head", std::chrono::seconds(60));
    const std::string fullHead = ReplyWithHeaderLines(MHTTPStream::MaxReplyHeaderLines);
    struct Case {
        std::string reply;
        bool success;
        int32_t status;
        const char* statusText;
        int64_t size;
        const char* body;
    };
    // Content-Length is matched ignoring case and used only when it is a whole non-negative number
    // that fits; otherwise GetSize reports 0 and the body runs to the close, as xy after -5. A
    // line feed alone ends lines, trailing blanks leave the status text, and 404 and 500 answer
    // false with the body still readable.
    const Case cases[] = {
        {"HTTP/1.0 200 OK\r\ncontent-LENGTH: 10\r\nContent-Type: text/plain\r\n\r\n0123456789", true, 200,
         "OK", 10, "0123456789"},
        {"HTTP/1.1 200 OK\nContent-Type: text/plain\n\nno length, read to the close", true, 200, "OK", 0,
         "no length, read to the close"},
        {"HTTP/1.0 200 Fine  \r\nContent-Length: -5\r\n\r\nxy", true, 200, "Fine", 0, "xy"},
        {"HTTP/1.0 200 OK\r\nContent-Length: 12abc\r\n\r\n", true, 200, "OK", 0, ""},
        {"HTTP/1.0 200 OK\r\nContent-Length: 99999999999999999999\r\n\r\n", true, 200, "OK", 0, ""},
        {"HTTP/1.0 404 Not Found\r\nContent-Length: 3\r\n\r\nno!", false, 404, "Not Found", 3, "no!"},
        {"HTTP/1.0 204\r\n\r\n", true, 204, "", 0, ""},
        {"HTTP/1.0 500 Internal Server Error\r\n\r\n", false, 500, "Internal Server Error", 0, ""},
        {fullHead, true, 200, "OK", 0, ""}, // as many header lines as allowed
    };
    for (const Case& c : cases) {
        LoopbackServer server({Reply(c.reply)});
        MHTTPStream http;
        http.Get("127.0.0.1", "/", nullptr, server.Port());
        const std::string what = c.reply.substr(0, 60);
        // Three redirects allowed, more than any case needs.
        EXPECT_EQ(http.SendRequest(3), c.success) << what;
        EXPECT_EQ(http.GetStatusCode(), c.status) << what;
        EXPECT_EQ(http.GetStatusText().ToUTF8(), c.statusText) << what;
        EXPECT_EQ(http.GetSize(), c.size) << what;
        EXPECT_EQ(Body(http), c.body) << what;
    }
}

TEST(HTTPStream, AHeadInOneSegmentWithTheBodyOrByteByByteReadsTheSame)
{
    test::Watchdog watchdog("segmented head", std::chrono::seconds(60));
    const std::string reply = "HTTP/1.0 200 OK\r\nContent-Length: 26\r\nX-Offer: Tarnwick Sample 1.1\r\n\r\n"
                              "abcdefghijklmnopqrstuvwxyz";
    // The whole reply in one send (head and first body bytes in one segment), then one byte a send.
    for (const ServerStep& step : {Reply(reply), test::Drip(reply, 1)}) {
        LoopbackServer server({step});
        MHTTPStream http;
        http.Get("127.0.0.1", "/", nullptr, server.Port());
        // Labels each failure with which of the two deliveries broke.
        const bool dripped = step.action == ServerStep::Action::Drip;
        EXPECT_TRUE(http.SendRequest(0)) << dripped;
        EXPECT_EQ(http.GetStatusCode(), 200) << dripped;
        EXPECT_EQ(http.GetReplyHeader("x-offer").ToUTF8(), "Tarnwick Sample 1.1") << dripped;
        EXPECT_EQ(http.GetSize(), 26) << dripped;
        EXPECT_EQ(Body(http), "abcdefghijklmnopqrstuvwxyz") << dripped;
    }
}

TEST(HTTPStream, ReplyHeaderLookupIgnoresCase)
{
    test::Watchdog watchdog("header lookup", std::chrono::seconds(30));
    // X-Thing has a blank before its colon and blanks around its value; the value keeps its inner
    // colon and loses the outer blanks, giving "a: b".
    LoopbackServer server({Reply("HTTP/1.0 200 OK\r\nZeta: 1\r\nX-Thing :  a: b  \r\nalpha: 2\r\n\r\n")});
    MHTTPStream http;
    // Before any request the status code is -1.
    EXPECT_EQ(http.GetStatusCode(), -1);
    http.Get("127.0.0.1", "/", nullptr, server.Port());
    ASSERT_TRUE(http.SendRequest(0));
    EXPECT_EQ(http.GetReplyHeader("x-thing").ToUTF8(), "a: b");
    EXPECT_EQ(http.GetReplyHeader("ALPHA").ToUTF8(), "2");
    EXPECT_EQ(http.GetReplyHeader("zeta").ToUTF8(), "1");
    std::string message;
    // A missing header throws MErrorHttp rather than returning an empty value.
    EXPECT_EQ(CodeOf([&] { http.GetReplyHeader("Location"); }, &message), MErrorHttp);
    EXPECT_EQ(message, "Requested HTTP header not found.");
}

TEST(HTTPStream, MalformedRepliesThrowTheirMessages)
{
    test::Watchdog watchdog("malformed replies", std::chrono::seconds(60));
    // Fewer lines than their limit, but more bytes than the head's.
    std::string manyShortLines = "HTTP/1.0 200 OK\r\n";
    // 200 lines of 405 bytes each come to 81000 bytes: fewer lines than the limit, but more bytes
    // than the head may hold.
    for (int i = 0; i < 200; ++i)
        manyShortLines += "A: " + std::string(400, 'b') + "\r\n";
    manyShortLines += "\r\n";
    struct Case {
        std::string reply;
        const char* message;
    };
    // A reply ending before its head is complete reports reading, a line without a colon reports
    // an invalid line, an empty reply or one lacking a status code reports an invalid head, and a
    // 302 without Location fails in the header lookup.
    const Case cases[] = {
        {"", "Invalid HTTP reply header."},
        {"\r", "Invalid HTTP reply header."},
        {"HTTP/1.0\r\n\r\n", "Invalid HTTP reply header line."},
        {"HTTP/1.0 2", "MHTTPStream reading HTTP reply header."}, // cut off in the status line
        {"HTTP/1.0 200 OK\r\nNoColon\r\n\r\n", "MHTTPStream invalid HTTP reply header line."},
        {"HTTP/1.0 200 OK\r\nContent-Le", "MHTTPStream invalid HTTP reply header line."}, // cut off mid-line
        {"HTTP/1.0 200 OK\r\nX: y", "MHTTPStream reading HTTP reply header."},
        {"HTTP/1.0 200 OK\r\nX: y\r\n", "MHTTPStream reading HTTP reply header."}, // no empty line
        {"HTTP/1.0 200 OK\r\nX: y\r\n\r", "MHTTPStream reading HTTP reply header."},
        {"HTTP/1.0 200 OK\r\nX: " + std::string(70000, 'a') + "\r\n\r\n", "HTTP reply header is too long."},
        {"HTTP/1.0 200 " + std::string(70000, 'a') + "\r\n\r\n", "HTTP reply header is too long."},
        {manyShortLines, "HTTP reply header is too long."},
        {ReplyWithHeaderLines(MHTTPStream::MaxReplyHeaderLines + 1), "Too many HTTP reply header lines."},
        {"HTTP/1.0 302 Found\r\n\r\n", "Requested HTTP header not found."}, // a redirect without a target
    };
    for (const Case& c : cases) {
        LoopbackServer server({Reply(c.reply)});
        MHTTPStream http;
        http.Get("127.0.0.1", "/", nullptr, server.Port());
        std::string message;
        // One redirect allowed, so the 302 case is followed and reaches the missing Location.
        EXPECT_EQ(CodeOf([&] { http.SendRequest(1); }, &message), MErrorHttp) << c.reply.substr(0, 40);
        EXPECT_EQ(message, c.message) << c.reply.substr(0, 40);
    }
}

TEST(HTTPStream, Redirects)
{
    test::Watchdog watchdog("redirects", std::chrono::seconds(60));
    struct Case {
        const char* location;
        const char* startPath;
        const char* requestLine;
    };
    // A relative Location resolves in the directory of the start path, .. climbs one level, and a
    // leading / replaces the path; a / inside the query is no directory, so /a/b.php?x=1/2 still
    // resolves in /a/.
    const Case cases[] = {
        {"next.php", "/a/b.php", "GET /a/next.php HTTP/1.0\n"},
        {"next.php", "/b.php", "GET /next.php HTTP/1.0\n"},
        {"next.php", "/", "GET /next.php HTTP/1.0\n"},
        {"../up.php", "/a/b/c.php", "GET /a/up.php HTTP/1.0\n"},
        {"/new", "/a/b.php", "GET /new HTTP/1.0\n"},
        {"next.php", "/a/b.php?x=1/2", "GET /a/next.php HTTP/1.0\n"},
    };
    for (const Case& c : cases) {
        LoopbackServer server(
            {Reply(std::string("HTTP/1.0 302 Found\r\nLocation: ") + c.location + "\r\n\r\n"),
             Reply("HTTP/1.0 200 OK\r\n\r\ndone")});
        MHTTPStream http;
        http.Get("127.0.0.1", c.startPath, nullptr, server.Port());
        EXPECT_TRUE(http.SendRequest(1)) << c.location;
        EXPECT_EQ(Body(http), "done");
        const std::vector<std::string>& requests = server.Requests();
        ASSERT_EQ(requests.size(), 2u) << c.location;
        EXPECT_EQ(requests[1], c.requestLine + HostLine(server.Port()) + "Connection: Close\n\n")
            << c.location;
    }
}

TEST(HTTPStream, RedirectToAnAbsoluteAddressAndAChainOfTargets)
{
    test::Watchdog watchdog("absolute redirect", std::chrono::seconds(60));
    // The first server redirects to an absolute address on another port, which redirects again by
    // a relative Location: two redirects of the five allowed, and the query of the absolute
    // address is kept.
    LoopbackServer target(
        {Reply("HTTP/1.0 301 Moved\r\nLocation: /two\r\n\r\n"), Reply("HTTP/1.0 200 OK\r\n\r\nfinal")});
    const std::string address = "http://127.0.0.1:" + std::to_string(target.Port()) + "/one?z=1";
    LoopbackServer first({Reply("HTTP/1.0 302 Found\r\nLocation: " + address + "\r\n\r\n")});
    MHTTPStream http;
    http.GetURL(MString::FromUTF8("http://127.0.0.1:" + std::to_string(first.Port()) + "/start?q=1"));
    EXPECT_TRUE(http.SendRequest(5));
    EXPECT_EQ(Body(http), "final");
    EXPECT_EQ(first.Request(),
              "GET /start?q=1 HTTP/1.0\n" + HostLine(first.Port()) + "Connection: Close\n\n");
    const std::vector<std::string>& requests = target.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0], "GET /one?z=1 HTTP/1.0\n" + HostLine(target.Port()) + "Connection: Close\n\n");
    EXPECT_EQ(requests[1], "GET /two HTTP/1.0\n" + HostLine(target.Port()) + "Connection: Close\n\n")
        << "the second reply's own Location is followed";
}

TEST(HTTPStream, RedirectLimit)
{
    test::Watchdog watchdog("redirect limit", std::chrono::seconds(30));
    {
        LoopbackServer server({Reply("HTTP/1.0 302 Found\r\nLocation: /new\r\n\r\n")});
        MHTTPStream http;
        http.Get("127.0.0.1", "/", nullptr, server.Port());
        // No redirect allowed: SendRequest answers false and the redirect reply stays readable,
        // status 302 with its Location.
        EXPECT_FALSE(http.SendRequest(0));
        EXPECT_EQ(http.GetStatusCode(), 302);
        EXPECT_EQ(http.GetReplyHeader("location").ToUTF8(), "/new");
    }
    {
        LoopbackServer server({Reply("HTTP/1.0 302 Found\r\nLocation: /a\r\n\r\n"),
                               Reply("HTTP/1.0 307 Again\r\nLocation: /b\r\n\r\n")});
        MHTTPStream http;
        http.Get("127.0.0.1", "/", nullptr, server.Port());
        // One redirect allowed: the second in a row ends the chain at 307 after two requests.
        EXPECT_FALSE(http.SendRequest(1));
        EXPECT_EQ(http.GetStatusCode(), 307);
        EXPECT_EQ(server.Requests().size(), 2u);
    }
}

TEST(HTTPStream, PostRedirects)
{
    test::Watchdog watchdog("post redirects", std::chrono::seconds(30));
    const MStringPairList fields = Fields({{"note", "hello world"}});
    {
        // The same server: the form goes again.
        LoopbackServer server({Reply("HTTP/1.0 307 Again\r\nLocation: /new.php\r\n\r\n"), Reply(OkReply)});
        MHTTPStream http;
        http.Post("127.0.0.1", "/old.php", &fields, server.Port());
        EXPECT_TRUE(http.SendRequest(1));
        const std::vector<std::string>& requests = server.Requests();
        ASSERT_EQ(requests.size(), 2u);
        // 18 is the length of note=hello%20world; the form is sent again to the new path on the
        // same server.
        EXPECT_EQ(
            requests[1],
            "POST /new.php HTTP/1.0\nContent-Type: application/x-www-form-urlencoded\nContent-Length: 18\n"
                + HostLine(server.Port()) + "Connection: Close\n\nnote=hello%20world");
    }
    {
        // Another port: the form is not sent there and the chain ends at the redirect.
        uint16_t otherPort = 0;
        // A listener the test never serves: had the stream connected, AcceptConnection would find
        // the pending connection instead of NoSocket.
        const platform::SocketHandle other = platform::ListenOnLoopback(otherPort);
        LoopbackServer server({Reply("HTTP/1.0 307 Again\r\nLocation: http://127.0.0.1:"
                                     + std::to_string(otherPort) + "/new.php\r\n\r\n")});
        MHTTPStream http;
        http.Post("127.0.0.1", "/old.php", &fields, server.Port());
        // A 307 to another port ends the chain though three redirects are allowed: SendRequest
        // answers false with the 307 as result.
        EXPECT_FALSE(http.SendRequest(3));
        EXPECT_EQ(http.GetStatusCode(), 307);
        EXPECT_EQ(platform::AcceptConnection(other, 0), platform::NoSocket)
            << "nobody connected to the other port";
        platform::CloseSocket(other);
    }
}

TEST(HTTPStream, OnlyHttpAddressesAreFollowed)
{
    test::Watchdog watchdog("schemes", std::chrono::seconds(30));
    MHTTPStream http;
    std::string message;
    // Only http is accepted, in any case; the message names the address as written, and a redirect
    // to an https address fails the same way.
    EXPECT_EQ(CodeOf([&] { http.GetURL("https://127.0.0.1/x"); }, &message), MErrorHttp);
    EXPECT_EQ(message, "Unsupported address scheme in \"https://127.0.0.1/x\".");
    EXPECT_EQ(CodeOf([&] { http.GetURL("ftp://127.0.0.1/x"); }), MErrorHttp);

    LoopbackServer server({Reply("HTTP/1.0 301 Moved\r\nLocation: HTTPS://127.0.0.1/secure\r\n\r\n")});
    http.Get("127.0.0.1", "/", nullptr, server.Port());
    EXPECT_EQ(CodeOf([&] { http.SendRequest(2); }, &message), MErrorHttp);
    EXPECT_EQ(message, "Unsupported address scheme in \"HTTPS://127.0.0.1/secure\".");
}

TEST(HTTPStream, ConnectionFailures)
{
    test::Watchdog watchdog("connection failures", std::chrono::seconds(30));
    MHTTPStream http;
    std::string message;
    // The name cannot be resolved, so Get fails in name lookup with MErrorSocket before any
    // connection.
    EXPECT_EQ(CodeOf([&] { http.Get("nowhere.invalid", "/", nullptr, 80); }, &message), MErrorSocket);
    EXPECT_EQ(message, "Could not resolve network name \"nowhere.invalid\".");

    uint16_t port = 0;
    // Opening and closing a listener yields a port nobody listens on, so the connection fails.
    platform::CloseSocket(platform::ListenOnLoopback(port));
    EXPECT_EQ(
        CodeOf([&] { http.GetURL(MString::FromUTF8("http://127.0.0.1:" + std::to_string(port) + "/")); },
               &message),
        MErrorSocket);
    EXPECT_EQ(message,
              "Could not connect to a TCP server (host 127.0.0.1, port " + std::to_string(port)
                  + ", code -1).");
}

TEST(HTTPStream, SilentServerTimesOut)
{
    test::Watchdog watchdog("silent server", std::chrono::seconds(30));
    LoopbackServer server({{ServerStep::Action::Silent, ""}});
    MHTTPStream http;
    // The second value is the receive time-out, 300 ms here, which the silent server overruns.
    http.SetTimeouts(5000, 300);
    http.Get("127.0.0.1", "/", nullptr, server.Port());
    std::string message;
    EXPECT_EQ(CodeOf([&] { http.SendRequest(0); }, &message), MErrorSocket);
    EXPECT_EQ(message, "Timed out while waiting for data from the network.");
    http.CloseSocket();
}

TEST(HTTPStream, BodyCutShortByATimeOutIsNoEndOfData)
{
    test::Watchdog watchdog("stalled body", std::chrono::seconds(30));
    // The server sends part of the announced body and then keeps the connection open.
    LoopbackServer server(
        {{ServerStep::Action::ReplyAndHold, "HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\n0123456789"}});
    MHTTPStream http;
    http.SetTimeouts(5000, 300);
    http.Get("127.0.0.1", "/", nullptr, server.Port());
    ASSERT_TRUE(http.SendRequest(0));
    // GetSize reports the announced 100 though only 10 body bytes ever arrive.
    EXPECT_EQ(http.GetSize(), 100);
    char buffer[100];
    std::string message;
    EXPECT_EQ(CodeOf([&] { http.Read(buffer, sizeof buffer); }, &message), MErrorSocket)
        << "a short count here would pass the cut-off body as complete";
    EXPECT_EQ(message, "Timed out while waiting for data from the network.");
    http.CloseSocket();
}

TEST(HTTPStream, DrippingServersEndInTheTimeOut)
{
    test::Watchdog watchdog("dripping servers", std::chrono::seconds(30));
    // Each byte comes well within the receive time-out, but far too few of them come.
    const std::string body = "HTTP/1.0 200 OK\r\nContent-Length: 100000\r\n\r\n" + std::string(2000, 'x');
    const std::string head = "HTTP/1.0 200 OK\r\nX: " + std::string(2000, 'a') + "\r\n\r\n";
    for (const std::string& reply : {body, head}) {
        // Each piece arrives within the receive time-out, yet the transfer must end with the
        // time-out error, so the limit cannot restart with every byte; the body case and the long
        // head case both check this.
        LoopbackServer server({test::Drip(reply, 20)});
        MHTTPStream http;
        http.SetTimeouts(5000, 300);
        http.Get("127.0.0.1", "/", nullptr, server.Port());
        std::string message;
        EXPECT_EQ(CodeOf(
                      [&] {
                          http.SendRequest(0);
                          Body(http);
                      },
                      &message),
                  MErrorSocket);
        EXPECT_EQ(message, "Timed out while waiting for data from the network.");
        http.CloseSocket();
    }
}

TEST(HTTPStream, AReaderThatPausesIsNoStalledTransfer)
{
    test::Watchdog watchdog("pausing reader", std::chrono::seconds(30));
    const std::string body(100, 'x');
    LoopbackServer server({Reply("HTTP/1.0 200 OK\r\n\r\n" + body)});
    MHTTPStream http;
    http.SetTimeouts(5000, 100);
    http.Get("127.0.0.1", "/", nullptr, server.Port());
    ASSERT_TRUE(http.SendRequest(0));
    // Longer than the receive time-out between reads, with nothing left to wait for.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // The server has sent everything, so a pause longer than the receive time-out before reading
    // must not fail.
    EXPECT_EQ(Body(http), body);
}

TEST(HTTPStream, CancelEndsAWaitingTransfer)
{
    test::Watchdog watchdog("cancel", std::chrono::seconds(30));
    LoopbackServer server({{ServerStep::Action::Silent, ""}});
    MHTTPStream http;
    std::atomic<int> checks = 0;
    // The check answers true from its fourth call, ending the wait on the silent server with the
    // cancel message.
    http.SetCancelCheck([&] { return ++checks > 3; });
    http.Get("127.0.0.1", "/", nullptr, server.Port());
    std::string message;
    EXPECT_EQ(CodeOf([&] { http.SendRequest(0); }, &message), MErrorSocket);
    EXPECT_EQ(message, "The transfer has been cancelled.");
    http.CloseSocket();
}
