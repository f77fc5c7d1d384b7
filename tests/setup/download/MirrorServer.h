#pragma once

// Download mirrors on 127.0.0.1 for the downloader's tests: every connection
// is answered by a handler from its request path until the server is
// destroyed, and the paths are recorded in order.

#include "tests/support/LoopbackServer.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace test {

class MirrorServer {
public:
    using Handler = std::function<std::string(const std::string& path)>;

    explicit MirrorServer(Handler handler) : handler_(std::move(handler))
    {
        listener_ = platform::ListenOnLoopback(port_);
        if (listener_ == platform::NoSocket)
            throw std::runtime_error("cannot listen on 127.0.0.1");
        thread_ = std::thread([this] { Run(); });
    }
    ~MirrorServer()
    {
        stop_ = true;
        thread_.join();
        platform::CloseSocket(listener_);
    }
    MirrorServer(const MirrorServer&) = delete;
    MirrorServer& operator=(const MirrorServer&) = delete;

    // "http://127.0.0.1:port/" followed by the path.
    std::string Address(const std::string& path) const
    {
        return "http://127.0.0.1:" + std::to_string(port_) + "/" + path;
    }
    std::vector<std::string> Paths()
    {
        std::lock_guard lock(mutex_);
        return paths_;
    }
    void ClearPaths()
    {
        std::lock_guard lock(mutex_);
        paths_.clear();
    }
    // After its reply the connection of a path that this answers true for is
    // held open until the client hangs up, or until the mirror hangs up itself
    // once holdMs have passed.
    void HoldAfterReply(std::function<bool(const std::string& path)> hold,
                        int32_t holdMs = LoopbackServer::WaitMs)
    {
        std::lock_guard lock(mutex_);
        hold_ = std::move(hold);
        holdMs_ = holdMs;
    }
    // The held connections that the client closed before the wait ran out.
    // Waits for the connection in hand, if any, so that a hang-up the client
    // has just made is counted.
    int HangUps()
    {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return !busy_; });
        return hangUps_;
    }

    static std::string Ok(const std::string& body, bool withLength = true)
    {
        return "HTTP/1.0 200 OK\r\n"
            + (withLength ? "Content-Length: " + std::to_string(body.size()) + "\r\n" : std::string())
            + "\r\n" + body;
    }
    static std::string NotFound() { return "HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n"; }

private:
    void Run()
    {
        while (!stop_) {
            const platform::SocketHandle client = platform::AcceptConnection(listener_, 50);
            if (client == platform::NoSocket)
                continue;
            SetBusy(true);
            std::string request;
            char buffer[4096];
            while (!LoopbackServer::IsCompleteRequest(request)) {
                const int32_t n
                    = platform::ReceiveBytes(client, buffer, sizeof buffer, LoopbackServer::WaitMs);
                if (n <= 0)
                    break;
                request.append(buffer, size_t(n));
            }
            const size_t start = request.find(' ') + 1;
            const std::string path = request.substr(start, request.find(' ', start) - start);
            {
                std::lock_guard lock(mutex_);
                paths_.push_back(path);
            }
            const std::string reply = handler_(path);
            size_t sent = 0;
            while (sent < reply.size()) {
                const int32_t n
                    = platform::SendBytes(client, reply.data() + sent, int32_t(reply.size() - sent));
                if (n <= 0)
                    break;
                sent += size_t(n);
            }
            std::function<bool(const std::string&)> hold;
            int32_t holdMs = 0;
            {
                std::lock_guard lock(mutex_);
                hold = hold_;
                holdMs = holdMs_;
            }
            if (hold && hold(path) && ClientHangsUp(client, holdMs))
                ++hangUps_;
            platform::CloseSocket(client);
            SetBusy(false);
        }
    }

    void SetBusy(bool busy)
    {
        {
            std::lock_guard lock(mutex_);
            busy_ = busy;
        }
        idle_.notify_all();
    }

    static bool ClientHangsUp(platform::SocketHandle client, int32_t waitMs)
    {
        char buffer[256];
        for (;;) {
            const int32_t n = platform::ReceiveBytes(client, buffer, sizeof buffer, waitMs);
            if (n <= 0)
                return n != platform::SocketTimedOut;
        }
    }

    Handler handler_;
    platform::SocketHandle listener_ = platform::NoSocket;
    uint16_t port_ = 0;
    std::atomic<bool> stop_ = false;
    std::function<bool(const std::string&)> hold_;
    int32_t holdMs_ = LoopbackServer::WaitMs;
    std::atomic<int> hangUps_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable idle_;
    bool busy_ = false;
    std::vector<std::string> paths_;
};

} // namespace test
