/*
 * An HTTP/1.0 client on a TCP connection. Get, GetURL and Post call Prepare to open the connection
 * and keep the host, path, query or form body. SendRequest then writes the request head and any
 * body, reads the reply head and, while redirects remain, follows Location over a new connection.
 * The head is read byte by byte from a receive buffer, and Read first hands out whatever the head
 * left in it, so the body starts right after the blank line. Reply headers are sorted by name
 * after each head so GetReplyHeader can search them.
 */
#include "foundation/net/MHTTPStream.h"

#include "foundation/containers/MListSort.h"
#include "foundation/core/MException.h"
#include "foundation/streams/MLineScanner.h"
#include "foundation/system/MFile.h"
#include "foundation/text/MStringFormatter.h"
#include "foundation/text/MTranslation.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

[[noreturn]] void ThrowBadReply(const char* message)
{
    throw MException(TranslateText(MString::FromLiteral(message)), MErrorHttp);
}

// The text's UTF-8 bytes, each one that keep refuses written as "%XX".
template <typename Keep>
MString PercentEncode(const MString& text, Keep keep)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : text.ToUTF8()) {
        const uint8_t b = uint8_t(c);
        if (keep(b)) {
            encoded.push_back(c);
        } else {
            // Each refused byte becomes three characters: the byte 0xC3 that starts an encoded "é"
            // gives "%C3".
            encoded.push_back('%');
            encoded.push_back(digits[b >> 4]);
            encoded.push_back(digits[b & 15]);
        }
    }
    return MString::FromUTF8(encoded);
}

bool IsAsciiLetterOrDigit(uint8_t b)
{
    // Setting bit 0x20 folds upper-case ASCII letters onto lower case, so 'A' (0x41) tests as 'a'
    // (0x61); no other byte lands in 'a'..'z' this way.
    return (b >= '0' && b <= '9') || ((b | 0x20) >= 'a' && (b | 0x20) <= 'z');
}

// "name=value&..." with every value URL-encoded.
MString FormText(const MStringPairList* fields)
{
    MString text;
    // A null list gives empty text. Names are appended as they stand and only values are encoded,
    // so a value "a b" becomes "a%20b".
    if (!fields)
        return text;
    for (int32_t i = 0; i < fields->GetCount(); ++i) {
        if (i > 0)
            text.AppendChar(u'&');
        text.Append(fields->GetItem(i)->first);
        text.AppendChar(u'=');
        text.Append(MHTTPStream::URLEncode(fields->GetItem(i)->second));
    }
    return text;
}

// A whole run of at most digits decimal digits, else nothing.
bool ParseDigits(const MString& text, int32_t digits, int64_t& value)
{
    int32_t consumed = 0;
    const int64_t parsed = text.ToInt64(&consumed);
    // The whole text must be the digits, so "12x" and "" fail; at most 18 digits keeps the value
    // below 10^18, inside int64_t.
    if (consumed < 1 || consumed > digits || consumed != text.GetLength() || parsed < 0)
        return false;
    value = parsed;
    return true;
}

int CompareNames(const MStringPair& a, const MStringPair& b) { return MCompareStrings(a.first, b.first); }

} // namespace

void MHTTPStream::Prepare(Mode mode, const MString& host, const MString& path, uint16_t port)
{
    status_ = -1;
    mode_ = mode;
    Open(port, host);
    SetBlocking();
    body_.Clear();
    host_ = host;
    path_ = path;
    port_ = port;
    query_.Clear();
}

void MHTTPStream::Get(const MString& host, const MString& path, const MStringPairList* fields, uint16_t port)
{
    Prepare(ModeGet, host, path, port);
    query_ = FormText(fields);
}

void MHTTPStream::GetURL(const MString& url)
{
    CheckScheme(url);
    MString host, path;
    uint16_t port;
    SplitURL(url, host, path, port);
    Prepare(ModeGet, host, path, port);
    // Only the first '?' splits: "/a?b?c" keeps "b?c" as the query.
    const int32_t question = path.Find(u'?');
    if (question >= 0) {
        query_ = path.Mid(question + 1);
        path_ = path.Mid(0, question);
    }
}

void MHTTPStream::Post(const MString& host, const MString& path, const MStringPairList* fields, uint16_t port)
{
    Prepare(ModePost, host, path, port);
    if (fields) {
        // Written as UTF-8 into body_, whose size then gives the Content-Length.
        MTextWriter form(body_, "utf-8");
        form.WriteString(FormText(fields));
        form.Close();
    }
}

bool MHTTPStream::SendRequest(int32_t redirectsLeft)
{
    // A mode other than get or post sends nothing.
    if (mode_ != ModeGet && mode_ != ModePost)
        return false;
    WriteRequestHead();
    if (body_.GetSize() > 0) {
        body_.Rewind();
        body_.CopyTo(*this);
    }
    ReadReplyHead();
    // With no redirects left, a redirect reply ends the chain and is judged by IsSuccess like any
    // other reply.
    if (redirectsLeft > 0 && IsRedirect())
        return FollowRedirect(redirectsLeft);
    return IsSuccess();
}

