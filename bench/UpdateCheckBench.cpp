// The update check on loopback: the index request of the update client with
// its filter over an index of 100 offers, against a bare connect, GET and read
// of the same reply written here. Both are served by one scripted server in
// the same run; the counters give the median milliseconds of each side.

#include "foundation/xml/MXMLItem.h"
#include "platform/Socket.h"
#include "setup/update/MUpdateClient.h"
#include "tests/support/LoopbackServer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace {

constexpr int Rounds = 50;

std::string IndexReply()
{
    std::string body = "<index>";
    for (int i = 0; i < 100; ++i)
        body += "<update name=\"Offer " + std::to_string(i) + "\" size=\"" + std::to_string(1000 + i)
            + "\" filename=\"offer" + std::to_string(i) + ".zip\" time=\"2026-12-"
            + std::to_string(1 + i % 28) + " 12:00:00\"" + (i % 3 == 0 ? " package=\"1\"" : "")
            + ">An offer with its description.</update>";
    body += "</index>";
    return "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

double BareGet(uint16_t port)
{
    const auto start = std::chrono::steady_clock::now();
    platform::SocketHandle socket = platform::CreateTCPSocket();
    platform::ConnectIPv4(socket, 0x7F000001, port, 10000);
    const std::string request = "GET /u/?op=getindex HTTP/1.0\nHost: 127.0.0.1\n\n";
    platform::SendBytes(socket, request.data(), int32_t(request.size()));
    char buffer[4096];
    std::string reply;
    while (const int32_t n = platform::ReceiveBytes(socket, buffer, sizeof buffer, 10000)) {
        if (n < 0)
            break;
        reply.append(buffer, size_t(n));
    }
    platform::CloseSocket(socket);
    benchmark::DoNotOptimize(reply);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void UpdateCheck(benchmark::State& state)
{
    const std::string reply = IndexReply();
    for (auto _ : state) {
        test::LoopbackServer server(std::vector<test::ServerStep>(2 * Rounds, test::Reply(reply)));
        MXMLItem installed("install");
        installed.SetAttribute("mainpath", MString("/nonexistent"));
        installed.SetAttribute("time", MString("2026-12-10 00:00:00"));
        installed.SetAttribute("updateaddress", "127.0.0.1:" + MString::FromInt64(server.Port()) + "/u");
        std::vector<double> ours, peer;
        for (int i = 0; i < Rounds; ++i) {
            const auto start = std::chrono::steady_clock::now();
            MUpdateClient client(installed);
            client.BuildServerAddress();
            client.LoadUpdateIndex();
            ours.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            peer.push_back(BareGet(server.Port()));
        }
        state.SetIterationTime(Median(ours) / 1000);
        state.counters["ours_ms"] = Median(ours);
        state.counters["peer_ms"] = Median(peer);
        state.counters["ratio"] = Median(ours) / Median(peer);
    }
}
BENCHMARK(UpdateCheck)->UseManualTime()->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

} // namespace
