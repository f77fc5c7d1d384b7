// The style settings as the base style reads and writes them, and the
// colour-scheme presets of a style.
#include "foundation/containers/MList.h"
#include "foundation/xml/MXMLItem.h"
#include "graphics/bitmap/MBitmap.h"
#include "graphics/font/MFontEngine.h"
#include "presets/files/MPresetManagerBase.h"
#include "tests/support/ExceptionMessage.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/TempDir.h"
#include "tests/support/ui/UiTestSupport.h"
#include "tests/ui/style/PaintLog.h"
#include "tests/ui/style/StyleFixture.h"
#include "ui/style/MBaseStylePresetManager.h"
#include "ui/value/MContent.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using test::Hex;

namespace {

namespace fs = std::filesystem;

// The fixture definition's colours: what a style keeps when settings bring none.
const char* const DefinitionColors[4] = {"5A6A7FFF", "000000FF", "000000FF", "7F4C02FF"};

// Every test starts with the packed fixture style already loaded into a base style under test, and
// the destructor removes the colour-scheme file of the unnamed style so that presets written by
// one test never reach the next.
class StyleSettingsTest : public test::UiTest {
protected:
    StyleSettingsTest()
    {
        // Started before the style file, which carries a font among its sources, is loaded.
        MInitFontEngine();
        test::LoadStyleFile(base, test::PackedStyle());
    }
    // std::filesystem::remove simply returns false when the file is absent, so tests that wrote no
    // presets are fine.
    ~StyleSettingsTest() override { fs::remove(PresetFile()); }

    // The colour-scheme presets of the style without a name ("StyleSettings_presets.xml").
    fs::path PresetFile()
    {
        MBaseStylePresetManager presets;
        // The empty name yields the file the base style under test reads its schemes from, which
        // the first test relies on when it expects scheme colours.
        presets.SetStyleName(MString());
        return fs::path(presets.GetPresetFilePath().ToUTF8());
    }
    // Named presets P0, P1, ... with the main colours 101010FF, 202020FF, ...
    // and "InvertColors" alternating from 0; compressed as the preset window stores them.
    void WritePresets(int count, bool compressed = false)
    {
        // Only three colours exist, so every caller passes a count of at most 3.
        const char* const colors[3] = {"101010FF", "202020FF", "303030FF"};
        std::string text = "<?xml version=\"1.0\"?><StyleSettings_presets>";
        // A count of 2, for example, writes P0 with 101010FF and InvertColors 0, then P1 with
        // 202020FF and InvertColors 1.
        for (int i = 0; i < count; ++i)
            text += std::string("<preset name=\"P") + std::to_string(i) + "\" MainColor0=\"" + colors[i]
                + "\" InvertColors=\"" + std::to_string(i % 2) + "\"/>";
        text += "</StyleSettings_presets>";
        // The preset folder may not exist yet, and writing the file needs it.
        fs::create_directories(PresetFile().parent_path());
        test::WriteFile(PresetFile(), text);
        if (compressed) {
            const MString path = MString::FromUTF8(PresetFile().string());
            MXMLItem document;
            document.LoadFromFile(path);
            // CompressPresets returns how many presets it compressed, so all of them must be; a
            // failing ASSERT here ends only this helper, not the calling test.
            ASSERT_EQ(MPresetManagerBase::CompressPresets(document), count);
            document.SaveToFile(path, false, MString("utf-8"));
        }
    }
    // LoadSettings is always followed by ParseStyle, the same order every test here uses before it
    // reads colours or size factors.
    void Load(const std::vector<std::pair<const char*, const char*>>& attributes)
    {
        MXMLItem settings(MString("StyleConfiguration"));
        for (const auto& [name, value] : attributes)
            settings.SetAttribute(MString(name), MString(value));
        base.LoadSettings(settings);
        base.ParseStyle(nullptr);
    }

