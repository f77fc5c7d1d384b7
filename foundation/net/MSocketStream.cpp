/*
 * Wraps a blocking TCP socket as a stream whose waiting is bounded. Read calls ReceiveSome until
 * it has the count, the peer ends or a receive would block. ReceiveSome waits in slices, each
 * bounded by what is left of the receive time-out, a 100 ms cancel poll and the deadline. It
 * throws when a time-out period brings fewer than MinimumBytesPerTimeout bytes. MSocketResult
 * turns raw results into the counts that Read and Write test, and CloseSocket resets the period
 * counters.
 */
#include "foundation/net/MSocketStream.h"

#include "foundation/core/MException.h"
#include "foundation/text/MTranslation.h"
#include "platform/Socket.h"

#include <algorithm>
#include <chrono>

namespace {

[[noreturn]] void ThrowSocketError(const char* message)
{
    throw MException(TranslateText(MString::FromLiteral(message)), MErrorSocket);
}

} // namespace

int32_t MSocketResult(int32_t result)
{
    // A would-block failure becomes 0, which ends a Read or Write loop without marking the peer
    // gone; a raw 0, the peer's close, becomes -1.
    if (result == -1)
        return platform::LastSocketCallWouldBlock() ? 0 : -1;
    return result == 0 ? -1 : result;
}

MSocketStream::~MSocketStream() { CloseSocket(); }

void MSocketStream::CreateTCPSocket()
{
    CloseSocket();
    socket_ = platform::CreateTCPSocket();
    if (socket_ == platform::NoSocket)
        ThrowSocketError("Could not create TCP socket.");
    platform::SetSendTimeout(socket_, receiveTimeoutMs_);
    // The local end point only informs: it is looked up if something reads it.
    ResolveLocalHostWhenRead();
}

void MSocketStream::CloseSocket()
{
    platform::CloseSocket(socket_);
    socket_ = platform::NoSocket;
    waitedUs_ = 0;
    periodBytes_ = 0;
}

void MSocketStream::SetBlocking()
{
    if (socket_ != platform::NoSocket)
        platform::SetSocketBlocking(socket_, true);
}

void MSocketStream::EnsureSocket(const MString& message) const
{
    if (socket_ == platform::NoSocket)
        throw MException(message, MErrorSocket);
}

void MSocketStream::SetTimeouts(int32_t connectMs, int32_t receiveMs)
{
    connectTimeoutMs_ = connectMs;
    receiveTimeoutMs_ = receiveMs;
    if (socket_ != platform::NoSocket)
        platform::SetSendTimeout(socket_, receiveTimeoutMs_);
}

std::chrono::milliseconds MSocketStream::TimeAtFloorRate(int64_t bytes)
{
    // Divided before it is multiplied, so that no size overflows.
    const int64_t size = std::max<int64_t>(bytes, 0);
    // For 40000 bytes: 40000 / 16384 = 2 gives 2000 ms, and the remainder 7232 gives 7232000 /
    // 16384 = 441 ms, 2441 ms in all.
    return std::chrono::milliseconds(size / FloorBytesPerSecond * 1000
                                     + size % FloorBytesPerSecond * 1000 / FloorBytesPerSecond);
}

MSocketStream::Clock::time_point MSocketStream::DeadlineAfter(std::chrono::milliseconds limit)
{
    const Clock::time_point now = Clock::now();
    // A limit of zero or less is a deadline already reached.
    if (limit <= std::chrono::milliseconds::zero())
        return now;
    // Compared in milliseconds: converting the limit to the clock's unit could overflow.
    if (limit >= std::chrono::duration_cast<std::chrono::milliseconds>(Clock::time_point::max() - now))
        return Clock::time_point::max();
    return now + limit;
}

int32_t MSocketStream::WaitBeforeDeadline(int64_t limitMs)
{
    // The clock's end means no deadline, so the limit passes through unchanged.
    if (deadline_ == Clock::time_point::max())
        return int32_t(limitMs);
    // Rounded up, so a fraction of a millisecond left still allows a 1 ms wait instead of
    // throwing.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline_ - Clock::now()).count();
    if (left <= 0) {
        disconnected_ = 1;
        ThrowSocketError("Timed out while waiting for data from the network.");
    }
    return int32_t(std::clamp<int64_t>(left, 1, limitMs));
}

int32_t MSocketStream::ReceiveSome(void* buffer, int32_t count)
{
    constexpr int64_t CancelPollMs = 100;
    for (;;) {
        if (cancelCheck_ && cancelCheck_()) {
            disconnected_ = 1;
            ThrowSocketError("The transfer has been cancelled.");
        }
        // With a 30000 ms time-out and 29999200 us already waited, (800 + 999) / 1000 gives a last
        // slice of 1 ms.
        const int64_t timeoutUs = int64_t(receiveTimeoutMs_) * 1000;
        // Rounded up: a slice rounded down to 0 ms would poll without waiting.
        int64_t slice = std::max<int64_t>((timeoutUs - waitedUs_ + 999) / 1000, 1);
        if (cancelCheck_)
            slice = std::min(slice, CancelPollMs);
        slice = WaitBeforeDeadline(slice);
        const auto start = std::chrono::steady_clock::now();
        const int32_t raw = platform::ReceiveBytes(socket_, buffer, count, int32_t(slice));
        waitedUs_
            += std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start)
                   .count();
        if (raw > 0)
            periodBytes_ += raw;
        const bool ended = raw == 0 || raw == -1;
        // A full receive time-out of waiting closes the period: enough bytes start a new one, too
        // few throw, and the end of the data never throws here.
        if (waitedUs_ >= timeoutUs && !ended) {
            // Never a short count: that would pass cut-off data as complete.
            if (periodBytes_ < MinimumBytesPerTimeout) {
                disconnected_ = 1;
                ThrowSocketError("Timed out while waiting for data from the network.");
            }
            waitedUs_ = 0;
            periodBytes_ = 0;
        }
        // Only platform::SocketTimedOut keeps the loop going; it means just this slice passed, so
        // waiting goes on within the same period.
        if (raw != platform::SocketTimedOut)
            return raw;
    }
}

int32_t MSocketStream::Read(void* buffer, int32_t count)
{
    EnsureSocket(TranslateText("The network socket stream has not been initialized."));
    if (count <= 0)
        return 0;
    int32_t received = 0;
    while (received < count) {
        const int32_t k
            = MSocketResult(ReceiveSome(static_cast<uint8_t*>(buffer) + received, count - received));
        // A close or failure after some bytes returns them; -1 only when none came.
        if (k < 0) {
            disconnected_ = 1;
            return received > 0 ? received : -1;
        }
        // Would block: the bytes so far are returned.
        if (k == 0)
            break;
        received += k;
    }
    return received;
}

void MSocketStream::Write(const void* bytes, int32_t count)
{
    if (socket_ == platform::NoSocket)
        ThrowSocketError("Could not write to socket stream.");
    int32_t sent = 0;
    while (sent < count) {
        const int32_t k = MSocketResult(
            platform::SendBytes(socket_, static_cast<const uint8_t*>(bytes) + sent, count - sent));
        if (k < 0) {
            disconnected_ = 1;
            // Nothing sent throws its own message; a partial send falls through to the check
            // below.
            if (sent == 0)
                ThrowSocketError("All data were not sent before target disconnected.");
            break;
        }
        if (k == 0)
            break;
        sent += k;
    }
    if (sent < count)
        ThrowSocketError("Not all data have been sent.");
}
