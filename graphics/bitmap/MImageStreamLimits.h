#pragma once

#include <cstdint>

class MStream;

// Image readers check the sizes a header claims before allocating: when the
// stream knows its size and holds fewer than byteCount bytes from its
// position on, this throws the stream layer's "Could not read required data
// from stream.". A stream without a size passes.
void MRequireStreamBytes(MStream& stream, int64_t byteCount);

// The bytes left from the position, or -1 when the stream cannot tell.
int64_t MStreamBytesLeft(MStream& stream);
