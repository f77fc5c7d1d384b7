#pragma once

#include "foundation/streams/MStream.h"

#include <cstdint>
#include <memory>

// Decompresses bzip2 data read from an inner stream (not owned), reading it
// in 4096-byte chunks. Seeking is forward only; the position counts
// decompressed bytes. The stream never compresses.
class MBZIPStream : public MStream {
public:
    // A null inner stream leaves the stream unattached.
    explicit MBZIPStream(MStream* inner = nullptr);
    ~MBZIPStream() override;
    MBZIPStream(const MBZIPStream&) = delete;
    MBZIPStream& operator=(const MBZIPStream&) = delete;

    MStream* GetSubStream() override { return inner_; }
    // Always throws "Data could not be compressed." (code 256).
    void Write(const void* bytes, int32_t count) override;
    // Fewer bytes than asked only at the end of the bzip2 data, 0 after it.
    int32_t Read(void* buffer, int32_t count) override;
    int64_t GetPosition() override { return total_; }
    // Forwards to the inner stream.
    void Flush() override;
    // True once a read has reached the end marker of the bzip2 data.
    bool IsEndOfStream() override { return ended_; }
    bool IsOpen() override { return true; }

    // Always throws, as Write does.
    void Terminate();
    // Ends the library state and forgets the inner stream.
    void Close();

private:
    struct State;

    MStream* inner_ = nullptr;
    std::unique_ptr<State> state_; // the library's state, null when none
    int64_t total_ = 0; // decompressed bytes delivered
    bool ended_ = false;
};
