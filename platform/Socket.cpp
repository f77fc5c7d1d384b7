/*
 * Wraps BSD socket calls for IPv4 TCP. Connect, receive and accept each wait through poll with a
 * deadline, and receive and send retry calls interrupted by signals. ConnectIPv4 makes the socket
 * non-blocking only for the connect and then restores its flags. Name lookups use getaddrinfo and
 * getnameinfo, and ListenOnLoopback binds to port 0 and reads back the port the system picked.
 */
#include "platform/Socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace platform {

namespace {

// The address is stored as given, already in network order; only the port is converted from host
// order.
sockaddr_in MakeAddress(uint32_t address, uint16_t port)
{
    sockaddr_in record {};
    record.sin_family = AF_INET;
    record.sin_port = htons(port);
    record.sin_addr.s_addr = address;
    return record;
}

// Waits for the events, restarting after signals with what is left of the
// time-out: > 0 ready, 0 timed out, < 0 failed.
int WaitFor(SocketHandle socket, short events, int32_t timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    // The deadline is fixed once, so a poll restarted after a signal waits only for what remains:
    // with 1000 ms and a signal at 300 ms, the next poll gets about 700.
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        pollfd entry {socket, events, 0};
        // Once the time is used up, poll still runs with 0, as a last check that does not wait.
        const int r = poll(&entry, 1, left > 0 ? int(left) : 0);
        if (r >= 0 || errno != EINTR)
            return r;
    }
}

bool EndsWithNoCase(const std::string& text, const char* suffix)
{
    const size_t n = std::strlen(suffix);
    return text.size() >= n && strncasecmp(text.c_str() + text.size() - n, suffix, n) == 0;
}

} // namespace

SocketHandle CreateTCPSocket()
{
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    return s >= 0 ? s : NoSocket;
}

void CloseSocket(SocketHandle socket)
{
    if (socket != NoSocket)
        close(socket);
}

bool SetSocketBlocking(SocketHandle socket, bool blocking)
{
    const int flags = fcntl(socket, F_GETFL);
    if (flags < 0)
        return false;
    return fcntl(socket, F_SETFL, blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK) == 0;
}

bool SetSendTimeout(SocketHandle socket, int32_t timeoutMs)
{
    timeval limit {};
    // Splits the milliseconds into the timeval pair: 2500 gives 2 seconds and 500000 microseconds.
    limit.tv_sec = timeoutMs / 1000;
    limit.tv_usec = (timeoutMs % 1000) * 1000;
    return setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit) == 0;
}

bool ConnectIPv4(SocketHandle socket, uint32_t address, uint16_t port, int32_t timeoutMs)
{
    const int flags = fcntl(socket, F_GETFL);
    if (flags < 0 || fcntl(socket, F_SETFL, flags | O_NONBLOCK) != 0)
        return false;
    const sockaddr_in target = MakeAddress(address, port);
    bool connected = connect(socket, reinterpret_cast<const sockaddr*>(&target), sizeof target) == 0;
    // A non-blocking connect normally reports EINPROGRESS; writability means the attempt has
    // finished, and SO_ERROR tells whether it succeeded.
    if (!connected && (errno == EINPROGRESS || errno == EINTR) && WaitFor(socket, POLLOUT, timeoutMs) > 0) {
        int error = 0;
        socklen_t size = sizeof error;
        connected = getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
    }
    // The caller's blocking mode comes back whatever the outcome.
    fcntl(socket, F_SETFL, flags);
    return connected;
}

int32_t ReceiveBytes(SocketHandle socket, void* buffer, int32_t count, int32_t timeoutMs)
{
    // SocketTimedOut comes only when poll saw nothing in time; a failed poll gives -1, with errno
    // set by poll.
    const int ready = WaitFor(socket, POLLIN, timeoutMs);
    if (ready == 0)
        return SocketTimedOut;
    if (ready < 0)
        return -1;
    ssize_t r;
    do
        r = recv(socket, buffer, size_t(count), 0);
    while (r < 0 && errno == EINTR);
    return int32_t(r);
}

int32_t SendBytes(SocketHandle socket, const void* bytes, int32_t count)
{
    ssize_t r;
    do
        r = send(socket, bytes, size_t(count), MSG_NOSIGNAL);
    while (r < 0 && errno == EINTR);
    return int32_t(r);
}

bool LastSocketCallWouldBlock() { return errno == EAGAIN || errno == EWOULDBLOCK; }

bool ParseIPv4(const std::string& text, uint32_t& address)
{
    in_addr parsed {};
    if (inet_pton(AF_INET, text.c_str(), &parsed) != 1)
        return false;
    address = parsed.s_addr;
    return true;
}

bool ResolveHostIPv4(const std::string& name, uint32_t& address, std::string& canonicalName)
{
    // Reserved names that must never resolve; nothing is asked of the network for them.
    if (name.empty() || EndsWithNoCase("." + name, ".invalid") || EndsWithNoCase("." + name, ".invalid."))
        return false;
    // Asks only for IPv4 stream results together with the canonical name, and takes the first
    // result's address.
    addrinfo hints {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_CANONNAME;
    addrinfo* found = nullptr;
    if (getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || !found)
        return false;
    address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
    canonicalName = found->ai_canonname ? found->ai_canonname : name;
    freeaddrinfo(found);
    return true;
}

std::string HostNameOfIPv4(uint32_t address)
{
    const sockaddr_in record = MakeAddress(address, 0);
    char name[NI_MAXHOST];
    // NI_NAMEREQD makes the lookup fail instead of returning the address as text, so an address
    // with no registered name gives an empty string.
    if (getnameinfo(reinterpret_cast<const sockaddr*>(&record), sizeof record, name, sizeof name, nullptr, 0,
                    NI_NAMEREQD)
        != 0)
        return std::string();
    return name;
}

bool LocalHostName(std::string& name)
{
    char buffer[256];
    if (gethostname(buffer, sizeof buffer) != 0)
        return false;
    // A name that is too long may be cut short without a closing NUL, so the last byte is forced
    // to zero.
    buffer[sizeof buffer - 1] = 0;
    name = buffer;
    return true;
}

SocketHandle ListenOnLoopback(uint16_t& port, int backlog)
{
    const SocketHandle s = CreateTCPSocket();
    if (s == NoSocket)
        return NoSocket;
    // Binding to port 0 lets the system choose a free port, which getsockname then reports.
    sockaddr_in local = MakeAddress(htonl(INADDR_LOOPBACK), 0);
    socklen_t size = sizeof local;
    if (bind(s, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 || listen(s, backlog) != 0
        || getsockname(s, reinterpret_cast<sockaddr*>(&local), &size) != 0) {
        close(s);
        return NoSocket;
    }
    port = ntohs(local.sin_port);
    return s;
}

SocketHandle AcceptConnection(SocketHandle listener, int32_t timeoutMs)
{
    // A time-out and a failed poll both give NoSocket without calling accept.
    if (WaitFor(listener, POLLIN, timeoutMs) <= 0)
        return NoSocket;
    const int s = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    return s >= 0 ? s : NoSocket;
}

} // namespace platform
