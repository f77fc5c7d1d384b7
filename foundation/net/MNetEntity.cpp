/*
 * Keeps one IPv4 end point. Resolve sends dotted-decimal text to ResolveByAddress and any other
 * text to a name lookup. Lookups that only inform are put off in pending_: the name of a known
 * address, or the whole local host, is looked up by Settled when a const getter first reads the
 * end point. PrepareSocketAddress settles a pending lookup, then copies the address and port into
 * the socket address.
 */
#include "foundation/net/MNetEntity.h"

#include "foundation/core/MException.h"
#include "foundation/text/MStringFormatter.h"
#include "foundation/text/MTranslation.h"
#include "platform/Socket.h"

#include <bit>
#include <cstring>
#include <string>
#include <utility>

namespace {

uint16_t ToNetworkOrder(uint16_t value)
{
    // Bytes are swapped only on little-endian hosts: port 80 (0x0050) becomes 0x5000, whose bytes
    // in memory read 00 50.
    return std::endian::native == std::endian::little ? __builtin_bswap16(value) : value;
}

} // namespace

void MNetEntity::Resolve(const MString& host)
{
    uint32_t address;
    if (platform::ParseIPv4(host.ToUTF8(), address))
        ResolveByAddress(address);
    else
        ResolveByName(host);
}

void MNetEntity::ResolveByName(const MString& name)
{
    // A lookup by name replaces any lookup put off, even when it then fails.
    pending_ = Pending::None;
    uint32_t address;
    std::string canonical;
    if (!platform::ResolveHostIPv4(name.ToUTF8(), address, canonical))
        throw MException(
            MStringFormatter(TranslateText("Could not resolve network name \"{0}\".")).Arg(name).ToString(),
            MErrorSocket);
    address_ = address;
    name_ = MString::FromUTF8(canonical);
    resolved_ = 1;
}

void MNetEntity::ResolveByAddress(uint32_t address)
{
    resolved_ = 1;
    address_ = address;
    name_ = MString();
    // Connecting needs only the address: the name's (reverse) lookup waits until it is read.
    pending_ = Pending::NameOfAddress;
}

void MNetEntity::ResolveLocalHost()
{
    pending_ = Pending::None;
    std::string name;
    if (!platform::LocalHostName(name))
        throw MException(TranslateText("Could not resolve host network name."), MErrorSocket);
    name_ = MString::FromUTF8(name);
    ResolveByName(name_);
}

void MNetEntity::ResolveLocalHostWhenRead() { pending_ = Pending::LocalHost; }

const MNetEntity& MNetEntity::Settled(bool name) const
{
    if (pending_ == Pending::None || (pending_ == Pending::NameOfAddress && !name))
        return *this;
    // Looking up fills in what the end point already stands for.
    auto& self = const_cast<MNetEntity&>(*this);
    // Cleared before looking up, so a local host lookup that fails is not repeated on every later
    // read.
    const Pending pending = std::exchange(self.pending_, Pending::None);
    if (pending == Pending::NameOfAddress) {
        self.name_ = MString::FromUTF8(platform::HostNameOfIPv4(address_));
    } else {
        try {
            self.ResolveLocalHost();
        } catch (const MException&) {
            // A host without a resolvable name of its own leaves the end point unresolved.
        }
    }
    return *this;
}

void MNetEntity::PrepareSocketAddress(uint16_t port)
{
    // A pending local host lookup must fill address_ before it is copied.
    Settled(false);
    if (port != 0)
        port_ = port;
    socketAddress_.family = 2;
    socketAddress_.port = ToNetworkOrder(port_);
    socketAddress_.address = address_;
}

MString MFormatIPv4(uint32_t address)
{
    uint8_t bytes[4];
    std::memcpy(bytes, &address, sizeof bytes); // network order: the first byte leads
    return MStringFormatter("{0}.{1}.{2}.{3}")
        .Arg(bytes[0])
        .Arg(bytes[1])
        .Arg(bytes[2])
        .Arg(bytes[3])
        .ToString();
}
