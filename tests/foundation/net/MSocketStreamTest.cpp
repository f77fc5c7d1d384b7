/*
 * Exercises the network layer against the real system: name resolution and IPv4 formatting in
 * MNetEntity, the transfer-time and deadline arithmetic of MSocketStream, and MTCPClient
 * connecting, writing and reading over loopback. Server behaviour comes from LoopbackServer, which
 * plays a scripted reply, silence, a hold or an immediate close, and records what the client sent.
 * Tests that block on sockets start a Watchdog first, so a hang fails the test instead of stalling
 * the run. CodeOf runs a call and yields the error code it throws, or -1 when it throws nothing,
 * and can capture the message as well.
 */
#include "foundation/net/MSocketStream.h"
#include "foundation/core/MException.h"
#include "foundation/net/MNetEntity.h"
#include "foundation/net/MTCPClient.h"
#include "foundation/streams/MMemoryStream.h"
#include "platform/Socket.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/Watchdog.h"

#include "tests/foundation/streams/StreamTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using test::CodeOf;
using test::LoopbackServer;
using test::ServerStep;

// Builds the address value whose bytes lie in memory as a, b, c, d, which is network order
// whatever the host's byte order, so tests compare against what the resolver stores; memcpy gives
// that layout without a pointer cast.
uint32_t Address(uint8_t a, uint8_t b, uint8_t c, uint8_t d)
{
    const uint8_t bytes[4] = {a, b, c, d};
    uint32_t address;
    std::memcpy(&address, bytes, sizeof address);
    return address;
}

// A port on 127.0.0.1 that nothing listens on: taken from the system, then released.
uint16_t ClosedPort()
{
    // Port 0 asks the system for any free port; ListenOnLoopback writes the chosen one back into
    // port, and it stays unused once the socket is closed.
    uint16_t port = 0;
    platform::CloseSocket(platform::ListenOnLoopback(port));
    return port;
}

} // namespace

TEST(NetEntity, FormatIPv4)
{
    // MFormatIPv4 reads the bytes in memory order, so each expected text lists a, b, c, d as
    // passed; zero covers the all-zero address.
    EXPECT_EQ(MFormatIPv4(Address(127, 0, 0, 1)).ToUTF8(), "127.0.0.1");
    EXPECT_EQ(MFormatIPv4(Address(255, 254, 10, 0)).ToUTF8(), "255.254.10.0");
    EXPECT_EQ(MFormatIPv4(0).ToUTF8(), "0.0.0.0");
}

TEST(NetEntity, ResolveTakesTheNumericPathForDottedText)
{
    MNetEntity entity;
    EXPECT_FALSE(entity.IsResolved());
    // Dotted text takes the numeric path, yet the host name is still looked up, so the loopback
    // address comes back with a name.
    entity.Resolve("127.0.0.1");
    EXPECT_TRUE(entity.IsResolved());
    EXPECT_EQ(entity.GetAddress(), Address(127, 0, 0, 1));
    EXPECT_EQ(entity.GetName().ToUTF8(), "localhost") << "the name registered for the loopback address";
}

TEST(NetEntity, ResolveByNameFindsTheAddress)
{
    MNetEntity entity;
    entity.Resolve("localhost");
    EXPECT_TRUE(entity.IsResolved());
    EXPECT_EQ(entity.GetAddress(), Address(127, 0, 0, 1));
}

TEST(NetEntity, NameThatDoesNotResolveThrowsWithTheName)
{
    MNetEntity entity;
    std::string message;
    // The reserved .invalid top-level domain never resolves, so the failure does not depend on the
    // network the test runs on.
    EXPECT_EQ(CodeOf([&] { entity.Resolve("nowhere.invalid"); }, &message), MErrorSocket);
    EXPECT_EQ(message, "Could not resolve network name \"nowhere.invalid\".");
    // A failed resolve leaves the entity unresolved instead of keeping a partial result.
    EXPECT_FALSE(entity.IsResolved());
    // Text that looks almost numeric is a name, not an address.
    EXPECT_EQ(CodeOf([&] { entity.Resolve("127.0.0.1.invalid"); }), MErrorSocket);
}

