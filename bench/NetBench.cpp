// A 256 MiB download over loopback through MHTTPStream against python3's
// urllib fetching the same reply from the same server, and reading a
// 256 MiB multi-file set through MMultiFileStream against cat of its parts.

#include "bench/PeerTools.h"
#include "foundation/net/MHTTPStream.h"
#include "foundation/streams/MMultiFileStream.h"
#include "platform/Socket.h"

#include <benchmark/benchmark.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// Serves the same reply to a number of connections on 127.0.0.1, each after
// the request head has arrived, then stops.
class ReplyServer {
public:
    ReplyServer(const std::string& reply, int connections)
    {
        // ListenOnLoopback is called before the thread starts, so the listener already exists when
        // the thread first accepts on it.
        listener_ = platform::ListenOnLoopback(port_);
        // The thread holds `reply` by reference, so the string must outlive the server; the
        // destructor's join keeps the thread from outliving the server itself.
        thread_ = std::thread([this, &reply, connections] {
            for (int i = 0; i < connections; ++i) {
                // A failed or timed-out accept ends the thread early and leaves the remaining
                // connections unserved; the join in the destructor then returns.
                const platform::SocketHandle client = platform::AcceptConnection(listener_, 30000);
                if (client == platform::NoSocket)
                    return;
                std::string head;
                char buffer[4096];
                // Reads until a blank line ends the request head, with either bare LF or CRLF line
                // ends; the head's content is never parsed, only waited for.
                while (head.find("\n\n") == std::string::npos && head.find("\r\n\r\n") == std::string::npos) {
                    const int32_t n = platform::ReceiveBytes(client, buffer, sizeof buffer, 30000);
                    // On a closed or failed read the reply is still sent.
                    if (n <= 0)
                        break;
                    head.append(buffer, size_t(n));
                }
                // Sends in pieces of at most 1 << 20 = 1,048,576 bytes and moves on by what
                // SendBytes reports; a 256 MiB body plus its head takes at least 257 calls.
                for (size_t sent = 0; sent < reply.size();) {
                    const int32_t n = platform::SendBytes(
                        client, reply.data() + sent, int32_t(std::min<size_t>(reply.size() - sent, 1 << 20)));
                    if (n <= 0)
                        break;
                    sent += size_t(n);
                }
                platform::CloseSocket(client);
            }
        });
    }
    // Blocks until the thread has served every connection or given up, so each benchmark iteration
    // ends only after both clients were answered.
    ~ReplyServer()
    {
        thread_.join();
        platform::CloseSocket(listener_);
    }
    uint16_t Port() const { return port_; }

private:
    platform::SocketHandle listener_ = platform::NoSocket;
    uint16_t port_ = 0;
    std::thread thread_;
};

// Each iteration serves two connections: the first to MHTTPStream, timed by hand, and the second
// to the python3 peer, timed with its interpreter start.
void HTTPDownload(benchmark::State& state)
{
    // SizeMiB gives mebibytes; the shift by 20 turns them into bytes.
    const std::string body = bench::SampleBytes(size_t(bench::SizeMiB(256)) << 20, 50);
    // An HTTP/1.0 head with Content-Length, so both clients know where the body ends.
    const std::string reply
        = "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    std::vector<char> buffer(1 << 20);
    double ours = 0, peer = 0;
    for (auto _ : state) {
        ReplyServer server(reply, 2);
        const auto start = bench::Clock::now();
        {
            MHTTPStream http;
            http.Get("127.0.0.1", "/", nullptr, server.Port());
            // SkipWithError does not leave the function; the loop below still runs.
            if (!http.SendRequest(0))
                state.SkipWithError("request failed");
            int64_t received = 0;
            for (int32_t n; (n = http.Read(buffer.data(), int32_t(buffer.size()))) > 0;)
                received += n;
            if (received != int64_t(body.size()))
                state.SkipWithError("short body");
        }
        const double seconds = bench::SecondsSince(start);
        // Only our side sets the benchmark's time; the peer's seconds reach the report through
        // ReportAgainstPeer's counters.
        state.SetIterationTime(seconds);
        ours += seconds;
        peer += bench::TimeCommand(state,
                                   "/usr/bin/python3 -c \"import urllib.request; "
                                   "urllib.request.urlopen('http://127.0.0.1:"
                                       + std::to_string(server.Port()) + "/').read()\"");
    }
    bench::ReportAgainstPeer(state, ours, peer, int64_t(body.size()));
}
BENCHMARK(HTTPDownload)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void MultiFileRead(benchmark::State& state)
{
    const std::string data = bench::SampleBytes(size_t(bench::SizeMiB(256)) << 20, 50);
    const MString description = MString::FromUTF8(bench::PathOf("set.multi"));
    {
        MMultiFileStream writer;
        writer.Create(description, MString::FromUTF8(bench::PathOf("part")), 32 << 20);
        writer.Write(data.data(), int32_t(data.size()));
        writer.Close();
    }
    // The part names the reader reports, each resolved through PathOf and single-quoted, become
    // cat's arguments.
    std::string parts;
    {
        MMultiFileStream reader;
        reader.Open(description);
        for (int32_t i = 0; i < reader.GetPartCount(); ++i)
            parts += " '" + bench::PathOf(reader.GetPartFileName(i).ToUTF8()) + "'";
    }
    std::vector<char> buffer(1 << 20);
    double ours = 0, peer = 0;
    for (auto _ : state) {
        // Opening the set is inside the timed part, as starting cat is inside the peer's.
        const auto start = bench::Clock::now();
        MMultiFileStream reader;
        reader.Open(description);
        int64_t total = 0;
        for (int32_t n; (n = reader.Read(buffer.data(), int32_t(buffer.size()))) > 0;)
            total += n;
        benchmark::DoNotOptimize(total);
        const double seconds = bench::SecondsSince(start);
        state.SetIterationTime(seconds);
        ours += seconds;
        peer += bench::TimeCommand(state, "cat" + parts + " > /dev/null");
    }
    bench::ReportAgainstPeer(state, ours, peer, int64_t(data.size()));
}
BENCHMARK(MultiFileRead)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
