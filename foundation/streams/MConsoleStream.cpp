#include "foundation/streams/MConsoleStream.h"

#include "foundation/core/MException.h"

#include <cstdio>

MConsoleStream::MConsoleStream()
{
    readHandle_ = stdin;
    writeHandle_ = stdout;
    writable_ = true;
}

MConsoleStream::~MConsoleStream()
{
    try {
        MConsoleStream::Close();
    } catch (const MException&) {
        // As for a file stream: a destructor must not throw.
    }
}

void MConsoleStream::Close()
{
    // Standard input and output stay open for the rest of the process: the
    // runtime and other code keep using them.
    if (readHandle_ == stdin && writeHandle_ == stdout) {
        std::fflush(stdout);
        readHandle_ = writeHandle_ = nullptr;
    }
    MStdFileStream::Close();
}
