// The online exchange of MPresetManagerBase: one "receive" and one "send"
// form post to the exchange server, with everything it remembers kept in the
// preset file.

#include "foundation/core/MException.h"
#include "foundation/net/MHTTPStream.h"
#include "foundation/streams/MHexaStream.h"
#include "foundation/streams/MMemoryStream.h"
#include "foundation/system/MDateTime.h"
#include "foundation/text/MTranslation.h"
#include "presets/exchange/MProgressDisplay.h"
#include "presets/files/MPresetManagerBase.h"
#include "presets/files/MPresetMerge.h"
#include "ui/value/MContent.h"

#include <algorithm>
#include <limits>
#include <string>

namespace {

// The reply to "receive" is hexadecimal text: two characters per byte, at
// most 16 MiB of text. Its inflation is bounded by the preset decoder.
constexpr int64_t MaxReceivedBytes = int64_t(8) << 20;
// Only the first line of the reply to "send" is read.
constexpr size_t MaxSendReplyBytes = 4096;
constexpr int32_t MaxRedirects = 5;
constexpr int32_t ChunkSize = 4096;
// A full run advances the progress this many times.
constexpr double ProgressSteps = 6;

[[noreturn]] void ThrowNoServer()
{
    throw MException(TranslateText("Could not access the preset exchange server."), 0);
}

MContent InfoLine(const char* text) { return MContent(TranslateText(text), 0x18); }

void PostForm(MHTTPStream& http, const MString& address, const MStringPairList& fields)
{
    MString host, path;
    uint16_t port = 80;
    MHTTPStream::SplitURL(address, host, path, port);
    http.Post(host, path, &fields, port);
}

void SendForm(MHTTPStream& http)
{
    if (!http.SendRequest(MaxRedirects))
        ThrowNoServer();
}

// Copies the stream in chunks until a short read; more than the limit throws.
void ReadBounded(MStream& from, MMemoryStream& to, int64_t limit)
{
    char chunk[ChunkSize];
    for (;;) {
        const int32_t n = from.Read(chunk, ChunkSize);
        if (n > 0)
            to.Write(chunk, n);
        if (to.GetSize() > limit)
            ThrowNoServer();
        if (n < ChunkSize)
            return;
    }
}

void ReceivePresets(const MString& address, const MString& id, MProgressDisplay& progress, MXMLItem& received)
{
    MHTTPStream http;
    MStringPairList fields;
    fields.Add(new MStringPair("id", id));
    fields.Add(new MStringPair("cmd", "receive"));
    PostForm(http, address, fields);
    progress.AdvanceProgress(1);
    progress.SetInfoText(0, InfoLine("Performing online preset exchange"));
    SendForm(http);
    MHexaStream hexadecimal(http);
    MMemoryStream bytes;
    ReadBounded(hexadecimal, bytes, MaxReceivedBytes);
    bytes.Seek(0, MSeekBegin);
    MPresetManagerBase::DecodeCompressedDocument(bytes, received);
}

// Drops the received presets below the known index and raises the highest
// index seen; false when a preset has no name.
bool FilterReceived(MXMLItem& item, int64_t knownIndex, int64_t& highestIndex)
{
    for (int32_t i = 0; i < item.GetChildCount(); ++i) {
        MXMLItem* child = item.GetChild(i);
        if (child->GetName() == "preset") {
            if (!child->HasAttribute("name"))
                return false;
            const int64_t index = child->GetAttribute("ExchangeIndex", int64_t(-1));
            highestIndex = std::max(highestIndex, index);
            if (index < knownIndex) {
                item.RemoveChild(child);
                --i;
                continue;
            }
        }
        if (!FilterReceived(*child, knownIndex, highestIndex))
            return false;
    }
    return true;
}

// Leaves the own presets never offered that have a name of their own (a name
// with "preset" in it is the proposed one) and gives their count. A preset
// without "ExchangeIndex" and "name" throws.
int32_t KeepOutgoing(MXMLItem& item)
{
    int32_t count = 0;
    for (int32_t i = 0; i < item.GetChildCount(); ++i) {
        MXMLItem* child = item.GetChild(i);
        if (child->GetName() == "preset") {
            bool drop = child->HasAttribute("ExchangeIndex");
            if (!drop) {
                const MString name = child->GetAttribute("name");
                drop = name.IsEmpty() || name.FindNoCase("preset") >= 0;
            }
            if (drop) {
                item.RemoveChild(child);
                --i;
                continue;
            }
            ++count;
        }
        count += KeepOutgoing(*child);
    }
    return count;
}

void RemoveEmptyFolders(MXMLItem& item)
{
    for (int32_t i = 0; i < item.GetChildCount(); ++i) {
        MXMLItem* child = item.GetChild(i);
        if (child->GetName() == "Directory" && child->IsEmpty()) {
            item.RemoveChild(child);
            --i;
            continue;
        }
        RemoveEmptyFolders(*child);
    }
}

void SendPresets(const MString& address, const MString& id, MXMLItem& outgoing)
{
    MMemoryStream packed;
    outgoing.SaveCompressed(packed, "utf-8");
    MMemoryStream text;
    MHexaStream(text).Write(packed.GetData(), int32_t(packed.GetSize()));
    const MString data = MString::FromUTF8(
        std::string_view(reinterpret_cast<const char*>(text.GetData()), size_t(text.GetSize())));

    MHTTPStream http;
    MStringPairList fields;
    fields.Add(new MStringPair("id", id));
    fields.Add(new MStringPair("cmd", "send"));
    fields.Add(new MStringPair("data", data));
    PostForm(http, address, fields);
    SendForm(http);
    std::string reply;
    char chunk[ChunkSize];
    while (reply.size() < MaxSendReplyBytes && reply.find('\n') == std::string::npos) {
        const int32_t n = http.Read(chunk, ChunkSize);
        if (n <= 0)
            break;
        reply.append(chunk, size_t(n));
    }
    MString line = MString::FromUTF8(reply.substr(0, reply.find('\n')));
    line.Trim();
    if (line != "OK")
        ThrowNoServer();
}

} // namespace

