/*
 * Compresses written bytes with libbzip2 into the inner stream, chunk by chunk. State holds the
 * compressor and a 64 KiB output buffer, and each Step empties that buffer into the inner stream.
 * Finish drives the compressor to the end of the stream and drops State; after that, Write throws
 * and Finish does nothing.
 */
#include "tools/pack/BZip2Writer.h"

#include "foundation/streams/MCompressedData.h"

#include <bzlib.h>

namespace {

constexpr int32_t ChunkSize = 65536;

} // namespace

struct BZip2Writer::State {
    bz_stream bz = {};
    bool live = false;
    char output[ChunkSize];

    ~State()
    {
        if (live)
            BZ2_bzCompressEnd(&bz);
    }

    // One library call into the output chunk, whose bytes go to the stream;
    // the library's result.
    int Step(MStream& inner, int action)
    {
        bz.next_out = output;
        bz.avail_out = ChunkSize;
        const int result = BZ2_bzCompress(&bz, action);
        if (result < 0)
            MThrowCannotCompress();
        const int32_t produced = ChunkSize - int32_t(bz.avail_out);
        if (produced > 0)
            inner.Write(output, produced);
        return result;
    }
};

BZip2Writer::BZip2Writer(MStream& inner) : inner_(inner), state_(std::make_unique<State>())
{
    // Block size 9 (900 k), no library messages, the default work factor.
    if (BZ2_bzCompressInit(&state_->bz, 9, 0, 0) != BZ_OK)
        MThrowCannotInitialize(true);
    state_->live = true;
}

BZip2Writer::~BZip2Writer() = default;

void BZip2Writer::Write(const void* bytes, int32_t count)
{
    if (!state_)
        MThrowCannotCompress();
    state_->bz.next_in = static_cast<char*>(const_cast<void*>(bytes));
    state_->bz.avail_in = unsigned(count);
    while (state_->bz.avail_in > 0)
        state_->Step(inner_, BZ_RUN);
}

void BZip2Writer::Finish()
{
    if (!state_)
        return;
    state_->bz.next_in = nullptr;
    state_->bz.avail_in = 0;
    // BZ_FINISH is repeated until the library reports the end of the stream, and each call writes
    // out what it produced.
    while (state_->Step(inner_, BZ_FINISH) != BZ_STREAM_END) {}
    state_.reset();
}
