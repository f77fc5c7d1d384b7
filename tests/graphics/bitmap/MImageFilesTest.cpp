/*
 * Tests the PNG, TGA and JPEG readers and the PNG writer of MBitmap against fixture files and
 * hand-built bytes. Lossless files must decode to exactly the pixels PIL reports, and JPEG pixels
 * must be within 2 per channel. A Python script is run once over the fixture folder, and its
 * results are cached by file name. Saved PNGs must pass pngcheck and read back the same both here
 * and in PIL. Broken input must fail with the reader's own message, caught as an MException and
 * compared as text.
 */
#include "graphics/bitmap/MAlphaMask.h"
#include "graphics/bitmap/MBitmap.h"

#include "foundation/core/MException.h"
#include "foundation/streams/MMemoryStream.h"
#include "foundation/streams/MStdFileStream.h"
#include "tests/graphics/bitmap/ImageTestSupport.h"
#include "tests/support/PythonOracle.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using test::PixelsOf;
using test::Rgba;

namespace {

// The fixtures live in data/images, three folders up from this source file.
const std::filesystem::path imageFolder
    = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "data" / "images";

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    // Copies the whole file byte for byte; a missing file gives an empty string.
    bytes << in.rdbuf();
    return bytes.str();
}

std::string Fixture(const std::string& name) { return ReadFile(imageFolder / name); }

// Width, height and pixels in row order, top row first.
struct Decoded {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<Rgba> pixels;
};

// What PIL makes of each file, asked once for all of them.
Decoded PILPixels(const std::string& name)
{
    // The cache stays empty until the first call, which fills it for every fixture; later calls
    // only look up names.
    static std::map<std::string, Decoded> decoded;
    if (decoded.empty()) {
        std::vector<std::string> paths;
        for (const auto& entry : std::filesystem::directory_iterator(imageFolder)) {
            const std::string file = entry.path().filename().string();
            // These three are left out of the PIL run; their tests check their pixels or errors
            // directly.
            if (file != "mapped32_rle.tga" && file != "truncated.jpg" && file != "cmyk.jpg")
                paths.push_back(entry.path().string());
        }
        // The script prints, for each path in order, the width and height, then one hex word per
        // pixel.
        std::istringstream out(test::RunPythonScript("graphics/bitmap/image_pixels_oracle.py", paths));
        for (const std::string& path : paths) {
            Decoded d;
            out >> d.width >> d.height;
            for (int32_t i = 0; i < d.width * d.height; ++i) {
                std::string word;
                out >> word;
                // Each word is read as RRGGBBAA, with red in the top byte and alpha in the bottom
                // byte.
                const uint32_t v = uint32_t(std::stoul(word, nullptr, 16));
                d.pixels.push_back({MColor(uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v))});
            }
            decoded[std::filesystem::path(path).filename().string()] = d;
        }
    }
    // at() throws std::out_of_range for a file the cache does not hold.
    return decoded.at(name);
}

void LoadBytes(MBitmap& bitmap, const std::string& bytes, void (MBitmap::*load)(MStream&))
{
    // Wraps the bytes in a memory stream and calls the chosen loader through a member pointer, so
    // one helper serves LoadPNG, LoadTGA and LoadJPEG.
    MMemoryStream stream(bytes.data(), int32_t(bytes.size()));
    (bitmap.*load)(stream);
}

std::string Message(const std::function<void()>& action)
{
    // Returns the MException's text, or "no exception" when the action succeeds; any other
    // exception passes through.
    try {
        action();
    } catch (const MException& e) {
        return e.GetMessage().ToUTF8();
    }
    return "no exception";
}

// Low byte first, as TGA stores 16-bit fields.
std::string Little16(int v) { return std::string {char(v & 0xFF), char((v >> 8) & 0xFF)}; }

