#pragma once

#include "foundation/containers/MList.h"
#include "foundation/containers/MStringPair.h"
#include "foundation/net/MTCPClient.h"
#include "foundation/streams/MMemoryStream.h"
#include "foundation/streams/MTextWriter.h"

#include <string>

// Form fields and headers: owned name and value pairs.
using MStringPairList = MList<MStringPair, MListOwnsItems>;

// A minimal HTTP/1.0 client: one request per connection, the reply head
// parsed, redirects followed, then the body read through the stream itself.
class MHTTPStream : public MTCPClient {
public:
    // A reply head (status line and headers) longer than this, or with more
    // header lines than this, is a bad reply.
    static constexpr int32_t MaxReplyHeadSize = 65536;
    static constexpr int32_t MaxReplyHeaderLines = 256;

    MHTTPStream() = default;
    ~MHTTPStream() override = default;

    // Connects and prepares a GET; each field's value is URL-encoded into the query.
    void Get(const MString& host, const MString& path, const MStringPairList* fields, uint16_t port = 80);
    // Connects and prepares a GET of an "http" address (any other scheme
    // throws, code 513); the text after "?" is the query.
    void GetURL(const MString& url);
    // Connects and prepares a POST whose form body holds the fields, values URL-encoded.
    void Post(const MString& host, const MString& path, const MStringPairList* fields, uint16_t port = 80);
    // Sends the request, reads the reply head and follows up to redirectsLeft
    // redirects; true when the final status is 2xx. The body follows through Read.
    bool SendRequest(int32_t redirectsLeft);

    // Throws "Requested HTTP header not found." (code 513).
    MString GetReplyHeader(const MString& name) const;
    virtual void AddReplyHeader(const MString& name, const MString& value);
    // Extra headers sent with every request.
    MStringPairList& GetRequestHeaders() { return requestHeaders_; }

    bool IsSuccess() const { return status_ / 100 == 2; }
    bool IsRedirect() const { return status_ / 100 == 3; }
    int32_t GetStatusCode() const { return status_; }
    const MString& GetStatusText() const { return statusText_; }
    // The announced body length; 0 when the reply gave none.
    int64_t GetSize() override { return contentLength_; }
    // The body: first the bytes that came in with the reply head, then the socket's.
    int32_t Read(void* buffer, int32_t count) override;

    // The scheme is dropped; the path starts at the first "/" (else "/"); a
    // port that is missing, not positive or out of range gives 80.
    static void SplitURL(const MString& address, MString& host, MString& path, uint16_t& port);
    // An address with a scheme other than "http" throws (code 513): this
    // client speaks plain HTTP only, and nothing is sent elsewhere in its place.
    static void CheckScheme(const MString& address);
    // The text as UTF-8 with every byte up to 32 and from 128 as "%XX".
    static MString EscapePath(const MString& text);
    // The text as UTF-8 with every byte but ASCII letters and digits as "%XX".
    static MString URLEncode(const MString& text);

private:
    enum Mode : int32_t { ModeGet = 0, ModePost = 1 };

    void Prepare(Mode mode, const MString& host, const MString& path, uint16_t port);
    void WriteRequestHead();
    void ReadReplyHead();
    // False when the data ended before the line had a byte. headBytes counts
    // the head's bytes against its cap.
    bool ReadReplyLine(MString& line, int32_t& headBytes);
    // The next received byte, refilling the buffer with one receive; false at the end.
    bool NextReceivedByte(char& byte);
    bool FollowRedirect(int32_t redirectsLeft);

    MTextWriter writer_;
    MStringPairList requestHeaders_;
    MStringPairList replyHeaders_;
    MString host_;
    MString path_;
    MString query_;
    uint16_t port_ = 0;
    MMemoryStream body_;
    int64_t contentLength_ = 0;
    int32_t status_ = -1;
    MString statusText_;
    int32_t mode_ = ModeGet;
    // Received and not yet read: the head is read in blocks, so this holds the body's first bytes.
    std::string received_;
    size_t receivedPosition_ = 0;
};
