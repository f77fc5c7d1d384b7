#pragma once

#include "foundation/text/MString.h"

// Throws the file system's message: the pattern translated, its placeholders
// filled with the paths, then a blank and the system's text for the last error.
// The error text is read first, before anything else can change it.
[[noreturn]] void MThrowFileSystemError(const char* pattern, const MString& first,
                                        const MString& second = MString());

// The same message without the system's text, for refusals the system did not make.
[[noreturn]] void MThrowFileError(const char* pattern, const MString& first,
                                  const MString& second = MString());

// "The destination folder \"{0}\" is a link or belongs to another user.": a
// folder that would lead what is written there elsewhere.
[[noreturn]] void MThrowLinkOrForeign(const MString& folder);
