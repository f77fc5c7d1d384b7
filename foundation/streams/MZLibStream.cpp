#include "foundation/streams/MZLibStream.h"

#include "foundation/core/MException.h"
#include "foundation/streams/MCompressedData.h"
#include "foundation/text/MTranslation.h"

#include <zlib.h>

namespace {

constexpr int32_t ChunkSize = 4096;

} // namespace

// The library's state with its chunk buffers; the destructor ends the state.
struct MZLibStream::State {
    z_stream z = {};
    bool deflating = false;
    bool live = false; // initialised, so it must be ended
    uint8_t input[ChunkSize];
    uint8_t output[ChunkSize];

    ~State()
    {
        if (live && deflating)
            deflateEnd(&z);
        else if (live)
            inflateEnd(&z);
    }

    // The decompressing library seen by MDecompressInto.
    size_t InputLeft() const { return z.avail_in; }
    void SetInput(uint8_t* bytes, size_t n)
    {
        z.next_in = bytes;
        z.avail_in = uInt(n);
    }
    size_t OutputLeft() const { return z.avail_out; }
    void SetOutput(uint8_t* bytes, size_t n)
    {
        z.next_out = bytes;
        z.avail_out = uInt(n);
    }
    MDecompressStep Step()
    {
        switch (inflate(&z, Z_SYNC_FLUSH)) {
        case Z_STREAM_END:
            return MDecompressStep::End;
        case Z_DATA_ERROR:
        case Z_MEM_ERROR:
        case Z_NEED_DICT:
        case Z_STREAM_ERROR:
            return MDecompressStep::Invalid;
        default:
            return MDecompressStep::Continue;
        }
    }

    // One deflate call into a fresh output chunk, whose bytes go to the inner
    // stream; true when the chunk came back full (more may follow).
    bool DeflateChunk(MStream& inner, int flush)
    {
        z.next_out = output;
        z.avail_out = ChunkSize;
        if (deflate(&z, flush) == Z_STREAM_ERROR)
            MThrowCannotCompress();
        const int32_t produced = ChunkSize - int32_t(z.avail_out);
        if (produced > 0)
            inner.Write(output, produced);
        return z.avail_out == 0;
    }
};

MZLibStream::MZLibStream(MStream* inner, bool compress) : compress_(compress), inner_(inner)
{
    if (!inner)
        return;
    auto state = std::make_unique<State>();
    // Level 9 with the default zlib header and window; only the format matters
    // to readers, so the installed library's version is the one announced.
    const int result = compress ? deflateInit(&state->z, Z_BEST_COMPRESSION) : inflateInit(&state->z);
    if (result != Z_OK)
        MThrowCannotInitialize(compress);
    state->deflating = compress;
    state->live = true;
    state_ = std::move(state);
}

// Never throws: an unterminated compressing state is freed without finishing it.
MZLibStream::~MZLibStream() = default;

void MZLibStream::Write(const void* bytes, int32_t count)
{
    if (!compress_ || !state_)
        return MStream::Write(bytes, count); // nothing to compress into: throws
    if (count <= 0)
        return;
    state_->z.next_in = static_cast<Bytef*>(const_cast<void*>(bytes));
    state_->z.avail_in = uInt(count);
    while (state_->DeflateChunk(*inner_, Z_NO_FLUSH)) {}
    total_ += count;
}

int32_t MZLibStream::Read(void* buffer, int32_t count)
{
    if (compress_ || !state_)
        return MStream::Read(buffer, count); // nothing to decompress from: throws
    if (count <= 0)
        return 0;
    const int32_t n = MDecompressInto(*state_, *inner_, state_->input, ChunkSize, buffer, count, ended_);
    total_ += n;
    return n;
}

void MZLibStream::Flush()
{
    if (inner_)
        inner_->Flush();
}

bool MZLibStream::IsEndOfStream() { return inner_ ? inner_->IsEndOfStream() : true; }

void MZLibStream::Terminate()
{
    if (!compress_ || !state_)
        return;
    state_->z.next_in = nullptr;
    state_->z.avail_in = 0;
    while (state_->DeflateChunk(*inner_, Z_FINISH)) {}
    state_.reset();
}

void MZLibStream::Close()
{
    if (!inner_)
        return;
    if (compress_ && state_)
        throw MException(TranslateText("ZLIB stream has not been terminated."), MErrorStream);
    state_.reset();
    inner_ = nullptr;
}
