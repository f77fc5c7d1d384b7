// The base style's parse of a full-size style (637 items as the built-in one
// has: 580 icon masks at four sizes and 57 images, every item deflated)
// against inflating the same items with zlib alone. The parse also reads the
// definition, decodes the images and opens the eight fonts.

#include "foundation/streams/MMemoryStream.h"
#include "foundation/streams/MZLibStream.h"
#include "foundation/xml/MXMLItem.h"
#include "graphics/bitmap/MBitmap.h"
#include "graphics/drawer/MStdNames.h"
#include "graphics/font/MFontEngine.h"
#include "ui/style/MParseOnlyStyle.h"
#include "ui/value/MGuiNames.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace {

// The whole style file held in memory, plus where each resource's deflated bytes lie in it and how
// long each is once inflated. items and inflatedSizes are in the same order.
struct StyleData {
    MMemoryStream file;
    std::vector<std::pair<int64_t, int64_t>> items; // offset into the file, size
    std::vector<int64_t> inflatedSizes;
};

// An icon mask: the tag "MASK", four 32-bit words (the size twice, then two zeros) and size * size
// bytes of 0 or 255. For example, with seed 0, byte 20 gives 140, which is not below 128, so it is
// 255.
std::string MaskBytes(int32_t size, int32_t seed)
{
    std::string bytes = "MASK";
    for (uint32_t word : {uint32_t(size), uint32_t(size), 0u, 0u})
        bytes.append(reinterpret_cast<const char*>(&word), 4);
    for (int32_t i = 0; i < size * size; ++i)
        bytes.push_back(char((i * 7 + seed) % 256 < 128 ? 0 : 255));
    return bytes;
}

// An 18-byte header followed by width * height pixels of four bytes each; the fourth byte is
// always 255 and the others are (i + seed * c) % 200.
std::string TGABytes(int32_t width, int32_t height, int32_t seed)
{
    std::string bytes(18, '\0');
    bytes[2] = 2;
    bytes[12] = char(width);
    bytes[14] = char(height);
    bytes[16] = 32;
    bytes[17] = 0x28;
    for (int32_t i = 0; i < width * height; ++i)
        for (int32_t c = 0; c < 4; ++c)
            bytes.push_back(char(c == 3 ? 255 : (i + seed * c) % 200));
    return bytes;
}

const StyleData& FullSizeStyle()
{
    // Built once: 4 sizes x 145 icons = 580 masks, then 14 cursors, 5 bitmaps and 38 textures = 57
    // images, 637 items in all.
    static const StyleData data = [] {
        std::vector<std::pair<std::string, std::string>> items;
        for (int32_t size : {10, 13, 17, 21})
            for (int32_t i = 0; i < 145; ++i)
                items.emplace_back("icon" + std::to_string(size) + "_" + MStdIconNames[i],
                                   MaskBytes(size, i));
        for (int32_t i = 0; i < 14; ++i)
            items.emplace_back("cursor" + MStdCursorTable.GetName(i).ToUTF8(), TGABytes(32, 32, i));
        for (int32_t i = 0; i < 5; ++i)
            items.emplace_back(std::string("bitmap") + MStdBitmapNames[i], TGABytes(48, 48, i));
        for (int32_t i = 0; i < 38; ++i)
            items.emplace_back("texture" + std::to_string(i), TGABytes(64, 32, i));

        MXMLItem root(MString("mstyle"));
        for (const char* attribute : {"IconSize10", "IconSize13", "IconSize17", "IconSize21"})
            root.SetAttribute(MString(attribute), 1);
        root.SetAttribute(MString("MainColor2"), MString("000000FF"));
        new MXMLItem(root, MString("defaultcontrolsizes"));
        new MXMLItem(root, MString("minimalcontrolsizes"));
        MXMLItem* fonts = new MXMLItem(root, MString("fonts"));
        for (int32_t i = 0; i < 8; ++i) {
            // Eight font entries, each with height 13 and one face element.
            MXMLItem* font = new MXMLItem(fonts, MString(MStdFontNames[i]));
            font->SetAttribute(MString("height"), 13);
            (new MXMLItem(font, MString("face")))->SetAttribute(MString("name"), MString("Arial"));
        }
        MXMLItem* resources = new MXMLItem(root, MString("resources"));
        MMemoryStream block;
        StyleData d;
        // Each item is deflated into its own zlib stream appended to one shared block. The block's
        // size before and after the write gives the item's offset and compressed size, recorded
        // both as attributes and in d.items.
        for (const auto& [id, bytes] : items) {
            const int64_t offset = block.GetSize();
            MZLibStream zlib(&block, true);
            zlib.Write(bytes.data(), int32_t(bytes.size()));
            zlib.Terminate();
            zlib.Close();
            MXMLItem* item = new MXMLItem(resources, MString("resource") + MString::FromUTF8(id));
            item->SetAttribute(MString("id"), MString::FromUTF8(id));
            item->SetAttribute(MString("offset"), offset);
            item->SetAttribute(MString("size"), block.GetSize() - offset);
            item->SetAttribute(MString("compressed"), 1);
            d.items.emplace_back(offset, block.GetSize() - offset);
            d.inflatedSizes.push_back(int64_t(bytes.size()));
        }
        MMemoryStream directory;
        // File layout: a 32-bit zero, the directory's size and the block's size, then the
        // compressed directory, then the block.
        root.SaveCompressed(directory, MString("utf-8"));
        d.file.WriteU32(0);
        d.file.WriteU32(uint32_t(directory.GetSize()));
        d.file.WriteU32(uint32_t(block.GetSize()));
        d.file.Write(directory.GetData(), int32_t(directory.GetSize()));
        d.file.Write(block.GetData(), int32_t(block.GetSize()));
        // Offsets were taken within the block, so each is moved past the 12 header bytes and the
        // directory: with a 5000-byte directory, an item at 0 lands at 5012.
        for (auto& item : d.items)
            item.first += 12 + directory.GetSize();
        return d;
    }();
    return data;
}

void BM_ParseStyle(benchmark::State& state)
{
    MInitFontEngine();
    // The file is static and shared, and its read position carries over between rounds, so each
    // round seeks back to the start before loading.
    MMemoryStream& file = const_cast<MMemoryStream&>(FullSizeStyle().file);
    MParseOnlyStyle style;
    for (auto _ : state) {
        file.Seek(0, MSeekBegin);
        style.LoadResources(file);
        style.ParseStyle(nullptr);
        // Fetching icon 0 consumes the parsed result, so the parse cannot be discarded as unused.
        benchmark::DoNotOptimize(style.GetIcon(MStdIcon(0), nullptr, MDrawState()));
    }
}
BENCHMARK(BM_ParseStyle)->Unit(benchmark::kMillisecond);

void BM_InflateItemsWithZlib(benchmark::State& state)
{
    const StyleData& data = FullSizeStyle();
    // 65536 bytes is more than any item inflates to. The largest item, a 48 x 48 image, is 18 + 48
    // * 48 * 4 = 9234 bytes.
    std::vector<uint8_t> out(1 << 16);
    for (auto _ : state) {
        for (size_t i = 0; i < data.items.size(); ++i) {
            uLongf size = uLongf(out.size());
            // Each item is inflated straight from its offset in the file, with no directory read,
            // image decode or font opening.
            uncompress(out.data(), &size, data.file.GetData() + data.items[i].first,
                       uLong(data.items[i].second));
            benchmark::DoNotOptimize(out.data());
        }
    }
}
BENCHMARK(BM_InflateItemsWithZlib)->Unit(benchmark::kMillisecond);

} // namespace
