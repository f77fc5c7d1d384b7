#pragma once

#include "foundation/text/MString.h"

#include <chrono>
#include <cstdint>

// The whole post, connection and reply included, ends within this time.
constexpr std::chrono::milliseconds NoteTimeLimit {20000};

// Posts a note (subject, text, e-mail, optional attachment) as an HTTP form
// with a check value made from the caller's check text; an empty reply
// accepts it, any reply text refuses it and is thrown as an MException.
// Blocks until the reply has been read or the time limit has passed (the
// time-out message); connection failures pass through.
void MSubmitNote(const MString& address, const MString& subject, const MString& checkText,
                 const MString& text, const MString& email, const MString& attachmentName,
                 const MString& attachment, std::chrono::milliseconds timeLimit = NoteTimeLimit);

// The longest reply read; a longer one is a refusal whose message is its start.
constexpr int32_t MaxNoteReplySize = 65536;
