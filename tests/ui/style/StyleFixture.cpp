/*
 * Builds the inputs that style tests share. These are a source folder of generated PNG images,
 * masks, a JPEG and a font; the packed style the packing tool makes from it; and colour scheme
 * preset files. Sources and PackedStyle hold function-local statics, so the sources are written
 * once per process, packing runs on first use, and later calls return the same folder and file.
 * WriteColorSchemes writes a preset file straight to the preset manager's path for the given
 * style.
 */
#include "tests/ui/style/StyleFixture.h"

#include "foundation/streams/MMemoryStream.h"
#include "foundation/system/MFile.h"
#include "foundation/xml/MXMLItem.h"
#include "graphics/bitmap/MBitmap.h"
#include "presets/files/MPresetManagerBase.h"
#include "ui/style/MBaseStylePresetManager.h"
#include "ui/value/MGuiNames.h"

#include <functional>

namespace test {

void WritePNG(const std::filesystem::path& path, int32_t width, int32_t height,
              const std::function<MColor(int32_t, int32_t)>& pixel)
{
    // Each pixel comes from the callback, row by row, before the image is saved.
    MBitmap image(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            *image.GetPixelAddress(x, y) = pixel(x, y);
    image.SavePNG(MString::FromUTF8(path.string()));
}

void WriteColorSchemes(const std::string& style, const std::string& presets, bool compressed, int32_t damaged)
{
    MBaseStylePresetManager manager;
    manager.SetStyleName(MString::FromUTF8(style));
    const MString path = manager.GetPresetFilePath();
    std::filesystem::create_directories(std::filesystem::path(path.ToUTF8()).parent_path());
    // The root element is named StyleSettings_ plus the style plus "presets", e.g.
    // StyleSettings_Otherpresets.
    const std::string text = "<?xml version=\"1.0\"?><StyleSettings_" + style + "presets>" + presets
        + "</StyleSettings_" + style + "presets>";
    MMemoryStream stream(text.data(), int32_t(text.size()));
    MXMLItem document;
    document.LoadFromStream(stream);
    // Compression runs before the damage, so the damage lands in the compressed text.
    if (compressed)
        MPresetManagerBase::CompressPresets(document);
    // A negative damaged leaves the file intact; otherwise characters 20 and 21 of that child's
    // text become "FF".
    if (damaged >= 0) {
        MXMLItem& preset = *document.GetChild(damaged);
        const MString data = preset.GetText();
        preset.SetText(data.Mid(0, 20) + "FF" + data.Mid(22));
    }
    document.SaveToFile(path, false, MString("utf-8"));
}

StyleSources::StyleSources() : folder_(dir_.Path() / "sources")
{
    // The sandbox's system fonts, before anything scans them: "Arial" opens as its substitute.
    const std::filesystem::path fonts = std::filesystem::path(MFile::GetSystemPath(14).ToUTF8()) / "style";
    std::filesystem::create_directories(fonts);
    for (const char* face : {"Regular", "Bold", "Italic"}) {
        const std::string file = std::string("LiberationSans-") + face + ".ttf";
        std::filesystem::copy_file("/usr/share/fonts/truetype/liberation2/" + file, fonts / file);
    }
    std::filesystem::create_directories(folder_);
    // One 2x3 image per standard cursor, coloured by position and cursor index so each differs:
    // cursor 3 at (1,2) is (40,80,30,255).
    for (int32_t i = 0; i < MStdCursorTable.GetCount(); ++i)
        WritePNG(folder_ / ("cursor" + MStdCursorTable.GetName(i).ToUTF8() + ".png"), 2, 3,
                 [i](int32_t x, int32_t y) {
                     return MColor(uint8_t(40 * x), uint8_t(40 * y), uint8_t(10 * i), 255);
                 });
    WritePNG(folder_ / "bitmapyes.png", 4, 2,
             [](int32_t x, int32_t y) { return MColor(uint8_t(50 * x), uint8_t(100 * y), 7, 200); });
    std::filesystem::copy_file(TARNWICK_TEST_DATA "/images/colour.jpg", folder_ / "bitmapno.jpg");
    // Alpha rises by 20 per column and 1 per row, e.g. 141 at (7,1); the colour channels are zero.
    const auto mask = [](int32_t x, int32_t y) { return MColor(0, 0, 0, uint8_t(20 * x + y)); };
    WritePNG(folder_ / "icon10_collapse.mask.png", 10, 7, mask);
    WritePNG(folder_ / "icon10_left.mask.png", 2, 2, mask);
    WritePNG(folder_ / "icon13_left.mask.png", 3, 3, mask);
    // A mask whose coverage is shorter than its header says.
    WriteFile(folder_ / "icon13_up.mask", std::string("MASK\x05\0\0\0\x05\0\0\0\0\0\0\0\0\0\0\0abc", 23));
    std::filesystem::copy_file(TARNWICK_TEST_DATA "/fonts/TarnwickBox-Regular.ttf",
                               folder_ / "fontarial.ttf");
}

std::filesystem::path StyleSources::Definition() const { return TARNWICK_TEST_DATA "/style/definition.xml"; }

ProgramResult StyleSources::Pack(const std::filesystem::path& definition,
                                 const std::filesystem::path& output) const
{
    return RunProgram(TARNWICK_PACK_TOOL, {"style", definition.string(), folder_.string(), output.string()});
}

const StyleSources& Sources()
{
    static const StyleSources sources;
    return sources;
}

const std::filesystem::path& PackedStyle()
{
    // The lambda runs once. If it throws, the static stays uninitialised and the next call packs
    // again.
    static const std::filesystem::path path = [] {
        // Written beside the sources folder rather than inside it, so counting source files does
        // not see it.
        const std::filesystem::path output = Sources().Folder().parent_path() / "test.mstyle";
        const ProgramResult result = Sources().Pack(Sources().Definition(), output);
        if (result.exitCode != 0)
            throw std::runtime_error("tarnwick-pack style failed: " + result.err);
        return output;
    }();
    return path;
}

} // namespace test