// An 18-byte TGA header.
std::string TGAHeader(int idLength, int mapType, int imageType, int mapLength, int mapEntry, int width,
                      int height, int depth, int descriptor)
{
    // The fields in order: ID length, map type, image type, map origin (0), map length, map entry
    // bits, x and y origin (0), width, height, bits per pixel, descriptor. The tables below show
    // that a descriptor of 32 gives top-down rows and 0 gives bottom-up rows.
    return std::string {char(idLength), char(mapType), char(imageType)} + Little16(0) + Little16(mapLength)
        + char(mapEntry) + Little16(0) + Little16(0) + Little16(width) + Little16(height) + char(depth)
        + char(descriptor);
}

// A PNG chunk with its CRC-32.
std::string PNGChunk(const std::string& kind, const std::string& data)
{
    // Bitwise CRC-32 as PNG requires, over the chunk type and data but not the length.
    uint32_t crc = 0xFFFFFFFF;
    for (unsigned char byte : kind + data) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    crc = ~crc;
    const auto big32 = [](uint32_t v) {
        return std::string {char(v >> 24), char((v >> 16) & 0xFF), char((v >> 8) & 0xFF), char(v & 0xFF)};
    };
    // Length, type, data and CRC, with the length and CRC big-endian.
    return big32(uint32_t(data.size())) + kind + data + big32(crc);
}

} // namespace

// --- Lossless files decode to exactly PIL's pixels ------------------------

TEST(MImageFiles, PNGOfEveryKindDecodesToPILsPixels)
{
    struct Case {
        const char* file;
        bool paletteMode;
    };
    // paletteMode is true for grey files without a transparency chunk and for palette files, so
    // grey images load as indices into a grey palette. Files with alpha or a transparency chunk
    // load as direct colour.
    const Case cases[] = {
        {"rgba8.png", false},
        {"rgb8.png", false},
        {"rgb8_trns.png", false},
        {"rgba16.png", false},
        {"rgb16.png", false},
        {"greyalpha8.png", false},
        {"greyalpha16.png", false},
        {"grey8_trns.png", false},
        {"grey2_trns.png", false},
        {"grey4_trns.png", false},
        {"grey1.png", true},
        {"grey2.png", true},
        {"grey4.png", true},
        {"grey8.png", true},
        {"grey16.png", true},
        {"palette1.png", true},
        {"palette2.png", true},
        {"palette4.png", true},
        {"palette8.png", true},
        {"palette8_trns.png", true},
        {"palette4_trns.png", true},
        {"rgba8_interlaced.png", false},
        {"rgb8_interlaced.png", false},
        {"palette4_interlaced.png", true},
        {"grey1_interlaced.png", true},
    };
    for (const Case& c : cases) {
        MBitmap bitmap;
        LoadBytes(bitmap, Fixture(c.file), &MBitmap::LoadPNG);
        const Decoded expected = PILPixels(c.file);
        EXPECT_EQ(bitmap.GetSize(), MPoint(expected.width, expected.height)) << c.file;
        EXPECT_EQ(bitmap.IsPaletteMode(), c.paletteMode) << c.file;
        EXPECT_EQ(PixelsOf(bitmap), expected.pixels) << c.file;
    }
}

