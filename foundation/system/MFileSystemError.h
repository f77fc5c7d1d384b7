#pragma once

#include "foundation/text/MString.h"

namespace platform {
enum class FolderRefusal;
}

// Throws the file system's message: the pattern translated, its placeholders
// filled with the paths, then a blank and the system's text for the last error.
// The error text is read first, before anything else can change it.
[[noreturn]] void MThrowFileSystemError(const char* pattern, const MString& first,
                                        const MString& second = MString());

// The same message without the system's text, for refusals the system did not make.
[[noreturn]] void MThrowFileError(const char* pattern, const MString& first,
                                  const MString& second = MString());

// Throws why a folder is not the runner's to write into (platform::CheckFolder,
// the path made absolute): another user's link on the way, another user's
// folder, or one that others may write ("private": others sticky or not, a
// group that holds another user, an access list that lets another user write
// or that cannot be read).
void MRefuseUntrustedFolder(const MString& folder, bool privateFolder = false);
// The same for a folder about to be made: while it is missing, the deepest
// folder above it that exists is refused as well, before anything is made.
void MRefuseFolderToMake(const MString& folder);
// The text of a refusal other than None, naming the folder refused (and, for
// its group, the group), with what the owner can do where its group or its
// access list lets another user write. An access list that could not be read
// is followed by the system's text for the last error: call it right after
// the judgement.
MString MFolderRefusalText(platform::FolderRefusal reason, const MString& folder);
// What the owner of a file that another user could have written can do, for
// the messages that refuse it.
MString MUntrustedFileAdvice();
// The refusal of another user's link on the way to the folder.
[[noreturn]] void MThrowForeignLink(const MString& folder);
// A folder that is no longer the one that was checked (or installed to).
[[noreturn]] void MThrowFolderMoved(const MString& folder);
