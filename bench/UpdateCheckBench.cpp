// The update check on loopback: the index request of the update client with
// its signature check and its filter over an index of 100 offers, against a
// bare connect, GET and read of the same reply written here. Both are served
// by one scripted server in the same run; the counters give the median
// milliseconds of each side. Then the signature check of a package held in
// memory against sha512sum of the same bytes (Ed25519 hashes with SHA-512).

#include "bench/PeerTools.h"
#include "foundation/crypto/MSignature.h"
#include "foundation/xml/MXMLItem.h"
#include "platform/Socket.h"
#include "setup/update/MUpdateClient.h"
#include "tests/support/LoopbackServer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Requests made by each side within one benchmark iteration; the medians are taken over these.
constexpr int Rounds = 50;

std::string Ok(const std::string& body)
{
    // A complete HTTP/1.0 reply whose Content-Length is the body's byte count.
    return "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string IndexBody()
{
    // 100 offer entries, each with size 1000 + i and its own file name. Every third offer (i % 3
    // == 0, 34 of them) also carries package="1".
    std::string body = "<index product=\"bench\">";
    for (int i = 0; i < 100; ++i)
        body += "<update name=\"Offer " + std::to_string(i) + "\" size=\"" + std::to_string(1000 + i)
            + "\" filename=\"offer" + std::to_string(i) + ".zip\" time=\"2026-12-"
            + std::to_string(1 + i % 28) + " 12:00:00\"" + (i % 3 == 0 ? " package=\"1\"" : "")
            + ">An offer with its description.</update>";
    body += "</index>";
    return body;
}

double BareGet(uint16_t port)
{
    // Times one whole request in milliseconds: connect, send a GET with bare newline line ends,
    // read until ReceiveBytes returns 0 or a negative value, then close.
    const auto start = std::chrono::steady_clock::now();
    platform::SocketHandle socket = platform::CreateTCPSocket();
    uint32_t loopback = 0;
    platform::ParseIPv4("127.0.0.1", loopback); // in network byte order
    if (!platform::ConnectIPv4(socket, loopback, port, 10000))
        throw std::runtime_error("the bare request could not connect");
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
    // For an even count this is the upper of the two middle values, index 25 of Rounds = 50. Each
    // call gets exactly Rounds values, so the vector is never empty.
    return values[values.size() / 2];
}

void UpdateCheck(benchmark::State& state)
{
    MSignature::PublicKey publicKey;
    MSignature::SecretKey secretKey;
    MSignature::GenerateKeyPair(publicKey, secretKey);
    const std::string body = IndexBody();
    const MSignature::Signature signature = MSignature::Sign(body.data(), body.size(), secretKey);
    const std::string reply = Ok(body);
    // Each round: the client's index and signature, then the bare request's index.
    std::vector<test::ServerStep> steps;
    // The server answers strictly in this order, three replies per round. The client's index load
    // must therefore make exactly two requests, index then signature, before the bare GET takes
    // the third.
    for (int i = 0; i < Rounds; ++i) {
        steps.push_back(test::Reply(reply));
        // The signature reply's body is the raw signature bytes.
        steps.push_back(test::Reply(Ok(std::string(signature.begin(), signature.end()))));
        steps.push_back(test::Reply(reply));
    }
    for (auto _ : state) {
        // A fresh server in each iteration replays the whole script from its start.
        test::LoopbackServer server(steps);
        MXMLItem installed("install");
        installed.SetAttribute("id", MString("bench"));
        installed.SetAttribute("mainpath", MString("/nonexistent"));
        installed.SetAttribute("time", MString("2026-12-10 00:00:00"));
        // The update address points at this server's port under /u, the same path the bare GET
        // requests.
        installed.SetAttribute("updateaddress", "127.0.0.1:" + MString::FromInt64(server.Port()) + "/u");
        std::vector<double> ours, peer;
        for (int i = 0; i < Rounds; ++i) {
            const auto start = std::chrono::steady_clock::now();
            // The timed span covers building the client, setting the key and building the address,
            // as well as the index load with its signature check and filter.
            MUpdateClient client(installed);
            client.SetUpdatePublicKey(MSignature::ToHex(publicKey.data(), publicKey.size()));
            client.BuildServerAddress();
            client.LoadUpdateIndex();
            ours.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            peer.push_back(BareGet(server.Port()));
        }
        // Manual time is the client's median converted to seconds; the counters keep both medians
        // in milliseconds and their ratio.
        state.SetIterationTime(Median(ours) / 1000);
        state.counters["ours_ms"] = Median(ours);
        state.counters["peer_ms"] = Median(peer);
        state.counters["ratio"] = Median(ours) / Median(peer);
    }
}
BENCHMARK(UpdateCheck)->UseManualTime()->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

void SignatureCheck(benchmark::State& state)
{
    // SizeMiB(256) is shifted left by 20 to get bytes. The same bytes are written to a file so
    // that sha512sum reads identical content.
    const std::string bytes = bench::SampleBytes(size_t(bench::SizeMiB(256)) << 20, 50);
    const std::string path = bench::PathOf("package.bin");
    bench::WriteFile(path, bytes);
    MSignature::PublicKey publicKey;
    MSignature::SecretKey secretKey;
    MSignature::GenerateKeyPair(publicKey, secretKey);
    const MSignature::Signature signature = MSignature::Sign(bytes.data(), bytes.size(), secretKey);
    double ours = 0, peer = 0;
    for (auto _ : state) {
        const auto start = bench::Clock::now();
        if (!MSignature::Verify(bytes.data(), bytes.size(), signature.data(), signature.size(), publicKey))
            state.SkipWithError("the signature does not verify");
        const double seconds = bench::SecondsSince(start);
        state.SetIterationTime(seconds);
        ours += seconds;
        // The peer's time comes from running sha512sum on the file with its output discarded,
        // while our check verifies from memory.
        peer += bench::TimeCommand(state, "sha512sum '" + path + "' > /dev/null");
    }
    bench::ReportAgainstPeer(state, ours, peer, int64_t(bytes.size()));
    // Total MiB processed over all iterations, e.g. 256 MiB over 3 iterations is 768. The summed
    // seconds times 1000 are divided by it.
    const double mib = double(bytes.size()) / (1 << 20) * double(state.iterations());
    state.counters["ours_ms_per_MiB"] = ours * 1000 / mib;
    state.counters["peer_ms_per_MiB"] = peer * 1000 / mib;
}
BENCHMARK(SignatureCheck)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
