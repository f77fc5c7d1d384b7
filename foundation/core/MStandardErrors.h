#pragma once

// The errors that many classes report in the same words, each built in one
// place (translated, code 0). Out of line, so that container headers need not
// include the exception and translation headers.
[[noreturn]] void MThrowIndexOutOfRange();
// A container that cannot grow: "Out of memory.".
[[noreturn]] void MThrowOutOfMemory();
// A file whose contents are not what its reader expects: "Invalid file
// contents. " followed by the reason, both translated (code 256).
[[noreturn]] void MThrowInvalidFileContents(const char* reason);
