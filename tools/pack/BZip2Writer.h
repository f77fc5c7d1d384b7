#pragma once

#include "foundation/streams/MStream.h"

#include <cstdint>
#include <memory>

// Compresses what is written to it into an inner stream (not owned) in the
// bzip2 format, block size 900 k. Finish writes the rest and ends the data.
class BZip2Writer : public MStream {
public:
    explicit BZip2Writer(MStream& inner);
    ~BZip2Writer() override;
    BZip2Writer(const BZip2Writer&) = delete;
    BZip2Writer& operator=(const BZip2Writer&) = delete;

    void Write(const void* bytes, int32_t count) override;
    bool IsOpen() override { return true; }
    void Finish();

private:
    struct State;

    MStream& inner_;
    std::unique_ptr<State> state_;
};
