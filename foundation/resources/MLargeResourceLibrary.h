#pragma once

#include "foundation/streams/MSizeStream.h"
#include "foundation/xml/MXMLItem.h"

#include <cstdint>
#include <functional>
#include <memory>

// One item of a large resource library as a stream of its (decompressed)
// bytes. A compressed item reads through a decompressor of its own, which
// reads a window of the library's stream of its own, so open items never
// disturb each other. Data that ends before the item's size throws
// "Resource library file is corrupt.", and so does compressed data that does
// not end with the item: the read that reaches the item's size also reads the
// decompressor to the end of its data, where the data's checksums are compared.
class MLargeResourceLibraryStream : public MSizeStream {
public:
    // A plain item: a window over the library's stream, which stands at the item's start.
    MLargeResourceLibraryStream(MStream* library, int64_t size);
    // A compressed item: the decompressor reads the raw window; both are owned.
    // ended says whether the decompressor has met the end of its data.
    MLargeResourceLibraryStream(std::unique_ptr<MSizeStream> raw, std::unique_ptr<MStream> decompressor,
                                std::function<bool()> ended, int64_t size);
    ~MLargeResourceLibraryStream() override;

    int32_t Read(void* buffer, int32_t count) override;

private:
    bool DataEndsWithTheItem();

    enum class EndCheck { Pending, Passed, Failed };

    std::unique_ptr<MSizeStream> raw_;
    std::unique_ptr<MStream> decompressor_;
    std::function<bool()> decompressorEnded_;
    EndCheck endCheck_ = EndCheck::Pending; // made once, by the read that reaches the size
};

// The large resource library at the end of a stream: the items, the XML
// directory (optionally compressed) and a 28-byte tail: the MD5 digest of the
// directory text, the stored directory size S (64-bit, at most 2 MiB) and the
// flags (bit 0 items compressed, bit 1 directory compressed, bit 2 bzip2
// instead of zlib). The library is the root of its directory; item elements
// carry "filestart" and "filesize".
class MLargeResourceLibrary : public MXMLItem {
public:
    static constexpr int32_t TailSize = 28;
    static constexpr int64_t MaxDirectorySize = 2097152;
    // A decompressed directory larger than this, or more than MaxDirectoryRatio
    // times its stored size, is refused as a malformed library.
    static constexpr int64_t MaxDirectoryText = 64 * 1024 * 1024;
    static constexpr int64_t MaxDirectoryRatio = 128;
    enum Flags : uint32_t {
        ItemsCompressed = 1,
        DirectoryCompressed = 2,
        UseBzip2 = 4,
    };

    MLargeResourceLibrary() = default;
    MLargeResourceLibrary(const MLargeResourceLibrary&) = delete;
    MLargeResourceLibrary& operator=(const MLargeResourceLibrary&) = delete;

    // Reads the tail and the directory. The stream is kept (not owned) for the
    // items. A failure leaves the library without a directory.
    void Open(MStream& stream);
    // A new stream over the item the element addresses; the caller owns it.
    MLargeResourceLibraryStream* OpenItem(MXMLItem& element);
    // Deletes an item stream; null is allowed.
    static void CloseItem(MLargeResourceLibraryStream* item);

    MStream* GetStream() const { return stream_; }
    bool AreItemsCompressed() const { return itemsCompressed_; }
    bool UsesBzip2() const { return bzip2_; }

private:
    void ReadDirectory(MStream& stream);

    MStream* stream_ = nullptr;
    int64_t directoryStart_ = 0; // items end here
    bool itemsCompressed_ = false;
    bool bzip2_ = false;
};
