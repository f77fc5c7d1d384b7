#pragma once

// The errors that many classes report in the same words, each built in one
// place (translated, code 0). Out of line, so that container headers need not
// include the exception and translation headers.
[[noreturn]] void MThrowIndexOutOfRange();
// A container that cannot grow: "Out of memory.".
[[noreturn]] void MThrowOutOfMemory();
