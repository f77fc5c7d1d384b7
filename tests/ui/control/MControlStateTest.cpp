/*
 * Tests saving and loading window and control state. A window writes its rectangle and maximised
 * state as XML attributes, and collapsable children write collapsed keys. Loaded rectangles are
 * checked against the work area. State files are written on hide and read at the first layout. The
 * fixture fixes the work area and its helpers build a window with automatic saving, save it into a
 * fresh ControlState root, and read attributes with "-" for a missing key. Further tests cover ids
 * that contain path parts, a child whose save throws, and a damaged file.
 */
#include "tests/ui/control/ControlTestSupport.h"

#include "foundation/app/MModule.h"
#include "foundation/core/MException.h"
#include "foundation/system/MFile.h"
#include "foundation/xml/MXMLItem.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace test;

namespace {

class MControlState : public UiTest {
protected:
    // The inclusive corners make a 1920 by 1040 work area, the size a too-large saved window is
    // cut to.
    MControlState() { windowSystem->workArea = MRect(0, 0, 1919, 1039); }

    // A shown window that keeps its state, with automatic saving.
    std::unique_ptr<MControl> StateWindow(const char* id)
    {
        // The window is 400 by 300 at (100, 50). The rectangle tests expect these values whenever
        // a saved rectangle is rejected.
        auto window = MakeWindow(id, MPoint(400, 300), MPoint(100, 50));
        window->SetAutoSaveState(true);
        return window;
    }
    static MXMLItem Saved(MControl* window)
    {
        MXMLItem root(MString("ControlState"));
        window->SaveState(root);
        return root;
    }
    static MString Attribute(MXMLItem& item, const char* name)
    {
        // The "-" default tells a missing key apart from a written "0" or "1".
        return item.GetAttribute(MString(name), "-");
    }
};

// A control that keeps nothing and cannot save.
class FailingControl : public MControl {
public:
    using MControl::MControl;
    // The throw happens while the parent window saves its children, which lets the test check what
    // a failed save leaves on disk.
    bool SaveState(MXMLItem&) override { throw MException(MString("disk full")); }
};

} // namespace

TEST_F(MControlState, MaximisedWindowKeepsItsRestoredRectangle)
{
    auto window = StateWindow("max");
    window->Show();
    window->MaximizeWindow();
    MXMLItem root = Saved(window.get());
    // Even while maximised, the saved rectangle is the one the window had before, at x 100 with
    // width 400.
    EXPECT_EQ(Attribute(root, "maximized").ToUTF8(), "1");
    EXPECT_EQ(Attribute(root, "windowposx").ToUTF8(), "100");
    EXPECT_EQ(Attribute(root, "windowsizex").ToUTF8(), "400");

    auto other = StateWindow("max2");
    other->LoadState(root);
    EXPECT_TRUE(other->IsMaximized());
    EXPECT_TRUE(other->GetFlag(MControl::FlagPositionRestored));
    EXPECT_EQ(other->GetPosition(), MPoint(100, 50)) << "the position is left alone";

    window->RestoreWindow();
    MXMLItem again = Saved(window.get());
    EXPECT_EQ(Attribute(again, "maximized").ToUTF8(), "-") << "the key is removed when not maximised";
}

