// The installer program in real X11 windows (run under xvfb-run): a second
// connection finds its boxes by title and answers them with XTest clicks.
#include "foundation/core/MPoint.h"
#include "foundation/core/MRect.h"
#include "foundation/crypto/MSignature.h"
#include "graphics/bitmap/MBitmap.h"
#include "setup/modes/MSetupRun.h"
#include "tests/setup/install/InstallTestSupport.h"
#include "tests/setup/modes/CorruptQuestionRendering.h"
#include "tests/setup/windows/SetupWindowsGoldenScene.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/WithoutFonts.h"
#include "tests/support/X11TestSupport.h"

#include <gtest/gtest.h>

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <set>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace test;

const fs::path SampleBuild = fs::path(TARNWICK_SAMPLE_BUILD);
const fs::path SampleSources = fs::path(TARNWICK_SAMPLE_SOURCES);
const fs::path Repository = fs::path(TARNWICK_SOURCE_DIR);

// The program started on X11 in the sandbox, its standard error in a file;
// an update server given is the maker's web server. Without fonts, the
// system's font folder is empty for the program (127 where it cannot be).
pid_t Start(const fs::path& program, const fs::path& root, const fs::path& errors,
            const char* argument = nullptr, const std::string& webServer = {}, bool withoutFonts = false)
{
    const pid_t pid = fork();
    if (pid == 0) {
        if (withoutFonts && !HideFolders({"/usr/share/fonts"}))
            _exit(127);
        setenv("TARNWICK_WINDOW_SYSTEM", "x11", 1);
        setenv("TARNWICK_SYSTEM_ROOT", root.c_str(), 1);
        unsetenv("TARNWICK_HEADLESS_ANSWERS");
        if (!webServer.empty())
            setenv("TARNWICK_WEB_SERVER", webServer.c_str(), 1);
        const int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 2);
        execl(program.c_str(), program.c_str(), argument, static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

// The exit code once the program has ended within the tenths of a second, else -2.
int Poll(pid_t pid, int tenths)
{
    for (int i = 0; i < tenths; ++i) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return -2;
}

// The exit code, or -1 when the program had to be killed after 60 s.
int Wait(pid_t pid)
{
    const int code = Poll(pid, 600);
    if (code != -2)
        return code;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

// The pixels of the screen's rectangle that differ in RGB from the expected image (all when the sizes
// differ), the corners outside the window's shape and a part covered by another window left out. What
// the screen showed is kept under the name given when they differ.
int32_t DiffersFrom(Display* display, Window root, int x, int y, const XWindowAttributes& box,
                    const MBitmap& expected, const std::string& name,
                    const MRect& covered = MRect(0, 0, -1, -1))
{
    if (expected.GetWidth() != box.width || expected.GetHeight() != box.height)
        return box.width * box.height;
    XImage* image = XGetImage(display, root, x, y, unsigned(box.width), unsigned(box.height), AllPlanes, ZPixmap);
    if (!image)
        return box.width * box.height;
    int32_t differ = 0;
    MBitmap shown(box.width, box.height);
    for (int32_t py = 0; py < box.height; ++py)
        for (int32_t px = 0; px < box.width; ++px) {
            const MColor g = expected.GetPixel(px, py);
            const unsigned long p = XGetPixel(image, px, py) & 0xFFFFFF;
            *shown.GetPixelAddress(px, py) = MColor(uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), 255);
            // The rounded corners lie outside the window's shape: the screen shows what is behind them.
            const bool corner = (px < 4 || px >= box.width - 4) && (py < 4 || py >= box.height - 4);
            differ += !corner && !covered.Contains(px, py)
                && p != ((unsigned long)g.r << 16 | (unsigned long)g.g << 8 | g.b);
        }
    XDestroyImage(image);
    // What the screen showed, kept to compare by eye.
    if (differ)
        shown.SavePNG(MString::FromUTF8("/tmp/tarnwick-x11-" + name));
    return differ;
}

// The same against the golden image of that name below the test data folder.
int32_t DiffersFromGolden(Display* display, Window root, int x, int y, const XWindowAttributes& box,
                          const char* golden, const MRect& covered = MRect(0, 0, -1, -1))
{
    MBitmap expected;
    expected.LoadPNG(MString::FromUTF8(std::string(TARNWICK_TEST_DATA "/") + golden));
    return DiffersFrom(display, root, x, y, box, expected, fs::path(golden).filename().string(), covered);
}

// Polls `find` every 100 ms until it answers a window or `tries` run out.
template <typename Find>
Window WaitForWindow(Find find, int tries)
{
    Window window = find();
    for (int i = 1; i < tries && !window; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        window = find();
    }
    return window;
}

// Clicks the box's button at the fraction of its width, in the button row at
// the bottom; with an expected image, first counts the box's pixels that
// differ from it (waiting up to 5 s for the first paint to match). A click that
// only activated the box is repeated until the box goes away.
bool ClickBox(const char* title, double fraction, const MBitmap* expected = nullptr,
              int32_t* differing = nullptr)
{
    x11::Connection user;
    const Window box = WaitForWindow([&] { return user.FindByTitle(title); }, 600);
    if (!box)
        return false;
    XWindowAttributes attributes {};
    int x = 0, y = 0;
    const auto locate = [&] {
        Window child = 0;
        XGetWindowAttributes(user.display, box, &attributes);
        XTranslateCoordinates(user.display, box, user.Root(), 0, 0, &x, &y, &child);
        XSync(user.display, False);
    };
    locate();
    if (expected) {
        for (int i = 0; i < 50; ++i) {
            *differing = DiffersFrom(user.display, user.Root(), x, y, attributes, *expected, "box.png");
            if (*differing == 0)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            locate();
        }
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(500)); // the first paint
        locate();
    }
    for (int attempt = 0; attempt < 5; ++attempt) {
        // The buttons are 36 pixels high, 8 above the bottom edge.
        XTestFakeMotionEvent(user.display, -1, x + int(attributes.width * fraction), y + attributes.height - 26,
                             CurrentTime);
        XTestFakeButtonEvent(user.display, 1, True, CurrentTime);
        XTestFakeButtonEvent(user.display, 1, False, CurrentTime);
        XSync(user.display, False);
        if (WaitForWindow([&] { return user.FindByTitle(title) == box ? Window(0) : Window(1); }, 30))
            return true;
    }
    return false;
}

class SetupProgramX11 : public testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no X display";
        dir = SandboxRoot() / "x11" / testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir);
        root = dir / "root";
        fs::create_directories(root);
    }
    fs::path dir;
    fs::path root;
};

