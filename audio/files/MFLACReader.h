#pragma once

#include "foundation/streams/MMemoryStream.h"

#include <cstdint>

class MSampleBuffer;
class MStream;
class MString;

// Decodes a FLAC file of 1 to 8 channels at 11000 Hz or more, each sample
// scaled so that every bit depth reaches full scale at 1. Any failure raises
// "Could not load flac file." (code 0); the buffer is then left empty.
void MLoadFLAC(MSampleBuffer& buffer, const MString& path);
void MLoadFLAC(MSampleBuffer& buffer, MStream& stream);

// The decoder's client: the input, the samples collected per channel as
// full-scale 32-bit values, and the stream-info block's values.
struct MFLACClient {
    explicit MFLACClient(MStream& input) : stream(input) {}

    MStream& stream;
    MMemoryStream channels[8];
    int32_t totalSamples = 0; // the low 32 bits
    int32_t sampleRate = 0;
    int32_t channelCount = 0;
    int32_t bitsPerSample = 0;
    int32_t multiplier = 1; // 2^(32 - bits)
};

// Converts byteCount / 4 full-scale 32-bit samples to floats in -1 .. 1.
void MConvertInt32Samples(float* dst, const int32_t* src, int32_t byteCount);
