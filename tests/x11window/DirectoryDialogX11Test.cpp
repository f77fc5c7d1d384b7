// The directory dialog as a real window on the X11 back-end (run under
// xvfb-run): an XTest double click opens a fixture directory, a click selects
// its child, and OK returns that path.
#include "controls/basic/MButton.h"
#include "controls/dialogs/MDirectoryDialog.h"
#include "controls/files/MDirectoryTreeControl.h"
#include "platform/window/Headless.h"
#include "tests/foundation/system/FileTestSupport.h"
#include "tests/support/Watchdog.h"
#include "tests/support/ui/FlatStyle.h"
// Its environment keeps the font engine up, which measuring the dialog needs.
#include "tests/graphics/font/FontTestSupport.h"
#include "ui/window/MModalAnswers.h"
#include "ui/window/MWindows.h"

// Before the X headers, whose macros clash with the test framework's names.
#include <gtest/gtest.h>

#include <X11/extensions/XTest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "tests/support/X11TestSupport.h"

namespace pw = platform::window;

namespace {

// The window manager with the flat style on the started back-end.
struct DirectoryScene {
    DirectoryScene()
    {
        MGetWindowsSwitches() = MWindowsSwitches();
        MGetWindowsSwitches().openGL = false;
        windows.CreateWindowSystem();
        windows.SetStyle(std::make_unique<test::FlatStyle>());
        MWindows::SetGlobal(&windows);
    }
    ~DirectoryScene()
    {
        MWindows::SetGlobal(nullptr);
        MGetWindowsSwitches() = MWindowsSwitches();
    }
    MWindows windows;
};

// Where the fixture directory's row and the OK button lie in the window, as the headless layer lays it out.
struct Geometry {
    MPoint directoryRow;
    int32_t rowHeight = 0;
    MPoint ok;
};

MPoint Centre(MControl* control) { return control->GetOriginInWindow() + MPoint(control->GetWidth() / 2, control->GetHeight() / 2); }

std::unique_ptr<MDirectoryDialog> MakeDialog(const test::SandboxDir& dir)
{
    auto dialog = std::make_unique<MDirectoryDialog>(MString("x11"), MString("Select directory"), dir[""]);
    dialog->SetAutoSaveState(false);
    return dialog;
}

Geometry HeadlessGeometry(const test::SandboxDir& dir)
{
    EXPECT_TRUE(pw::Initialize(pw::BackendKind::Headless));
    Geometry g;
    {
        DirectoryScene scene;
        auto dialog = MakeDialog(dir);
        MSetModalIdleHandler([&](MControl* window) {
            MDirectoryTreeControl* tree = dialog->GetTree();
            MRect row;
            if (tree->GetItemRect(tree->FindItem(MString("beta")), row) >= 0)
                g.directoryRow = tree->GetOriginInWindow() + MPoint(row.x1 + 40, (row.y1 + row.y2) / 2);
            g.rowHeight = tree->GetRowHeight();
            g.ok = Centre(dialog->GetButtonRow().ok);
            window->EndModal(int32_t(MModalValue::Cancel));
        });
        dialog->ShowModal(nullptr);
        MSetModalIdleHandler(nullptr);
    }
    pw::Shutdown();
    return g;
}

void ClickAt(Display* display, int x, int y, int clicks)
{
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    for (int i = 0; i < clicks; ++i) {
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
    }
    XSync(display, False);
}

TEST(DirectoryDialogX11, DoubleClickOpensClickSelectsOkReturnsThePath)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display";
    test::SandboxDir dir;
    std::filesystem::create_directories(dir.Path() / "alpha");
    std::filesystem::create_directories(dir.Path() / "beta" / "child");
    const Geometry g = HeadlessGeometry(dir);
    ASSERT_GT(g.rowHeight, 0);
    ASSERT_GT(g.directoryRow.y, 0);
    if (!pw::Initialize(pw::BackendKind::X11))
        GTEST_SKIP() << "no X display";
    test::Watchdog watchdog("the directory dialog on X11", std::chrono::seconds(30));
    {
        DirectoryScene scene;
        auto dialog = MakeDialog(dir);
        std::atomic<bool> shown {false};
        // The dialog runs its modal loop on this thread; the other connection clicks.
        std::thread user([&] {
            test::x11::Connection other;
            Window window = 0;
            for (int i = 0; i < 300 && !window; ++i) {
                window = other.FindByTitle("Select directory");
                if (!window)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            if (!window)
                return;
            shown = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the first paint
            int x = 0, y = 0;
            Window child = 0;
            XTranslateCoordinates(other.display, window, other.Root(), 0, 0, &x, &y, &child);
            ClickAt(other.display, x + g.directoryRow.x, y + g.directoryRow.y, 2);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            // Opened, the child is the row below.
            ClickAt(other.display, x + g.directoryRow.x + 14, y + g.directoryRow.y + g.rowHeight, 1);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            ClickAt(other.display, x + g.ok.x, y + g.ok.y, 1);
        });
        const int32_t result = dialog->ShowModal(nullptr);
        user.join();
        ASSERT_TRUE(shown) << "the dialog never appeared";
        EXPECT_EQ(result, int32_t(MModalValue::Ok));
        EXPECT_EQ(dialog->GetSelectedPath(), dir["beta/child"]);
    }
    pw::Shutdown();
}

} // namespace
