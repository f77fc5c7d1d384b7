/*
 * Posts a note as an HTTP form and turns the server's answer into success or an exception.
 * MSubmitNote gathers the fields and an MD5 check value, sets one deadline for the whole exchange,
 * sends the request, then reads the body through ReadReply whether the request succeeded or not.
 * ReadReply stops at MaxNoteReplySize bytes or at the end of the body.
 */
#include "controls/dialogs/MSubmitNote.h"

#include "foundation/core/MException.h"
#include "foundation/net/MHTTPStream.h"
#include "foundation/streams/MMD5Stream.h"

#include <algorithm>
#include <string>

namespace {

constexpr int32_t MaxRedirects = 5;

// At most MaxNoteReplySize bytes of the reply body as text, NUL read as a line feed.
MString ReadReply(MHTTPStream& http)
{
    std::string bytes;
    char chunk[4096];
    // The body is read in chunks of at most 4096 bytes, the last one shortened. With the cap at
    // 65536, at most 16 reads are made, and a longer body is cut at the cap.
    while (int32_t(bytes.size()) < MaxNoteReplySize) {
        const int32_t wanted = std::min(int32_t(sizeof chunk), MaxNoteReplySize - int32_t(bytes.size()));
        const int32_t n = http.Read(chunk, wanted);
        if (n <= 0)
            break;
        // NUL bytes are turned into line feeds in the chunk before it is appended, so the UTF-8
        // conversion never sees a NUL.
        std::replace(chunk, chunk + n, '\0', '\n');
        bytes.append(chunk, size_t(n));
    }
    MString text = MString::FromUTF8(bytes);
    text.RemoveControlCharacters();
    return text;
}

} // namespace

void MSubmitNote(const MString& address, const MString& subject, const MString& checkText,
                 const MString& text, const MString& email, const MString& attachmentName,
                 const MString& attachment, std::chrono::milliseconds timeLimit)
{
    MStringPairList fields;
    fields.Add(new MStringPair(MString("email"), email));
    fields.Add(new MStringPair(MString("text"), text));
    fields.Add(new MStringPair(MString("subject"), subject));
    // The check value covers checkText, subject and email joined in that order. The text and the
    // attachment are not part of it.
    fields.Add(new MStringPair(MString("hash"), MMD5HexOfText(checkText + subject + email)));
    // Both attachment fields are sent only when a name is given. Attachment data with an empty
    // name is dropped.
    if (!attachmentName.IsEmpty()) {
        fields.Add(new MStringPair(MString("attachementname"), attachmentName));
        fields.Add(new MStringPair(MString("attachement"), attachment));
    }
    MString host, path;
    uint16_t port = 80;
    MHTTPStream::SplitURL(address, host, path, port);
    MHTTPStream http;
    // The deadline is set before Post and SendRequest, so it also bounds the redirects and the
    // body read in ReadReply.
    http.SetDeadline(MHTTPStream::Clock::now() + timeLimit);
    http.Post(host, path, &fields, port);
    const bool success = http.SendRequest(MaxRedirects);
    // The body is read even after a failed request, so the server's own text takes precedence over
    // the status line.
    const MString reply = ReadReply(http);
    if (!reply.IsEmpty())
        throw MException(MString(), reply, 0);
    // A failed request with an empty body did not deliver the note either.
    if (!success)
        throw MException(MString(), MString::FromInt64(http.GetStatusCode()) + MString(" ") + http.GetStatusText(), 0);
}
