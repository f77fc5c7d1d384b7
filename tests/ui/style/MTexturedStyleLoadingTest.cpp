#include "foundation/resources/MResourceLibrary.h"
#include "foundation/xml/MXMLItem.h"
#include "tests/support/ExceptionMessage.h"
#include "tests/support/TempDir.h"
#include "tests/support/ui/RecordingWindowSystem.h"
#include "tests/ui/style/TexturedStyleFixture.h"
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
    MTexturedStyleLoadingTest() : folder(dir.Path() / "styles")
    {
        fs::create_directories(folder);
        style.SetStylesDirectory(MString::FromUTF8(folder.string()));
    }

    void AddStyle(const std::string& fileName) { fs::copy_file(test::TexturedStyleFile(), folder / fileName); }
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

    test::TempDir dir;
    fs::path folder;
    MTexturedStyle style;
};

TEST_F(MTexturedStyleLoadingTest, EmptyFolderHasNoStyles)
{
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
    EXPECT_EQ(Load(), "Minimalistic");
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
    EXPECT_EQ(Load("Missing"), "Wide");
}

// With a window manager the entries compare with the primary screen's whole
// rectangle, not with its work area.
TEST_F(MTexturedStyleLoadingTest, DefaultEntriesCompareWithThePrimaryScreen)
{
    AddStyle("Screen.mstyle");
    AddStyle("WorkArea.mstyle");
    MWindows windows;
    auto system = std::make_unique<test::RecordingWindowSystem>();
    system->screen = MRect(0, 0, 1279, 1023);
    system->workArea = MRect(0, 0, 1279, 983);
    windows.SetWindowSystem(std::move(system));
    MWindows::SetGlobal(&windows);
    Settings(R"(<Default>Screen</Default><Default MaxY="1000">WorkArea</Default>)");
    EXPECT_EQ(Load("Missing"), "Screen") << "1024 rows are more than 1000, though 984 of them are free";
    MWindows::SetGlobal(nullptr);
}

TEST_F(MTexturedStyleLoadingTest, NamesLeavingTheFolderAndBadFilesFallThrough)
{
    fs::copy_file(test::TexturedStyleFile(), dir.Path() / "Escaped.mstyle");
    AddStyle("Plain.mrf");
    AddStyle("Zeta.mstyle");
    Settings("<Default>../Escaped</Default>");
    EXPECT_EQ(Load("../Escaped"), "Zeta") << "names that leave the folder are skipped like missing files";
    test::WriteFile(folder / "Broken.mstyle", "not a style");
    EXPECT_EQ(test::ExceptionMessage([&] { Load("../Escaped"); }), "Resource library file is corrupt.")
        << "the first listed file is loaded as it is";
}

TEST_F(MTexturedStyleLoadingTest, FirstStyleFileThenFirstResourceFile)
{
    AddStyle("Plain.mrf");
    AddStyle("Beta.mstyle");
    AddStyle("Alpha.mstyle");
    test::WriteFile(folder / "Broken.mstyle", "not a style");
    EXPECT_EQ(Load("Broken"), "Alpha") << "a corrupt named style is skipped";
    fs::remove(folder / "Alpha.mstyle");
    fs::remove(folder / "Beta.mstyle");
    fs::remove(folder / "Broken.mstyle");
    EXPECT_EQ(Load(), "Plain");
}

TEST_F(MTexturedStyleLoadingTest, FailureKeepsThePreviousLibrary)
{
    AddStyle("Only.mstyle");
    EXPECT_EQ(Load(), "Only");
    MResourceLibrary* before = &style.GetResources();
    fs::remove(folder / "Only.mstyle");
    EXPECT_EQ(test::ExceptionMessage([&] { Load(); }), "No styles are available. Please reinstall the software.");
    EXPECT_EQ(&style.GetResources(), before);
}

TEST_F(MTexturedStyleLoadingTest, SaveSettingsWritesTheStyleName)
{
    AddStyle("Only.mstyle");
    Load();
    MXMLItem settings;
    style.SaveSettings(settings);
    EXPECT_EQ(settings.GetAttribute(MString("Style"), MString()).ToUTF8(), "Only");
}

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
    EXPECT_DOUBLE_EQ(MGetSizeStepFactor(8), 2.5);
    EXPECT_DOUBLE_EQ(MGetSizeStepFactor(0), 0.8);
    EXPECT_DOUBLE_EQ(MBoundSizeFactor(std::numeric_limits<double>::quiet_NaN()), 1.0);
    EXPECT_DOUBLE_EQ(MBoundSizeFactor(3.0), 2.5);
    EXPECT_DOUBLE_EQ(MBoundSizeFactor(0.5), 0.8);
}

} // namespace
