#include "graphics/bitmap/MBitmap.h"

#include "foundation/core/MException.h"
#include "foundation/streams/MStdFileStream.h"
#include "foundation/text/MTranslation.h"
#include "graphics/bitmap/MImageInput.h"

#include <png.h>

#include <exception>

// The library reports failures by a long jump back to the frame that set the
// jump target. Each jump target lives in a function that holds no object with
// a destructor, and the stream callbacks catch the stream's exceptions before
// they ask the library to fail, so a jump never skips a C++ destructor and no
// exception passes through the library's C frames.

namespace {

// What the stream callbacks work on.
struct PNGStreamIO {
    MStream* stream;
    std::exception_ptr streamError;
};

enum class PNGResult { Done, LibraryFailed, PaletteTooLarge };

// Deflate expands by at most this factor, so a header can claim no more
// image bytes than this many times the bytes left in the stream.
constexpr int64_t MaxDeflateRatio = 1032;

[[noreturn]] void ThrowPNGError(const PNGStreamIO& io)
{
    if (io.streamError)
        std::rethrow_exception(io.streamError);
    throw MException(TranslateText("Error loading a PNG file."), MErrorGeneral);
}

// The read and info structures, destroyed on every way out.
struct PNGReadStructs {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PNGReadStructs() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

// The library's messages when it cannot make its structures.
void RequireStructs(png_structp png, png_infop* info)
{
    if (!png)
        throw MException(MString("Could not initialize libpng."), MErrorGeneral);
    *info = png_create_info_struct(png);
    if (!*info)
        throw MException(MString("Could not initialize libpng info structure."), MErrorGeneral);
}

struct PNGWriteStructs {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PNGWriteStructs() { png_destroy_write_struct(&png, info ? &info : nullptr); }
};

// Reads the image into the bitmap. Grey images without transparency and
// palette images arrive as one index byte per pixel; every other kind as B, G,
// R, A bytes straight into the pixel rows (16-bit channels stripped to their
// high byte, grey widened to colour, transparency turned into alpha, a filler
// of 255 where there is no alpha).
PNGResult ReadPNGImage(png_structp png, png_infop info, MBitmap& bitmap, MStream& stream)
{
    if (setjmp(png_jmpbuf(png)))
        return PNGResult::LibraryFailed;
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colorType, &interlace, nullptr, nullptr);
    const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    const bool indexed
        = colorType == PNG_COLOR_TYPE_PALETTE || (colorType == PNG_COLOR_TYPE_GRAY && !transparency);

    if (depth == 16)
        png_set_strip_16(png);
    if (indexed) {
        if (colorType == PNG_COLOR_TYPE_GRAY)
            png_set_expand_gray_1_2_4_to_8(png);
        else
            png_set_packing(png);
    } else {
        png_set_expand(png);
        if (!(colorType & PNG_COLOR_MASK_COLOR))
            png_set_gray_to_rgb(png);
        if (!(colorType & PNG_COLOR_MASK_ALPHA) && !transparency)
            png_set_filler(png, 255, PNG_FILLER_AFTER);
        png_set_bgr(png);
    }
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);

    const int64_t rowBytes = int64_t(width) * (indexed ? 1 : 4);
    const int64_t left = MStreamBytesLeft(stream);
    const int64_t smallestRawBytes = int64_t(height) * (1 + (int64_t(width) * depth + 7) / 8);
    if (!MImageSizeAllowed(width, height))
        png_error(png, "image too large");
    if (int64_t(png_get_rowbytes(png, info)) != rowBytes
        || (left >= 0 && (left + 1) * MaxDeflateRatio < smallestRawBytes))
        png_error(png, "image larger than its data");

    const MPoint size {int32_t(width), int32_t(height)};
    uint8_t* rows = nullptr;
    if (indexed) {
        MColor palette[MBitmap::PaletteSize];
        if (colorType == PNG_COLOR_TYPE_GRAY) {
            for (int i = 0; i < MBitmap::PaletteSize; ++i)
                palette[i] = MColor(uint8_t(i), uint8_t(i), uint8_t(i), 255);
        } else {
            png_colorp entries = nullptr;
            int count = 0;
            png_get_PLTE(png, info, &entries, &count);
            if (count > MBitmap::PaletteSize)
                return PNGResult::PaletteTooLarge;
            for (int i = 0; i < count; ++i)
                palette[i] = MColor(entries[i].red, entries[i].green, entries[i].blue, 255);
            png_bytep alpha = nullptr;
            int alphaCount = 0;
            if (transparency && png_get_tRNS(png, info, &alpha, &alphaCount, nullptr)) {
                for (int i = 0; i < alphaCount && i < MBitmap::PaletteSize; ++i)
                    palette[i].a = alpha[i];
            }
        }
        bitmap.SetSizeWithPalette(size, palette);
        rows = bitmap.GetIndexPlane();
    } else {
        bitmap.SetSize(size);
        rows = bitmap.GetData();
    }
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y)
            png_read_row(png, rows + rowBytes * y, nullptr);
    return PNGResult::Done;
}

