/*
 * Tests the style file format from both sides. The packing tool must turn the fixture's sources
 * into the same bytes each time, with one compressed item per source. PNG and mask sources must
 * come back as TGA images and MASK streams, while other files stay as they were. A file written by
 * a separate Python writer must parse like the packed one. The fixture loads the packed style into
 * packed for each test, and WriteWithPython builds the writer's arguments from the source folder
 * plus items copied out of packed.
 */
#include "foundation/resources/MResourceLibrary.h"
#include "foundation/streams/MStdFileStream.h"
#include "foundation/xml/MXMLItem.h"
#include "graphics/font/MFontEngine.h"
#include "tests/support/ExceptionMessage.h"
#include "tests/support/PythonOracle.h"
#include "tests/ui/style/StyleFixture.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::shared_ptr<MStream> Item(MBaseStyle& style, const char* id)
{
    // Opens the stream of the item with that id in the style's resource library.
    return style.GetResources().Find(MString(id))->GetStream();
}

MBitmap SourcePNG(const char* name)
{
    MBitmap image;
    image.LoadPNG(MString::FromUTF8((test::Sources().Folder() / name).string()));
    return image;
}

class StyleFileTest : public test::UiTest {
protected:
    StyleFileTest()
    {
        // The font engine is started before any style parses its fonts.
        MInitFontEngine();
        test::LoadStyleFile(packed, test::PackedStyle());
    }

    // A style file of the independent writer: every source deflated except those marked plain.
    fs::path WriteWithPython(const std::vector<std::string>& plain, bool withCursors = true)
    {
        // The definition and output path come first, then one id=path argument per source.
        std::vector<std::string> arguments
            = {test::Sources().Definition().string(), (dir.Path() / "python.mstyle").string()};
        for (const fs::directory_entry& entry : fs::directory_iterator(test::Sources().Folder())) {
            const std::string name = entry.path().filename().string();
            // The id is the file name up to its first dot, so "icon10_collapse.mask.png" gives
            // "icon10_collapse".
            const std::string id = name.substr(0, name.find('.'));
            // Cursor sources are skipped too when withCursors is false, which gives a file with no
            // cursor items.
            if (entry.path().extension() == ".png" || (!withCursors && id.rfind("cursor", 0) == 0))
                continue; // the independent writer stores files as they are
            const bool isPlain = std::find(plain.begin(), plain.end(), id) != plain.end();
            // Ids listed in plain get a ":plain" suffix and are stored without deflation.
            arguments.push_back(id + "=" + entry.path().string() + (isPlain ? ":plain" : ""));
        }
        // Images the framework reads as TGA: the packed style's own items.
        if (withCursors)
            for (int32_t i = 0; i < packed.GetResources().GetResourceCount(); ++i) {
                MResourceLibrary::Resource* resource = packed.GetResources().GetResource(i);
                const std::string id = resource->GetName().ToUTF8();
                // Only items whose id starts with "cursor" or "icon10", or is "bitmapyes", are
                // copied out as already converted items.
                if (id.rfind("cursor", 0) != 0 && id.rfind("icon10", 0) != 0 && id != "bitmapyes")
                    continue;
                const fs::path file = dir.Path() / (id + ".item");
                // Each copied item gets a file of its own, which the writer stores as it is.
                MStdFileStream out;
                out.OpenCreate(MString::FromUTF8(file.string()));
                resource->GetStream()->CopyTo(out);
                out.Close();
                arguments.push_back(id + "=" + file.string());
            }
        test::RunPythonScript("ui/style/style_file_writer.py", arguments);
        return dir.Path() / "python.mstyle";
    }

    test::TempDir dir;
    test::BaseStyleUnderTest packed;
};

TEST_F(StyleFileTest, PackedOutputIsDeterministicAndItsItemsTileTheDataBlock)
{
    const fs::path second = dir.Path() / "again.mstyle";
    // Packs the sources a second time; the bytes must equal the shared packed file.
    ASSERT_EQ(test::Sources().Pack(test::Sources().Definition(), second).exitCode, 0);
    EXPECT_EQ(test::ReadFile(second), test::ReadFile(test::PackedStyle())) << "same inputs, same bytes";

    std::istringstream lines(test::RunPythonScript("ui/style/style_file_reader.py", {second.string()}));
    int32_t items = 0;
    std::string id, compressed;
    int64_t offset, size, inflated;
    // The reader prints id, offset, size, inflated size and a compressed flag per item, up to the
    // word "data"; every item must be compressed.
    while (lines >> id && id != "data") {
        lines >> offset >> size >> inflated >> compressed;
        EXPECT_EQ(compressed, "1") << id;
        ++items;
    }
    int32_t sources = 0;
    // Every entry of the source folder counts, so there must be exactly one item per file there.
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(test::Sources().Folder()))
        ++sources;
    EXPECT_EQ(items, sources) << "one item per source file";
}