TEST(NetEntity, PrepareSocketAddressKeepsThePortForZero)
{
    MNetEntity entity;
    entity.Resolve("127.0.0.1");
    entity.PrepareSocketAddress(8080);
    // A port of zero leaves the previously prepared port in place, so the record still carries
    // 8080.
    entity.PrepareSocketAddress(0);
    EXPECT_EQ(entity.GetPort(), 8080);
    const MSocketAddress& record = entity.GetSocketAddress();
    EXPECT_EQ(record.family, 2);
    const uint8_t* port = reinterpret_cast<const uint8_t*>(&record.port);
    // 8080 is 0x1F90; network byte order puts the high byte 0x1F first and 0x90 second.
    EXPECT_EQ(port[0], 0x1F) << "port in network byte order";
    EXPECT_EQ(port[1], 0x90);
    EXPECT_EQ(record.address, Address(127, 0, 0, 1));
}

TEST(NetEntity, LocalHostResolvesOrReportsItsOwnMessage)
{
    MNetEntity entity;
    std::string message;
    // Whether the local host name resolves depends on the machine, so either outcome passes, as
    // long as failure is reported as MErrorSocket and success marks the entity resolved.
    const int64_t code = CodeOf([&] { entity.ResolveLocalHost(); }, &message);
    if (code == -1)
        EXPECT_TRUE(entity.IsResolved());
    else
        EXPECT_EQ(code, MErrorSocket) << message;
}

TEST(SocketStream, TheLocalEndPointIsTheHostsOnceRead)
{
    MNetEntity host;
    // The stream's local end point must equal whatever a separate MNetEntity gets for the local
    // host, resolved or not, so the test holds on machines whose host name has no address.
    const bool resolvable = CodeOf([&] { host.ResolveLocalHost(); }) == -1;
    MSocketStream stream;
    stream.CreateTCPSocket();
    EXPECT_EQ(stream.IsResolved(), resolvable);
    EXPECT_EQ(stream.GetAddress(), host.GetAddress());
    EXPECT_EQ(stream.GetName(), host.GetName());
}

TEST(SocketStream, WithoutSocketReadAndWriteThrow)
{
    MSocketStream stream;
    char byte = 0;
    std::string message;
    // Without CreateTCPSocket or Open, Read and Write each throw with a message of their own, and
    // the stream then reports disconnected while IsOpen still answers true.
    EXPECT_EQ(CodeOf([&] { stream.Read(&byte, 1); }, &message), MErrorSocket);
    EXPECT_EQ(message, "The network socket stream has not been initialized.");
    EXPECT_EQ(CodeOf([&] { stream.Write(&byte, 1); }, &message), MErrorSocket);
    EXPECT_EQ(message, "Could not write to socket stream.");
    EXPECT_TRUE(stream.IsDisconnected());
    EXPECT_TRUE(stream.IsOpen());
}

TEST(SocketStream, SocketResultMapping)
{
    // A receive result of 0 means the peer closed in order, which is reported as -1; positive byte
    // counts pass through unchanged.
    EXPECT_EQ(MSocketResult(0), -1) << "a closed peer";
    EXPECT_EQ(MSocketResult(17), 17);
}

