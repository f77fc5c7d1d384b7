#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Blocking IPv4 TCP over BSD sockets. Addresses are 32-bit in network byte
// order, ports in host order; time-outs are in milliseconds.
using SocketHandle = int;
constexpr SocketHandle NoSocket = -1;

// ReceiveBytes' result when nothing arrived within the time-out.
constexpr int32_t SocketTimedOut = -2;

// A stream socket; NoSocket on failure.
SocketHandle CreateTCPSocket();
void CloseSocket(SocketHandle socket);
bool SetSocketBlocking(SocketHandle socket, bool blocking);
// A send that cannot go on for this long returns what went out, or fails with "would block".
bool SetSendTimeout(SocketHandle socket, int32_t timeoutMs);

// False when the connection is refused, fails or is not made within the time-out.
bool ConnectIPv4(SocketHandle socket, uint32_t address, uint16_t port, int32_t timeoutMs);
// Waits for data, then receives: the system's result (a count, 0 when the
// peer closed, -1 on failure) or SocketTimedOut.
int32_t ReceiveBytes(SocketHandle socket, void* buffer, int32_t count, int32_t timeoutMs);
// The system's result (a count or -1); a peer that has gone never raises SIGPIPE.
int32_t SendBytes(SocketHandle socket, const void* bytes, int32_t count);
// The last failed receive or send only would have blocked.
bool LastSocketCallWouldBlock();

// Strict dotted-decimal text ("a.b.c.d").
bool ParseIPv4(const std::string& text, uint32_t& address);
// The first IPv4 address of a name and its canonical name (UTF-8). Names
// under ".invalid" never resolve and never reach a name server.
bool ResolveHostIPv4(const std::string& name, uint32_t& address, std::string& canonicalName);
// The name registered for the address; empty when there is none.
std::string HostNameOfIPv4(uint32_t address);
// False when the system cannot tell the local host's name.
bool LocalHostName(std::string& name);

// For servers inside tests: a listener on 127.0.0.1 with a port the system
// chooses, queueing about backlog connections that were not accepted yet.
SocketHandle ListenOnLoopback(uint16_t& port, int backlog = 16);
// NoSocket when no connection arrives within the time-out.
SocketHandle AcceptConnection(SocketHandle listener, int32_t timeoutMs);

} // namespace platform