TEST_F(MControlState, CollapsedKeyAndChildElements)
{
    auto window = StateWindow("tree");
    auto* panel = new MControl(window.get(), MString("panel"));
    panel->SetCollapsable(true);
    auto* twin1 = new MControl(window.get(), MString("twin"));
    auto* twin2 = new MControl(window.get(), MString("twin"));
    twin1->SetCollapsable(true);
    twin2->SetCollapsable(true);
    // Only the second twin is collapsed. Since both twins write into the one "twin" element, its
    // value comes from whichever writes last.
    twin2->SetFlag(MControl::FlagCollapsed, true);
    new MControl(window.get(), MString("silent"));
    auto* off = new MControl(window.get(), MString("off"));
    off->SetCollapsable(true);
    off->SetEnableSaveState(false);

    MXMLItem root = Saved(window.get());
    EXPECT_EQ(Attribute(*root.GetSubItem(MString("panel")), "collapsed").ToUTF8(), "0");
    EXPECT_EQ(root.GetChildCount(), 2) << "twins share one element; silent and excluded children have none";
    EXPECT_EQ(Attribute(*root.GetSubItem(MString("twin")), "collapsed").ToUTF8(), "1")
        << "the second twin wrote into the first one's element";
    EXPECT_EQ(root.FindSubItem(MString("silent")), nullptr);

    // A definition that collapses the panel, and a file without its key: expanded.
    panel->SetFlag(MControl::FlagCollapsed, true);
    // With the key gone, loading treats the panel as expanded and overrides the collapsed flag set
    // just above.
    root.GetSubItem(MString("panel"))->RemoveAttribute(MString("collapsed"));
    window->LoadState(root);
    EXPECT_FALSE(panel->IsCollapsed());
    EXPECT_TRUE(twin1->IsCollapsed() && twin2->IsCollapsed()) << "both twins read the shared element";
}

TEST_F(MControlState, SavedRectanglesAreCheckedAgainstTheWorkArea)
{
    struct Case {
        const char* what;
        int32_t x, y, width, height;
        bool restored;
        MPoint position;
        MPoint size;
    };
    // Against 1920 by 1040: -5000 lies outside and is rejected, keeping (100, 50) and (400, 300).
    // 3000 by 2000 at the origin is cut to the work area, but at (100, 100) it is rejected. x
    // 2147483000 plus 2000 passes the int32 range and is rejected. 1800 plus 400 passes the right
    // edge, so x moves to 1920 - 400 = 1520.
    const Case cases[] = {
        {"inside", 300, 200, 500, 400, true, MPoint(300, 200), MPoint(500, 400)},
        {"far left", -5000, 10, 500, 400, false, MPoint(100, 50), MPoint(400, 300)},
        {"too large", 0, 0, 3000, 2000, true, MPoint(0, 0), MPoint(1920, 1040)},
        {"too large and low", 100, 100, 3000, 2000, false, MPoint(100, 50), MPoint(400, 300)},
        {"overflowing numbers", 2147483000, 10, 2000, 400, false, MPoint(100, 50), MPoint(400, 300)},
        {"partly off the right", 1800, 100, 400, 300, true, MPoint(1520, 100), MPoint(400, 300)},
    };
    for (const Case& c : cases) {
        auto window = StateWindow("rect");
        window->Show();
        MXMLItem root(MString("ControlState"));
        root.SetAttribute(MString("windowposx"), c.x);
        root.SetAttribute(MString("windowposy"), c.y);
        root.SetAttribute(MString("windowsizex"), c.width);
        root.SetAttribute(MString("windowsizey"), c.height);
        window->LoadState(root);
        EXPECT_EQ(window->GetFlag(MControl::FlagPositionRestored), c.restored) << c.what;
        EXPECT_EQ(Text(window->GetPosition()), Text(c.position)) << c.what;
        EXPECT_EQ(Text(window->GetSize()), Text(c.size)) << c.what;
    }
}

TEST_F(MControlState, WindowWithoutPositionAndSizeKeysIsNotMoved)
{
    auto window = StateWindow("fixed");
    // With both flags off, SaveState writes no rectangle keys, and LoadState ignores the
    // windowposx added by hand below.
    window->SetFlag(MControl::FlagSaveWindowPos, false);
    window->SetFlag(MControl::FlagSaveWindowSize, false);
    window->Show();
    MXMLItem root = Saved(window.get());
    EXPECT_EQ(Attribute(root, "windowposx").ToUTF8(), "-");
    EXPECT_EQ(Attribute(root, "windowsizex").ToUTF8(), "-");
    root.SetAttribute(MString("windowposx"), 700);
    window->LoadState(root);
    EXPECT_EQ(window->GetPosition(), MPoint(100, 50));
}

