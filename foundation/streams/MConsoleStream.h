#pragma once

#include "foundation/streams/MStdFileStream.h"

// The process's standard input and output as a stream. Text is written as
// UTF-8; lines are read as from any stream, so a long line continues in the
// next call and a carriage return inside a line loses nothing.
class MConsoleStream : public MStdFileStream {
public:
    MConsoleStream();
    ~MConsoleStream() override;
    // Flushes and forgets the standard handles; they stay open for the process.
    void Close() override;
};
