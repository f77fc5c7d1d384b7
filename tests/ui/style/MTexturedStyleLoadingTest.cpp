/*
 * Tests how MTexturedStyle picks and loads a style file from a styles folder inside a temporary
 * directory, plus the size-step helpers. The fixture copies one fixture style file under different
 * names, so the loaded style's name shows which file was picked. Settings writes settings.xml with
 * its Default entries, and Load passes an optional "Style" attribute to LoadSettings. The tests
 * cover the chosen name against missing, escaping and corrupt files, screen-size limits on Default
 * entries, and that a failed load keeps the previous library and its attributes.
 */
#include "foundation/resources/MResourceLibrary.h"
#include "foundation/xml/MXMLItem.h"
#include "tests/support/ExceptionMessage.h"
#include "tests/support/TempDir.h"
#include "tests/support/ui/RecordingWindowSystem.h"
#include "tests/ui/style/StyleFixture.h"
#include "tests/ui/style/TexturedStyleFixture.h"
#include "ui/style/MBaseStylePresetManager.h"
#include "ui/window/MWindows.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace {

namespace fs = std::filesystem;

// A styles folder "styles" in a temporary folder; the chosen style's name
// tells which file was loaded.
class MTexturedStyleLoadingTest : public testing::Test {
protected:
    // Member order matters: dir is declared before folder, so dir.Path() is ready when folder is
    // initialised.
    MTexturedStyleLoadingTest() : folder(dir.Path() / "styles")
    {
        // The folder must exist before SetStylesDirectory points the style at it.
        fs::create_directories(folder);
        style.SetStylesDirectory(MString::FromUTF8(folder.string()));
    }

    // Copies the one valid fixture style under a new file name. copy_file throws when the target
    // already exists.
    void AddStyle(const std::string& fileName) { fs::copy_file(test::TexturedStyleFile(), folder / fileName); }
    // Writes settings.xml fresh each time, replacing any earlier content.
    void Settings(const std::string& entries)
    {
        test::WriteFile(folder / "settings.xml", "<?xml version=\"1.0\"?><settings>" + entries + "</settings>");
    }
    // Loads with the settings' "Style" (none when null) and answers the chosen name.
    std::string Load(const char* styleAttribute = nullptr)
    {
        MXMLItem settings;
        if (styleAttribute)
            settings.SetAttribute(MString("Style"), MString(styleAttribute));
        style.LoadSettings(settings);
        return style.GetCurrentStyleName().ToUTF8();
    }

    // Deletes the colour scheme file that the preset manager links to the given style name, so a
    // later case does not find a scheme left over by an earlier one.
    static void RemoveColorSchemes(const char* name)
    {
        MBaseStylePresetManager presets;
        presets.SetStyleName(MString(name));
        fs::remove(fs::path(presets.GetPresetFilePath().ToUTF8()));
    }

    test::TempDir dir;
    fs::path folder;
    MTexturedStyle style;
};

TEST_F(MTexturedStyleLoadingTest, EmptyFolderHasNoStyles)
{
    // The error is thrown even when a Default entry names a style, if no style file exists.
    EXPECT_EQ(test::ExceptionMessage([&] { Load(); }), "No styles are available. Please reinstall the software.");
    Settings("<Default>Gone</Default>");
    EXPECT_EQ(test::ExceptionMessage([&] { Load("Gone"); }),
              "No styles are available. Please reinstall the software.");
}

TEST_F(MTexturedStyleLoadingTest, WithoutStyleTheDefaultNameIsPreferred)
{
    AddStyle("Minimalistic.mstyle");
    AddStyle("Other.mstyle");
    Settings("<Default>Other</Default>");
    // With no Style setting the file named Minimalistic is chosen over the Default entry "Other".
    EXPECT_EQ(Load(), "Minimalistic");
    // A Style naming an existing file takes precedence.
    EXPECT_EQ(Load("Other"), "Other");
    EXPECT_FALSE(style.GetResources().IsEmpty());
}