// A program's window found by its title; the clicks go to points inside it.
class ProgramWindow {
public:
    explicit ProgramWindow(const char* title = "Tarnwick Sample installer") : title_(title) {}
    bool Find()
    {
        for (int i = 0; i < 600 && !window_; ++i) {
            window_ = user_.FindByTitle(title_);
            if (!window_)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        // Shown, and its first paint done, before anything is clicked.
        XWindowAttributes attributes {};
        for (int i = 0; i < 100 && window_; ++i) {
            XGetWindowAttributes(user_.display, window_, &attributes);
            if (attributes.map_state == IsViewable)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        return window_ != 0 && attributes.map_state == IsViewable;
    }
    // The pixels that differ from the golden image once the window has repainted,
    // those under the other window (when given) or in the window's rectangle left out.
    int32_t DiffersFromGolden(const char* golden, Window over = 0, MRect covered = MRect(0, 0, -1, -1))
    {
        // The pointer off the window, so that no control shows its hover look.
        XTestFakeMotionEvent(user_.display, -1, 1900, 1060, CurrentTime);
        XSync(user_.display, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        XWindowAttributes attributes {};
        XGetWindowAttributes(user_.display, window_, &attributes);
        const MPoint origin = Origin();
        if (over) {
            XWindowAttributes top {};
            XGetWindowAttributes(user_.display, over, &top);
            const MPoint corner = Origin(over) - origin;
            covered = MRect(corner.x, corner.y, corner.x + top.width - 1, corner.y + top.height - 1);
        }
        return ::DiffersFromGolden(user_.display, user_.Root(), origin.x, origin.y, attributes, golden,
                                   covered);
    }
    // A point measured from the window's bottom-left corner for y below 0.
    void Click(int x, int y)
    {
        XWindowAttributes attributes {};
        XGetWindowAttributes(user_.display, window_, &attributes);
        const MPoint origin = Origin();
        XTestFakeMotionEvent(user_.display, -1, origin.x + x, origin.y + (y < 0 ? attributes.height + y : y),
                             CurrentTime);
        XTestFakeButtonEvent(user_.display, 1, True, CurrentTime);
        XTestFakeButtonEvent(user_.display, 1, False, CurrentTime);
        XSync(user_.display, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    // Presses and releases the keys one after the other.
    void Press(std::initializer_list<KeySym> keys)
    {
        for (KeySym key : keys) {
            const KeyCode code = XKeysymToKeycode(user_.display, key);
            XTestFakeKeyEvent(user_.display, code, True, CurrentTime);
            XTestFakeKeyEvent(user_.display, code, False, CurrentTime);
            XSync(user_.display, False);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }

    // A point at the fraction of the window's width.
    void ClickAcross(double fraction, int y)
    {
        XWindowAttributes attributes {};
        XGetWindowAttributes(user_.display, window_, &attributes);
        Click(int(attributes.width * fraction), y);
    }
    // The close request a window manager sends for Alt+F4 or its close button.
    void RequestClose()
    {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window_;
        event.xclient.message_type = XInternAtom(user_.display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = long(XInternAtom(user_.display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(user_.display, window_, False, NoEventMask, &event);
        XSync(user_.display, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }

private:
    MPoint Origin(Window window = 0)
    {
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(user_.display, window ? window : window_, user_.Root(), 0, 0, &x, &y, &child);
        XSync(user_.display, False);
        return MPoint(x, y);
    }

    std::string title_;
    x11::Connection user_;
    Window window_ = 0;
};

// Where the wizard's controls are: the button row 23 pixels above the bottom
// edge, the page's check box row 54 above it.
constexpr int ButtonRow = -23, NextX = 385, ExitX = 641, BoxRow = -54, BoxX = 18;

TEST_F(SetupProgramX11, TheSampleWizardIsWalkedByClicksAndEachPageEqualsItsGolden)
{
    const pid_t pid = Start(SampleBuild / "tarnwick-sample-setup", root, dir / "stderr.txt");
    ProgramWindow wizard;
    ASSERT_TRUE(wizard.Find());
    EXPECT_EQ(wizard.DiffersFromGolden("setup/golden/wizard_introduction.png"), 0);
    wizard.Click(NextX, ButtonRow);
    EXPECT_EQ(wizard.DiffersFromGolden("setup/golden/wizard_second_text.png"), 0);
    wizard.Click(NextX, ButtonRow);
    wizard.Click(BoxX, BoxRow);
    EXPECT_EQ(wizard.DiffersFromGolden("setup/golden/wizard_licence_ticked.png"), 0);
    wizard.Click(NextX, ButtonRow);
    EXPECT_EQ(wizard.DiffersFromGolden("setup/golden/wizard_configuration.png"), 0);
    wizard.Click(NextX, ButtonRow);
    EXPECT_EQ(wizard.DiffersFromGolden("setup/golden/wizard_components.png"), 0);
    wizard.Click(NextX, ButtonRow);
    // The directory page proposes a path in this sandbox, so it is not compared.
    wizard.Click(NextX, ButtonRow);
    // The success page comes once the links are made; its box unticked, so that leaving runs nothing.
    for (int i = 0; i < 600 && !fs::exists(root / "usr" / "local" / "share" / "applications" / "Tarnwick Sample");
         ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    wizard.Click(BoxX, BoxRow);
    EXPECT_EQ(wizard.DiffersFromGolden("setup/golden/wizard_success.png"), 0);
    wizard.Click(ExitX, ButtonRow);
    EXPECT_EQ(Wait(pid), 0) << ReadBytes(dir / "stderr.txt");
    const fs::path main = root / "opt" / "Tarnwick Sample";
    EXPECT_TRUE(fs::is_regular_file(main / "setup.state"));
    EXPECT_TRUE(fs::is_regular_file(main / "setup.exe"));
    EXPECT_TRUE(fs::is_regular_file(main / "bin" / "tarnwick-sample"));
}

TEST_F(SetupProgramX11, ExitOnTheLicencePageConfirmedShowsTheAbortPage)
{
    const pid_t pid = Start(SampleBuild / "tarnwick-sample-setup", root, dir / "stderr.txt");
    ProgramWindow wizard;
    ASSERT_TRUE(wizard.Find());
    wizard.Click(NextX, ButtonRow);
    wizard.Click(NextX, ButtonRow);
    wizard.Click(ExitX, ButtonRow);
    EXPECT_TRUE(ClickBox("Question", 0.25)); // "Yes"
    EXPECT_EQ(wizard.DiffersFromGolden("setup/golden/wizard_abort.png"), 0);
    wizard.Click(385, ButtonRow); // the one button left
    EXPECT_EQ(Wait(pid), MSetupExitAborted) << ReadBytes(dir / "stderr.txt");
    EXPECT_FALSE(fs::exists(root / "opt" / "Tarnwick Sample"));
}

// The keyboard and the window manager on the wizard: Tab moves the focus
// from "Next >" to "Exit" and Space presses it; the close request asks the
// same question, and on the abort page ends the wizard.
TEST_F(SetupProgramX11, TabSpaceAndTheCloseRequestGoTheWayOfExit)
{
    const pid_t pid = Start(SampleBuild / "tarnwick-sample-setup", root, dir / "stderr.txt");
    ProgramWindow wizard;
    ASSERT_TRUE(wizard.Find());
    wizard.Press({XK_Tab, XK_space});
    EXPECT_TRUE(ClickBox("Question", 0.75)); // "No"
    wizard.RequestClose();
    EXPECT_TRUE(ClickBox("Question", 0.25)); // "Yes"
    EXPECT_EQ(wizard.DiffersFromGolden("setup/golden/wizard_abort.png"), 0);
    wizard.RequestClose();
    EXPECT_EQ(Wait(pid), MSetupExitAborted) << ReadBytes(dir / "stderr.txt");
    EXPECT_FALSE(fs::exists(root / "opt" / "Tarnwick Sample"));
}

TEST_F(SetupProgramX11, TheCorruptQuestionAnsweredNoEndsWith255)
{
    const fs::path program = dir / "external";
    fs::create_directories(program);
    for (const char* name : {"tarnwick-setup", "setup.dat"})
        fs::copy_file(SampleBuild / "external" / name, program / name);
    fs::permissions(program / "tarnwick-setup", fs::perms::owner_all);
    WriteBytes(program / "setup.dat.md5", std::string(32, '0') + "\n");
    // The box's size follows the screen: it is rendered headless on one of the X server's size.
    const CorruptQuestionRendering expected = RenderCorruptQuestion(x11::Connection().Screen());
    ASSERT_NE(expected.shown, nullptr);
    const pid_t pid = Start(program / "tarnwick-setup", root, dir / "stderr.txt");
    int32_t differing = -1;
    // "No", the right one of two; the box looks as its headless rendering does.
    EXPECT_TRUE(ClickBox("Question", 0.75, expected.shown.get(), &differing));
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(Wait(pid), 255) << ReadBytes(dir / "stderr.txt");
    EXPECT_FALSE(fs::exists(root / "opt" / "Tarnwick Sample"));
}

// An X server of its own with one screen of the size given, its output in a
// file; DISPLAY names it while the object lives, for the programs started and
// the connections made meanwhile.
class OwnServer {
public:
    OwnServer(const char* screen, const fs::path& log)
    {
        int number[2];
        if (pipe(number) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            close(number[0]);
            const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(fd, 1);
            dup2(fd, 2);
            const std::string written = std::to_string(number[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", written.c_str(), "-screen", "0", screen, "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(number[1]);
        // The server writes its display number once it takes connections; a
        // server that fails closes the pipe with nothing written.
        std::string display = ":";
        for (char c = 0; read(number[0], &c, 1) == 1 && c != '\n';)
            display += c;
        close(number[0]);
        if (display.size() == 1)
            return;
        if (const char* previous = std::getenv("DISPLAY"))
            previous_ = previous;
        setenv("DISPLAY", display.c_str(), 1);
        running_ = true;
    }
    ~OwnServer()
    {
        if (running_)
            setenv("DISPLAY", previous_.c_str(), 1);
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    bool Running() const { return running_; }

private:
    pid_t pid_ = -1;
    bool running_ = false;
    std::string previous_;
};

// The box of that title, waited for, lies wholly on the screen of the size
// given (the server of its own), its frame with it; with a face, its first
// pixel inside the frame has that colour.
void ExpectBoxOnScreen(const char* title, int screenWidth, int screenHeight, unsigned long face = ~0UL)
{
    x11::Connection user;
    EXPECT_EQ(user.Screen().monitor.right, screenWidth) << "the server of its own";
    const Window box = WaitForWindow([&] { return user.FindByTitle(title); }, 600);
    ASSERT_NE(box, 0u) << "no box titled " << title;
    XWindowAttributes shown {};
    ASSERT_TRUE(XGetWindowAttributes(user.display, box, &shown));
    // Without a window manager the box is where the program put it, its frame around it.
    const int outerWidth = shown.width + 2 * shown.border_width;
    const int outerHeight = shown.height + 2 * shown.border_width;
    EXPECT_GE(shown.x, 0);
    EXPECT_GE(shown.y, 0);
    EXPECT_LE(shown.x + outerWidth, screenWidth) << "a box " << outerWidth << " wide at " << shown.x;
    EXPECT_LE(shown.y + outerHeight, screenHeight) << "a box " << outerHeight << " high at " << shown.y;
    if (face == ~0UL)
        return;
    // Once painted, the box's face shows at its corner (its text begins below the margin).
    unsigned long pixel = 0;
    for (int i = 0; i < 50 && pixel != face; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (XImage* image = XGetImage(user.display, box, 2, 2, 1, 1, AllPlanes, ZPixmap)) {
            pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
            XDestroyImage(image);
        }
    }
    EXPECT_EQ(pixel, face) << "not the box expected";
}

// A machine without fonts is most likely a virtual machine's or a remote
// console, whose screen is small: the box of the start lies wholly on it.
TEST_F(SetupProgramX11, WithoutAnyFontTheBoxLiesWhollyOnASmallScreen)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "the fonts are hidden in a mount namespace, which only the administrator may make";
    if (!PrivateMountsPossible())
        GTEST_SKIP() << NoPrivateMounts;
    OwnServer server("1024x768x24", dir / "server.txt");
    ASSERT_TRUE(server.Running()) << ReadBytes(dir / "server.txt");
    const pid_t pid
        = Start(SampleBuild / "tarnwick-sample-setup", root, dir / "stderr.txt", nullptr, {}, true);
    ExpectBoxOnScreen("Error", 1024, 768);
    EXPECT_TRUE(ClickBox("Error", 0.5));
    EXPECT_EQ(Wait(pid), MSetupExitFailed) << ReadBytes(dir / "stderr.txt");
}

// Everything below the folder, folders too.
std::set<fs::path> Entries(const fs::path& folder)
{
    std::set<fs::path> entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        entries.insert(entry.path());
    return entries;
}

// With fonts on the machine, a start whose built-in style is damaged ends with
// the framework's own box (its face grey, the plain box's white): on a small
// screen its long text is broken into lines, and the box lies wholly on it,
// centred on the work area that the desktop's panels leave. As the start
// without fonts, it writes nothing.
TEST_F(SetupProgramX11, ADamagedStyleBoxLiesWhollyOnASmallScreen)
{
    // The style is stored in the program as it was packed; overwritten, it no longer loads.
    const std::string style = ReadBytes(TARNWICK_BUILTIN_STYLE);
    const std::string program = ReadBytes(SampleBuild / "tarnwick-sample-setup");
    const auto found = std::search(program.begin(), program.end(),
                                   std::boyer_moore_horspool_searcher(style.begin(), style.end()));
    ASSERT_NE(found, program.end()) << "the built-in style is not in the installer";
    const fs::path damaged = dir / "tarnwick-sample-setup";
    fs::copy_file(SampleBuild / "tarnwick-sample-setup", damaged);
    {
        std::fstream file(damaged, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(found - program.begin());
        file << std::string(style.size(), '\0');
    }
    OwnServer server("1024x768x24", dir / "server.txt");
    ASSERT_TRUE(server.Running()) << ReadBytes(dir / "server.txt");
    // Panels along the left and the top edge, as a desktop publishes them.
    const long work[4] = {64, 48, 960, 720}; // left, top, width, height
    x11::Connection user;
    XChangeProperty(user.display, user.Root(), XInternAtom(user.display, "_NET_WORKAREA", False), XA_CARDINAL,
                    32, PropModeReplace, reinterpret_cast<const unsigned char*>(work), 4);
    XSync(user.display, False);
    const pid_t pid = Start(damaged, root, dir / "stderr.txt");
    ExpectBoxOnScreen("Error", 1024, 768, 0xF0F0F0);
    XWindowAttributes shown {};
    ASSERT_TRUE(XGetWindowAttributes(user.display, user.FindByTitle("Error"), &shown));
    EXPECT_EQ(shown.x, work[0] + (work[2] - shown.width) / 2) << "centred across the work area";
    EXPECT_EQ(shown.y, work[1] + (work[3] - shown.height) / 2) << "centred down the work area";
    EXPECT_TRUE(ClickBox("Error", 0.5));
    EXPECT_EQ(Wait(pid), MSetupExitFailed) << ReadBytes(dir / "stderr.txt");
    EXPECT_EQ(ReadBytes(dir / "stderr.txt"),
              "Could not load required resources. The software hasn't been installed correctly. Please "
              "reinstall the software and contact our support if it won't help.\n");
    EXPECT_EQ(Entries(root), std::set<fs::path> {}) << "written by a start that showed no page";
}

// The sample installed headless into the sandbox, as the README's first command does.
int InstallSampleHeadless(const fs::path& root, const fs::path& errors)
{
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("TARNWICK_WINDOW_SYSTEM", "headless", 1);
        setenv("TARNWICK_SYSTEM_ROOT", root.c_str(), 1);
        setenv("TARNWICK_HEADLESS_ANSWERS", (SampleSources / "answers.txt").c_str(), 1);
        const int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 1);
        dup2(fd, 2);
        const fs::path program = SampleBuild / "tarnwick-sample-setup";
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return Wait(pid);
}

// A window shows text: on a machine without any font file the run ends at
// its start, its box naming the cause and the folders looked in, not the
// program's own files. A start that shows no page writes nothing: no data
// folder, no styles folder. So do the update manager and the uninstaller.
TEST_F(SetupProgramX11, AWindowedRunWithoutAnyFontSaysSoWritesNothingAndExitsFour)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "the fonts are hidden in a mount namespace, which only the administrator may make";
    if (!PrivateMountsPossible())
        GTEST_SKIP() << NoPrivateMounts;
    const std::string message
        = "No fonts are available on the system. No font file was found in /usr/share/fonts, "
        + (root / "usr" / "local" / "share" / "fonts").string()
        + ". Install a font package, such as fonts-dejavu-core, and start the program again.\n";
    const fs::path setup = root / "opt" / "Tarnwick Sample" / "setup.exe";
    struct Case {
        const char* what;
        fs::path program;
        const char* argument;
    };
    const Case cases[] = {
        {"the installer", SampleBuild / "tarnwick-sample-setup", nullptr},
        {"the update manager", setup, "update"},
        {"the uninstaller", setup, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.program == setup && !fs::exists(setup)) {
            ASSERT_EQ(InstallSampleHeadless(root, dir / "install.txt"), 0) << ReadBytes(dir / "install.txt");
        }
        const std::set<fs::path> before = Entries(root);
        const pid_t pid = Start(c.program, root, dir / "stderr.txt", c.argument, {}, true);
        EXPECT_TRUE(ClickBox("Error", 0.5));
        EXPECT_EQ(Wait(pid), MSetupExitFailed) << ReadBytes(dir / "stderr.txt");
        EXPECT_EQ(ReadBytes(dir / "stderr.txt"), message);
        std::vector<fs::path> written;
        for (const fs::path& entry : Entries(root))
            if (!before.count(entry))
                written.push_back(entry.lexically_relative(root));
        EXPECT_TRUE(written.empty()) << "written by a start that showed no page: "
                                     << testing::PrintToString(written);
    }
}

// The sample's update server (scripts/update-server.py) serving a folder, its
// output in a file; stopped when destroyed.
class SampleUpdateServer {
public:
    SampleUpdateServer(const fs::path& folder, const fs::path& log) : log_(log)
    {
        pid_ = fork();
        if (pid_ == 0) {
            const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(fd, 1);
            dup2(fd, 2);
            const std::string script = (Repository / "scripts" / "update-server.py").string();
            execlp("python3", "python3", "-u", script.c_str(), folder.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~SampleUpdateServer()
    {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    // "127.0.0.1:port" once the server printed its port; empty after 10 s without.
    std::string Address()
    {
        for (int i = 0; i < 100; ++i) {
            const std::string text = Log();
            if (const size_t at = text.find("port ");
                at != std::string::npos && text.find('\n', at) != std::string::npos)
                return "127.0.0.1:" + text.substr(at + 5, text.find('\n', at) - at - 5);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return {};
    }
    std::string Log() const { return ReadBytes(log_); }

private:
    fs::path log_;
    pid_t pid_ = -1;
};

std::string HttpOk(const std::string& body)
{
    return "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Signed with the sample's committed key, which test builds trust.
std::string SampleSignature(const std::string& bytes)
{
    MString hex = MString::FromUTF8(ReadBytes(SampleSources / "update.key"));
    hex.Trim();
    MSignature::SecretKey key;
    EXPECT_TRUE(MSignature::ParseHex(hex, key.data(), key.size()));
    const MSignature::Signature signature = MSignature::Sign(bytes.data(), bytes.size(), key);
    return std::string(signature.begin(), signature.end());
}

// The update manager's and the uninstaller's bottom buttons, 31 pixels above the bottom edge.
constexpr int BottomButtons = -31;

TEST_F(SetupProgramX11, AnUpdateProgramShowsItsPackageThenInstallsItWhileTheOfferInformationWaits)
{
    ASSERT_EQ(InstallSampleHeadless(root, dir / "install.txt"), 0) << ReadBytes(dir / "install.txt");
    const fs::path main = root / "opt" / "Tarnwick Sample";
    // The update program in its external form: the bare installer beside the package's "setup.dat".
    const fs::path program = dir / "update-program";
    fs::create_directories(program);
    fs::copy_file(SampleBuild / "external" / "tarnwick-setup", program / "tarnwick-setup");
    fs::permissions(program / "tarnwick-setup", fs::perms::owner_all);
    for (const char* name : {"setup.dat", "setup.dat.md5"})
        fs::copy_file(fs::path(TARNWICK_SETUP_FIXTURES) / "update-program-shown" / name, program / name);
    fs::remove(main / "setup.exe");
    // The registered installation's state as in the golden scene, so that the
    // bars stand where its pages show them.
    WriteBytes(main / "setup.state", GoldenSceneState(main.string()));

    const pid_t pid = Start(program / "tarnwick-setup", root, dir / "stderr.txt");
    ProgramWindow manager("Update installer");
    ASSERT_TRUE(manager.Find());
    EXPECT_EQ(manager.DiffersFromGolden("setup/golden/update_package.png"), 0);
    manager.ClickAcross(0.25, BottomButtons); // "Install"
    // While the offer's box is open, the worker waits on the processing page.
    x11::Connection user;
    const Window box = WaitForWindow([&] { return user.FindByTitle("Information"); }, 600);
    ASSERT_TRUE(box);
    EXPECT_EQ(manager.DiffersFromGolden("setup/golden/update_processing.png", box), 0);
    EXPECT_TRUE(ClickBox("Information", 0.5)); // the offer's "showinfo"
    EXPECT_TRUE(ClickBox("Information", 0.5)); // "Updates has been successfully installed."
    EXPECT_EQ(Wait(pid), 0) << ReadBytes(dir / "stderr.txt");
    // The package's files in the installation, recorded in its state.
    EXPECT_EQ(ReadBytes(main / "new.txt"),
              ReadBytes(TARNWICK_TEST_DATA "/setup/update-program-shown/src/new.txt"));
    EXPECT_NE(ReadBytes(main / "setup.state").find("new.txt"), std::string::npos);
    // The installation's setup program is the bare installer again.
    EXPECT_EQ(ReadBytes(main / "setup.exe"), ReadBytes(program / "tarnwick-setup"));
}

TEST_F(SetupProgramX11, TheInstalledCopyIsUpdatedThenUninstalledByClicks)
{
    ASSERT_EQ(InstallSampleHeadless(root, dir / "install.txt"), 0) << ReadBytes(dir / "install.txt");
    const fs::path main = root / "opt" / "Tarnwick Sample";
    const fs::path setup = main / "setup.exe";
    ASSERT_TRUE(fs::is_regular_file(setup));

    {
        // The update manager with both lists, as its golden shows them.
        const std::string index = GoldenSceneIndex();
        LoopbackServer offers({Reply(HttpOk(index)), Reply(HttpOk(SampleSignature(index)))});
        const pid_t pid
            = Start(setup, root, dir / "manager.txt", "update", "127.0.0.1:" + std::to_string(offers.Port()));
        ProgramWindow manager("Update installer");
        ASSERT_TRUE(manager.Find());
        manager.Click(35, 338); // the second package's check box
        EXPECT_EQ(manager.DiffersFromGolden("setup/golden/update_manager.png"), 0);
        manager.ClickAcross(0.75, BottomButtons); // "Exit"
        EXPECT_TRUE(ClickBox("Question", 0.25)); // "Yes"
        EXPECT_EQ(Wait(pid), 0) << ReadBytes(dir / "manager.txt");
    }

    SampleUpdateServer server(SampleBuild / "update", dir / "server.txt");
    const std::string address = server.Address();
    ASSERT_FALSE(address.empty()) << server.Log();
    {
        const pid_t pid = Start(setup, root, dir / "update.txt", "update", address);
        ProgramWindow manager("Update installer");
        ASSERT_TRUE(manager.Find());
        std::this_thread::sleep_for(std::chrono::milliseconds(500)); // the first paint
        manager.ClickAcross(0.25, BottomButtons); // "Download and install"
        EXPECT_TRUE(ClickBox("Information", 0.5)); // the offer's "showinfo", while the worker waits
        EXPECT_TRUE(ClickBox("Information", 0.5)); // "Updates has been successfully installed."
        EXPECT_EQ(Wait(pid), 0) << ReadBytes(dir / "update.txt");
    }
    EXPECT_EQ(ReadBytes(main / "bin" / "tarnwick-sample"),
              ReadBytes(SampleSources / "update" / "program" / "tarnwick-sample"));
    EXPECT_EQ(ReadBytes(main / "changes.txt"), ReadBytes(SampleSources / "update" / "changes.txt"));
    EXPECT_NE(ReadBytes(main / "setup.state").find("time=\"2026-12-10 12:00:00\""), std::string::npos);

    {
        const pid_t pid = Start(setup, root, dir / "uninstall.txt", nullptr, address);
        ProgramWindow uninstaller("Uninstaller");
        ASSERT_TRUE(uninstaller.Find());
        EXPECT_EQ(uninstaller.DiffersFromGolden("setup/golden/uninstaller.png"), 0);
        uninstaller.Click(19, 151); // "I like it, I will install it again."
        uninstaller.ClickAcross(1.0 / 6, BottomButtons); // "Uninstall"
        EXPECT_TRUE(ClickBox("Information", 0.5)); // the closing box
        EXPECT_EQ(Wait(pid), 0) << ReadBytes(dir / "uninstall.txt");
    }
    EXPECT_NE(server.Log().find("  text: I like it, I will install it again.\n"), std::string::npos)
        << server.Log();
    EXPECT_FALSE(fs::exists(main)) << "the main path goes with its running setup program";
    EXPECT_FALSE(fs::exists(root / "usr" / "local" / "share" / "applications" / "Tarnwick Sample"));
}

// The fixture with nine components, run by the bare installer beside its
// "setup.dat": the second configuration chosen, a component unticked in the
// list, a folder typed, "Next >" to the end. The directory page's folder edit
// shows a path in this run's sandbox, not the golden's: it is left out of the
// comparison, and the installation in the typed folder shows what it held.
TEST_F(SetupProgramX11, TheChoicePagesAreWalkedByClicksAndTypingOnAFixture)
{
    const MRect folderEdit(80, 94, 663, 114);
    const fs::path program = dir / "external";
    fs::create_directories(program);
    fs::copy_file(TARNWICK_SETUP_PROGRAM, program / "tarnwick-setup");
    fs::permissions(program / "tarnwick-setup", fs::perms::owner_all);
    for (const char* name : {"setup.dat", "setup.dat.md5"})
        fs::copy_file(fs::path(TARNWICK_SETUP_FIXTURES) / "choices" / name, program / name);
    const pid_t pid = Start(program / "tarnwick-setup", root, dir / "stderr.txt");
    ProgramWindow wizard("Choice Fixture installer");
    ASSERT_TRUE(wizard.Find());
    wizard.Click(NextX, ButtonRow);
    wizard.Click(18, 360); // "Some parts"
    EXPECT_EQ(wizard.DiffersFromGolden("setup/golden/wizard_choice_configuration.png"), 0);
    wizard.Click(NextX, ButtonRow);
    EXPECT_EQ(wizard.DiffersFromGolden("setup/golden/wizard_component_list.png"), 0);
    wizard.Click(33, 117); // the first row's check box: "Player" unticked
    wizard.Click(NextX, ButtonRow);
    EXPECT_EQ(wizard.DiffersFromGolden("setup/golden/wizard_choice_directories.png", 0, folderEdit), 0);
    wizard.Click(370, 104); // the folder's edit
    wizard.Press({XK_End, XK_space, XK_2});
    wizard.Click(NextX, ButtonRow);
    // The success page comes once the installation is recorded; its one button, "Exit", is clicked
    // until the program ends (a click while the page is still being shown does nothing).
    const fs::path main = root / "opt" / "Choice Fixture 2";
    for (int i = 0; i < 600 && !fs::exists(main / "setup.state"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    int code = -2;
    for (int attempt = 0; attempt < 10 && code == -2; ++attempt) {
        wizard.Click(385, ButtonRow);
        code = Poll(pid, 20);
    }
    if (code == -2)
        code = Wait(pid);
    EXPECT_EQ(code, 0) << ReadBytes(dir / "stderr.txt");
    // The second configuration's parts, "Player" unticked, in the typed folder.
    const char* parts[] = {"player", "editor",    "mixer",    "sampler",  "effects",
                           "tuner",  "metronome", "recorder", "converter"};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(fs::exists(main / parts[i] / (std::string(parts[i]) + ".txt")), i % 2 == 0 && i > 0)
            << parts[i];
    EXPECT_FALSE(fs::exists(root / "opt" / "Choice Fixture"));
}

} // namespace