    test::BaseStyleUnderTest base;
};

TEST_F(StyleSettingsTest, LoadTakesColoursFromTheSettingsOrTheColourSchemeOrTheDefinition)
{
    // presets is how many presets to write, with 0 meaning no file at all; color0, invert and
    // resizeX are what the style should report afterwards.
    struct Case {
        const char* what;
        int presets;
        std::vector<std::pair<const char*, const char*>> settings;
        const char* color0;
        int invert;
        double resizeX;
        bool compressed = false;
    };
    // Worked readings: "1x" and "1st" count as 1, so scheme 1 is P1 (202020FF, InvertColors 1 % 2
    // = 1); "yes" and "on" count as 0, so the definition colours stay; ResizeX clamps to the size
    // steps, 40 and 1e999 giving 2.5, while -3 and "nan" give 0.8. With SetDefaultColors the given
    // colours are ignored but ResizeX still applies; without it, the given colours win over
    // ColorScheme.
    const std::vector<Case> cases = {
        {"default colours without a scheme ignore the given ones", 3,
         {{"SetDefaultColors", "1"}, {"MainColor0", "FF0000FF"}, {"InvertColors", "1"}, {"ResizeX", "1.2"}},
         DefinitionColors[0], 0, 1.2},
        {"scheme 2 of three presets", 3, {{"SetDefaultColors", "1"}, {"ColorScheme", "2"}}, "303030FF", 0, 1.0},
        {"scheme 2 of two presets changes nothing", 2, {{"SetDefaultColors", "1"}, {"ColorScheme", "2"}},
         DefinitionColors[0], 0, 1.0},
        {"scheme without a preset file", 0, {{"SetDefaultColors", "1"}, {"ColorScheme", "0"}}, DefinitionColors[0],
         0, 1.0},
        {"given colours and inversion", 3,
         {{"MainColor0", "FF000080"}, {"InvertColors", "1"}, {"ColorScheme", "1"}}, "FF000080", 1, 1.0},
        {"texts read as their leading number", 3,
         {{"SetDefaultColors", "1x"}, {"ColorScheme", "1st"}, {"ResizeX", "1.4 wide"}}, "202020FF", 1, 1.4},
        {"a text without a number is 0", 3, {{"SetDefaultColors", "yes"}, {"InvertColors", "on"}},
         DefinitionColors[0], 0, 1.0},
        {"a factor beyond the last size step is the last", 3, {{"ResizeX", "40"}}, DefinitionColors[0], 0,
         2.5},
        {"an endless factor is the last size step", 3, {{"ResizeX", "1e999"}}, DefinitionColors[0], 0, 2.5},
        {"a factor below the first size step is the first", 3, {{"ResizeX", "-3"}}, DefinitionColors[0], 0,
         0.8},
        {"a factor without a number is 0, so the first size step", 3, {{"ResizeX", "nan"}},
         DefinitionColors[0], 0, 0.8},
        {"scheme 1 of three compressed presets", 3, {{"SetDefaultColors", "1"}, {"ColorScheme", "1"}}, "202020FF",
         1, 1.0, true},
    };
    // The style is reloaded and the preset file removed for each case, so no colours or presets
    // carry over from an earlier case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::LoadStyleFile(base, test::PackedStyle());
        fs::remove(PresetFile());
        if (c.presets > 0)
            WritePresets(c.presets, c.compressed);
        Load(c.settings);
        EXPECT_EQ(Hex(base.GetMainColor(0)), c.color0);
        // Presets only set MainColor0, so colours 1 to 3 keep the definition's in every case.
        for (int i = 1; i < 4; ++i)
            EXPECT_EQ(Hex(base.GetMainColor(i)), DefinitionColors[i]) << i;
        EXPECT_EQ(base.GetInvertColors(), c.invert);
        EXPECT_DOUBLE_EQ(base.GetResizeX(), c.resizeX);
    }
}

TEST_F(StyleSettingsTest, SaveWritesTheSchemeOnlyWhenNotZeroAndReadsBackTheSameColours)
{
    // With no settings loaded, neither attribute is written.
    base.ParseStyle(nullptr);
    MXMLItem plain;
    base.SaveSettings(plain);
    EXPECT_FALSE(plain.HasAttribute(MString("ColorScheme")));
    EXPECT_FALSE(plain.HasAttribute(MString("SetDefaultColors")));

    // Colours changed and a scheme chosen: the file carries the colours themselves.
    WritePresets(3);
    // There is no SetDefaultColors, so the given colours apply while the scheme number is still
    // kept for saving.
    Load({{"MainColor1", "11223344"}, {"InvertColors", "1"}, {"ColorScheme", "2"}, {"ResizeY", "1.6"}});
    MXMLItem saved(MString("StyleConfiguration"));
    base.SaveSettings(saved);
    EXPECT_EQ(saved.GetAttribute(MString("ColorScheme"), 0), 2);
    test::TempDir dir;
    const fs::path file = dir.Path() / "StyleSettings.cfg";
    saved.SaveToFile(MString::FromUTF8(file.string()), false, MString("utf-8"));

    // A second style reading the saved file must end with the same four colours, inversion and
    // vertical factor.
    test::BaseStyleUnderTest fresh;
    test::LoadStyleFile(fresh, test::PackedStyle());
    MXMLItem read;
    read.LoadFromFile(MString::FromUTF8(file.string()));
    fresh.LoadSettings(read);
    fresh.ParseStyle(nullptr);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Hex(fresh.GetMainColor(i)), Hex(base.GetMainColor(i))) << i;
    EXPECT_EQ(Hex(fresh.GetMainColor(1)), "11223344");
    EXPECT_EQ(fresh.GetInvertColors(), 1);
    EXPECT_DOUBLE_EQ(fresh.GetResizeY(), 1.6);
}