bool MPresetManagerBase::IsOnlineExchangeDue(MXMLItem& root, const MString& address, int32_t intervalDays,
                                             const MDateTime& now)
{
    if (address.IsEmpty())
        return false;
    if (!root.HasAttribute("LastOnlineExchange"))
        return true;
    MDateTime stamp;
    stamp.Parse(root.GetAttribute());
    return now.ToSeconds() - stamp.ToSeconds() > int64_t(intervalDays) * 86400;
}

int32_t MPresetManagerBase::PerformOnlineExchange(const MString& address, MControl* parent)
{
    // Nothing goes anywhere but to a plain "http" address.
    MHTTPStream::CheckScheme(address);
    const MString path = GetPresetFilePath();
    MXMLItem local;
    try {
        local.LoadFromFile(path);
    } catch (const MException&) {
        local.Clear();
    }
    if (local.GetName().IsEmpty())
        local.SetName("presets");
    local.SetAttribute("LastOnlineExchange", MDateTime::Now().ToText());
    const std::unique_ptr<MProgressDisplay> progress = MOpenProgressDisplay(
        parent, InfoLine("Searching for internet connection for online preset exchange"), ProgressSteps);

    MXMLItem received;
    try {
        ReceivePresets(address, id_, *progress, received);
    } catch (const MException&) {
        // No server, a damaged reply or Cancel: whatever was parsed stays.
    }
    if (received.IsEmpty()) {
        local.SaveToFile(path, false, "utf-8"); // keeps the new stamp
        ThrowNoServer();
    }
    progress->AdvanceProgress(1);

    int64_t highestIndex = 0;
    if (!FilterReceived(received, local.GetAttribute("ExchangeIndex", int64_t(0)), highestIndex))
        return 0;
    // Counted in 64 bits, kept in the integer range of the file's indexes.
    const int32_t newIndex = highestIndex >= std::numeric_limits<int32_t>::max()
        ? std::numeric_limits<int32_t>::max()
        : int32_t(highestIndex + 1);
    const int32_t count = MergePresets(local, received, newIndex, false);
    progress->AdvanceProgress(1);

    MXMLItem outgoing;
    outgoing.Assign(local);
    const int32_t sent = KeepOutgoing(outgoing);
    RemoveEmptyFolders(outgoing);
    progress->AdvanceProgress(1);
    if (sent > 0) {
        RenumberExchangeIndex(local, false, "0");
        try {
            SendPresets(address, id_, outgoing);
        } catch (const MException&) {
            ThrowNoServer();
        }
    }

    progress->AdvanceProgress(1);
    local.SetAttribute("ExchangeIndex", newIndex);
    local.SaveToFile(path, false, "utf-8");
    progress->AdvanceProgress(1);
    progress->Hide();
    return count;
}
