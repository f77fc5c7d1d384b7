#pragma once

#include "foundation/net/MSocketStream.h"

// A socket stream connected to a remote end point.
class MTCPClient : public MSocketStream {
public:
    // A new socket, the host resolved, then connected.
    void Open(uint16_t port, const MString& host);
    // Throws "Could not connect to a TCP server (host {0}, port {1}, code {2})."
    // (code 512) when the connection is refused or not made within the connect time-out.
    void Connect(uint16_t port);
    void ResolveRemote(const MString& host) { remote_.Resolve(host); }
    const MNetEntity& GetRemote() const { return remote_; }

protected:
    MNetEntity remote_;
};
