// The file dialog as a real window on the X11 back-end (run under xvfb-run):
// an XTest drag moves the splitter bar under the pointer grab of the press,
// then a new file name typed into the file-name field and Return end the
// dialog with the joined path.
#include "controls/dialogs/MFileDialog.h"
#include "controls/edit/MEdit.h"
#include "controls/files/MFileSelector.h"
#include "controls/scrolling/MSplitter.h"
#include "foundation/events/MEvent.h"
#include "platform/window/Headless.h"
#include "platform/window/WindowSystem.h"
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
#include <X11/keysym.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "tests/support/X11TestSupport.h"

namespace pw = platform::window;

namespace {

// The OK button's click is posted; the application's module timer delivers it, here a timer of the scene's.
void DeliverPostedClicks(pw::WindowHandle, uint32_t, uintptr_t, uint32_t)
{
    MEventProcessor::GetGlobal()->ProcessEvents();
}

// The window manager with the flat style on the started back-end, and the ticker that delivers posts.
struct FileDialogScene {
    FileDialogScene()
    {
        MGetWindowsSwitches() = MWindowsSwitches();
        MGetWindowsSwitches().openGL = false;
        windows.CreateWindowSystem();
        windows.SetStyle(std::make_unique<test::FlatStyle>());
        MWindows::SetGlobal(&windows);
        ticker = pw::CreateBackgroundWindow();
        pw::SetTimer(ticker, 1, 10, &DeliverPostedClicks);
    }
    ~FileDialogScene()
    {
        pw::DestroyWindow(ticker);
        MWindows::SetGlobal(nullptr);
        MGetWindowsSwitches() = MWindowsSwitches();
    }
    MWindows windows;
    pw::WindowHandle ticker = nullptr;
};

// Where the bar and the file-name field lie, as the headless layer lays the dialog out on a screen
// of the server's size (the dialog's size follows the work area): the bar from the top, the field
// from the bottom.
struct FileDialogGeometry {
    MPoint bar;
    int32_t fieldFromBottom = 0;
    int32_t fieldX = 0;
    double firstColumn = 0;
};

std::unique_ptr<MFileDialog> MakeFileDialog(const test::SandboxDir& dir, const MFileFilter& filter)
{
    auto dialog = std::make_unique<MFileDialog>(MString("x11"), true, MString("Save file"), &filter, dir[""],
                                                MFileDialog::MakeOptionFlags());
    dialog->SetAutoSaveState(false);
    return dialog;
}

FileDialogGeometry HeadlessFileDialogGeometry(const test::SandboxDir& dir, const MFileFilter& filter)
{
    const pw::MonitorInfo screen = test::x11::Connection().Screen();
    EXPECT_TRUE(pw::Initialize(pw::BackendKind::Headless));
    pw::headless::SetMonitors({screen});
    FileDialogGeometry g;
    {
        FileDialogScene scene;
        auto dialog = MakeFileDialog(dir, filter);
        MSetModalIdleHandler([&](MControl* window) {
            MSplitter* splitter = dialog->GetFileSelector()->GetSplitter();
            const MRect area = splitter->GetLayoutArea();
            g.firstColumn = splitter->GetColumns()[0].size;
            g.bar = splitter->GetOriginInWindow()
                    + MPoint(area.x1 + int32_t(g.firstColumn) + splitter->GetColumnSeparatorWidth() / 2, area.y1 + 40);
            MEdit* field = dialog->GetFileNameEdit();
            g.fieldX = field->GetOriginInWindow().x + field->GetWidth() / 3;
            g.fieldFromBottom = window->GetHeight() - (field->GetOriginInWindow().y + field->GetHeight() / 2);
            window->EndModal(int32_t(MModalValue::Cancel));
        });
        dialog->ShowModal(nullptr);
        MSetModalIdleHandler(nullptr);
    }
    pw::Shutdown();
    return g;
}

void TypeKey(Display* display, KeySym symbol)
{
    const KeyCode key = XKeysymToKeycode(display, symbol);
    XTestFakeKeyEvent(display, key, True, CurrentTime);
    XTestFakeKeyEvent(display, key, False, CurrentTime);
    XSync(display, False);
}

TEST(FileDialogX11, DraggedBarThenTypedNameAndReturnGiveTheJoinedPath)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display";
    test::SandboxDir dir;
    std::filesystem::create_directories(dir.Path() / "sub");
    test::MakeFile(dir.Path() / "old.xml", "old");
    MFileFilter filter;
    filter.Add(MString("Documents"), MString("xml"));
    const FileDialogGeometry g = HeadlessFileDialogGeometry(dir, filter);
    ASSERT_GT(g.bar.x, 0);
    ASSERT_GT(g.fieldFromBottom, 0);
    if (!pw::Initialize(pw::BackendKind::X11))
        GTEST_SKIP() << "no X display";
    constexpr int Moved = 60;
    test::Watchdog watchdog("the file dialog on X11", std::chrono::seconds(30));
    {
        FileDialogScene scene;
        auto dialog = MakeFileDialog(dir, filter);
        std::atomic<bool> shown {false};
        // The dialog runs its modal loop on this thread; the other connection drags and types.
        std::thread user([&] {
            test::x11::Connection other;
            Window window = 0;
            for (int i = 0; i < 300 && !window; ++i) {
                window = other.FindByTitle("Save file");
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
            XWindowAttributes attributes {};
            XGetWindowAttributes(other.display, window, &attributes);

            // The bar: press, move in steps (the press grabbed the pointer), release.
            XTestFakeMotionEvent(other.display, -1, x + g.bar.x, y + g.bar.y, CurrentTime);
            XTestFakeButtonEvent(other.display, 1, True, CurrentTime);
            XSync(other.display, False);
            for (int step = 1; step <= 6; ++step) {
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
                XTestFakeMotionEvent(other.display, -1, x + g.bar.x + step * Moved / 6, y + g.bar.y, CurrentTime);
                XSync(other.display, False);
            }
            XTestFakeButtonEvent(other.display, 1, False, CurrentTime);
            XSync(other.display, False);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));

            // The file-name field, then the name and Return, which the default OK button answers.
            XTestFakeMotionEvent(other.display, -1, x + g.fieldX, y + attributes.height - g.fieldFromBottom,
                                 CurrentTime);
            XTestFakeButtonEvent(other.display, 1, True, CurrentTime);
            XTestFakeButtonEvent(other.display, 1, False, CurrentTime);
            XSync(other.display, False);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            for (KeySym key : {XK_t, XK_a, XK_k, XK_e})
                TypeKey(other.display, key);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            TypeKey(other.display, XK_Return);
        });
        const int32_t result = dialog->ShowModal(nullptr);
        user.join();
        ASSERT_TRUE(shown) << "the dialog never appeared";
        EXPECT_EQ(result, int32_t(MModalValue::Ok));
        EXPECT_EQ(dialog->GetFileNameEdit()->GetText().ToUTF8(), "take");
        EXPECT_EQ(dialog->GetSelectedFilePath(), dir["take.xml"]);
        EXPECT_DOUBLE_EQ(dialog->GetFileSelector()->GetSplitter()->GetColumns()[0].size, int32_t(g.firstColumn) + Moved)
            << "the bar followed the pointer: the first pixel after the column, moved";
    }
    pw::Shutdown();
}

} // namespace