bool WritePNGImage(png_structp png, png_infop info, const MBitmap& bitmap)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_compression_level(png, 9);
    const bool indexed = bitmap.IsPaletteMode();
    png_set_IHDR(png, info, png_uint_32(bitmap.GetWidth()), png_uint_32(bitmap.GetHeight()), 8,
                 indexed ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (indexed) {
        png_color entries[MBitmap::PaletteSize];
        png_byte alpha[MBitmap::PaletteSize];
        bool translucent = false;
        for (int i = 0; i < MBitmap::PaletteSize; ++i) {
            const MColor c = bitmap.GetPaletteEntry(i);
            entries[i] = png_color {c.r, c.g, c.b};
            alpha[i] = c.a;
            translucent |= c.a != 255;
        }
        png_set_PLTE(png, info, entries, MBitmap::PaletteSize);
        // The transparency chunk only when some entry is not opaque.
        if (translucent)
            png_set_tRNS(png, info, alpha, MBitmap::PaletteSize, nullptr);
    }
    png_write_info(png, info);
    if (!indexed)
        png_set_bgr(png);
    const int64_t rowBytes = int64_t(bitmap.GetWidth()) * (indexed ? 1 : 4);
    const uint8_t* rows = indexed ? bitmap.GetIndexPlane() : bitmap.GetData();
    for (int32_t y = 0; y < bitmap.GetHeight(); ++y)
        png_write_row(png, rows + rowBytes * y);
    png_write_end(png, info);
    return true;
}

} // namespace

// The stream callbacks: a stream that fails or ends early makes the library fail.
void MPNGReadCallback(png_structp png, png_bytep data, size_t length)
{
    auto* io = static_cast<PNGStreamIO*>(png_get_io_ptr(png));
    bool complete = false;
    try {
        complete = length <= size_t(INT32_MAX) && io->stream->Read(data, int32_t(length)) == int32_t(length);
    } catch (...) {
        io->streamError = std::current_exception();
    }
    if (!complete)
        png_error(png, "read error");
}

void MPNGWriteCallback(png_structp png, png_bytep data, size_t length)
{
    auto* io = static_cast<PNGStreamIO*>(png_get_io_ptr(png));
    bool written = false;
    try {
        io->stream->Write(data, int32_t(length));
        written = true;
    } catch (...) {
        io->streamError = std::current_exception();
    }
    if (!written)
        png_error(png, "write error");
}

void MPNGFlushCallback(png_structp png)
{
    auto* io = static_cast<PNGStreamIO*>(png_get_io_ptr(png));
    bool flushed = false;
    try {
        io->stream->Flush();
        flushed = true;
    } catch (...) {
        io->streamError = std::current_exception();
    }
    if (!flushed)
        png_error(png, "flush error");
}

void MBitmap::LoadPNG(MStream& stream)
{
    Free();
    PNGReadStructs structs;
    structs.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    RequireStructs(structs.png, &structs.info);
    PNGStreamIO io {&stream, nullptr};
    png_set_read_fn(structs.png, &io, MPNGReadCallback);
    switch (ReadPNGImage(structs.png, structs.info, *this, stream)) {
    case PNGResult::Done:
        return;
    case PNGResult::PaletteTooLarge:
        throw MException(TranslateText("Error loading PNG palette."), MErrorGeneral);
    case PNGResult::LibraryFailed:
        ThrowPNGError(io);
    }
}

void MBitmap::LoadPNG(const MString& fileName)
{
    MStdFileStream stream(fileName, MStdFileStream::ModeRead);
    LoadPNG(stream);
    stream.Close();
}

void MBitmap::SavePNG(MStream& stream) const
{
    if (IsEmpty())
        throw MException(MString("Empty image cannot be saved to PNG."), MErrorGeneral);
    PNGWriteStructs structs;
    structs.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    RequireStructs(structs.png, &structs.info);
    PNGStreamIO io {&stream, nullptr};
    png_set_write_fn(structs.png, &io, MPNGWriteCallback, MPNGFlushCallback);
    if (!WritePNGImage(structs.png, structs.info, *this))
        ThrowPNGError(io);
}

void MBitmap::SavePNG(const MString& fileName) const
{
    MStdFileStream stream(fileName, MStdFileStream::ModeWrite | MStdFileStream::ModeCreate);
    SavePNG(stream);
    stream.Close();
}
