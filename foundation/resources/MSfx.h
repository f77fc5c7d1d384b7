#pragma once

#include "foundation/streams/MSizeStream.h"
#include "foundation/streams/MStdFileStream.h"

#include <cstdint>

// The payload behind a self-extracting program: the last 16 bytes of the file
// are "MSFXMSFX" and the payload size P (64-bit little-endian); the payload is
// the P bytes before them. The object is a window over the payload: position
// 0 is its first byte. Without the trailer the window stays closed.
class MSfx : public MSizeStream {
public:
    static constexpr int32_t TrailerSize = 16;

    // The global module's program file (the running program when there is no module).
    MSfx();
    explicit MSfx(const MString& path);
    ~MSfx() override;

    // A new stream that the caller owns: the program without payload and
    // trailer, or the whole file when it has none.
    MStream* OpenStub();
    int64_t GetPayloadStart() const { return payloadStart_; }

private:
    void OpenFile(const MString& path);

    MStdFileStream file_;
    int64_t payloadStart_ = 0;
};
