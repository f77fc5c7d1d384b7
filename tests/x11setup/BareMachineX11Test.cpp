// The installer's X libraries are linked into it (tests/setup/program/BareMachineTest.cpp):
// on a machine that has them as shared libraries too, none of those joins the
// linked copies in the process, whatever the program's windows do.
#include "tests/setup/install/InstallTestSupport.h"
#include "tests/support/X11TestSupport.h"

#include <gtest/gtest.h>

#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <regex>
#include <set>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace test;

// The shared X libraries mapped into the process, by file name.
std::set<std::string> SharedXLibraries(pid_t pid)
{
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    const std::regex library(R"(/(lib(X11|xcb|Xcursor|Xrender|Xfixes|Xext|Xau|Xdmcp)\.so[^/]*)$)");
    std::set<std::string> found;
    std::smatch match;
    for (std::string line; std::getline(maps, line);)
        if (std::regex_search(line, match, library))
            found.insert(match[1].str());
    return found;
}

// The user's pointer over the program's window, and the cursors it shows there.
class Pointer {
public:
    explicit Pointer(Window window) : window_(window)
    {
        XWindowAttributes attributes {};
        XGetWindowAttributes(user_.display, window_, &attributes);
        width_ = attributes.width;
        height_ = attributes.height;
    }
    // The cursor shown off the window.
    unsigned long Away()
    {
        XTestFakeMotionEvent(user_.display, -1, 0, 0, CurrentTime);
        XSync(user_.display, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return Shown();
    }
    // Moves to the point (and a pixel beside it by turns, as a hand does, so
    // that a page shown meanwhile sees the pointer) until the cursor shown
    // there is the one wanted, at most 5 s; the cursor last shown. A point is
    // measured from the right or bottom edge where negative.
    template <typename Wanted>
    unsigned long HoverUntil(int x, int y, Wanted wanted)
    {
        unsigned long shown = 0;
        for (int i = 0; i < 50 && (i == 0 || !wanted(shown)); ++i) {
            int left = 0, top = 0;
            Window child = 0;
            XTranslateCoordinates(user_.display, window_, user_.Root(), 0, 0, &left, &top, &child);
            XTestFakeMotionEvent(user_.display, -1, left + (x < 0 ? width_ + x : x) - i % 2,
                                 top + (y < 0 ? height_ + y : y), CurrentTime);
            XSync(user_.display, False);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            shown = Shown();
        }
        return shown;
    }
    // A click on the control at the point once the cursor shown there is its own.
    void ClickAt(int x, int y, unsigned long cursor)
    {
        HoverUntil(x, y, [&](unsigned long shown) { return shown == cursor; });
        XTestFakeButtonEvent(user_.display, 1, True, CurrentTime);
        XTestFakeButtonEvent(user_.display, 1, False, CurrentTime);
        XSync(user_.display, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }

private:
    unsigned long Shown()
    {
        XFixesCursorImage* image = XFixesGetCursorImage(user_.display);
        const unsigned long serial = image ? image->cursor_serial : 0;
        if (image)
            XFree(image);
        return serial;
    }

    x11::Connection user_;
    Window window_;
    int width_ = 0, height_ = 0;
};

// libX11 hands the core cursors and the one-bit pixmaps they are made of to
// libXcursor, which it loads at run time. The framework's cursors are made
// of ARGB images, core ones where the server shows no such cursor or the user
// asks for core cursors (XCURSOR_CORE): each of the wizard's cursors is shown
// that way, then the program's mappings are read.
TEST(InstallerOnX11, ItsCoreCursorsLoadNoSharedXLibrary)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display";
    const fs::path dir = SandboxRoot() / "x11" / "InstallerCoreCursors";
    fs::remove_all(dir);
    fs::create_directories(dir / "root");
    const fs::path program = fs::path(TARNWICK_SAMPLE_BUILD) / "tarnwick-sample-setup";
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("TARNWICK_WINDOW_SYSTEM", "x11", 1);
        setenv("TARNWICK_SYSTEM_ROOT", (dir / "root").c_str(), 1);
        setenv("XCURSOR_CORE", "1", 1);
        unsetenv("TARNWICK_HEADLESS_ANSWERS");
        const int fd = open((dir / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 2);
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(pid, 0);
    std::set<unsigned long> cursors;
    {
        x11::Connection user;
        Window wizard = 0;
        for (int i = 0; i < 600 && !wizard; ++i) {
            wizard = user.FindByTitle("Tarnwick Sample installer");
            if (!wizard)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (wizard) {
            Pointer pointer(wizard);
            const unsigned long away = pointer.Away();
            const auto fresh
                = [&](unsigned long shown) { return shown && shown != away && !cursors.count(shown); };
            // The page, the "Next >" button, the right and bottom edges and the corner.
            cursors.insert(pointer.HoverUntil(300, 200, fresh));
            const unsigned long link = pointer.HoverUntil(385, -23, fresh);
            cursors.insert(link);
            for (const auto& [x, y] : {std::pair(-1, 200), {300, -1}, {-1, -1}})
                cursors.insert(pointer.HoverUntil(x, y, fresh));
            // The directory page's folder edit: past the introduction, the
            // licence (its box ticked), the configurations and the components.
            for (const auto& [x, y] :
                 {std::pair(385, -23), {385, -23}, {18, -54}, {385, -23}, {385, -23}, {385, -23}})
                pointer.ClickAt(x, y, link);
            cursors.insert(pointer.HoverUntil(370, 104, fresh));
        }
    }
    const std::set<std::string> loaded = SharedXLibraries(pid);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    // Arrow, link, left-right, up-down, both ways and the text beam.
    EXPECT_EQ(cursors.size(), 6u) << "the wizard's cursors were not all shown\n"
                                  << ReadBytes(dir / "stderr.txt");
    EXPECT_TRUE(loaded.empty()) << "the installer loaded " << testing::PrintToString(loaded);
}

} // namespace