TEST_F(MTexturedStyleLoadingTest, LastAdmittingDefaultEntryWins)
{
    AddStyle("Small.mstyle");
    AddStyle("Large.mstyle");
    AddStyle("Wide.mstyle");
    // The assumed screen is 1024 x 748 without a window manager.
    Settings(R"(<Default MaxX="2000" MaxY="2000">Large</Default><Default MaxX="1024">Wide</Default>
                <Default MaxX="1000">Small</Default><Default MaxY="700">Small</Default>)");
    // "Missing" has no file, so the Default entries decide. On 1024 x 748, Large (limits 2000) and
    // Wide (MaxX 1024) are admitted. Small is rejected once for 1024 > 1000 and once for 748 >
    // 700, so Wide is the last one admitted.
    EXPECT_EQ(Load("Missing"), "Wide");
}

// With a window manager the entries compare with the primary screen's whole
// rectangle, not with its work area.
TEST_F(MTexturedStyleLoadingTest, DefaultEntriesCompareWithThePrimaryScreen)
{
    AddStyle("Screen.mstyle");
    AddStyle("WorkArea.mstyle");
    MWindows windows;
    // The recording system gives a 1280 x 1024 screen with a work area only 984 rows high.
    auto system = std::make_unique<test::RecordingWindowSystem>();
    system->screen = MRect(0, 0, 1279, 1023);
    system->workArea = MRect(0, 0, 1279, 983);
    windows.SetWindowSystem(std::move(system));
    MWindows::SetGlobal(&windows);
    Settings(R"(<Default>Screen</Default><Default MaxY="1000">WorkArea</Default>)");
    EXPECT_EQ(Load("Missing"), "Screen") << "1024 rows are more than 1000, though 984 of them are free";
    // The global is reset after the checks; EXPECT does not abort the test, so the reset always
    // runs.
    MWindows::SetGlobal(nullptr);
}

TEST_F(MTexturedStyleLoadingTest, NamesLeavingTheFolderAndBadFilesFallThrough)
{
    // The copy lies beside the styles folder, reachable only through "../".
    fs::copy_file(test::TexturedStyleFile(), dir.Path() / "Escaped.mstyle");
    AddStyle("Plain.mrf");
    AddStyle("Zeta.mstyle");
    Settings("<Default>../Escaped</Default>");
    // Neither the Style name nor the Default entry may load the file outside the folder, so the
    // first style file in the folder is used.
    EXPECT_EQ(Load("../Escaped"), "Zeta") << "names that leave the folder are skipped like missing files";
    // Broken is listed before Zeta and cannot be loaded as a library.
    test::WriteFile(folder / "Broken.mstyle", "not a style");
    EXPECT_EQ(Load("../Escaped"), "Zeta") << "a damaged first file does not hide the styles after it";
    fs::remove(folder / "Zeta.mstyle");
    // Zeta is gone but Broken.mstyle remains. The expected error is Broken's, even though
    // Plain.mrf holds a valid copy of the style.
    EXPECT_EQ(test::ExceptionMessage([&] { Load("../Escaped"); }), "Resource library file is corrupt.")
        << "where none loads, the first file's failure";
}

TEST_F(MTexturedStyleLoadingTest, FirstStyleFileThenFirstResourceFile)
{
    AddStyle("Plain.mrf");
    AddStyle("Beta.mstyle");
    AddStyle("Alpha.mstyle");
    test::WriteFile(folder / "Broken.mstyle", "not a style");
    // The named style is corrupt, so the alphabetically first .mstyle is loaded, Alpha before
    // Beta.
    EXPECT_EQ(Load("Broken"), "Alpha") << "a corrupt named style is skipped";
    fs::remove(folder / "Alpha.mstyle");
    fs::remove(folder / "Beta.mstyle");
    fs::remove(folder / "Broken.mstyle");
    // With no .mstyle left the .mrf file is loaded, and its name is reported without the
    // extension.
    EXPECT_EQ(Load(), "Plain");
}

