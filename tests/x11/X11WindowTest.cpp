// The X11 back-end against a real X server (run under xvfb-run): a second
// connection reads back, injects input through XTest, and plays the other
// program in clipboard and drag-and-drop exchanges.
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/window/MessageBoxLayout.h"
#include "platform/window/SelectionText.h"
#include "platform/window/WindowSystem.h"
#include "tests/support/Watchdog.h"
#include "ui/window/MMessageBoxWindow.h"

// Before the X headers, whose macros (None) clash with the test framework's names.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <poll.h>

#include "tests/support/X11TestSupport.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>

namespace pw = platform::window;
using testing::Contains;

namespace {

// Shared by the window procedure Record and the fixture: every message any Recorder window
// receives is appended here, and SetUp, TearDown and MakeWindow clear it so each check sees only
// the messages of its own steps.
std::vector<pw::Message>& Received()
{
    static std::vector<pw::Message> received;
    return received;
}

// Window procedure of the Recorder class; it logs each message in arrival order before handling
// it, so a test can look for a message even when the default procedure answers it.
pw::LRESULT Record(pw::WindowHandle window, uint32_t message, pw::WPARAM wParam, pw::LPARAM lParam)
{
    pw::Message m;
    m.window = window;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    Received().push_back(m);
    // Paint requests are answered with a BeginPaint/EndPaint pair and do not reach DefWindowProc.
    if (message == pw::WM_PAINT) {
        pw::BeginPaint(window);
        pw::EndPaint(window);
        return 0;
    }
    return pw::DefWindowProc(window, message, wParam, lParam);
}

using test::x11::Connection;

// Answers a selection request as another program would: with the bytes as
// the given type, or (no type) with a refusal.
void AnswerRequest(Display* display, const XSelectionRequestEvent& request, Atom type,
                   const std::string& bytes)
{
    // Builds the SelectionNotify reply that an ICCCM selection owner sends to the requestor; the
    // field values are copied from the request so the requestor can match the reply to its
    // question.
    XEvent answer {};
    answer.xselection.type = SelectionNotify;
    answer.xselection.requestor = request.requestor;
    answer.xselection.selection = request.selection;
    answer.xselection.target = request.target;
    answer.xselection.time = request.time;
    // A property of None in the reply is the ICCCM refusal, kept when no type is given.
    answer.xselection.property = None;
    if (type != None) {
        // Format 8 stores the bytes as they are, with no terminating zero; the requestor reads the
        // length from the property.
        XChangeProperty(display, request.requestor, request.property, type, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()));
        answer.xselection.property = request.property;
    }
    // Event mask 0 delivers the reply to the requestor window's own client, whatever event mask
    // that window has selected.
    XSendEvent(display, request.requestor, False, 0, &answer);
    XFlush(display);
}

class X11Windows : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The skip comes before the connection check, so a machine without a display skips every
        // test instead of failing them.
        if (!pw::Initialize(pw::BackendKind::X11))
            GTEST_SKIP() << "no X display";
        // other is the second connection that stands in for the server side and other programs: it
        // reads pixels back, finds windows by title and injects input through XTest.
        ASSERT_TRUE(other.display);
        // Registered on each start because TearDown shuts the layer down after every test.
        pw::RegisterWindowClass("Recorder", pw::CS_DBLCLKS, &Record);
        Received().clear();
    }
    void TearDown() override
    {
        pw::Shutdown();
        Received().clear();
    }

    // A shown, active window, settled on the server.
    pw::WindowHandle MakeWindow(const std::string& title, pw::Rect rect)
    {
        // WS_POPUP is used so that the client area starts at the rect's top-left corner, which the
        // pixel and click tests rely on.
        pw::WindowHandle window = pw::CreateWindow("Recorder", title, 0, pw::WS_POPUP, rect.left, rect.top,
                                                   rect.Width(), rect.Height());
        pw::ShowWindow(window, pw::SW_SHOW);
        // Waits until the server lists the title, so that later read-backs and injected input can
        // reach the window.
        PumpUntil([&] { return other.FindByTitle(title) != 0; });
        // A condition that never holds makes this a plain 50 ms pump, which handles the messages
        // that follow the mapping; they are then thrown away on the next line.
        PumpUntil([] { return false; }, 50);
        Received().clear();
        return window;
    }

    // Returns false when the condition still fails after the given milliseconds; callers that care
    // wrap it in ASSERT_TRUE.
    static bool PumpUntil(const std::function<bool()>& condition, uint64_t milliseconds = 3000)
    {
        return test::x11::PumpUntil(condition, milliseconds);
    }

    // Matches the message and wParam only and ignores lParam and window; for example,
    // Got(WM_LBUTTONUP, 0) holds for any left-button release that had no modifier bits.
    static bool Got(uint32_t message, pw::WPARAM wParam)
    {
        for (const pw::Message& m : Received())
            if (m.message == message && m.wParam == wParam)
                return true;
        return false;
    }

    // One connection for the whole program: a server with no client left
    // resets, and a connection attempt during the reset fails.
    static inline Connection& other = *new Connection;
};

