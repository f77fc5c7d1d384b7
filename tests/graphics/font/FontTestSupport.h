#pragma once

#include "foundation/text/MString.h"
#include "graphics/font/MFont.h"
#include "graphics/font/MFontEngine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace test {

// The committed box fonts (see make_box_fonts.py): every glyph a box on a
// 100-unit grid in a 1000-unit em, so at 10 pixels letters advance 5 pixels
// ('i' 3, 'M' and 'W' 9), the ascender is 8, the descent 2, a line 10.
inline std::filesystem::path BoxFontFile(const std::string& name)
{
    return std::filesystem::path(TARNWICK_TEST_DATA) / "fonts" / name;
}

inline MString ToMString(const std::filesystem::path& path) { return MString::FromUTF8(path.string()); }

// The regular box face at a pixel size, opened from its file.
inline void OpenBoxFont(MFont& font, int pixels, const std::string& name = "TarnwickBox-Regular.ttf")
{
    MFontDescriptor file;
    file.SetPath(ToMString(BoxFontFile(name)));
    font.OpenFile(file);
    font.SetSize(-pixels, 0);
}

// The application module keeps the engine up for the whole run; so does
// every font test program (one registration per program).
class FontEngineEnvironment : public testing::Environment {
public:
    void SetUp() override { MInitFontEngine(); }
    void TearDown() override { MDoneFontEngine(); }
};
inline testing::Environment* const fontEngineEnvironment
    = testing::AddGlobalTestEnvironment(new FontEngineEnvironment);

} // namespace test
