#include "foundation/streams/MBZIPStream.h"

#include "foundation/streams/MCompressedData.h"

#include <bzlib.h>

namespace {

constexpr int32_t ChunkSize = 4096;

} // namespace

// The library's decompression state with its input chunk; the destructor ends the state.
struct MBZIPStream::State {
    bz_stream bz = {};
    bool live = false; // initialised, so it must be ended
    uint8_t input[ChunkSize];

    ~State()
    {
        if (live)
            BZ2_bzDecompressEnd(&bz);
    }

    // The library seen by MDecompressInto.
    size_t InputLeft() const { return bz.avail_in; }
    void SetInput(uint8_t* bytes, size_t n)
    {
        bz.next_in = reinterpret_cast<char*>(bytes);
        bz.avail_in = unsigned(n);
    }
    size_t OutputLeft() const { return bz.avail_out; }
    void SetOutput(uint8_t* bytes, size_t n)
    {
        bz.next_out = reinterpret_cast<char*>(bytes);
        bz.avail_out = unsigned(n);
    }
    MDecompressStep Step()
    {
        const int result = BZ2_bzDecompress(&bz);
        if (result == BZ_STREAM_END)
            return MDecompressStep::End;
        return result < 0 ? MDecompressStep::Invalid : MDecompressStep::Continue;
    }
};

MBZIPStream::MBZIPStream(MStream* inner) : inner_(inner)
{
    if (!inner)
        return;
    auto state = std::make_unique<State>();
    // No messages from the library and the normal (fast) memory mode.
    if (BZ2_bzDecompressInit(&state->bz, 0, 0) != BZ_OK)
        MThrowCannotInitialize(false);
    state->live = true;
    state_ = std::move(state);
}

MBZIPStream::~MBZIPStream() = default;

void MBZIPStream::Write(const void*, int32_t) { MThrowCannotCompress(); }

int32_t MBZIPStream::Read(void* buffer, int32_t count)
{
    if (!state_)
        return MStream::Read(buffer, count); // nothing to decompress from: throws
    if (count <= 0 || ended_)
        return 0;
    const int32_t n = MDecompressInto(*state_, *inner_, state_->input, ChunkSize, buffer, count, ended_);
    total_ += n;
    return n;
}

void MBZIPStream::Flush()
{
    if (inner_)
        inner_->Flush();
}

void MBZIPStream::Terminate() { MThrowCannotCompress(); }

void MBZIPStream::Close()
{
    state_.reset();
    inner_ = nullptr;
}