TEST(MImageFiles, PNGGreyAndPaletteEdgeCases)
{
    // 8-bit grey: indices are the grey values, entry i is (i, i, i, 255).
    MBitmap bitmap;
    LoadBytes(bitmap, Fixture("grey8.png"), &MBitmap::LoadPNG);
    ASSERT_TRUE(bitmap.IsPaletteMode());
    const Decoded grey = PILPixels("grey8.png");
    // Row 1 starts at index width in PIL's row-major list; each index must equal that pixel's grey
    // value.
    for (int32_t x = 0; x < bitmap.GetWidth(); ++x)
        EXPECT_EQ(bitmap.GetIndex(x, 1), grey.pixels[size_t(bitmap.GetWidth() + x)].color.r);
    for (int i : {0, 77, 255})
        EXPECT_EQ(bitmap.GetPaletteEntry(i), MColor(uint8_t(i), uint8_t(i), uint8_t(i), 255));

    // A transparency chunk of 3 values changes entries 0 to 2 only.
    LoadBytes(bitmap, Fixture("palette8_trns.png"), &MBitmap::LoadPNG);
    EXPECT_EQ(bitmap.GetPaletteEntry(0).a, 0);
    EXPECT_EQ(bitmap.GetPaletteEntry(1).a, 128);
    EXPECT_EQ(bitmap.GetPaletteEntry(2).a, 255);
    EXPECT_EQ(bitmap.GetPaletteEntry(3).a, 255);
    // The palette always has PaletteSize entries; those beyond what the file defines stay opaque
    // white.
    EXPECT_EQ(bitmap.GetPaletteEntry(250), MColor(255, 255, 255, 255))
        << "entries past the palette stay white";

    // Colour type 2 without transparency gets alpha 255 everywhere.
    LoadBytes(bitmap, Fixture("rgb8.png"), &MBitmap::LoadPNG);
    for (const Rgba& p : PixelsOf(bitmap))
        ASSERT_EQ(p.color.a, 255);
}

TEST(MImageFiles, TGAOfEveryKindDecodesToPILsPixels)
{
    const char* files[] = {
        "rgb24_bottomup.tga", "rgb24_rle_topdown.tga", "rgba32_topdown_id.tga", "rgba32_rle_bottomup.tga",
        "grey8.tga",          "grey8_rle.tga",         "mapped24.tga",          "mapped24_rle_topdown.tga"};
    for (const char* file : files) {
        MBitmap bitmap;
        LoadBytes(bitmap, Fixture(file), &MBitmap::LoadTGA);
        const Decoded expected = PILPixels(file);
        EXPECT_EQ(bitmap.GetSize(), MPoint(expected.width, expected.height)) << file;
        // Only the colour-mapped files load as palette images.
        EXPECT_EQ(bitmap.IsPaletteMode(), std::string(file).starts_with("mapped")) << file;
        // A load resets the clip rectangle to the whole new image.
        EXPECT_EQ(bitmap.GetClipRect(), bitmap.GetRect()) << file;
        EXPECT_EQ(PixelsOf(bitmap), expected.pixels) << file;
    }
}

TEST(MImageFiles, TGASixteenBitPixelsAndThirtyTwoBitMaps)
{
    // Five bits per channel shifted up; bit 15 is alpha 128.
    const std::vector<Rgba> expected = {
        {MColor(248, 248, 248, 0)}, {MColor(248, 248, 248, 128)}, {MColor(0, 0, 0, 0)},
        {MColor(0, 0, 0, 128)},     {MColor(0, 0, 248, 0)},       {MColor(0, 248, 0, 0)},
        {MColor(248, 0, 0, 0)},     {MColor(32, 136, 160, 0)},
    };
    // The run-length and raw versions of the same image must decode alike.
    for (const char* file : {"rgb16_topdown.tga", "rgb16_rle_topdown.tga"}) {
        MBitmap bitmap;
        LoadBytes(bitmap, Fixture(file), &MBitmap::LoadTGA);
        EXPECT_EQ(PixelsOf(bitmap), expected) << file;
    }
    MBitmap mapped;
    LoadBytes(mapped, Fixture("mapped32_rle.tga"), &MBitmap::LoadTGA);
    // Rows from the bottom: the file's first row (0, 0, 1) is the bottom one.
    const MColor r(255, 0, 0, 10), g(0, 255, 0, 20), b(0, 0, 255, 30);
    EXPECT_EQ(PixelsOf(mapped), (std::vector<Rgba> {{b}, {b}, {b}, {r}, {r}, {g}}));
    EXPECT_EQ(mapped.GetPaletteEntry(3), MColor(255, 255, 255, 255)) << "entries past the map stay white";
}