void MHTTPStream::WriteRequestHead()
{
    writer_.Open(*this, "utf-8");
    // Lines end with a line feed alone.
    if (mode_ == ModePost) {
        // The form travels in the body, so only the path is on the request line.
        writer_.WriteString(MStringFormatter("POST {0} HTTP/1.0\n").Arg(EscapePath(path_)).ToString());
        writer_.WriteString("Content-Type: application/x-www-form-urlencoded\n");
        writer_.WriteString(MStringFormatter("Content-Length: {0}\n").Arg(body_.GetSize()).ToString());
    } else {
        MString target = EscapePath(path_);
        // An encoded query passes unchanged; raw blanks and line breaks cannot split the request line.
        if (!query_.IsEmpty())
            target.Append("?" + EscapePath(query_));
        writer_.WriteString(MStringFormatter("GET {0} HTTP/1.0\n").Arg(target).ToString());
    }
    writer_.WriteString(MStringFormatter("Host: {0}:{1}\n").Arg(host_).Arg(port_).ToString());
    writer_.WriteString("Connection: Close\n");
    for (int32_t i = 0; i < requestHeaders_.GetCount(); ++i) {
        const MStringPair& header = *requestHeaders_.GetItem(i);
        writer_.WriteString(MStringFormatter("{0}: {1}\n").Arg(header.first).Arg(header.second).ToString());
    }
    writer_.WriteString("\n");
    writer_.Close();
}

bool MHTTPStream::NextReceivedByte(char& byte)
{
    constexpr size_t ReceiveBlock = 16384;
    // The buffer is refilled only once every held byte is used; a read of zero or fewer bytes
    // leaves it empty and reports the end.
    if (receivedPosition_ == received_.size()) {
        received_.resize(ReceiveBlock);
        const int32_t count = ReceiveSome(received_.data(), int32_t(ReceiveBlock));
        received_.resize(count > 0 ? size_t(count) : 0);
        receivedPosition_ = 0;
        if (count <= 0)
            return false;
    }
    byte = received_[receivedPosition_++];
    return true;
}

bool MHTTPStream::ReadReplyLine(MString& line, int32_t& headBytes)
{
    // Adapts this stream to MScanLine, which pulls bytes with Next and stores the line's bytes
    // with Keep. HasRoom never limits a line, because headBytes bounds the whole head.
    struct Source {
        MHTTPStream& http;
        int32_t& headBytes;
        std::string kept;
        bool Next(char& b)
        {
            // Bounded, so a reply of endless bytes cannot exhaust memory or time.
            if (headBytes >= MaxReplyHeadSize)
                ThrowBadReply("HTTP reply header is too long.");
            if (!http.NextReceivedByte(b))
                return false;
            ++headBytes;
            return true;
        }
        bool HasRoom() const { return true; }
        void Keep(char b) { kept.push_back(b); }
    } source {*this, headBytes, {}};
    if (MScanLine<char>(source) == MStreamLineEndOfData)
        return false;
    line = MString::FromUTF8(source.kept);
    return true;
}

int32_t MHTTPStream::Read(void* buffer, int32_t count)
{
    // Bytes that head reading left in received_ are served first. Asked for 100 with 30 held, 30
    // are copied and 70 more are read from the socket; if that read fails, 30 is returned.
    const size_t held = count > 0 ? std::min(size_t(count), received_.size() - receivedPosition_) : 0;
    if (held == 0)
        return MTCPClient::Read(buffer, count);
    std::memcpy(buffer, received_.data() + receivedPosition_, held);
    receivedPosition_ += held;
    if (held == size_t(count))
        return count;
    const int32_t more = MTCPClient::Read(static_cast<uint8_t*>(buffer) + held, count - int32_t(held));
    return int32_t(held) + std::max(more, 0);
}

void MHTTPStream::ReadReplyHead()
{
    // Each reply's headers stand alone: an earlier "Location" must not steer a later redirect.
    replyHeaders_.DeleteAll();
    contentLength_ = 0;
    // What an earlier reply in a redirect chain left unread belongs to its connection.
    received_.clear();
    receivedPosition_ = 0;
    int32_t headBytes = 0;
    MString line;
    if (!ReadReplyLine(line, headBytes))
        ThrowBadReply("Invalid HTTP reply header.");
    const int32_t space = line.Find(u' ');
    if (space < 0)
        ThrowBadReply("Invalid HTTP reply header line.");
    // Takes the three characters after the first space: "HTTP/1.0 404 Not Found" gives 404 and the
    // text "Not Found".
    status_ = line.Mid(space + 1, 3).ToInt();
    statusText_ = line.Mid(space + 4);
    statusText_.Trim();

    for (int32_t count = 0;; ++count) {
        if (!ReadReplyLine(line, headBytes))
            ThrowBadReply("MHTTPStream reading HTTP reply header.");
        if (line.IsEmpty())
            break;
        // The blank line that ends the head is not counted, because the loop breaks before this
        // check.
        if (count >= MaxReplyHeaderLines)
            ThrowBadReply("Too many HTTP reply header lines.");
        const int32_t colon = line.Find(u':');
        if (colon < 0)
            ThrowBadReply("MHTTPStream invalid HTTP reply header line.");
        MString name = line.Mid(0, colon);
        MString value = line.Mid(colon + 1);
        name.Trim();
        value.Trim();
        AddReplyHeader(name, value);
        // A negative or non-numeric length counts as none.
        if (name == "Content-length" && !ParseDigits(value, 18, contentLength_))
            contentLength_ = 0;
    }
    // This must use the same order as the search in GetReplyHeader, or lookups miss.
    replyHeaders_.Sort(CompareNames);
}