TEST_F(StyleFileTest, EveryItemKindRoundTrips)
{

    // PNG sources become 32-bit TGA images with top-left origin.
    uint8_t header[18];
    // Bytes 2, 16 and 17 of the 18-byte TGA header are the image type, bits per pixel and
    // descriptor. 2 is uncompressed true colour, and 0x28 means 8 alpha bits with a top-left
    // origin.
    Item(packed, "bitmapyes")->Read(header, 18);
    EXPECT_EQ(header[2], 2);
    EXPECT_EQ(header[16], 32);
    EXPECT_EQ(header[17], 0x28);
    MBitmap tga;
    tga.LoadTGA(*Item(packed, "bitmapyes"));
    const MBitmap png = SourcePNG("bitmapyes.png");
    ASSERT_EQ(test::Text(tga.GetSize()), test::Text(png.GetSize()));
    // Every pixel must match exactly, including the alpha of 200.
    for (int32_t y = 0; y < png.GetHeight(); ++y)
        for (int32_t x = 0; x < png.GetWidth(); ++x)
            ASSERT_EQ(tga.GetPixel(x, y), png.GetPixel(x, y)) << x << "," << y;

    // Mask sources become MASK streams of their alpha.
    MAlphaMask mask;
    // The mask keeps only coverage, compared with each source pixel's alpha.
    mask.Load(*Item(packed, "icon10_collapse"));
    const MBitmap maskSource = SourcePNG("icon10_collapse.mask.png");
    ASSERT_EQ(test::Text(mask.GetSize()), test::Text(maskSource.GetSize()));
    for (int32_t y = 0; y < mask.GetHeight(); ++y)
        for (int32_t x = 0; x < mask.GetWidth(); ++x)
            ASSERT_EQ(mask.GetAt(x, y), maskSource.GetPixel(x, y).a);

    // Everything else is stored as it is.
    for (const char* file : {"fontarial.ttf", "bitmapno.jpg", "icon13_up.mask"}) {
        const std::string id(file, std::string(file).find('.'));
        MMemoryStream bytes;
        Item(packed, id.c_str())->CopyTo(bytes);
        // These items must hold the source file's bytes unchanged.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.GetData()), size_t(bytes.GetSize())),
                  test::ReadFile(test::Sources().Folder() / file))
            << file;
    }
}

// Removing the fonts subitem makes the packer refuse the definition: exit code 1, the message on
// stderr, and no output file left behind.
TEST_F(StyleFileTest, DefinitionTheStyleRefusesWritesNothing)
{
    MXMLItem definition;
    definition.LoadFromFile(MString::FromUTF8(test::Sources().Definition().string()));
    definition.RemoveSubItems(MString("fonts"));
    const fs::path broken = dir.Path() / "broken.xml";
    definition.SaveToFile(MString::FromUTF8(broken.string()), false, MString("utf-8"));

    const fs::path output = dir.Path() / "broken.mstyle";
    const test::ProgramResult result = test::Sources().Pack(broken, output);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("Could not find required subitem (fonts)."), std::string::npos) << result.err;
    EXPECT_FALSE(fs::exists(output));
}

TEST_F(StyleFileTest, IndependentlyWrittenFileParsesLikeThePackedOne)
{
    // Both styles parse without windows; each check compares a cursor, icon or bitmap from the
    // Python-written file with the packed style or with a fixed value.
    packed.ParseStyle(nullptr);
    test::BaseStyleUnderTest style;
    test::LoadStyleFile(style, WriteWithPython({}));
    style.ParseStyle(nullptr);

    const MDrawState none;
    EXPECT_EQ(style.GetCursor(MStdCursor::Arrow, nullptr, none)->GetHotY(), 2);
    EXPECT_EQ(style.GetCursor(MStdCursor::Hollow, nullptr, none)->GetImage()->GetPixel(1, 1),
              packed.GetCursor(MStdCursor::Hollow, nullptr, none)->GetImage()->GetPixel(1, 1));
    EXPECT_EQ(test::Text(style.GetIcon(MStdIcon(0), nullptr, none)->GetSize()), "(2,2)");
    EXPECT_EQ(style.GetBitmap(MStdBitmap::Yes, nullptr, none)->GetPixel(3, 1),
              packed.GetBitmap(MStdBitmap::Yes, nullptr, none)->GetPixel(3, 1));
    EXPECT_EQ(test::Text(style.GetBitmap(MStdBitmap::No, nullptr, none)->GetSize()),
              test::Text(packed.GetBitmap(MStdBitmap::No, nullptr, none)->GetSize()));
}

TEST_F(StyleFileTest, MissingCursorItemEndsTheParse)
{
    test::BaseStyleUnderTest style;
    // Without cursor items, parsing stops at the first cursor it requests, with this message.
    test::LoadStyleFile(style, WriteWithPython({}, false));
    EXPECT_EQ(test::ExceptionMessage([&] { style.ParseStyle(nullptr); }),
              "Cannot find requested resource (cursorarrow).");
}

TEST_F(StyleFileTest, FontFromAnItemOutlivesTheLibraryItCameFrom)
{
    test::BaseStyleUnderTest style;
    // fontarial is stored uncompressed in this file.
    test::LoadStyleFile(style, WriteWithPython({"fontarial"}));
    // No face opens: the font comes from the uncompressed item.
    MXMLItem* normal = style.GetResources().GetSubItem(MString("fonts"))->GetSubItem(MString("normal"));
    normal->GetSubItem(MString("face"))->SetAttribute(MString("name"), MString("No Such Face Anywhere"));
    style.ParseStyle(nullptr);
    MFont* font = style.GetFont(MStdFont::Normal, nullptr, MDrawState());
    EXPECT_NE(font->GetFamily().ToUTF8().find("Tarnwick"), std::string::npos) << font->GetFamily().ToUTF8();

    // Replacing the library deletes the one whose item the font was opened from.
    test::LoadStyleFile(style, test::PackedStyle());
    // Measuring text after the old library is gone shows the font kept its own copy of the item
    // bytes.
    const int32_t width = font->GetTextWidth(MString("ABC"));
    EXPECT_GT(width, 0) << "the font reads its own copy of the bytes";
}

} // namespace