TEST_F(StyleSettingsTest, PresetsStoreAndLoadTheFourColoursAndTheSwitch)
{
    base.ParseStyle(nullptr);
    MBaseStylePresetManager presets;
    presets.SetOwnerStyle(&base);
    MXMLItem preset(MString("preset"));
    // Storing copies all four current colours and the inversion switch into the preset element.
    ASSERT_TRUE(presets.StorePreset(&preset));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(preset.GetAttribute("MainColor" + MString::FromInt64(i)).ToUTF8(), DefinitionColors[i]);
    EXPECT_EQ(preset.GetAttribute(MString("InvertColors"), -1), 0);

    // Colours the preset leaves out keep the style's; the switch falls to 0.
    base.SetInvertColors(1);
    MXMLItem partial(MString("preset"));
    partial.SetAttribute(MString("MainColor3"), MString("01020304"));
    ASSERT_TRUE(presets.LoadPreset(&partial, 0));
    EXPECT_EQ(Hex(base.GetMainColor(3)), "01020304");
    EXPECT_EQ(Hex(base.GetEffectiveMainColor(3)), "01020304");
    EXPECT_EQ(Hex(base.GetMainColor(0)), DefinitionColors[0]);
    EXPECT_EQ(base.GetInvertColors(), 0);
}

TEST_F(StyleSettingsTest, PresetIdFollowsTheStyleName)
{
    MBaseStylePresetManager presets;
    // The file name is "StyleSettings_" followed by the style name and "presets.xml".
    EXPECT_EQ(presets.GetId().ToUTF8(), "StyleSettings");
    presets.SetStyleName(MString("Dark"));
    EXPECT_EQ(presets.GetPresetFileName().ToUTF8(), "StyleSettings_Darkpresets.xml");
}

TEST_F(StyleSettingsTest, PreviewIsFourCellsOwnedByTheContentAndSurvivesCopies)
{
    // The preview is four 24 x 24 cells side by side, 96 x 24 in all, cell n taking x from 24 * n
    // to 24 * n + 23.
    base.ParseStyle(nullptr);
    MBaseStylePresetManager presets;
    presets.SetOwnerStyle(&base);
    MXMLItem preset(MString("preset"));
    preset.SetAttribute(MString("MainColor0"), MString("FF000080"));
    preset.SetAttribute(MString("MainColor3"), MString("0000FFFF"));
    MList<MContent> list;
    {
        MContent content;
        ASSERT_TRUE(presets.GetPresetPreview(&preset, content));
        list.Add(content);
    }
    // The content that made it is gone: the copy in the list still shows the bitmap.
    const auto* bitmap = static_cast<const MBitmap*>(list.GetItem(0).GetData().image);
    ASSERT_NE(bitmap, nullptr);
    ASSERT_EQ(bitmap->GetWidth(), 96);
    ASSERT_EQ(bitmap->GetHeight(), 24);
    // The four corners of cell 0 all carry MainColor0.
    for (int y : {0, 23})
        for (int x : {0, 23}) {
            const MColor p = bitmap->GetPixel(x, y);
            EXPECT_EQ(Hex(p), "FF000080") << x << "," << y;
        }
    // A missing colour is the colour of an empty text.
    EXPECT_EQ(Hex(bitmap->GetPixel(24, 0)), Hex(MColor::FromString(MString())));
    // Pixel (95, 23) is the last one of cell 3.
    EXPECT_EQ(Hex(bitmap->GetPixel(95, 23)), "0000FFFF");
}

TEST_F(StyleSettingsTest, EntriesAndPositionsCountTheTopLevelPresetsDecoded)
{
    base.ParseStyle(nullptr);
    MBaseStylePresetManager presets;
    presets.SetOwnerStyle(&base);
    presets.SetStyleName(MString());
    MXMLItem missing;
    // With no file, loading fails and the document gets no children.
    EXPECT_FALSE(presets.LoadPresetDocument(missing));
    EXPECT_EQ(missing.GetChildCount(), 0);

    WritePresets(3, true);
    MXMLItem document;
    ASSERT_TRUE(presets.LoadPresetDocument(document));
    // The presets of a folder are not top-level presets.
    new MXMLItem(new MXMLItem(document, MString("Directory")), MString("preset"));
    std::vector<MContent> entries;
    // The last argument caps the number of entries: 10 over three top-level presets gives 3, while
    // 2 gives only P0 and P1.
    presets.FillPresetEntries(document, entries, 10);
    EXPECT_EQ(entries.size(), 3u);
    entries.clear();
    presets.FillPresetEntries(document, entries, 2);
    ASSERT_EQ(entries.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(entries[size_t(i)].GetText().ToUTF8(), "P" + std::to_string(i));
        const auto* bitmap = static_cast<const MBitmap*>(entries[size_t(i)].GetData().image);
        ASSERT_NE(bitmap, nullptr);
        // Pixel (0, 0) lies in the first cell of each preview, so it carries that preset's
        // MainColor0.
        EXPECT_EQ(Hex(bitmap->GetPixel(0, 0)), i == 0 ? "101010FF" : "202020FF");
    }
    EXPECT_EQ(MBaseStylePresetManagerBase::GetPresetAt(document, 2).GetAttribute(MString("name")).ToUTF8(),
              "P2");
    // Position 3 would be the nested preset, which is not counted, so the lookup throws.
    EXPECT_EQ(test::ExceptionMessage([&] { MBaseStylePresetManagerBase::GetPresetAt(document, 3); }),
              "Preset hasn't been found.");
}

} // namespace