TEST(MImageFiles, TGAHeaderAndPacketEdgeCases)
{
    // TGA stores blue, green, red, so bgr1 reads back as c1 with its bytes reversed.
    const std::string bgr1 = "\x01\x02\x03", bgr2 = "\x04\x05\x06", bgr3 = "\x07\x08\x09",
                      bgr4 = "\x0A\x0B\x0C";
    const MColor c1(3, 2, 1, 255), c2(6, 5, 4, 255), c3(9, 8, 7, 255), c4(12, 11, 10, 255);
    struct Case {
        const char* what;
        std::string file;
        MPoint size;
        std::vector<Rgba> pixels;
    };
    // Packet trace: 0x82 has the run bit set and a count of 2 + 1, so c1 repeats 3 times; 0x02 is
    // raw with 3 pixels, c2 to c4. 0xFF asks for a run of 128, but the image has 2 pixels. The
    // height 0xFFFF, read as signed, is negative, so nothing loads. In the map case the indices 1,
    // 0 and 5 give c2, c1, and white for the unmapped 5.
    const Case cases[] = {
        {"bottom-up rows",
         TGAHeader(0, 0, 2, 0, 0, 2, 2, 24, 0) + bgr1 + bgr2 + bgr3 + bgr4,
         MPoint(2, 2),
         {{c3}, {c4}, {c1}, {c2}}},
        {"top-down rows",
         TGAHeader(0, 0, 2, 0, 0, 2, 2, 24, 32) + bgr1 + bgr2 + bgr3 + bgr4,
         MPoint(2, 2),
         {{c1}, {c2}, {c3}, {c4}}},
        {"run packet 0x82 and raw packet 0x02",
         TGAHeader(0, 0, 10, 0, 0, 6, 1, 24, 32) + "\x82" + bgr1 + "\x02" + bgr2 + bgr3 + bgr4,
         MPoint(6, 1),
         {{c1}, {c1}, {c1}, {c2}, {c3}, {c4}}},
        {"a run past the last pixel stops there",
         TGAHeader(0, 0, 10, 0, 0, 2, 1, 24, 32) + "\xFF" + bgr1,
         MPoint(2, 1),
         {{c1}, {c1}}},
        {"width 0 stops before the pixels", TGAHeader(0, 0, 2, 0, 0, 0, 5, 24, 32), MPoint(0, 0), {}},
        {"negative height", TGAHeader(0, 0, 2, 0, 0, 3, 0xFFFF, 24, 32), MPoint(0, 0), {}},
        {"unknown depth keeps white pixels",
         TGAHeader(0, 0, 2, 0, 0, 2, 1, 15, 32),
         MPoint(2, 1),
         {{MColor()}, {MColor()}}},
        {"ID field skipped", TGAHeader(3, 0, 2, 0, 0, 1, 1, 24, 32) + "abc" + bgr4, MPoint(1, 1), {{c4}}},
        {"map of 2 entries",
         TGAHeader(0, 1, 1, 2, 24, 3, 1, 8, 32) + bgr1 + bgr2 + std::string("\x01\x00\x05", 3),
         MPoint(3, 1),
         {{c2}, {c1}, {MColor()}}},
    };
    for (const Case& c : cases) {
        MBitmap bitmap;
        LoadBytes(bitmap, c.file, &MBitmap::LoadTGA);
        EXPECT_EQ(bitmap.GetSize(), c.size) << c.what;
        EXPECT_EQ(PixelsOf(bitmap), c.pixels) << c.what;
    }
}