// Sizes come from data (an index, an offer): every one gives its time, and a
// time beyond the clock's range gives no deadline rather than one in the past.
TEST(SocketStream, TransferTimesHoldForEverySize)
{
    using std::chrono::milliseconds;
    struct Case {
        int64_t bytes;
        int64_t ms;
    };
    // The floor rate is 16384 bytes per second, rounded down to whole milliseconds: 16383 bytes
    // give 999 ms, 16384 give 1000. 2^62 bytes give exactly 2^48 * 1000 ms, and INT64_MAX gives
    // one millisecond less than 2^49 * 1000, so the product with 1000 is formed without
    // overflowing int64. Negative and zero sizes give no time.
    const Case cases[] = {
        {-1, 0},
        {0, 0},
        {16383, 999},
        {16384, 1000},
        {int64_t(100000000000000), int64_t(6103515625000)},
        {int64_t(1) << 62, int64_t(281474976710656000)},
        {INT64_MAX, int64_t(562949953421311999)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MSocketStream::TimeAtFloorRate(c.bytes).count(), c.ms) << c.bytes << " bytes";

    using Clock = MSocketStream::Clock;
    // before and after bracket the three calls, so each deadline must fall between the clock
    // readings around it, offset by its wait; a negative wait gives a deadline no later than now.
    const Clock::time_point before = Clock::now();
    const Clock::time_point now = MSocketStream::DeadlineAfter(milliseconds(0));
    const Clock::time_point passed = MSocketStream::DeadlineAfter(milliseconds(-5));
    const Clock::time_point second = MSocketStream::DeadlineAfter(milliseconds(1000));
    const Clock::time_point after = Clock::now();
    EXPECT_GE(now, before);
    EXPECT_LE(passed, after);
    EXPECT_GE(second, before + milliseconds(1000));
    EXPECT_LE(second, after + milliseconds(1000));
    // Every one of these waits, from about 1.2e13 ms upward, must map to time_point::max, that is,
    // no deadline at all.
    for (const milliseconds far : {2 * MSocketStream::TimeAtFloorRate(int64_t(100000000000000)),
                                   MSocketStream::TimeAtFloorRate(INT64_MAX), milliseconds::max()})
        EXPECT_EQ(MSocketStream::DeadlineAfter(far), Clock::time_point::max()) << far.count() << " ms";
}

TEST(TCPClient, ConnectToAClosedPortThrowsTheConnectMessage)
{
    // The port was free a moment ago, so the connect is refused at once and the message carries
    // host, port and code -1.
    const uint16_t port = ClosedPort();
    MTCPClient client;
    std::string message;
    EXPECT_EQ(CodeOf([&] { client.Open(port, "127.0.0.1"); }, &message), MErrorSocket);
    EXPECT_EQ(message,
              "Could not connect to a TCP server (host 127.0.0.1, port " + std::to_string(port)
                  + ", code -1).");
    // A failed connect leaves the client disconnected.
    EXPECT_TRUE(client.IsDisconnected());
}

TEST(TCPClient, ConnectThatIsNeverAnsweredEndsInTheTimeOut)
{
    test::Watchdog watchdog("connect time-out", std::chrono::seconds(30));
    // A listener that accepts nothing: once its queue is full, the next
    // connection attempt gets no answer at all.
    uint16_t port = 0;
    const platform::SocketHandle listener = platform::ListenOnLoopback(port, 0);
    // Clients are kept alive in the vector so their pending connections stay queued and hold the
    // listener's backlog full; the loop stops at the first throw or after 64 attempts.
    std::vector<std::unique_ptr<MTCPClient>> clients;
    std::string message;
    int64_t code = -1;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 64 && code == -1; ++i) {
        clients.push_back(std::make_unique<MTCPClient>());
        // Short time-outs let the unanswered connect fail well within the 20-second bound checked
        // below.
        clients.back()->SetTimeouts(200, 200);
        code = CodeOf([&] { clients.back()->Open(port, "127.0.0.1"); }, &message);
    }
    EXPECT_EQ(code, MErrorSocket);
    EXPECT_EQ(message,
              "Could not connect to a TCP server (host 127.0.0.1, port " + std::to_string(port)
                  + ", code -1).");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    platform::CloseSocket(listener);
}

TEST(TCPClient, ReadsUntilThePeerClosesThenMinusOne)
{
    test::Watchdog watchdog("read until close", std::chrono::seconds(30));
    // The server sends the 12 bytes of "hello, world" and then closes the connection.
    LoopbackServer server({test::Reply("hello, world")});
    MTCPClient client;
    client.Open(server.Port(), "127.0.0.1");
    EXPECT_FALSE(client.IsDisconnected());
    EXPECT_EQ(client.GetRemote().GetPort(), server.Port());
    client.Write("ping\n\n", 6);
    client.Write("", 0); // sends nothing, throws nothing

    char buffer[64] = {};
    // Of the 12 bytes, 5 are asked for and returned; the next read gets the remaining 12 - 5 = 7
    // before the close ends it.
    EXPECT_EQ(client.Read(buffer, 5), 5) << "a full request returns at once";
    EXPECT_EQ(std::string(buffer, 5), "hello");
    EXPECT_EQ(client.Read(buffer, sizeof buffer), 7) << "the rest, cut short by the close";
    EXPECT_EQ(std::string(buffer, 7), ", world");
    // Once the peer has closed, Read returns -1 and marks the client disconnected rather than
    // throwing.
    EXPECT_EQ(client.Read(buffer, sizeof buffer), -1);
    EXPECT_TRUE(client.IsDisconnected());
    EXPECT_EQ(server.Request(), "ping\n\n");
}

