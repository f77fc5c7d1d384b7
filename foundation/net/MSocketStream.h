#pragma once

#include "foundation/net/MNetEntity.h"
#include "foundation/streams/MStream.h"

#include <chrono>
#include <functional>

// A stream over a blocking IPv4 TCP socket; its end point part describes the
// local host. Read and Write wait at most the receive time-out for the
// peer, so a stalled peer ends in an exception, never in a hang.
class MSocketStream : public MStream, public MNetEntity {
public:
    static constexpr int32_t DefaultConnectTimeoutMs = 30000;
    static constexpr int32_t DefaultReceiveTimeoutMs = 30000;
    // Every receive time-out's worth of waiting must bring at least this many
    // bytes (or the end of the data), so a peer that drips bytes times out as
    // a silent one does, while a reader that pauses between reads does not.
    static constexpr int32_t MinimumBytesPerTimeout = 4096;
    // A transfer of known size may take its bytes at this rate on top of a
    // fixed allowance for the connection and the reply head.
    static constexpr int64_t FloorBytesPerSecond = 16384;
    using Clock = std::chrono::steady_clock;

    // The time a transfer of that many bytes may take at the floor rate; exact
    // for every size, none overflows.
    static std::chrono::milliseconds TimeAtFloorRate(int64_t bytes);
    // The moment that long from now, for SetDeadline; a limit beyond the
    // clock's range gives its end, which means no deadline.
    static Clock::time_point DeadlineAfter(std::chrono::milliseconds limit);

    MSocketStream() = default;
    ~MSocketStream() override;
    MSocketStream(const MSocketStream&) = delete;
    MSocketStream& operator=(const MSocketStream&) = delete;

    // Replaces an open socket. The local end point is only informational: a
    // local name that does not resolve leaves it unresolved.
    void CreateTCPSocket();
    void CloseSocket();
    void SetBlocking();
    // Throws message (code 512) when there is no socket.
    void EnsureSocket(const MString& message) const;
    // The receive time-out also bounds each send.
    void SetTimeouts(int32_t connectMs, int32_t receiveMs);
    // Asked about ten times a second while a read waits; true ends the read
    // with "The transfer has been cancelled." (code 512).
    void SetCancelCheck(std::function<bool()> check) { cancelCheck_ = std::move(check); }
    // The whole exchange must be over by then: a connection or a read still
    // waiting at that moment ends in the time-out message (code 512), however
    // steadily the peer drips its bytes. It stays for every later socket.
    void SetDeadline(Clock::time_point deadline) { deadline_ = deadline; }

    // Returns as soon as count bytes arrived; fewer when the peer closed after
    // sending some, -1 when it closed (or failed) before sending any. A
    // receive that times out throws (code 512).
    int32_t Read(void* buffer, int32_t count) override;
    void Write(const void* bytes, int32_t count) override;
    bool IsOpen() override { return true; }

    bool IsDisconnected() const { return disconnected_ != 0; }

protected:
    // One wait and one receive: a count, or -1 when the peer closed or failed.
    int32_t ReceiveSome(void* buffer, int32_t count);

    int socket_ = -1;
    int32_t disconnected_ = 1;
    int32_t connectTimeoutMs_ = DefaultConnectTimeoutMs;
    int32_t receiveTimeoutMs_ = DefaultReceiveTimeoutMs;
    Clock::time_point deadline_ = Clock::time_point::max();

    // The milliseconds left before the deadline, at most limitMs and at least 1;
    // throws the time-out message once it has passed.
    int32_t WaitBeforeDeadline(int64_t limitMs);

private:
    std::function<bool()> cancelCheck_;
    // The waiting (in microseconds: waits shorter than a millisecond must add
    // up) and the bytes of the current receive time-out period.
    int64_t waitedUs_ = 0;
    int64_t periodBytes_ = 0;
};

// A raw receive or send result as the stream counts it: a failure that only
// would have blocked gives 0, a closed peer or any other failure -1, a count stays.
int32_t MSocketResult(int32_t result);
