#pragma once

#include "foundation/core/MException.h"
#include "foundation/streams/MStream.h"

#include <cstddef>
#include <cstdint>

// What the compression streams share: their error messages and the read loop
// that feeds a decompressing library from the inner stream.

// "Source compressed stream has invalid content."; code 0 when the inner
// stream ended before the compressed data, 256 for bad data.
[[noreturn]] void MThrowInvalidCompressedContent(uint32_t code);
// "Data could not be compressed." (code 256).
[[noreturn]] void MThrowCannotCompress();
// "Could not initialize deflating." or "Could not initialize inflating." (code 257).
[[noreturn]] void MThrowCannotInitialize(bool compress);

enum class MDecompressStep {
    Continue,
    End, // the end of the compressed data was reached
    Invalid,
};

// Fills buffer with up to count decompressed bytes and returns how many; fewer
// only when the end of the compressed data was reached (ended is then set).
// Codec wraps one library state: InputLeft, SetInput, OutputLeft, SetOutput
// and Step (one library call).
template <typename Codec>
int32_t MDecompressInto(Codec& codec, MStream& inner, uint8_t* input, int32_t inputSize, void* buffer,
                        int32_t count, bool& ended)
{
    codec.SetOutput(static_cast<uint8_t*>(buffer), size_t(count));
    while (codec.OutputLeft() > 0) {
        if (codec.InputLeft() == 0) {
            const int32_t n = inner.Read(input, inputSize);
            if (n <= 0)
                MThrowInvalidCompressedContent(MErrorGeneral);
            codec.SetInput(input, size_t(n));
        }
        const size_t inputBefore = codec.InputLeft();
        const size_t outputBefore = codec.OutputLeft();
        const MDecompressStep step = codec.Step();
        if (step == MDecompressStep::End) {
            ended = true;
            break;
        }
        // A step that neither takes input nor gives output would repeat forever.
        if (step == MDecompressStep::Invalid
            || (codec.InputLeft() == inputBefore && codec.OutputLeft() == outputBefore))
            MThrowInvalidCompressedContent(MErrorStream);
    }
    return count - int32_t(codec.OutputLeft());
}
