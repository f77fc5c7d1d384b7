/*
 * Connects the stream's socket to a resolved remote end point.
 */
#include "foundation/net/MTCPClient.h"

#include "foundation/core/MException.h"
#include "foundation/text/MStringFormatter.h"
#include "foundation/text/MTranslation.h"
#include "platform/Socket.h"

void MTCPClient::Open(uint16_t port, const MString& host)
{
    // The socket comes first: CreateTCPSocket closes any open one before the host is resolved and
    // connected.
    CreateTCPSocket();
    ResolveRemote(host);
    Connect(port);
}

void MTCPClient::Connect(uint16_t port)
{
    remote_.PrepareSocketAddress(port);
    // The connect wait is the connect time-out cut to what the deadline leaves; a passed deadline
    // throws before connecting.
    if (!platform::ConnectIPv4(socket_, remote_.GetAddress(), remote_.GetPort(),
                               WaitBeforeDeadline(connectTimeoutMs_)))
        throw MException(
            MStringFormatter(
                TranslateText("Could not connect to a TCP server (host {0}, port {1}, code {2})."))
                .Arg(MFormatIPv4(remote_.GetAddress()))
                .Arg(remote_.GetPort())
                .Arg(-1)
                .ToString(),
            MErrorSocket);
    disconnected_ = 0;
}
