#pragma once

// A scripted TCP server on 127.0.0.1 for network tests: it serves one
// connection per step, in order, records the bytes of each request and
// answers from the script. Every wait is bounded, so a client that never
// comes cannot hang the test.

#include "platform/Socket.h"

#include <cctype>
#include <condition_variable>
#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <mutex>
#include <thread>
#include <vector>

namespace test {

struct ServerStep {
    enum class Action {
        Reply, // read the request, send the reply, close
        Silent, // read the request, answer nothing, wait until the client closes
        CloseAtOnce, // accept and close without reading
        ReplyAndHold, // read the request, send the reply, wait until the client closes
        Drip, // read the request, send the reply one byte per interval until the client closes
        Gated, // read the request, wait until OpenGate (bounded), send the reply, close
    };
    Action action = Action::Reply;
    std::string reply;
    int32_t dripIntervalMs = 0;
};

inline ServerStep Reply(std::string bytes) { return {ServerStep::Action::Reply, std::move(bytes)}; }
inline ServerStep Gated(std::string bytes) { return {ServerStep::Action::Gated, std::move(bytes)}; }
inline ServerStep Drip(std::string bytes, int32_t intervalMs)
{
    return {ServerStep::Action::Drip, std::move(bytes), intervalMs};
}

class LoopbackServer {
public:
    static constexpr int32_t WaitMs = 10000;

    explicit LoopbackServer(std::vector<ServerStep> steps) : steps_(std::move(steps))
    {
        listener_ = platform::ListenOnLoopback(port_);
        if (listener_ == platform::NoSocket)
            throw std::runtime_error("cannot listen on 127.0.0.1");
        thread_ = std::thread([this] { Run(); });
    }

    ~LoopbackServer()
    {
        if (thread_.joinable())
            thread_.join();
        platform::CloseSocket(listener_);
    }

    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    uint16_t Port() const { return port_; }

    // Waits, bounded, until a gated step holds its request for OpenGate; false when none came.
    bool WaitForGate()
    {
        std::unique_lock lock(gateLock_);
        return gateChanged_.wait_for(lock, std::chrono::milliseconds(WaitMs), [this] { return atGate_; });
    }
    void OpenGate()
    {
        std::lock_guard lock(gateLock_);
        gateOpen_ = true;
        gateChanged_.notify_all();
    }

    // The request bytes of each connection served; waits until the script is done.
    const std::vector<std::string>& Requests()
    {
        if (thread_.joinable())
            thread_.join();
        return requests_;
    }

    // Connections that came beyond the script, taken without waiting once it is done.
    int32_t CountUnscriptedConnections()
    {
        Requests();
        int32_t count = 0;
        for (platform::SocketHandle client;
             (client = platform::AcceptConnection(listener_, 0)) != platform::NoSocket; ++count)
            platform::CloseSocket(client);
        return count;
    }

    // The one request of a single-step script.
    const std::string& Request()
    {
        const std::vector<std::string>& all = Requests();
        if (all.empty())
            throw std::runtime_error("no request arrived");
        return all.front();
    }

    // A head ends with an empty line; a body follows as long as its "Content-Length" says.
    static bool IsCompleteRequest(const std::string& bytes)
    {
        size_t end = bytes.find("\n\n");
        size_t bodyStart = end == std::string::npos ? end : end + 2;
        const size_t crlf = bytes.find("\r\n\r\n");
        if (crlf != std::string::npos && (end == std::string::npos || crlf < end))
            bodyStart = crlf + 4;
        if (bodyStart == std::string::npos)
            return false;
        std::string head = bytes.substr(0, bodyStart);
        for (char& c : head)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        const size_t field = head.find("\ncontent-length:");
        const size_t length = field == std::string::npos ? 0 : std::stoul(head.substr(field + 16));
        return bytes.size() >= bodyStart + length;
    }

private:
    void Run()
    {
        for (const ServerStep& step : steps_) {
            const platform::SocketHandle client = platform::AcceptConnection(listener_, WaitMs);
            if (client == platform::NoSocket)
                return;
            std::string request;
            if (step.action != ServerStep::Action::CloseAtOnce)
                ReadRequest(client, request);
            if (step.action == ServerStep::Action::Reply || step.action == ServerStep::Action::ReplyAndHold)
                SendAll(client, step.reply);
            if (step.action == ServerStep::Action::Gated) {
                std::unique_lock lock(gateLock_);
                atGate_ = true;
                gateChanged_.notify_all();
                gateChanged_.wait_for(lock, std::chrono::milliseconds(WaitMs), [this] { return gateOpen_; });
                lock.unlock();
                SendAll(client, step.reply);
            }
            if (step.action == ServerStep::Action::Drip)
                DripAll(client, step.reply, step.dripIntervalMs);
            if (step.action == ServerStep::Action::Silent || step.action == ServerStep::Action::ReplyAndHold)
                WaitForClose(client);
            platform::CloseSocket(client);
            requests_.push_back(request);
        }
    }

    static void ReadRequest(platform::SocketHandle client, std::string& request)
    {
        char buffer[4096];
        while (!IsCompleteRequest(request)) {
            const int32_t n = platform::ReceiveBytes(client, buffer, sizeof buffer, WaitMs);
            if (n <= 0)
                return;
            request.append(buffer, size_t(n));
        }
    }

    static void SendAll(platform::SocketHandle client, const std::string& bytes)
    {
        size_t sent = 0;
        while (sent < bytes.size()) {
            const int32_t n = platform::SendBytes(client, bytes.data() + sent, int32_t(bytes.size() - sent));
            if (n <= 0)
                return;
            sent += size_t(n);
        }
    }

    // A client that gave up closes its end: the sends fail soon after, and the drip stops.
    static void DripAll(platform::SocketHandle client, const std::string& bytes, int32_t intervalMs)
    {
        for (const char byte : bytes) {
            if (platform::SendBytes(client, &byte, 1) != 1)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(intervalMs));
        }
    }

    static void WaitForClose(platform::SocketHandle client)
    {
        char buffer[256];
        while (platform::ReceiveBytes(client, buffer, sizeof buffer, WaitMs) > 0) {}
    }

    std::vector<ServerStep> steps_;
    std::vector<std::string> requests_;
    std::mutex gateLock_;
    std::condition_variable gateChanged_;
    bool atGate_ = false;
    bool gateOpen_ = false;
    platform::SocketHandle listener_ = platform::NoSocket;
    uint16_t port_ = 0;
    std::thread thread_;
};

} // namespace test