TEST(TCPClient, CopyToStopsAtTheClose)
{
    test::Watchdog watchdog("copy to close", std::chrono::seconds(30));
    // 10000 bytes need more than one receive, so CopyTo must loop until the close; "localhost"
    // sends Open through name resolution.
    const std::string body(10000, 'x');
    LoopbackServer server({test::Reply(body)});
    MTCPClient client;
    client.Open(server.Port(), "localhost");
    client.Write("\n\n", 2);
    MMemoryStream copy;
    client.CopyTo(copy);
    EXPECT_EQ(test::Contents(copy), body);
}

TEST(TCPClient, SilentServerEndsInTheTimeOut)
{
    test::Watchdog watchdog("receive time-out", std::chrono::seconds(30));
    LoopbackServer server({{ServerStep::Action::Silent, ""}});
    MTCPClient client;
    // With these time-outs the read against a silent server must give up in well under ten
    // seconds, and the failure drops the connection too.
    client.SetTimeouts(5000, 300);
    client.Open(server.Port(), "127.0.0.1");
    client.Write("GET\n\n", 5);
    char buffer[16];
    std::string message;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(CodeOf([&] { client.Read(buffer, sizeof buffer); }, &message), MErrorSocket);
    EXPECT_EQ(message, "Timed out while waiting for data from the network.");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_TRUE(client.IsDisconnected());
    client.CloseSocket(); // lets the server finish
    EXPECT_EQ(server.Request(), "GET\n\n");
}

TEST(TCPClient, TheDeadlineEndsAPeerThatSendsJustEnoughToStayAlive)
{
    test::Watchdog watchdog("deadline", std::chrono::seconds(30));
    // The minimum of the first receive time-out, then nothing until the client hangs up.
    LoopbackServer server(
        {{ServerStep::Action::ReplyAndHold, std::string(MSocketStream::MinimumBytesPerTimeout, 'x')}});
    MTCPClient client;
    // The server sends just the minimum for one receive time-out and then holds, so the per-read
    // time-out alone never fires; only the 300 ms deadline ends CopyTo.
    client.SetDeadline(MSocketStream::Clock::now() + std::chrono::milliseconds(300));
    client.Open(server.Port(), "127.0.0.1");
    client.Write("GET\n\n", 5);
    MMemoryStream copy;
    std::string message;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(CodeOf([&] { client.CopyTo(copy); }, &message), MErrorSocket);
    EXPECT_EQ(message, "Timed out while waiting for data from the network.");
    // The server holds for ten seconds unless the client hangs up first.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_TRUE(client.IsDisconnected());
    client.CloseSocket();
    EXPECT_EQ(server.Request(), "GET\n\n");

    // A deadline that has passed ends the next connection before it is made.
    MTCPClient late;
    late.SetDeadline(MSocketStream::Clock::now());
    // A real connect to the closed port would fail with the connect message; getting the time-out
    // message instead shows the expired deadline stops Open before it connects.
    EXPECT_EQ(CodeOf([&] { late.Open(ClosedPort(), "127.0.0.1"); }, &message), MErrorSocket);
    EXPECT_EQ(message, "Timed out while waiting for data from the network.");
}

TEST(TCPClient, WriteToAPeerThatHasGoneThrowsWithoutSignal)
{
    test::Watchdog watchdog("write to a closed peer", std::chrono::seconds(30));
    LoopbackServer server({{ServerStep::Action::CloseAtOnce, ""}});
    MTCPClient client;
    client.Open(server.Port(), "127.0.0.1");
    char byte;
    // A read of -1 confirms the close before any write is tried.
    EXPECT_EQ(client.Read(&byte, 1), -1) << "the peer closed";
    // The first sends may still be taken by the system; one of them fails
    // once the peer has answered with a reset, and the process lives on.
    const std::string block(65536, 'z');
    int64_t code = -1;
    std::string message;
    for (int i = 0; i < 100 && code == -1; ++i)
        code = CodeOf([&] { client.Write(block.data(), int32_t(block.size())); }, &message);
    EXPECT_EQ(code, MErrorSocket);
    EXPECT_TRUE(message == "All data were not sent before target disconnected."
                || message == "Not all data have been sent.")
        << message;
    EXPECT_TRUE(client.IsDisconnected());
}
