#pragma once

#include "foundation/streams/MDispatchStream.h"

// Stores every byte as two upper-case hexadecimal digits in the inner stream
// and reads them back (either case). Positions and sizes count bytes, that is
// half the characters of the inner stream.
class MHexaStream : public MDispatchStream {
public:
    explicit MHexaStream(MStream& inner) : MDispatchStream(inner) {}

    void Write(const void* bytes, int32_t count) override;
    // A bad digit throws "Invalid character to be converted to a number.".
    int32_t Read(void* buffer, int32_t count) override;
    // Offsets count bytes, so they move the inner stream twice as far.
    void Seek(int64_t offset, int32_t origin) override;
    int64_t GetPosition() override { return inner_->GetPosition() / 2; }
    int64_t GetSize() override { return inner_->GetSize() / 2; }
};
