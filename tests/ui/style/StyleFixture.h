#pragma once

#include "foundation/streams/MStdFileStream.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"
#include "tests/support/ui/UiTestSupport.h"
#include "ui/style/MParseOnlyStyle.h"

#include <filesystem>
#include <functional>
#include <string>

namespace test {

// Writes a PNG image of the size whose pixels the function gives.
void WritePNG(const std::filesystem::path& path, int32_t width, int32_t height,
              const std::function<MColor(int32_t, int32_t)>& pixel);

// A base style with plain numbers for what the textured style adds: caption
// heights 10, 16 and 20 (one more with window borders), borders (2, 3) of
// kind 0 and (4, 5) of kind 1.
class BaseStyleUnderTest : public MParseOnlyStyle {
public:
    int32_t GetCaptionHeight(int32_t, int32_t captionType, bool useWindowBorders) override
    {
        static constexpr int32_t heights[] = {0, 10, 16, 20};
        return heights[captionType] + (useWindowBorders ? 1 : 0);
    }
    MPoint GetControlBorders(int32_t, int32_t kind) override
    {
        return kind == 0 ? MPoint(2, 3) : MPoint(4, 5);
    }
};

// The item sources of the test style, written once per suite: the fourteen
// cursors, a TGA and a JPEG bitmap, icon masks at sizes 10 and 13 (a corrupt
// one among them) and a font file.
class StyleSources {
public:
    StyleSources();
    const std::filesystem::path& Folder() const { return folder_; }
    std::filesystem::path Definition() const;
    // Packs the definition with the sources; the tool's exit code and the output path.
    ProgramResult Pack(const std::filesystem::path& definition, const std::filesystem::path& output) const;

private:
    TempDir dir_;
    std::filesystem::path folder_;
};

// The style file packed from the fixture definition, made once per process.
const std::filesystem::path& PackedStyle();
const StyleSources& Sources();

// Writes the style's colour-scheme file (StyleSettings_<style>presets.xml) with the
// presets (XML elements), stored compressed as the preset window stores named ones
// when asked; the preset at the position "damaged" then gets a byte of its data changed.
void WriteColorSchemes(const std::string& style, const std::string& presets, bool compressed,
                       int32_t damaged = -1);

inline void LoadStyleFile(MBaseStyle& style, const std::filesystem::path& path)
{
    MStdFileStream file(MString::FromUTF8(path.string()), MStdFileStream::ModeRead);
    style.LoadResources(file);
}

} // namespace test
