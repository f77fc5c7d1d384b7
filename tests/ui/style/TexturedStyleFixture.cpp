/*
 * Builds the textured test style on top of the shared fixture sources. The sources are copied into
 * a sibling "textured" folder and PNG textures of known colours are added there, then definitions
 * are packed with the external pack tool. TextureFolder, TexturedStyleFile and CompleteStyleFile
 * each build their result at most once per process (once per element text for CompleteStyleFile),
 * so tests can call them freely. Extra elements reach a style in two ways: CompleteStyleFile
 * inserts them with RequiredElements before the definition's closing tag and packs a new file,
 * while AddElements grafts them onto an already loaded resource tree, which
 * TexturedStyleUnderTest::Parse does just before ParseStyle.
 */
#include "tests/ui/style/TexturedStyleFixture.h"

#include "foundation/resources/MResourceLibrary.h"
#include "foundation/streams/MMemoryStream.h"
#include "foundation/xml/MXMLItem.h"
#include "graphics/font/MFontEngine.h"

#include <functional>
#include <map>
#include <stdexcept>

namespace test {


// Channels are chosen so that each of the nine patches differs and stays within 0 to 255 for p
// from 0 to 8; for example p = 4 gives (90, 120, 100, 255), and p = 8 gives (170, 40, 200, 255).
MColor NinePatch(int32_t p) { return MColor(uint8_t(20 * p + 10), uint8_t(200 - 20 * p), uint8_t(25 * p), 255); }

// Frame 0 is pure red; frame 1 reuses the large texture's colour and any other k the small one's,
// so a test can tell which frame was drawn.
MColor FrameColor(int32_t k) { return k == 0 ? MColor(255, 0, 0, 255) : k == 1 ? LargeColor : SmallColor; }

namespace {

// The fixture sources with the textures added.
const std::filesystem::path& TextureFolder()
{
    // The static lambda runs on first use only; overwrite_existing lets the copy succeed when the
    // folder already holds files from an earlier build in the same process.
    static const std::filesystem::path path = [] {
        const std::filesystem::path folder = Sources().Folder().parent_path() / "textured";
        std::filesystem::create_directories(folder);
        for (const auto& entry : std::filesystem::directory_iterator(Sources().Folder()))
            std::filesystem::copy_file(entry.path(), folder / entry.path().filename(),
                                       std::filesystem::copy_options::overwrite_existing);
        // Integer division maps each pixel to its patch: pixel (4, 7) is row 7 / 3 = 2, column 4 /
        // 3 = 1, so patch 2 * 3 + 1 = 7.
        WritePNG(folder / "nine.png", 9, 9, [](int32_t x, int32_t y) { return NinePatch(y / 3 * 3 + x / 3); });
        WritePNG(folder / "small.png", 4, 4, [](int32_t, int32_t) { return SmallColor; });
        WritePNG(folder / "large.png", 12, 12, [](int32_t, int32_t) { return LargeColor; });
        // Rows 0 to 3 are frame 0, rows 4 to 7 frame 1 and rows 8 to 11 frame 2.
        WritePNG(folder / "frames.png", 4, 12, [](int32_t, int32_t y) { return FrameColor(y / 4); });
        WritePNG(folder / "mark.png", 5, 3, [](int32_t, int32_t) { return MarkColor; });
        WritePNG(folder / "knob.png", 40, 40, [](int32_t, int32_t) { return MColor(90, 90, 90, 255); });
        WritePNG(folder / "strip.png", 10, 8, [](int32_t, int32_t) { return MColor(30, 60, 90, 255); });
        return folder;
    }();
    return path;
}

// Packs into the parent of the texture folder; a non-zero exit throws with the tool's error
// output, so a broken definition fails the test that asked for it.
std::filesystem::path Pack(const std::filesystem::path& definition, const char* name)
{
    const std::filesystem::path output = TextureFolder().parent_path() / name;
    const ProgramResult packed
        = RunProgram(TARNWICK_PACK_TOOL, {"style", definition.string(), TextureFolder().string(), output.string()});
    if (packed.exitCode != 0)
        throw std::runtime_error("tarnwick-pack style failed: " + packed.err);
    return output;
}

} // namespace

const std::filesystem::path& TexturedStyleFile()
{
    static const std::filesystem::path path = Pack(Sources().Definition(), "textured.mstyle");
    return path;
}

// The reference returned stays valid because std::map never moves its nodes when later texts are
// added.
const std::filesystem::path& CompleteStyleFile(const std::string& elements)
{
    static std::map<std::string, std::filesystem::path> files;
    auto found = files.find(elements);
    if (found != files.end())
        return found->second;
    std::string text = ReadFile(Sources().Definition());
    // The elements go before the last closing tag, so they end up inside the root element of the
    // definition.
    text.insert(text.rfind("</mstyle>"), elements + RequiredElements());
    // The map size makes each new text a new file name: complete0, then complete1, and so on.
    const std::string stem = "complete" + std::to_string(files.size());
    const std::filesystem::path definition = TextureFolder().parent_path() / (stem + ".xml");
    WriteFile(definition, text);
    return files[elements] = Pack(definition, (stem + ".mstyle").c_str());
}

// The caption heights 10, 16 and 20 are the same numbers the base style under test returns, so
// both styles measure captions alike.
const char* RequiredElements()
{
    return R"(<window><smallcaption captionheight="10"/><normalcaption captionheight="16"/>
<largecaption captionheight="20"/></window>
<panel><smallcaption captionheight="10"/><normalcaption captionheight="16"/><largecaption captionheight="20"/></panel>
<control><smallcaption captionheight="10"/><normalcaption captionheight="16"/><largecaption captionheight="20"/></control>
<edit><smallcaption captionheight="10"/><normalcaption captionheight="16"/><largecaption captionheight="20"/></edit>
<menu><smallcaption captionheight="10"/><normalcaption captionheight="16"/><largecaption captionheight="20"/></menu>
<hscrollbar arrowsize="10"/><vscrollbar arrowsize="10"/>
<controlcheckbox iconon="icon10_collapse" iconoff="icon10_left" icongrayed="icon13_left"/>)";
}

void AddElements(MXMLItem& root, const std::string& elements)
{
    // The extra text has no root of its own, so it is wrapped in a dummy element and only that
    // element's children are copied into the root.
    const std::string text = "<x>" + elements + RequiredElements() + "</x>";
    MMemoryStream stream;
    stream.Write(text.data(), int32_t(text.size()));
    stream.Rewind();
    MXMLItem document;
    document.LoadFromStream(stream);
    root.CopySubItems(document);
}

// The font engine is started before the style file, which carries a font among its sources, is
// loaded.
TexturedStyleUnderTest::TexturedStyleUnderTest()
{
    MInitFontEngine();
    test::LoadStyleFile(*this, TexturedStyleFile());
}

void TexturedStyleUnderTest::Parse(const std::string& elements)
{
    AddElements(GetResources(), elements);
    ParseStyle(nullptr);
}

} // namespace test
