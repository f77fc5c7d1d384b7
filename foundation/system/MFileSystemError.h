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
