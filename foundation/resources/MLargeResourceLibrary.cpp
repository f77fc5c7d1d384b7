#include "foundation/resources/MLargeResourceLibrary.h"

#include "foundation/core/MException.h"
#include "foundation/resources/MResourceLibrary.h"
#include "foundation/streams/MBZIPStream.h"
#include "foundation/streams/MMD5Stream.h"
#include "foundation/streams/MMemoryStream.h"
#include "foundation/streams/MZLibStream.h"
#include "foundation/text/MTranslation.h"

#include <algorithm>
#include <cstring>

namespace {

[[noreturn]] void ThrowInvalidFormat()
{
    throw MException(TranslateText("Invalid large resource library format."), MErrorGeneral);
}

// A decompressor of the library's kind over the inner stream, and its answer
// to whether it has met the end of its data.
struct Decompressor {
    std::unique_ptr<MStream> stream;
    std::function<bool()> ended;
};

Decompressor NewDecompressor(MStream* inner, bool bzip2)
{
    if (bzip2) {
        auto stream = std::make_unique<MBZIPStream>(inner);
        MBZIPStream& bz = *stream;
        return {std::move(stream), [&bz] { return bz.IsEndOfStream(); }};
    }
    auto stream = std::make_unique<MZLibStream>(inner, false);
    MZLibStream& zlib = *stream;
    return {std::move(stream), [&zlib] { return zlib.IsEndOfCompressedData(); }};
}

} // namespace

// --- Item stream --------------------------------------------------------------

MLargeResourceLibraryStream::MLargeResourceLibraryStream(MStream* library, int64_t size)
    : MSizeStream(library, size, true, false)
{
}

MLargeResourceLibraryStream::MLargeResourceLibraryStream(std::unique_ptr<MSizeStream> raw,
                                                         std::unique_ptr<MStream> decompressor,
                                                         std::function<bool()> ended, int64_t size)
    : raw_(std::move(raw)),
      decompressor_(std::move(decompressor)),
      decompressorEnded_(std::move(ended))
{
    // Seekable forward only: the decompressor skips by reading.
    Attach(decompressor_.get(), size, true, false);
}

MLargeResourceLibraryStream::~MLargeResourceLibraryStream() { Attach(nullptr, 0, false, false); }

int32_t MLargeResourceLibraryStream::Read(void* buffer, int32_t count)
{
    if (endCheck_ == EndCheck::Failed)
        MThrowResourceLibraryCorrupt();
    // Decompressors and the library's stream give fewer bytes only at their
    // end, which must not come before the item's size.
    const int64_t wanted = std::min<int64_t>(count, GetSize() - GetPosition());
    const int32_t n = MSizeStream::Read(buffer, count);
    if (n < wanted)
        MThrowResourceLibraryCorrupt();
    // Readers stop at the size, so the read that reaches it (the first one of
    // an empty item) is the last chance to see the end of the data.
    if (decompressor_ && endCheck_ == EndCheck::Pending && GetPosition() == GetSize()) {
        endCheck_ = DataEndsWithTheItem() ? EndCheck::Passed : EndCheck::Failed;
        if (endCheck_ == EndCheck::Failed)
            MThrowResourceLibraryCorrupt();
    }
    return n;
}

// Only at the end of the data are its checksums compared: bzip2 checks a
// block on the call after the block's last byte and the whole stream after
// its last block, zlib checks its data after the last byte as well. Damage
// that keeps the length shows nowhere else.
bool MLargeResourceLibraryStream::DataEndsWithTheItem()
{
    if (decompressorEnded_())
        return true;
    try {
        // Asked for one byte more, a decompressor gives none only at its end.
        uint8_t extra;
        return decompressor_->Read(&extra, 1) == 0 && decompressorEnded_();
    } catch (const MException&) {
        return false; // the data is damaged, or runs past the items
    }
}

// --- Library ------------------------------------------------------------------

void MLargeResourceLibrary::Open(MStream& stream)
{
    Clear();
    stream_ = nullptr;
    try {
        ReadDirectory(stream);
    } catch (...) {
        Clear();
        throw;
    }
    stream_ = &stream;
}

void MLargeResourceLibrary::ReadDirectory(MStream& stream)
{
    const int64_t size = stream.GetSize();
    if (size < TailSize)
        ThrowInvalidFormat();
    stream.Seek(size - TailSize, MSeekBegin);
    uint8_t digest[16];
    stream.ReadExact(digest, sizeof digest);
    const uint64_t stored = stream.ReadU64();
    const uint32_t flags = stream.ReadU32();
    if (stored > uint64_t(MaxDirectorySize) || stored > uint64_t(size - TailSize))
        ThrowInvalidFormat();
    itemsCompressed_ = flags & ItemsCompressed;
    bzip2_ = flags & UseBzip2;
    directoryStart_ = size - TailSize - int64_t(stored);

    stream.Seek(directoryStart_, MSeekBegin);
    MMemoryStream raw {int32_t(stored)};
    stream.ReadExact(raw.GetData(), int32_t(stored));
    MMemoryStream inflated;
    MMemoryStream* text = &raw;
    if (flags & DirectoryCompressed) {
        const std::unique_ptr<MStream> decompressor = NewDecompressor(&raw, bzip2_).stream;
        const int64_t limit = std::min(MaxDirectoryText, int64_t(stored) * MaxDirectoryRatio);
        uint8_t chunk[65536];
        // A short read means the end of the compressed data.
        for (int32_t n = int32_t(sizeof chunk); n == int32_t(sizeof chunk);) {
            n = decompressor->Read(chunk, sizeof chunk);
            if (inflated.GetSize() + n > limit)
                ThrowInvalidFormat();
            inflated.Write(chunk, n);
        }
        text = &inflated;
    }

    MMD5Stream md5;
    md5.Write(text->GetData(), int32_t(text->GetSize()));
    md5.Finish();
    MMemoryStream actual;
    md5.WriteDigest(actual);
    if (std::memcmp(actual.GetData(), digest, sizeof digest) != 0)
        MThrowResourceLibraryCorrupt();

    text->Rewind();
    LoadFromStream(*text);
}

MLargeResourceLibraryStream* MLargeResourceLibrary::OpenItem(MXMLItem& element)
{
    if (!stream_)
        ThrowInvalidFormat();
    const int64_t start = element.GetAttribute("filestart", int64_t(0));
    const int64_t size = element.GetAttribute("filesize", int64_t(0));
    if (start < 0 || size < 0 || start > directoryStart_)
        MThrowResourceLibraryCorrupt();
    stream_->Seek(start, MSeekBegin);
    if (!itemsCompressed_) {
        if (size > directoryStart_ - start)
            MThrowResourceLibraryCorrupt();
        return new MLargeResourceLibraryStream(stream_, size);
    }
    // Compressed data has at least a header, so it cannot start at the directory.
    if (start == directoryStart_)
        MThrowResourceLibraryCorrupt();
    auto raw = std::make_unique<MSizeStream>(stream_, directoryStart_ - start, true, false);
    Decompressor decompressor = NewDecompressor(raw.get(), bzip2_);
    return new MLargeResourceLibraryStream(std::move(raw), std::move(decompressor.stream),
                                           std::move(decompressor.ended), size);
}

void MLargeResourceLibrary::CloseItem(MLargeResourceLibraryStream* item) { delete item; }
