#include "graphics/bitmap/MBitmap.h"

#include "foundation/core/MException.h"
#include "foundation/core/MStandardErrors.h"
#include "foundation/streams/MStream.h"
#include "foundation/text/MTranslation.h"
#include "graphics/bitmap/MImageInput.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int32_t HeaderSize = 18;
constexpr int32_t MaxColorMapLength = 256;
// A run-length packet of at least two bytes covers at most this many pixels.
constexpr int64_t MaxPacketPixels = 128;

struct TGAHeader {
    uint8_t idLength;
    uint8_t colorMapType;
    bool runLength;
    uint16_t colorMapLength;
    uint8_t colorMapEntrySize;
    int16_t width;
    int16_t height;
    uint8_t pixelDepth;
    bool topDown;
};

TGAHeader ParseHeader(const uint8_t* h)
{
    const auto u16 = [h](int i) { return uint16_t(h[i] | h[i + 1] << 8); };
    return TGAHeader {h[0],
                      h[1],
                      (h[2] & 8) != 0,
                      u16(5),
                      h[7],
                      int16_t(u16(12)),
                      int16_t(u16(14)),
                      h[16],
                      (h[17] & 32) != 0};
}

[[noreturn]] void ThrowInvalidTGA(const char* sentence)
{
    MThrowInvalidFileContents(sentence);
}

void RequireAllowedSize(const MPoint& size)
{
    if (!MImageSizeAllowed(size.x, size.y))
        ThrowInvalidTGA("Invalid TGA header.");
}

// One pixel in the file's encoding of its depth.
template <int Depth>
MColor DecodePixel(const uint8_t* p)
{
    if constexpr (Depth == 32)
        return MColor(p[2], p[1], p[0], p[3]);
    else if constexpr (Depth == 24)
        return MColor(p[2], p[1], p[0], 255);
    else if constexpr (Depth == 16) {
        const int v = p[0] | p[1] << 8;
        return MColor(uint8_t(((v >> 10) & 31) << 3), uint8_t(((v >> 5) & 31) << 3), uint8_t((v & 31) << 3),
                      (v & 0x8000) ? 128 : 0);
    } else
        return MColor(p[0], p[0], p[0], 255);
}

// Raw pixels: all bytes in one read into the pixel array, then widened in
// place from the last pixel back, so no source byte is overwritten early.
template <int Depth>
void ReadRawPixels(MStream& stream, MColor* pixels, int64_t count)
{
    constexpr int Bytes = Depth / 8;
    uint8_t* bytes = reinterpret_cast<uint8_t*>(pixels);
    MReadStreamBytes(stream, bytes, count * Bytes);
    if constexpr (Depth == 32)
        return;
    for (int64_t i = count - 1; i >= 0; --i)
        pixels[i] = DecodePixel<Depth>(bytes + i * Bytes);
}

// Run-length packets of elements of the given byte size; a packet that runs
// past the last element stops at it.
template <int Bytes, typename Element, typename Decode>
void ReadRunLength(MStream& stream, Element* out, int64_t count, Decode decode)
{
    MImageByteReader reader(stream);
    int64_t done = 0;
    while (done < count) {
        const uint8_t header = reader.ReadU8();
        const int64_t n = std::min<int64_t>((header & 127) + 1, count - done);
        if (header & 128) {
            std::fill_n(out + done, n, decode(reader.Take(Bytes)));
        } else {
            for (int64_t i = 0; i < n; ++i)
                out[done + i] = decode(reader.Take(Bytes));
        }
        done += n;
    }
}

template <int Depth>
void ReadTrueColor(MStream& stream, MColor* pixels, int64_t count, bool runLength)
{
    if (runLength)
        ReadRunLength<Depth / 8>(stream, pixels, count, DecodePixel<Depth>);
    else
        ReadRawPixels<Depth>(stream, pixels, count);
}

// The fewest bytes that can hold count elements of the given size.
int64_t SmallestDataSize(int64_t count, int elementBytes, bool runLength)
{
    return runLength ? (count + MaxPacketPixels - 1) / MaxPacketPixels * (1 + elementBytes)
                     : count * elementBytes;
}

} // namespace

void MBitmap::LoadTGA(MStream& stream)
{
    Free();
    uint8_t headerBytes[HeaderSize];
    if (stream.Read(headerBytes, HeaderSize) < HeaderSize)
        ThrowInvalidTGA("No TGA header present.");
    const TGAHeader header = ParseHeader(headerBytes);
    stream.Seek(header.idLength, MSeekCurrent);
    // Entries of 24 to 32 bits take three or four bytes; wider ones are not read.
    const bool colorMapped = header.colorMapType != 0;
    if (colorMapped
        && (header.colorMapLength > MaxColorMapLength || header.colorMapEntrySize < 24
            || header.colorMapEntrySize > 32))
        ThrowInvalidTGA("Invalid TGA header.");
    if (header.width <= 0 || header.height <= 0)
        return;
    const MPoint size(header.width, header.height);
    const int64_t count = int64_t(size.x) * size.y;

    if (!colorMapped) {
        const uint8_t depth = header.pixelDepth;
        // An unknown depth reads no pixel data and keeps the new white pixels,
        // but its header still claims at least a byte per pixel.
        MRequireStreamBytes(stream, SmallestDataSize(count, std::max(1, (depth + 7) / 8), header.runLength));
        RequireAllowedSize(size);
        SetSize(size);
        MColor* pixels = GetPixelAddress(0, 0);
        if (depth == 32)
            ReadTrueColor<32>(stream, pixels, count, header.runLength);
        else if (depth == 24)
            ReadTrueColor<24>(stream, pixels, count, header.runLength);
        else if (depth == 16)
            ReadTrueColor<16>(stream, pixels, count, header.runLength);
        else if (depth == 8)
            ReadTrueColor<8>(stream, pixels, count, header.runLength);
    } else {
        const int entryBytes = header.colorMapEntrySize > 24 ? 4 : 3;
        MRequireStreamBytes(stream,
                            int64_t(header.colorMapLength) * entryBytes
                                + SmallestDataSize(count, 1, header.runLength));
        RequireAllowedSize(size);
        MColor palette[PaletteSize];
        for (int32_t i = 0; i < header.colorMapLength; ++i) {
            uint8_t entry[4];
            for (int b = 0; b < entryBytes; ++b)
                entry[b] = stream.ReadU8();
            palette[i] = entryBytes == 4 ? DecodePixel<32>(entry) : DecodePixel<24>(entry);
        }
        SetSizeWithPalette(size, palette);
        uint8_t* indices = GetIndexPlane();
        if (header.runLength) {
            ReadRunLength<1>(stream, indices, count, [](const uint8_t* p) { return *p; });
        } else {
            // One read; a stream that ends early leaves the remaining indices 0.
            MReadStreamBytesUpTo(stream, indices, count);
        }
    }
    // Rows run from the bottom unless the descriptor says otherwise.
    if (!header.topDown)
        FlipVertical();
    ResetClipRect();
}