// A load that fails leaves the library and the settings written into it as they were.
TEST_F(MTexturedStyleLoadingTest, FailureKeepsThePreviousLibraryAndSettings)
{
    // One case per way a reload can fail after a successful load.
    struct Case {
        const char* what;
        bool removeStyle;
        bool damagedScheme;
        const char* message;
    };
    const Case cases[] = {
        {"no style file left", true, false, "No styles are available. Please reinstall the software."},
        {"a colour scheme that cannot be decoded", false, true,
         "Source compressed stream has invalid content."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each iteration adds the file again; the removal at the end of the loop keeps copy_file
        // from throwing.
        AddStyle("Only.mstyle");
        MXMLItem settings;
        settings.SetAttribute(MString("Style"), MString("Only"));
        settings.SetAttribute(MString("ResizeX"), MString("1.4"));
        // The successful load stores ResizeX 1.4 in the library, which is the value the failed
        // reload must not replace.
        style.LoadSettings(settings);
        MResourceLibrary* before = &style.GetResources();
        if (c.removeStyle)
            fs::remove(folder / "Only.mstyle");
        if (c.damagedScheme)
            test::WriteColorSchemes("Only", "<preset name=\"Red\" MainColor0=\"FF0000FF\"/>", true, 0);
        // These new settings would change ResizeX and apply colour scheme 0, if the reload
        // succeeded.
        settings.SetAttribute(MString("ResizeX"), MString("2"));
        settings.SetAttribute(MString("SetDefaultColors"), MString("1"));
        settings.SetAttribute(MString("ColorScheme"), MString("0"));
        EXPECT_EQ(test::ExceptionMessage([&] { style.LoadSettings(settings); }), c.message);
        // The same library object must still be in place, checked by address.
        EXPECT_EQ(&style.GetResources(), before);
        EXPECT_DOUBLE_EQ(style.GetResources().GetAttribute(MString("ResizeX"), 0.0), 1.4);
        // Cleanup runs whether or not the expectations passed, so the next case starts with an
        // empty folder and no schemes.
        fs::remove(folder / "Only.mstyle");
        RemoveColorSchemes("Only");
    }
}

TEST_F(MTexturedStyleLoadingTest, SaveSettingsWritesTheStyleName)
{
    // Load without a Style setting picks the only file present.
    AddStyle("Only.mstyle");
    Load();
    MXMLItem settings;
    style.SaveSettings(settings);
    EXPECT_EQ(settings.GetAttribute(MString("Style"), MString()).ToUTF8(), "Only");
}

// Cases pair a size factor with its expected step. 1.0 gives 2, and the ends 0.8 and 2.5 give 0
// and 8. A factor just above 0.8 (0.805) already gives 1. Out-of-range, infinite, NaN and huge
// inputs must still return a valid step. Note that 3.0 and +infinity give 2, not 8, while 0.5 and
// -infinity give 0.
TEST(MStyleSizeSteps, StepsAndFactors)
{
    const struct {
        double factor;
        int32_t step;
    } cases[] = {{1.0, 2},
                 {0.85, 1},
                 {3.0, 2},
                 {0.5, 0},
                 {0.8, 0},
                 {0.805, 1},
                 {2.5, 8},
                 {1.195, 3},
                 {std::numeric_limits<double>::infinity(), 2},
                 {-std::numeric_limits<double>::infinity(), 0},
                 {std::numeric_limits<double>::quiet_NaN(), 2},
                 {1e300, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(MGetSizeStep(c.factor), c.step) << c.factor;
    // MGetSizeStepFactor returns the factors at the two ends of the step range.
    EXPECT_DOUBLE_EQ(MGetSizeStepFactor(8), 2.5);
    EXPECT_DOUBLE_EQ(MGetSizeStepFactor(0), 0.8);
    // MBoundSizeFactor clamps to 0.8 to 2.5 and turns NaN into 1.0.
    EXPECT_DOUBLE_EQ(MBoundSizeFactor(std::numeric_limits<double>::quiet_NaN()), 1.0);
    EXPECT_DOUBLE_EQ(MBoundSizeFactor(3.0), 2.5);
    EXPECT_DOUBLE_EQ(MBoundSizeFactor(0.5), 0.8);
}

} // namespace