// Presents a known image and compares it, pixel by pixel, with what the server returns for the
// same screen area.
TEST_F(X11Windows, PresentedPixelsEqualTheServersReadBack)
{
    constexpr int32_t width = 64, height = 48;
    pw::WindowHandle window = MakeWindow("present", {100, 120, 100 + width, 120 + height});
    // Each channel stays below 256, so no channel overflows into the next: at x = 63 red is 252,
    // at y = 47 green is 235, and x ^ y is at most 63. For instance, pixel (10, 3) is red 40,
    // green 15, blue 9.
    std::vector<uint32_t> pixels(size_t(width * height));
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            pixels[size_t(y * width + x)]
                = 0xFF000000u | uint32_t(x * 4) << 16 | uint32_t(y * 5) << 8 | uint32_t(x ^ y);
    // The stride is width * 4 because each pixel is a 32-bit value; the dirty rect covers the
    // whole image.
    ASSERT_TRUE(pw::Present(window, pixels.data(), width, height, width * 4, {0, 0, width, height}));
    // XSync makes the server finish the requests queued so far before the read-back.
    XSync(other.display, False);
    // Reads from the root window at the window's screen position, so the test checks what is
    // really on screen.
    XImage* image = XGetImage(other.display, other.Root(), 100, 120, width, height, AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    int mismatches = 0;
    // Only the low 24 bits are compared, because the alpha byte of the source is not part of the
    // root's pixel value.
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            if ((XGetPixel(image, x, y) & 0xFFFFFF) != (pixels[size_t(y * width + x)] & 0xFFFFFF))
                ++mismatches;
    XDestroyImage(image);
    EXPECT_EQ(mismatches, 0);
}

TEST_F(X11Windows, ClickAndTypedKeysArriveAsMessages)
{
    pw::WindowHandle window = MakeWindow("input", {200, 200, 400, 300});
    // Screen -1 lets XTest use the current screen; the pointer lands at (230, 250), which is 30
    // right and 50 down from the window's corner at (200, 200).
    XTestFakeMotionEvent(other.display, -1, 230, 250, CurrentTime);
    XTestFakeButtonEvent(other.display, 1, True, CurrentTime);
    XTestFakeButtonEvent(other.display, 1, False, CurrentTime);
    XFlush(other.display);
    // The button release is the last event, so once it is logged the press before it has been
    // logged too.
    ASSERT_TRUE(PumpUntil([] { return Got(pw::WM_LBUTTONUP, 0); }));
    const auto down = std::find_if(Received().begin(), Received().end(),
                                   [](const pw::Message& m) { return m.message == pw::WM_LBUTTONDOWN; });
    ASSERT_NE(down, Received().end());
    EXPECT_EQ(down->window, window);
    // Client coordinates: (230, 250) minus the window origin (200, 200) gives (30, 50).
    EXPECT_EQ(pw::PointFromParam(down->lParam), (pw::Point {30, 50}));
    EXPECT_EQ(pw::GetFocus(), window);
    // The click also moved the focus to the window, and the cursor position is still where the
    // motion event left it.
    EXPECT_EQ(pw::GetCursorPos(), (pw::Point {230, 250}));
    // SetCursorPos warps the server pointer; reading the position back checks that the value comes
    // from the server and is not just cached.
    pw::SetCursorPos({240, 260});
    EXPECT_EQ(pw::GetCursorPos(), (pw::Point {240, 260})) << "read from the server";

    // Keycodes are looked up at run time because they depend on the server's keyboard map.
    const KeyCode a = XKeysymToKeycode(other.display, XK_a);
    const KeyCode f5 = XKeysymToKeycode(other.display, XK_F5);
    for (KeyCode key : {a, f5}) {
        XTestFakeKeyEvent(other.display, key, True, CurrentTime);
        XTestFakeKeyEvent(other.display, key, False, CurrentTime);
    }
    XFlush(other.display);
    // F5 is injected last, so its release as VK_F1 + 4 marks that all four key events have come
    // in.
    ASSERT_TRUE(PumpUntil([] { return Got(pw::WM_KEYUP, pw::VK_F1 + 4); }));
    // The virtual key is the upper-case letter 'A', while WM_CHAR carries the typed lower-case
    // character.
    EXPECT_TRUE(Got(pw::WM_KEYDOWN, 'A'));
    EXPECT_TRUE(Got(pw::WM_CHAR, 'a'));
    EXPECT_TRUE(Got(pw::WM_KEYUP, 'A'));
    EXPECT_TRUE(Got(pw::WM_KEYDOWN, pw::VK_F1 + 4));
}

TEST_F(X11Windows, AnotherProgramReadsAndSetsTheClipboard)
{
    test::Watchdog watchdog("clipboard exchange");
    MakeWindow("clipboard", {0, 0, 10, 10});
    const std::u16string text = u"h\u00E9llo \u2713";
    // UTF-16 with a terminating zero: the seven code units of the text take 16 bytes.
    std::vector<uint8_t> bytes((text.size() + 1) * 2, 0);
    std::memcpy(bytes.data(), text.data(), text.size() * 2);
    ASSERT_TRUE(pw::SetClipboardData(pw::CF_UNICODETEXT, bytes.data(), bytes.size()));

    // The other program asks for the text while this one pumps its messages.
    std::atomic<bool> done {false};
    std::string received;
    // The reader thread opens a connection of its own and acts as another program; its conversion
    // request can only be answered while the main thread keeps pumping below.
    std::thread reader([&] {
        Connection reader;
        const Window window = XCreateSimpleWindow(reader.display, reader.Root(), 0, 0, 1, 1, 0, 0, 0);
        const Atom clipboard = XInternAtom(reader.display, "CLIPBOARD", False);
        const Atom utf8 = XInternAtom(reader.display, "UTF8_STRING", False);
        const Atom property = XInternAtom(reader.display, "READ_HERE", False);
        // Asks the clipboard owner for UTF8_STRING data to be stored in READ_HERE on the reader's
        // 1x1 window.
        XConvertSelection(reader.display, clipboard, utf8, property, window, CurrentTime);
        XEvent event;
        // Blocks until the owner's reply; any other events are skipped.
        do
            XNextEvent(reader.display, &event);
        while (event.type != SelectionNotify);
        if (event.xselection.property != None) {
            Atom type = 0;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            // Reads up to 1024 32-bit units and deletes the property (True) once it has been read;
            // count is in 8-bit items here, which is the byte length.
            XGetWindowProperty(reader.display, window, property, 0, 1024, True, AnyPropertyType, &type,
                               &format, &count, &after, &data);
            received.assign(reinterpret_cast<char*>(data), count);
            XFree(data);
        }
        done = true;
    });
    // Joining only after the pump loop sees done matters: joining first would block the main
    // thread, and the reader would then never get an answer.
    ASSERT_TRUE(PumpUntil([&] { return done.load(); }));
    reader.join();
    EXPECT_EQ(received, pw::Utf16ToUtf8(text));

    // Now the other program owns the clipboard and answers this one.
    std::atomic<bool> owning {false}, finished {false};
    // Second half: a foreign owner serves UTF8_STRING and refuses every other target until
    // finished is set.
    std::thread owner([&] {
        Connection owner;
        const Window window = XCreateSimpleWindow(owner.display, owner.Root(), 0, 0, 1, 1, 0, 0, 0);
        const Atom clipboard = XInternAtom(owner.display, "CLIPBOARD", False);
        const Atom utf8 = XInternAtom(owner.display, "UTF8_STRING", False);
        XSetSelectionOwner(owner.display, clipboard, window, CurrentTime);
        XSync(owner.display, False);
        owning = true;
        while (!finished) {
            // XPending is checked first because events that Xlib has already read into its queue
            // do not show on the socket; the 10 ms poll lets the loop see finished soon after it
            // is set.
            pollfd connection {ConnectionNumber(owner.display), POLLIN, 0};
            if (!XPending(owner.display) && poll(&connection, 1, 10) <= 0)
                continue;
            XEvent event;
            XNextEvent(owner.display, &event);
            if (event.type != SelectionRequest)
                continue;
            // The bytes are UTF-8, with the check mark as three bytes; they are sent only when
            // UTF8_STRING was asked for, and otherwise the reply is a refusal.
            const bool text = event.xselectionrequest.target == utf8;
            AnswerRequest(owner.display, event.xselectionrequest, text ? utf8 : None,
                          "from \xE2\x9C\x93 there");
        }
    });
    // Waits until the thread owns the clipboard, so the reads below go to it and not to this
    // program's own earlier data.
    test::SpinUntil([&] { return owning.load(); });
    std::vector<uint8_t> read;
    const pw::ClipboardResult textResult = pw::GetClipboardData(pw::CF_UNICODETEXT, read);
    // A registered custom format that the owner will refuse; the read is expected to give NoData
    // together with an error text.
    const uint32_t color = pw::RegisterClipboardFormat("TarnwickColor");
    std::vector<uint8_t> absent;
    const pw::ClipboardResult colorResult = pw::GetClipboardData(color, absent);
    const std::string colorError = pw::GetClipboardErrorText();
    // The owner is stopped and joined before the asserts, because an assert that fails returns at
    // once and would leave a joinable thread.
    finished = true;
    owner.join();
    ASSERT_EQ(textResult, pw::ClipboardResult::Done);
    const std::u16string expected = u"from \u2713 there";
    // "from ✓ there" is 12 UTF-16 code units, so with the terminating zero 26 bytes are expected.
    ASSERT_EQ(read.size(), (expected.size() + 1) * 2) << "UTF-16 with its terminating zero";
    EXPECT_EQ(std::memcmp(read.data(), expected.data(), expected.size() * 2), 0);
    EXPECT_EQ(colorResult, pw::ClipboardResult::NoData);
    EXPECT_FALSE(colorError.empty());
}

TEST_F(X11Windows, ClipboardOfferAndSilentOwner)
{
    test::Watchdog watchdog("clipboard offer and time-out");
    MakeWindow("offer", {0, 0, 10, 10});
    const char text[] = "8-bit";
    // sizeof takes the terminating zero as well, so the data is 6 bytes.
    ASSERT_TRUE(pw::SetClipboardData(pw::CF_TEXT, text, sizeof text));

    // The targets on offer, asked by another program.
    std::atomic<bool> done {false};
    std::vector<std::string> targets;
    // The asker asks for TARGETS, the list of formats the owner offers, as an array of atoms.
    std::thread asker([&] {
        Connection asker;
        const Window window = XCreateSimpleWindow(asker.display, asker.Root(), 0, 0, 1, 1, 0, 0, 0);
        const Atom property = XInternAtom(asker.display, "READ_HERE", False);
        XConvertSelection(asker.display, XInternAtom(asker.display, "CLIPBOARD", False),
                          XInternAtom(asker.display, "TARGETS", False), property, window, CurrentTime);
        XEvent event;
        do
            XNextEvent(asker.display, &event);
        while (event.type != SelectionNotify);
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // XA_ATOM as the required type; count is then the number of atoms, each read as an Atom,
        // because Xlib returns format-32 data as longs.
        XGetWindowProperty(asker.display, window, property, 0, 64, True, XA_ATOM, &type, &format, &count,
                           &after, &data);
        // The data check covers a refusal, where no property is returned.
        for (unsigned long i = 0; data && i < count; ++i) {
            char* name = XGetAtomName(asker.display, reinterpret_cast<Atom*>(data)[i]);
            targets.push_back(name);
            XFree(name);
        }
        if (data)
            XFree(data);
        done = true;
    });
    ASSERT_TRUE(PumpUntil([&] { return done.load(); }));
    asker.join();
    EXPECT_THAT(targets, Contains("TARGETS"));
    EXPECT_THAT(targets, Contains("STRING")) << "8-bit text travels as STRING";

    // An owner that never answers: the read gives up after a second.
    Connection silent;
    // The main thread's own connection takes the clipboard but never reads its events, so requests
    // to it go unanswered.
    const Window window = XCreateSimpleWindow(silent.display, silent.Root(), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(silent.display, XInternAtom(silent.display, "CLIPBOARD", False), window, CurrentTime);
    XSync(silent.display, False);
    std::vector<uint8_t> bytes;
    // The read must fail only after at least 1000 ms of waiting for the owner.
    const uint64_t start = platform::MonotonicMilliseconds();
    EXPECT_EQ(pw::GetClipboardData(pw::CF_UNICODETEXT, bytes), pw::ClipboardResult::Failed);
    EXPECT_GE(platform::MonotonicMilliseconds() - start, 1000u);
    EXPECT_FALSE(pw::GetClipboardErrorText().empty());
}

// Checks that focus, foreground and hit-testing tell this program's windows apart from another
// client's window.
TEST_F(X11Windows, ForeignWindowsAreNotOurs)
{
    pw::WindowHandle window = MakeWindow("ours", {500, 500, 600, 600});
    EXPECT_EQ(pw::GetForegroundWindow(), window);
    EXPECT_EQ(pw::GetWindowTitleAt({550, 550}), "ours");

    // Another program's window over ours, with the focus.
    const Window foreign = XCreateSimpleWindow(other.display, other.Root(), 540, 540, 50, 50, 0, 0, 0);
    // The foreign window covers (540, 540) to (590, 590), which lies over part of ours at (500,
    // 500) to (600, 600).
    XStoreName(other.display, foreign, "Volume Mixer");
    XMapRaised(other.display, foreign);
    XSync(other.display, False);
    // Focus set by another client; the layer must see it as leaving its own windows.
    XSetInputFocus(other.display, foreign, RevertToParent, CurrentTime);
    XSync(other.display, False);
    // GetFocus returns null once the focus belongs to a window the layer did not create.
    ASSERT_TRUE(PumpUntil([] { return pw::GetFocus() == nullptr; })) << "the focus went elsewhere";
    EXPECT_EQ(pw::GetForegroundWindow(), nullptr);
    // (550, 550) is inside the foreign window, while (595, 595) is past its edge at 590, so our
    // window shows there.
    EXPECT_EQ(pw::GetWindowTitleAt({550, 550}), "Volume Mixer");
    EXPECT_EQ(pw::GetWindowTitleAt({595, 595}), "ours");
    XDestroyWindow(other.display, foreign);
    XSync(other.display, False);
}

TEST_F(X11Windows, CloseExposeAndKeyRepeat)
{
    pw::WindowHandle window = MakeWindow("events", {100, 100, 200, 200});
    const Window native = other.FindByTitle("events");
    ASSERT_NE(native, 0u);

    // The window manager's close request.
    XEvent close {};
    // A WM_PROTOCOLS client message whose first word is WM_DELETE_WINDOW, the ICCCM form of a
    // window manager's close request.
    close.xclient.type = ClientMessage;
    close.xclient.window = native;
    close.xclient.message_type = XInternAtom(other.display, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = long(XInternAtom(other.display, "WM_DELETE_WINDOW", False));
    XSendEvent(other.display, native, False, NoEventMask, &close);
    // Exposed parts are painted again.
    XClearArea(other.display, native, 10, 20, 30, 40, True);
    XFlush(other.display);
    // The close request is delivered as WM_CLOSE; the check after it shows that the window still
    // exists.
    ASSERT_TRUE(PumpUntil([] { return Got(pw::WM_CLOSE, 0) && Got(pw::WM_PAINT, 0); }));
    EXPECT_TRUE(pw::IsWindow(window));

    // A held key repeats its press without releases in between.
    Received().clear();
    // Only the press is sent here; the server's auto-repeat then makes further presses.
    const KeyCode b = XKeysymToKeycode(other.display, XK_b);
    XTestFakeKeyEvent(other.display, b, True, CurrentTime);
    XFlush(other.display);
    // Counts the presses of 'B' logged so far; the log was cleared just before, so only this key's
    // events count.
    const auto presses = [] {
        return std::count_if(Received().begin(), Received().end(), [](const pw::Message& m) {
            return m.message == pw::WM_KEYDOWN && m.wParam == 'B';
        });
    };
    // The result is kept and asserted only after the release, because an assert that failed first
    // would return and leave the key held on the server.
    const bool repeated = PumpUntil([&] { return presses() >= 3; });
    XTestFakeKeyEvent(other.display, b, False, CurrentTime);
    XFlush(other.display);
    ASSERT_TRUE(PumpUntil([] { return Got(pw::WM_KEYUP, 'B'); }));
    ASSERT_TRUE(repeated) << "the server repeats held keys";
    // Counts every WM_KEYUP: server auto-repeat can also send releases between presses, and only
    // the final one may reach the window.
    int ups = 0;
    for (const pw::Message& m : Received())
        ups += m.message == pw::WM_KEYUP ? 1 : 0;
    EXPECT_EQ(ups, 1) << "one release at the end";
}

// The plain box closes with the keys of its OK: Return, the keypad's Enter,
// Space and Escape; its OK shows that it has the focus.
TEST_F(X11Windows, MessageBoxClosesOnItsKeys)
{
    test::Watchdog watchdog("message box");
    // The variable is saved and set to x11 so the message box uses the X11 back-end; it is
    // restored after the loop.
    const char* previous = std::getenv("TARNWICK_WINDOW_SYSTEM");
    const std::string saved = previous ? previous : "";
    setenv("TARNWICK_WINDOW_SYSTEM", "x11", 1);
    for (const KeySym key : {XK_Return, XK_KP_Enter, XK_space, XK_Escape}) {
        SCOPED_TRACE(XKeysymToString(key));
        std::atomic<bool> closed {false};
        // The box blocks, so it runs on a thread of its own while the main thread watches it and
        // types through the other connection.
        std::thread shower([&] {
            platform::ShowMessageBox("Installation finished.\nPress OK.",
                                     platform::MessageBoxIcon::Information, "Tarnwick test box");
            closed = true;
        });
        Window box = 0;
        // Each SpinUntil waits until its condition holds, here until the box window has a title
        // the server can see.
        test::SpinUntil([&] { return (box = other.FindByTitle("Tarnwick test box")) != 0; });
        // Focus is the box's own business once it is mapped; wait for it.
        test::SpinUntil([&] {
            // Samples the server's focus until it is the box window.
            Window focus = 0;
            int revert = 0;
            XGetInputFocus(other.display, &focus, &revert);
            return focus == box;
        });
        // A dotted frame 3 pixels inside the button, drawn before its label.
        XWindowAttributes shown {};
        XGetWindowAttributes(other.display, box, &shown);
        // The OK button's place is worked out from the layout constants: centred across the width,
        // and a margin up from the bottom edge.
        const int buttonX = (shown.width - pw::MessageBoxButtonWidth) / 2;
        const int buttonY = shown.height - pw::MessageBoxMargin - pw::MessageBoxButtonHeight;
        // Counts the pixels on row y, from x = from up to but not including x = to, whose lowest
        // byte is below 0x40.
        const auto darkPixels = [&](int y, int from, int to) {
            XImage* image
                = XGetImage(other.display, box, from, y, unsigned(to - from), 1, AllPlanes, ZPixmap);
            int dark = 0;
            for (int x = 0; image && x < to - from; ++x)
                dark += (XGetPixel(image, x, 0) & 0xFF) < 0x40;
            if (image)
                XDestroyImage(image);
            return dark;
        };
        // Waits until the middle row of the button has dark label pixels; the frame is drawn
        // before the label, so it is already there to be sampled.
        test::SpinUntil([&] {
            return darkPixels(buttonY + pw::MessageBoxButtonHeight / 2, buttonX + 20, buttonX + 60) > 0;
        });
        // Samples the row 3 pixels below the button's top, inset 4 pixels on each side.
        const int dotted = darkPixels(buttonY + 3, buttonX + 4, buttonX + pw::MessageBoxButtonWidth - 4);
        // More than 10 dark pixels shows that a frame is there; fewer than 60 shows that it is
        // broken into dots and is not a solid line.
        EXPECT_GT(dotted, 10) << "no focus frame";
        EXPECT_LT(dotted, 60) << "not dotted";
        // Press and release of the key being tested; the box must close on each of the four.
        XTestFakeKeyEvent(other.display, XKeysymToKeycode(other.display, key), True, CurrentTime);
        XTestFakeKeyEvent(other.display, XKeysymToKeycode(other.display, key), False, CurrentTime);
        XFlush(other.display);
        // The join returns only once ShowMessageBox has come back, that is, once the key closed
        // the box.
        shower.join();
        EXPECT_TRUE(closed);
        // Gone before the next box is looked for by the same title.
        test::SpinUntil([&] { return other.FindByTitle("Tarnwick test box") == 0; });
    }
    // When the variable was unset before, it is set back to an empty string.
    setenv("TARNWICK_WINDOW_SYSTEM", saved.c_str(), 1);
    // The boxes went to the screen, so none is recorded for tests to take.
    EXPECT_TRUE(platform::TakeRecordedMessageBoxes().empty()) << "shown, not recorded";
}

TEST_F(X11Windows, FilesDroppedByAnotherProgram)
{
    test::Watchdog watchdog("drop");
    pw::WindowHandle window = MakeWindow("drop target", {300, 300, 400, 400});
    // Makes the window accept dropped files; the pump that follows gives the change time to reach
    // the server before the source looks at the window.
    pw::DragAcceptFiles(window, true);
    const Window target = other.FindByTitle("drop target");
    ASSERT_NE(target, 0u);
    PumpUntil([] { return false; }, 50); // the awareness property reaches the server

    std::atomic<bool> finished {false};
    std::atomic<long> accepted {-1};
    // The source thread drives the XDND exchange as a foreign program: Enter, Position, then Drop
    // after Status, serving the selection until XdndFinished.
    std::thread source([&] {
        Connection source;
        Display* d = source.display;
        const Window window = XCreateSimpleWindow(d, source.Root(), 0, 0, 1, 1, 0, 0, 0);
        const auto atom = [&](const char* name) { return XInternAtom(d, name, False); };
        const Atom uriList = atom("text/uri-list");
        // XDND passes the dragged data through the XdndSelection selection, so the source must own
        // it before the target asks.
        XSetSelectionOwner(d, atom("XdndSelection"), window, CurrentTime);
        // Every XDND client message carries the source window in its first word; the other four
        // words depend on the message.
        const auto send = [&](const char* type, long l1, long l2, long l3, long l4) {
            XEvent event {};
            event.xclient.type = ClientMessage;
            event.xclient.window = target;
            event.xclient.message_type = atom(type);
            event.xclient.format = 32;
            event.xclient.data.l[0] = long(window);
            event.xclient.data.l[1] = l1;
            event.xclient.data.l[2] = l2;
            event.xclient.data.l[3] = l3;
            event.xclient.data.l[4] = l4;
            XSendEvent(d, target, False, NoEventMask, &event);
            XFlush(d);
        };
        // The top byte of the second word gives the XDND version the source speaks; the third word
        // names text/uri-list as the offered type.
        send("XdndEnter", 5L << 24, long(uriList), 0, 0);
        // The position packs root x into the high 16 bits and y into the low ones: (350, 350) is
        // inside the target's (300, 300) to (400, 400).
        send("XdndPosition", 0, (350L << 16) | 350L, CurrentTime, long(atom("XdndActionCopy")));
        while (!finished) {
            XEvent event;
            XNextEvent(d, &event);
            if (event.type == ClientMessage && event.xclient.message_type == atom("XdndStatus")) {
                // Bit 0 of the status's second word is set when the target will take the drop.
                accepted = event.xclient.data.l[1] & 1;
                send("XdndDrop", 0, CurrentTime, 0, 0);
            } else if (event.type == SelectionRequest) {
                // The URIs are separated by CRLF, as text/uri-list expects; %20 is the escaped
                // space that the target must decode.
                AnswerRequest(d, event.xselectionrequest, uriList,
                              "file:///tmp/one%20two.wav\r\nfile:///tmp/three\r\n");
            } else if (event.type == ClientMessage && event.xclient.message_type == atom("XdndFinished")) {
                finished = true;
            }
        }
    });
    // The handle from WM_DROPFILES's wParam; zero means that no drop has arrived yet.
    pw::WPARAM drop = 0;
    ASSERT_TRUE(PumpUntil([&] {
        for (const pw::Message& m : Received())
            if (m.message == pw::WM_DROPFILES)
                drop = m.wParam;
        return drop != 0;
    }));
    test::SpinUntil([&] { return finished.load(); });
    source.join();
    EXPECT_EQ(accepted, 1);
    EXPECT_EQ(pw::GetDroppedFiles(drop), (std::vector<std::string> {"/tmp/one two.wav", "/tmp/three"}));
    // Releases the drop handle once its files have been read.
    pw::FinishDrop(drop);
}

TEST_F(X11Windows, PostsFromFourThreadsWakeABlockedWait)
{
    test::Watchdog watchdog("posts from four threads under X11");
    pw::WindowHandle window = MakeWindow("posts", {0, 0, 10, 10});
    // Four threads post 200 each, 800 messages in all, while the main thread waits in GetMessage.
    constexpr int perThread = 200;
    std::vector<std::thread> posters;
    for (int t = 0; t < 4; ++t)
        posters.emplace_back([&] {
            for (int i = 0; i < perThread; ++i)
                pw::PostMessage(window, pw::WM_USER + 7, 0, 0);
        });
    int received = 0;
    pw::Message message;
    // GetMessage blocks while the queue is empty, so a lost wake-up would hang here; the watchdog
    // limits the test's time. Other messages are pulled but not counted.
    while (received < 4 * perThread && pw::GetMessage(message, nullptr, 0, 0))
        if (message.message == pw::WM_USER + 7)
            ++received;
    // The posters are joined only after the count is reached; each of their messages was already
    // counted.
    for (std::thread& poster : posters)
        poster.join();
    EXPECT_EQ(received, 4 * perThread);
}

// The GUI thread pumps while a second thread makes and ends windows of its
// own, posts to them and sets the clipboard: every native step of the second
// thread runs on the GUI thread (the thread sanitizer build checks this).
TEST_F(X11Windows, SecondThreadWithWindowsOfItsOwnWhileTheGuiThreadPumps)
{
    test::Watchdog watchdog("a second thread's windows under X11");
    std::atomic<bool> finished {false};
    std::atomic<int> created {0}, answered {0};
    // In each of ten rounds the worker makes a window, moves it, posts to it, sets the clipboard,
    // drains its own queue and destroys the window.
    std::thread worker([&] {
        for (int round = 0; round < 10; ++round) {
            pw::WindowHandle window = pw::CreateWindow("Recorder", "worker " + std::to_string(round), 0,
                                                       pw::WS_POPUP, 20 * round, 20, 30, 30);
            if (window)
                ++created;
            pw::ShowWindow(window, pw::SW_SHOWNOACTIVATE);
            pw::SetWindowPos(window, 20 * round, 60, 40, 40, 0);
            pw::PostMessage(window, pw::WM_USER + 3, 0, 0);
            const std::string text = "round " + std::to_string(round);
            // Adds one byte for the terminating zero, so the text can be read back as a C string.
            if (pw::SetClipboardData(pw::CF_TEXT, text.c_str(), text.size() + 1))
                ++answered;
            pw::Message message;
            // The worker empties its own queue, which holds the WM_USER + 3 posted above.
            while (pw::PeekMessage(message, nullptr, 0, 0, pw::PM_REMOVE))
                pw::DispatchMessage(message);
            pw::DestroyWindow(window);
        }
        finished = true;
    });
    // Twenty seconds, as every round depends on the GUI thread's pump.
    EXPECT_TRUE(PumpUntil([&] { return finished.load(); }, 20000));
    worker.join();
    EXPECT_EQ(created.load(), 10);
    EXPECT_EQ(answered.load(), 10);
    std::vector<uint8_t> bytes;
    EXPECT_EQ(pw::GetClipboardData(pw::CF_TEXT, bytes), pw::ClipboardResult::Done);
    // The last round sets "round 9", and that is what the clipboard holds at the end.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data())), "round 9");
}

// A helper thread that uses the layer first does not take the display: the
// thread that starts it later reads the native input.
TEST_F(X11Windows, HelperThreadPostingBeforeTheStartLeavesInputToTheGuiThread)
{
    // Shuts down the layer that SetUp started, so the helper thread's post happens before any
    // start.
    pw::Shutdown();
    bool posted = false;
    // A post to a null window before Initialize; the check is only that it succeeds.
    std::thread([&] { posted = pw::PostMessage(nullptr, pw::WM_USER, 0, 0); }).join();
    EXPECT_TRUE(posted);
    ASSERT_TRUE(pw::Initialize(pw::BackendKind::X11));
    // Registered again because Shutdown ran after SetUp's registration.
    pw::RegisterWindowClass("Recorder", pw::CS_DBLCLKS, &Record);
    MakeWindow("after a helper", {300, 300, 400, 400});
    // The click at (350, 350) falls inside the window at (300, 300) to (400, 400); its arrival
    // shows that the main thread reads the native input.
    XTestFakeMotionEvent(other.display, -1, 350, 350, CurrentTime);
    XTestFakeButtonEvent(other.display, 1, True, CurrentTime);
    XTestFakeButtonEvent(other.display, 1, False, CurrentTime);
    XFlush(other.display);
    EXPECT_TRUE(PumpUntil([] { return Got(pw::WM_LBUTTONUP, 0); }));
}

// The framework's message box, opened on the GUI thread: the program's
// windows are served while it is open, its text is drawn, its OK shows that
// it has the focus (a dark frame 2 pixels inside the button, as the style
// marks a focused button), Return closes it.
TEST_F(X11Windows, MessageBoxWindowRunsInTheLayersLoop)
{
    test::Watchdog watchdog("message box window");
    // InstallMessageBoxWindow is called before ShowMessageBox below.
    InstallMessageBoxWindow();
    pw::WindowHandle program = MakeWindow("program", {20, 20, 120, 120});
    // Posted before the box opens; it is expected to be handled while the box is open.
    pw::PostMessage(program, pw::WM_USER + 5, 0, 0);
    std::atomic<int> inkPixels {0};
    std::atomic<int> focusPixels {0};
    // The user thread inspects and closes the box, because ShowMessageBox blocks the main thread
    // until the box closes.
    std::thread user([&] {
        Window box = 0;
        // Waits for the box to be mapped with its title, then for it to take the focus.
        test::SpinUntil([&] { return (box = other.FindByTitle("Tarnwick window box")) != 0; });
        test::SpinUntil([&] {
            Window focus = 0;
            int revert = 0;
            XGetInputFocus(other.display, &focus, &revert);
            return focus == box;
        });
        XWindowAttributes attributes {};
        XGetWindowAttributes(other.display, box, &attributes);
        // The text line (below the margin) holds dark pixels once the box has painted.
        test::SpinUntil([&] {
            // Scans the top 40 rows across the full width; a pixel whose lowest byte is below 0x40
            // counts as ink.
            XImage* image
                = XGetImage(other.display, box, 0, 0, unsigned(attributes.width), 40, AllPlanes, ZPixmap);
            int dark = 0;
            for (int y = 0; image && y < 40; ++y)
                for (int x = 0; x < attributes.width; ++x)
                    dark += (XGetPixel(image, x, y) & 0xFF) < 0x40;
            if (image)
                XDestroyImage(image);
            inkPixels = dark;
            return dark > 0;
        });
        // The focus frame's top edge, between its rounded corners; the face around it is light.
        const int buttonX = (attributes.width - pw::MessageBoxButtonWidth) / 2;
        // The same button layout as in the earlier box test: centred, with its bottom a margin
        // above the box's bottom edge.
        const int buttonY = attributes.height - pw::MessageBoxMargin - pw::MessageBoxButtonHeight;
        // Row buttonY + 2, from buttonX + 8 onward, with 8 pixels left off at each end to skip the
        // rounded corners.
        if (XImage* image = XGetImage(other.display, box, buttonX + 8, buttonY + 2,
                                      unsigned(pw::MessageBoxButtonWidth - 16), 1, AllPlanes, ZPixmap)) {
            int dark = 0;
            // A threshold of 0x80 here: the frame must be solid, so every sampled pixel has to be
            // dark.
            for (int x = 0; x < pw::MessageBoxButtonWidth - 16; ++x)
                dark += (XGetPixel(image, x, 0) & 0xFF) < 0x80;
            XDestroyImage(image);
            focusPixels = dark;
        }
        // Return closes the box, and ShowMessageBox on the main thread returns.
        XTestFakeKeyEvent(other.display, XKeysymToKeycode(other.display, XK_Return), True, CurrentTime);
        XTestFakeKeyEvent(other.display, XKeysymToKeycode(other.display, XK_Return), False, CurrentTime);
        XFlush(other.display);
    });
    // The text has non-ASCII letters from several scripts; the ink count only checks that
    // something was drawn.
    platform::ShowMessageBox("Größe ✓ Ωμέγα", platform::MessageBoxIcon::Information, "Tarnwick window box");
    user.join();
    // Resets the message box window set by InstallMessageBoxWindow, so later code does not use it.
    platform::SetMessageBoxWindow(nullptr);
    EXPECT_GT(inkPixels.load(), 0) << "the text was drawn";
    // Every pixel of the sampled row, the button width less 16, must be dark.
    EXPECT_EQ(focusPixels.load(), pw::MessageBoxButtonWidth - 16) << "OK shows the focus";
    // The program's window was served while the box was open.
    EXPECT_TRUE(Got(pw::WM_USER + 5, 0)) << "the program's window was served while the box was open";
    EXPECT_TRUE(platform::TakeRecordedMessageBoxes().empty()) << "shown, not recorded";
}

} // namespace
