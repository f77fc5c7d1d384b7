#pragma once

#include "foundation/streams/MStream.h"

#include <cstdint>
#include <memory>

// A filter over an inner stream (not owned) in the zlib format: a compressing
// stream deflates what is written to it at level 9 into the inner stream, a
// decompressing one inflates what it reads from the inner stream. Data moves
// in 4096-byte chunks. Seeking is forward only (skipped bytes are inflated and
// dropped); the position counts uncompressed bytes.
//
// The writer must call Terminate before Close. Destroying a stream that was
// not terminated frees it quietly and leaves the data unterminated, so a
// reader later fails on it as on truncated data.
class MZLibStream : public MStream {
public:
    // A null inner stream leaves the stream unattached.
    explicit MZLibStream(MStream* inner = nullptr, bool compress = false);
    ~MZLibStream() override;
    MZLibStream(const MZLibStream&) = delete;
    MZLibStream& operator=(const MZLibStream&) = delete;

    MStream* GetSubStream() override { return inner_; }
    void Write(const void* bytes, int32_t count) override;
    // Fewer bytes than asked only at the end of the compressed data; once the
    // inner stream is exhausted as well, a read throws (code 0).
    int32_t Read(void* buffer, int32_t count) override;
    int64_t GetPosition() override { return total_; }
    // Forwards to the inner stream; data still inside the library stays there.
    void Flush() override;
    // The inner stream's answer.
    bool IsEndOfStream() override;
    // True once a read has met the end of the compressed data, where the
    // library has compared the data's checksum.
    bool IsEndOfCompressedData() const { return ended_; }
    bool IsOpen() override { return true; }

    // Writes the rest of the compressed data and ends compression; the inner
    // stream stays attached until Close.
    void Terminate();
    // Forgets the inner stream; throws (code 256) for a compressing stream
    // that was not terminated.
    void Close();

private:
    struct State;

    bool compress_ = false;
    MStream* inner_ = nullptr;
    std::unique_ptr<State> state_; // the library's state, null when none
    int64_t total_ = 0; // uncompressed bytes written or delivered
    bool ended_ = false;
};