TEST(MImageFiles, JPEGDecodesWithinRoundingOfPIL)
{
    for (const char* file : {"colour.jpg", "grey.jpg", "progressive.jpg"}) {
        MBitmap bitmap;
        LoadBytes(bitmap, Fixture(file), &MBitmap::LoadJPEG);
        const Decoded expected = PILPixels(file);
        ASSERT_EQ(bitmap.GetSize(), MPoint(expected.width, expected.height)) << file;
        EXPECT_FALSE(bitmap.IsPaletteMode());
        const std::vector<Rgba> pixels = PixelsOf(bitmap);
        int worst = 0;
        // The largest colour difference from PIL over every pixel is tracked; alpha must be
        // exactly 255 everywhere.
        for (size_t i = 0; i < pixels.size(); ++i) {
            const MColor a = pixels[i].color, b = expected.pixels[i].color;
            worst = std::max({worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
            ASSERT_EQ(a.a, 255) << file;
        }
        EXPECT_LE(worst, 2) << file;
    }
}

TEST(MImageFiles, TruncatedJPEGLoadsItsFirstRows)
{
    MBitmap bitmap;
    // The full header size comes back even though the data stops early.
    LoadBytes(bitmap, Fixture("truncated.jpg"), &MBitmap::LoadJPEG);
    EXPECT_EQ(bitmap.GetSize(), MPoint(16, 256));
    // The top rows hold the picture: blue is 128 there.
    EXPECT_NEAR(bitmap.GetPixel(3, 2).b, 128, 3);
}

// --- Writing PNG ------------------------------------------------------------

TEST(MImageFiles, SavedPNGPassesPngcheckAndReadsBackInPIL)
{
    test::TempDir folder;
    MBitmap truecolor;
    std::vector<MColor> pixels;
    // 35 pixels fill the 7 by 5 image, each with a different alpha, so the writer must keep alpha
    // per pixel.
    for (int i = 0; i < 35; ++i)
        pixels.push_back(MColor(uint8_t(i * 7), uint8_t(255 - i), uint8_t(i * 3), uint8_t(i * 5 + 1)));
    test::FillBitmap(truecolor, 7, 5, pixels);

    // A palette of opaque colours, so only the translucent copy needs transparency.
    MColor palette[MBitmap::PaletteSize];
    for (int i = 0; i < MBitmap::PaletteSize; ++i)
        palette[i] = MColor(uint8_t(i), uint8_t(i / 2), uint8_t(255 - i), 255);
    MBitmap opaque;
    opaque.SetSizeWithPalette(MPoint(4, 3), palette);
    for (int i = 0; i < 12; ++i)
        opaque.GetIndexPlane()[i] = uint8_t(i * 20);
    MBitmap translucent(opaque);
    // Changing one entry to alpha 254 is enough to require a transparency chunk.
    translucent.GetPaletteEntryAddress(40)->a = 254;

    struct Case {
        const char* name;
        const MBitmap* bitmap;
        bool transparencyChunk;
    };
    const Case cases[] = {{"truecolor.png", &truecolor, false},
                          {"opaque.png", &opaque, false},
                          {"translucent.png", &translucent, true}};
    std::vector<std::string> paths;
    for (const Case& c : cases) {
        const std::string path = (folder.Path() / c.name).string();
        c.bitmap->SavePNG(MString::FromUTF8(path));
        // Needs pngcheck on the path and a POSIX shell; pngcheck returns 0 only for a file it
        // accepts.
        EXPECT_EQ(std::system(("pngcheck -q '" + path + "' > /dev/null").c_str()), 0) << c.name;
        const std::string bytes = ReadFile(path);
        const size_t chunk = bytes.find("tRNS");
        EXPECT_EQ(chunk != std::string::npos, c.transparencyChunk) << c.name;
        if (chunk != std::string::npos) {
            // The 4 bytes before the chunk type are its big-endian length, 256, one alpha value
            // for every palette entry.
            EXPECT_EQ(bytes.substr(chunk - 4, 4), std::string("\0\0\x01\0", 4)) << "256 alpha values";
        }
        paths.push_back(path);

        MBitmap back;
        back.LoadPNG(MString::FromUTF8(path));
        // A palette image must read back as a palette image, and true colour as true colour.
        EXPECT_EQ(back.IsPaletteMode(), c.bitmap->IsPaletteMode()) << c.name;
        EXPECT_EQ(PixelsOf(back), PixelsOf(*c.bitmap)) << c.name << " read back here";
    }
    // The script's output follows the order of paths, which is the order of cases.
    std::istringstream out(test::RunPythonScript("graphics/bitmap/image_pixels_oracle.py", paths));
    for (const Case& c : cases) {
        int32_t width = 0, height = 0;
        out >> width >> height;
        EXPECT_EQ(MPoint(width, height), c.bitmap->GetSize()) << c.name;
        for (const Rgba& p : PixelsOf(*c.bitmap)) {
            std::string word;
            out >> word;
            const uint32_t v = uint32_t(std::stoul(word, nullptr, 16));
            ASSERT_EQ(p, (Rgba {MColor(uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v))}))
                << c.name << " read back by PIL";
        }
    }
}

TEST(MImageFiles, SavingFailuresThrow)
{
    MMemoryStream stream;
    // An empty bitmap cannot be saved; the writer throws before writing anything.
    EXPECT_EQ(Message([&] { MBitmap().SavePNG(stream); }), "Empty image cannot be saved to PNG.");
}

TEST(MImageFiles, StreamErrorsComeBackThroughTheLibraries)
{
    // The base stream neither reads nor writes: its own error passes through
    // the library callbacks unchanged.
    MStream stream;
    MBitmap bitmap(3, 3);
    // The base MStream fails every read and write, and the library callbacks let its exception
    // reach the caller unchanged.
    EXPECT_EQ(Message([&] { bitmap.SavePNG(stream); }), "Service \"write to stream\" is not implemented.");
    EXPECT_EQ(Message([&] { bitmap.LoadPNG(stream); }), "Service \"read from stream\" is not implemented.");
    EXPECT_EQ(Message([&] { bitmap.LoadJPEG(stream); }), "Service \"read from stream\" is not implemented.");
    // Each failed load leaves the bitmap empty, although it started as 3 by 3.
    EXPECT_TRUE(bitmap.IsEmpty());
}

// --- Corrupt files end in the reader's message --------------------------------

TEST(MImageFiles, CorruptFilesEndInTheReadersMessage)
{
    const std::string png = Fixture("rgba8.png");
    const std::string jpeg = Fixture("colour.jpg");
    const std::string tga = Fixture("rgb24_bottomup.tga");
    std::string badCrc = png;
    badCrc[29] ^= 0x55; // inside IHDR's CRC
    std::string badIdat = png;
    // The offset of 6 passes the chunk type and the two-byte zlib header, so the flipped byte
    // lands in the compressed data.
    badIdat[png.find("IDAT") + 6] ^= 0xFF; // the deflate stream
    // A header of 1000000 x 1000000 pixels in front of the small image's data.
    const std::string hugeHeader
        = PNGChunk("IHDR", std::string("\x00\x0F\x42\x40\x00\x0F\x42\x40\x08\x06\x00\x00\x00", 13));
    // The original IHDR chunk is 25 bytes: 4 for the length, 4 for the type, 13 of data and 4 of
    // CRC. The new header replaces it right after the 8-byte signature.
    const std::string hugePng = png.substr(0, 8) + hugeHeader + png.substr(8 + 25);
    // A critical chunk the library does not know.
    const std::string unknownChunk = png.substr(0, 33) + PNGChunk("ABCD", "xyz") + png.substr(33);
    // 257 map entries is one more than the 256-entry palette.
    std::string mapOf257 = TGAHeader(0, 1, 1, 257, 24, 2, 2, 8, 0);
    // The header asks for 32767 by 32767 pixels but only 4 bytes follow, so reading must stop with
    // a read error.
    std::string hugeTga = TGAHeader(0, 0, 2, 0, 0, 32767, 32767, 32, 0) + "\x01\x02\x03\x04";
    std::string hugeRle = TGAHeader(0, 0, 10, 0, 0, 32767, 32767, 32, 0) + "\xFF\x01\x02\x03\x04";

    const std::string invalidPNG = "Error loading a PNG file.";
    const std::string readError = "Could not read required data from stream.";
    const std::string noHeader = "Invalid file contents. No TGA header present.";
    const std::string badHeader = "Invalid file contents. Invalid TGA header.";
    struct Case {
        const char* what;
        void (MBitmap::*load)(MStream&);
        std::string bytes;
        std::string message;
    };
    const Case cases[] = {
        {"PNG bad magic", &MBitmap::LoadPNG, "\x88" + png.substr(1), invalidPNG},
        {"PNG empty", &MBitmap::LoadPNG, "", invalidPNG},
        {"PNG short header", &MBitmap::LoadPNG, png.substr(0, 20), invalidPNG},
        {"PNG bad CRC", &MBitmap::LoadPNG, badCrc, invalidPNG},
        {"PNG bad image data", &MBitmap::LoadPNG, badIdat, invalidPNG},
        {"PNG cut off", &MBitmap::LoadPNG, png.substr(0, png.size() / 2), invalidPNG},
        {"PNG huge size", &MBitmap::LoadPNG, hugePng, invalidPNG},
        {"PNG unknown critical chunk", &MBitmap::LoadPNG, unknownChunk, invalidPNG},
        {"JPEG bad magic", &MBitmap::LoadJPEG, std::string(2, '\0') + jpeg.substr(2),
         "Error loading JPEG file - Not a JPEG file: starts with 0x00 0x00"},
        {"JPEG empty", &MBitmap::LoadJPEG, "", "Error loading JPEG file - Empty input file"},
        {"JPEG cut inside the header", &MBitmap::LoadJPEG, jpeg.substr(0, 40), "Error loading JPEG file - "},
        {"JPEG CMYK", &MBitmap::LoadJPEG, Fixture("cmyk.jpg"), "Error loading JPEG file - "},
        {"TGA short header", &MBitmap::LoadTGA, tga.substr(0, 17), noHeader},
        {"TGA map of 257 entries", &MBitmap::LoadTGA, mapOf257, badHeader},
        {"TGA map of 16-bit entries", &MBitmap::LoadTGA, TGAHeader(0, 1, 1, 2, 16, 2, 2, 8, 0), badHeader},
        {"TGA map of 48-bit entries", &MBitmap::LoadTGA, TGAHeader(0, 1, 1, 2, 48, 2, 2, 8, 0), badHeader},
        {"TGA cut off pixels", &MBitmap::LoadTGA, tga.substr(0, 18 + 50), readError},
        {"TGA cut off map", &MBitmap::LoadTGA, TGAHeader(0, 1, 1, 4, 24, 1, 1, 8, 0) + "\x01\x02\x03",
         readError},
        {"TGA cut off packets", &MBitmap::LoadTGA,
         TGAHeader(0, 0, 10, 0, 0, 300, 1, 24, 0) + "\xFF\x01\x02\x03\xFF\x01\x02\x03\x05\x01", readError},
        {"TGA huge raw", &MBitmap::LoadTGA, hugeTga, readError},
        {"TGA huge run-length", &MBitmap::LoadTGA, hugeRle, readError},
    };
    // Each case starts from a new bitmap, so one failure cannot affect the next case.
    for (const Case& c : cases) {
        MBitmap bitmap;
        const std::string message = Message([&] { LoadBytes(bitmap, c.bytes, c.load); });
        // The JPEG library's own text follows its prefix.
        if (c.message.ends_with("- "))
            EXPECT_TRUE(message.starts_with(c.message) && message.size() > c.message.size())
                << c.what << ": " << message;
        else
            EXPECT_EQ(message, c.message) << c.what;
    }
}