bool MHTTPStream::FollowRedirect(int32_t redirectsLeft)
{
    // A redirect without Location throws here.
    const MString target = GetReplyHeader("Location");
    MString host = host_;
    MString path;
    uint16_t port = port_;
    // An absolute address may change the host and port, with port 80 when none is given.
    if (MFile::IsURL(target)) {
        CheckScheme(target);
        SplitURL(target, host, path, port);
    } else if (target.GetChar(0) == u'/') {
        path = target;
    } else {
        // A relative target is joined to the current path's directory, leaving out the query; an
        // empty directory becomes "/".
        const int32_t question = path_.Find(u'?');
        MString directory = MFile::GetDirectory(question >= 0 ? path_.Mid(0, question) : path_);
        if (directory.IsEmpty())
            directory = "/";
        path = MFile::JoinPath(directory, target);
    }
    // A form goes only where it was sent: elsewhere the chain ends at this reply.
    if (mode_ == ModePost && (host != host_ || port != port_))
        return false;
    // Each hop opens a new connection, since every request asks for Connection: Close.
    Open(port, host);
    SetBlocking();
    host_ = host;
    path_ = path;
    port_ = port;
    query_.Clear();
    // The count drops by one per hop, so the chain ends after at most the given number of
    // redirects.
    return SendRequest(redirectsLeft - 1);
}

MString MHTTPStream::GetReplyHeader(const MString& name) const
{
    const int32_t i = replyHeaders_.BinarySearch(name, [](const MStringPair& header, const MString& key) {
        return MCompareStrings(header.first, key);
    });
    if (i < 0)
        ThrowBadReply("Requested HTTP header not found.");
    return replyHeaders_.GetItem(i)->second;
}

void MHTTPStream::AddReplyHeader(const MString& name, const MString& value)
{
    replyHeaders_.Add(new MStringPair(name, value));
}

void MHTTPStream::SplitURL(const MString& address, MString& host, MString& path, uint16_t& port)
{
    // The scheme is optional: "h:8080/p" gives host "h", port 8080 and path "/p", and no slash
    // gives path "/".
    const int32_t schemeEnd = address.FindNoCase("://");
    const MString rest = schemeEnd >= 0 ? address.Mid(schemeEnd + 3) : address;
    const int32_t slash = rest.Find(u'/');
    host = slash >= 0 ? rest.Mid(0, slash) : rest;
    path = slash >= 0 ? rest.Mid(slash) : MString("/");
    port = 80;
    const int32_t colon = host.Find(u':');
    if (colon >= 0) {
        // The digits that follow, as far as they go; more than a port's five digits is no port.
        int32_t consumed = 0;
        const int64_t number = host.Mid(colon + 1).ToInt64(&consumed);
        // "h:99999" (above 65535) and "h:123456" (six digits) both keep port 80, while the host is
        // still cut at the colon.
        if (consumed <= 5 && number > 0 && number <= 65535)
            port = uint16_t(number);
        host = host.Mid(0, colon);
    }
}

void MHTTPStream::CheckScheme(const MString& address)
{
    // Anything but plain http would go out in clear text to the wrong port.
    const int32_t end = address.FindNoCase("://");
    // An address without a scheme passes; any scheme but "http" throws.
    if (end >= 0 && address.Mid(0, end) != "http")
        throw MException(
            MStringFormatter(TranslateText("Unsupported address scheme in \"{0}\".")).Arg(address).ToString(),
            MErrorHttp);
}

MString MHTTPStream::EscapePath(const MString& text)
{
    // Keeps printable ASCII except the blank. Blanks, control bytes, DEL and non-ASCII bytes are
    // encoded, while '%' stays, so already encoded text passes unchanged.
    return PercentEncode(text, [](uint8_t b) { return b > 32 && b < 128; });
}

// Every byte except ASCII letters and digits is encoded: "a&b" gives "a%26b".
MString MHTTPStream::URLEncode(const MString& text) { return PercentEncode(text, IsAsciiLetterOrDigit); }
