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

std::unique_ptr<MStream> NewDecompressor(MStream* inner, bool bzip2)
{
    if (bzip2)
        return std::make_unique<MBZIPStream>(inner);
    return std::make_unique<MZLibStream>(inner, false);
}

} // namespace

// --- Item stream --------------------------------------------------------------

MLargeResourceLibraryStream::MLargeResourceLibraryStream(MStream* library, int64_t size)
    : MSizeStream(library, size, true, false)
{
}

MLargeResourceLibraryStream::MLargeResourceLibraryStream(std::unique_ptr<MSizeStream> raw,
                                                         std::unique_ptr<MStream> decompressor, int64_t size)
    : raw_(std::move(raw)),
      decompressor_(std::move(decompressor))
{
    // Seekable forward only: the decompressor skips by reading.
    Attach(decompressor_.get(), size, true, false);
}

MLargeResourceLibraryStream::~MLargeResourceLibraryStream() { Attach(nullptr, 0, false, false); }

int32_t MLargeResourceLibraryStream::Read(void* buffer, int32_t count)
{
    // Decompressors and the library's stream give fewer bytes only at their
    // end, which must not come before the item's size.
    const int64_t wanted = std::min<int64_t>(count, GetSize() - GetPosition());
    const int32_t n = MSizeStream::Read(buffer, count);
    if (n < wanted)
        MThrowResourceLibraryCorrupt();
    return n;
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
        const std::unique_ptr<MStream> decompressor = NewDecompressor(&raw, bzip2_);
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
    auto decompressor = NewDecompressor(raw.get(), bzip2_);
    return new MLargeResourceLibraryStream(std::move(raw), std::move(decompressor), size);
}

void MLargeResourceLibrary::CloseItem(MLargeResourceLibraryStream* item) { delete item; }
