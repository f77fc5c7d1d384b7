#pragma once

#include "tests/ui/style/StyleFixture.h"
#include "ui/style/MTexturedStyle.h"

#include <filesystem>
#include <string>

namespace test {

// Colours of the fixture textures. "nine" is 9 x 9 of nine 3 x 3 patches, patch
// p = row * 3 + column in NinePatch(p); "small" 4 x 4 and "large" 12 x 12 are
// plain; "frames" is 4 x 12, three 4 x 4 frames in FrameColor(0 ... 2); "mark"
// is 5 x 3; "knob" 40 x 40; "strip" 10 x 8.
MColor NinePatch(int32_t p);
MColor FrameColor(int32_t k);
inline const MColor SmallColor(0, 0, 255, 255);
inline const MColor LargeColor(0, 255, 0, 255);
inline const MColor MarkColor(255, 255, 0, 255);

// The fixture definition's sources with the textures added, packed once per process.
const std::filesystem::path& TexturedStyleFile();
// A style file whose definition holds the elements and the required ones, packed once per text.
const std::filesystem::path& CompleteStyleFile(const std::string& elements = std::string());
// The elements that every parse needs (caption heights, arrow sizes, the check
// masks); elements given before them are found first.
const char* RequiredElements();
// Adds the elements (XML text, no root) and the required ones to the definition root.
void AddElements(MXMLItem& root, const std::string& elements);

// A style loaded from the fixture file, parsed with extra elements.
class TexturedStyleUnderTest : public MTexturedStyle {
public:
    TexturedStyleUnderTest();
    void Parse(const std::string& elements);
    MPoint DefaultSize(MControlType type) const { return defaultSizes_[int32_t(type)]; }
    MPoint MinimalSize(MControlType type) const { return minimalSizes_[int32_t(type)]; }
    MPoint LayoutBorder(MControlType type) const { return defaultLayoutBorders_[int32_t(type)]; }
};

} // namespace test