TEST_F(MControlState, FilesAreWrittenOnHideAndReadAtTheFirstLayout)
{
    auto window = StateWindow("files");
    window->Show();
    // The corners are inclusive, so the window becomes 450 by 350. Hide is what writes the file.
    window->SetWindowRect(MRect(250, 150, 250 + 449, 150 + 349));
    window->Hide();
    const std::string path = window->GetStateFileName().ToUTF8();
    ASSERT_FALSE(path.empty());
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    // The file name is "Window_" followed by the id and ".winstate".
    EXPECT_EQ(std::filesystem::path(path).filename().string(), "Window_files.winstate");

    auto again = MakeWindow("files", MPoint(400, 300));
    again->SetAutoSaveState(true);
    again->SetMoveToScreenCenter(true);
    // The new window has the same id, so it reads the file during Show. Because the position is
    // restored, centring is skipped.
    again->Show();
    EXPECT_EQ(again->GetPosition(), MPoint(250, 150)) << "a restored position is not centred";
    EXPECT_EQ(again->GetSize(), MPoint(450, 350));
    EXPECT_TRUE(again->GetFlag(MControl::FlagStateLoaded));
}

TEST_F(MControlState, AfterResetStateNothingIsSaved)
{
    auto window = StateWindow("reset");
    auto* hidden = new MControl(window.get(), MString("hidden"));
    hidden->SetCollapsable(true);
    hidden->SetFlag(MControl::FlagCollapsed, true);
    hidden->SetVisibleFlag(false);
    window->Show();
    // ResetState clears what the window would save, so the later Hide writes no file.
    window->ResetState();
    EXPECT_TRUE(hidden->IsCollapsed()) << "a child that is not on screen keeps its state";
    window->Hide();
    EXPECT_FALSE(std::filesystem::exists(window->GetStateFileName().ToUTF8()));
}

TEST_F(MControlState, HostileIdsWriteNothing)
{
    // Ids with a slash, a backslash or parent parts give an empty file name. Both file calls then
    // return true, and the scan below finds no file named with "escape" under the system root.
    for (const char* id : {"../../escape", "a/b", "..\\escape"}) {
        auto window = StateWindow("hostile");
        window->SetId(MString(id));
        EXPECT_TRUE(window->GetStateFileName().IsEmpty()) << id;
        EXPECT_TRUE(window->SaveStateToFile()) << id;
        EXPECT_TRUE(window->LoadStateFromFile()) << id;
    }
    // Dots alone only make an odd file name in the data folder.
    auto dots = StateWindow("..");
    const std::filesystem::path dotsPath(dots->GetStateFileName().ToUTF8());
    // The name is "Window_" plus ".." plus ".winstate", so the file stays in the same folder as
    // the one for id "x".
    EXPECT_EQ(dotsPath.filename().string(), "Window_...winstate");
    EXPECT_EQ(dotsPath.parent_path(),
              std::filesystem::path(StateWindow("x")->GetStateFileName().ToUTF8()).parent_path());
    // The system root directory is read from the environment, and the scan walks it recursively.
    const std::filesystem::path root(std::getenv("TARNWICK_SYSTEM_ROOT"));
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        EXPECT_EQ(entry.path().filename().string().find("escape"), std::string::npos) << entry.path();
}

TEST_F(MControlState, AFailedSaveKeepsTheOldFile)
{
    auto window = StateWindow("keep");
    const std::string path = window->GetStateFileName().ToUTF8();
    {
        std::ofstream old(path);
        // The file content is written before the save, so the test can check it is still there
        // afterwards.
        old << "<ControlState windowposx=\"1\"/>";
    }
    new FailingControl(window.get(), MString("failing"));
    // The save reports true even though the child throws, and the file keeps its old content.
    EXPECT_TRUE(window->SaveStateToFile());
    std::ifstream in(path);
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "<ControlState windowposx=\"1\"/>");

    // Truncated XML makes LoadStateFromFile return false without throwing.
    std::ofstream(path) << "<ControlState";
    auto damaged = StateWindow("keep");
    EXPECT_FALSE(damaged->LoadStateFromFile()) << "a damaged file is dropped silently";
}
