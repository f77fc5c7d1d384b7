#pragma once

#include "foundation/streams/MStream.h"

// A window of fixed size into an inner stream, seen as a stream of its own.
// It never reads, writes or seeks outside the window. A seekable window knows
// where it starts in the inner stream; one that owns the inner stream deletes
// it when destroyed.
class MSizeStream : public MStream {
public:
    MSizeStream() = default;
    MSizeStream(MStream* inner, int64_t size, bool seekable, bool own) { Attach(inner, size, seekable, own); }
    ~MSizeStream() override;
    MSizeStream(const MSizeStream&) = delete;
    MSizeStream& operator=(const MSizeStream&) = delete;

    // The inner stream should stand at the window's first byte. A stream the
    // window owns stays owned when it is attached again.
    void Attach(MStream* inner, int64_t size, bool seekable, bool own);

    MStream* GetSubStream() override { return inner_; }
    // Writes what fits, then throws when that was not all.
    void Write(const void* bytes, int32_t count) override;
    int32_t Read(void* buffer, int32_t count) override;
    // The position is clamped to the window.
    void Seek(int64_t offset, int32_t origin) override;
    int64_t GetPosition() override { return position_; }
    void Flush() override;
    bool IsEndOfStream() override { return position_ >= size_; }
    int64_t GetSize() override { return size_; }
    bool IsOpen() override { return inner_ != nullptr; }

private:
    void ReleaseInner();
    // A seekable window puts the inner stream back in place when someone
    // else has moved it.
    void PlaceInner();

    MStream* inner_ = nullptr;
    bool own_ = false;
    bool seekable_ = false;
    int64_t base_ = 0; // the window's first byte in the inner stream
    int64_t position_ = 0;
    int64_t size_ = 0;
};
