#pragma once

#include "foundation/text/MString.h"

#include <cstdint>

// The IPv4 socket address of an end point: family 2, port and address in
// network byte order.
struct MSocketAddress {
    uint16_t family = 0;
    uint16_t port = 0;
    uint32_t address = 0;
};

// One network end point: host name, IPv4 address (network byte order) and
// port (host byte order). Lookups that only inform (the name of an address,
// the local host of a socket) are made when the result is first read.
class MNetEntity {
public:
    // Dotted-decimal text takes the address path; any other text is looked up as a name.
    void Resolve(const MString& host);
    // Throws "Could not resolve network name \"{0}\"." (code 512).
    void ResolveByName(const MString& name);
    // The name becomes the one registered for the address, or empty.
    void ResolveByAddress(uint32_t address);
    // Throws "Could not resolve host network name." (code 512) when the system has no name for itself.
    void ResolveLocalHost();
    // ResolveLocalHost when the end point is first read; a failure leaves it as it was.
    void ResolveLocalHostWhenRead();
    // A port of 0 keeps the stored one.
    void PrepareSocketAddress(uint16_t port);

    bool IsResolved() const { return Settled(false).resolved_ != 0; }
    const MString& GetName() const { return Settled(true).name_; }
    uint32_t GetAddress() const { return Settled(false).address_; }
    uint16_t GetPort() const { return port_; }
    const MSocketAddress& GetSocketAddress() const { return socketAddress_; }

private:
    enum class Pending : uint8_t { None, NameOfAddress, LocalHost };
    // The end point with the lookup put off made; the name of a known address only when asked for.
    const MNetEntity& Settled(bool name) const;

    int32_t resolved_ = 0;
    MString name_;
    uint32_t address_ = 0;
    uint16_t port_ = 0;
    MSocketAddress socketAddress_;
    Pending pending_ = Pending::None;
};

// The address's four bytes as "{0}.{1}.{2}.{3}".
MString MFormatIPv4(uint32_t address);
