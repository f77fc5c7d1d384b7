// The edit on the X11 back-end (run under xvfb-run): typed text arrives as
// characters, and Ctrl+C and Ctrl+V go through the CLIPBOARD selection that
// another client reads and sets; a masked edit leaves the CLIPBOARD alone.
#include "controls/dialogs/MMessageDialogWindow.h"
#include "controls/edit/MEdit.h"
#include "platform/window/VirtualKeys.h"
#include "tests/support/EnvironmentScope.h"
#include "tests/support/Watchdog.h"
#include "tests/support/ui/FlatStyle.h"
// Its environment keeps the font engine up, which the edit's measuring needs.
#include "tests/graphics/font/FontTestSupport.h"
#include "ui/control/MControl.h"
#include "ui/value/MContent.h"
#include "ui/window/MWindowSystemMSWindows.h"
#include "ui/window/MWindows.h"

// Before the X headers, whose macros clash with the test framework's names.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <thread>

#include "tests/support/X11ComposingInputMethod.h"
#include "tests/support/X11TestSupport.h"

namespace pw = platform::window;

namespace {

using test::x11::PumpUntil;

constexpr int32_t Left = 200, Top = 150;

// Another client that owns the CLIPBOARD with a UTF-8 text and answers requests on its own thread
// while the framework's loop waits for the answer.
class ClipboardOwner {
public:
    explicit ClipboardOwner(const std::string& text) : display_(XOpenDisplay(nullptr)), text_(text)
    {
        window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
        clipboard_ = XInternAtom(display_, "CLIPBOARD", False);
        utf8_ = XInternAtom(display_, "UTF8_STRING", False);
        XSetSelectionOwner(display_, clipboard_, window_, CurrentTime);
        XSync(display_, False);
        thread_ = std::thread([this] { Serve(); });
    }
    ~ClipboardOwner()
    {
        stop_ = true;
        thread_.join();
        XDestroyWindow(display_, window_);
        XCloseDisplay(display_);
    }
    Window GetWindow() const { return window_; }

private:
    void Serve()
    {
        while (!stop_) {
            XEvent event;
            if (!XCheckTypedEvent(display_, SelectionRequest, &event)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            const XSelectionRequestEvent& request = event.xselectionrequest;
            XEvent answer {};
            answer.xselection.type = SelectionNotify;
            answer.xselection.requestor = request.requestor;
            answer.xselection.selection = request.selection;
            answer.xselection.target = request.target;
            answer.xselection.time = request.time;
            answer.xselection.property = None;
            if (request.target == utf8_) {
                XChangeProperty(display_, request.requestor, request.property, utf8_, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(text_.data()), int(text_.size()));
                answer.xselection.property = request.property;
            }
            XSendEvent(display_, request.requestor, False, 0, &answer);
            XFlush(display_);
        }
    }

    Display* display_;
    std::string text_;
    Window window_ = 0;
    Atom clipboard_ = 0;
    Atom utf8_ = 0;
    std::atomic<bool> stop_ {false};
    std::thread thread_;
};

class EditX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!pw::Initialize(pw::BackendKind::X11))
            GTEST_SKIP() << "no X display";
        ASSERT_TRUE(other.display);
        MGetWindowsSwitches() = MWindowsSwitches();
        MGetWindowsSwitches().openGL = false;
        windows = std::make_unique<MWindows>();
        windows->CreateWindowSystem();
        windows->SetStyle(std::make_unique<test::FlatStyle>());
        MWindows::SetGlobal(windows.get());
        window = std::make_unique<MControl>(nullptr, MString("edit"));
        window->SetAutoSaveState(false);
        window->SetMoveToScreenCenter(false);
        window->SetAutoDetectMinimalSize(false);
        window->SetFlag(MControl::FlagGrowToMinimal, false);
        window->InitializeWindow(nullptr, MString("edit"), true, MPoint(Left, Top), MPoint(240, 60));
        edit = new MEdit(window.get(), MString("field"), MString(), false);
        edit->SetOverlayControl(true);
        edit->SetPosition(MPoint(20, 20));
        edit->SetFlag(MControl::FlagGrowToMinimal, false);
        edit->SetAutoDetectMinimalSize(false);
        edit->SetSize(MPoint(200, 20));
        window->Show();
        ASSERT_TRUE(PumpUntil([&] { return other.FindByTitle("edit") != 0; }));
        PumpUntil([] { return false; }, 100);
    }
    void TearDown() override
    {
        window.reset();
        windows.reset();
        MWindows::SetGlobal(nullptr);
        MGetWindowsSwitches() = MWindowsSwitches();
        pw::Shutdown();
    }

    void Press(KeySym symbol, bool control = false)
    {
        PressCode(XKeysymToKeycode(other.display, symbol), control);
    }
    void PressCode(KeyCode key, bool control = false)
    {
        const KeyCode ctrl = XKeysymToKeycode(other.display, XK_Control_L);
        // The layer reads the modifier state when it dispatches: Control is held while the key's events are
        // handled.
        const auto send = [&](KeyCode code, bool down) {
            XTestFakeKeyEvent(other.display, code, down, CurrentTime);
            XFlush(other.display);
            PumpUntil([] { return false; }, 50);
        };
        if (control)
            send(ctrl, true);
        send(key, true);
        send(key, false);
        if (control)
            send(ctrl, false);
    }

    // A click at the point of the window, the left button's unless another is named.
    void Click(int32_t x, int32_t y, unsigned button = Button1)
    {
        XTestFakeMotionEvent(other.display, -1, Left + x, Top + y, CurrentTime);
        XTestFakeButtonEvent(other.display, button, True, CurrentTime);
        XTestFakeButtonEvent(other.display, button, False, CurrentTime);
        XFlush(other.display);
    }
    // Types the letter and waits until the edit's text has the length.
    void Type(KeySym letter, int32_t length)
    {
        Press(letter);
        PumpUntil([&] { return edit->GetText().GetLength() >= length; });
    }

    // The CLIPBOARD's UTF-8 text as the second connection reads it, the framework answering meanwhile.
    std::string ReadClipboard()
    {
        Display* d = other.display;
        const Window requestor = XCreateSimpleWindow(d, other.Root(), 0, 0, 1, 1, 0, 0, 0);
        const Atom property = XInternAtom(d, "TARNWICK_TEST", False);
        XConvertSelection(d, XInternAtom(d, "CLIPBOARD", False), XInternAtom(d, "UTF8_STRING", False),
                          property, requestor, CurrentTime);
        XFlush(d);
        XEvent event {};
        bool answered = false;
        PumpUntil([&] { return answered = XCheckTypedWindowEvent(d, requestor, SelectionNotify, &event); });
        std::string text = answered ? "" : "(no answer)";
        if (answered && event.xselection.property != None) {
            Atom type = 0;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* bytes = nullptr;
            XGetWindowProperty(d, requestor, property, 0, 1 << 20, True, AnyPropertyType, &type, &format,
                               &count, &after, &bytes);
            if (bytes) {
                text.assign(reinterpret_cast<char*>(bytes), count);
                XFree(bytes);
            }
        }
        XDestroyWindow(d, requestor);
        return text;
    }

    static inline test::x11::Connection& other = *new test::x11::Connection;
    std::unique_ptr<MWindows> windows;
    std::unique_ptr<MControl> window;
    MEdit* edit = nullptr;
};

// The keyboard goes to another client and comes back: a click into the
// edit gives it the keys and a blinking caret again; with the keyboard
// following the pointer the keys reach it even without a click.
TEST_F(EditX11, AfterTheKeyboardWasElsewhereTheEditGetsTheKeysAndItsCaretBack)
{
    test::Watchdog watchdog("the edit on X11", std::chrono::seconds(60));
    Click(30, 30);
    ASSERT_TRUE(PumpUntil([&] { return edit->IsFocused() && edit->IsRunning(); }));
    Type(XK_a, 1);

    const Window away = XCreateSimpleWindow(other.display, other.Root(), 0, 0, 50, 50, 0, 0, 0);
    XMapWindow(other.display, away);
    XSync(other.display, False);
    XSetInputFocus(other.display, away, RevertToParent, CurrentTime);
    XSync(other.display, False);
    ASSERT_TRUE(PumpUntil([&] { return !window->GetFlag(MControl::FlagActive); }));
    EXPECT_FALSE(edit->IsRunning()) << "the caret stops while the window has no keyboard";

    Click(120, 30);
    EXPECT_TRUE(PumpUntil([&] { return window->GetFlag(MControl::FlagActive) && edit->IsRunning(); }))
        << "the click gives the keyboard and the caret back";
    Type(XK_b, 2);
    EXPECT_EQ(edit->GetText().ToUTF8(), "ab");

    XSetInputFocus(other.display, PointerRoot, RevertToPointerRoot, CurrentTime);
    XSync(other.display, False);
    ASSERT_TRUE(PumpUntil([&] { return !window->GetFlag(MControl::FlagActive); }));
    Type(XK_c, 3);
    EXPECT_EQ(edit->GetText().ToUTF8(), "abc") << "the keys under the pointer reach the focused edit";
    XDestroyWindow(other.display, away);
    XSync(other.display, False);
}

TEST_F(EditX11, TypingCopyAndPasteThroughTheClipboardSelection)
{
    test::Watchdog watchdog("the edit on X11", std::chrono::seconds(60));
    XTestFakeMotionEvent(other.display, -1, Left + 30, Top + 30, CurrentTime);
    XTestFakeButtonEvent(other.display, 1, True, CurrentTime);
    XTestFakeButtonEvent(other.display, 1, False, CurrentTime);
    XFlush(other.display);
    ASSERT_TRUE(PumpUntil([&] { return edit->IsFocused(); }));

    // The US keyboard has no key for "é": a spare key code gets it.
    const test::x11::SpareKey eacute(other.display, XK_eacute);
    ASSERT_NE(eacute.Code(), 0) << "no spare key code";
    for (KeyCode key : {XKeysymToKeycode(other.display, XK_a), eacute.Code()}) {
        XTestFakeKeyEvent(other.display, key, True, CurrentTime);
        XTestFakeKeyEvent(other.display, key, False, CurrentTime);
    }
    XFlush(other.display);
    PumpUntil([&] { return edit->GetText().GetLength() >= 2; });
    EXPECT_EQ(edit->GetText().ToUTF16(), u"a\u00e9") << "two characters";

    Press(XK_a, true);
    Press(XK_c, true);
    EXPECT_EQ(ReadClipboard(), "a\xc3\xa9") << "Ctrl+C put the selection on the CLIPBOARD";

    {
        ClipboardOwner owner("from elsewhere");
        Press(XK_a, true);
        Press(XK_v, true);
        EXPECT_EQ(edit->GetText().ToUTF8(), "from elsewhere") << "Ctrl+V pasted the other client's text";

        edit->SetShowChar(MChar(u'*'));
        Press(XK_a, true);
        Press(XK_c, true);
        const Atom clipboard = XInternAtom(other.display, "CLIPBOARD", False);
        EXPECT_EQ(XGetSelectionOwner(other.display, clipboard), owner.GetWindow())
            << "a masked edit leaves the CLIPBOARD to its owner";
        EXPECT_EQ(ReadClipboard(), "from elsewhere");
    }
}

// The edit with the X library's input method where this machine has one, and
// without any (XMODIFIERS names a server that does not run, as where none is
// installed). Plain fixtures, not parameterised ones: those would run after
// the GLX case of the window system, whose display has to stay open.
class EditTypingX11 : public EditX11 {
protected:
    explicit EditTypingX11(bool withInputMethod) : withInputMethod_(withInputMethod) {}
    void SetUp() override
    {
        if (const char* value = std::getenv("XMODIFIERS"))
            modifiers_ = value;
        if (!withInputMethod_)
            setenv("XMODIFIERS", "@im=tarnwick-none", 1);
        XSetLocaleModifiers("");
        XIM method = other.display ? XOpenIM(other.display, nullptr, nullptr, nullptr) : nullptr;
        if (method)
            XCloseIM(method);
        if (withInputMethod_ && !method)
            GTEST_SKIP() << "no input method opens on this machine";
        ASSERT_EQ(method != nullptr, withInputMethod_);
        EditX11::SetUp();
    }
    void TearDown() override
    {
        EditX11::TearDown();
        if (modifiers_)
            setenv("XMODIFIERS", modifiers_->c_str(), 1);
        else
            unsetenv("XMODIFIERS");
        XSetLocaleModifiers("");
    }

    // What users type to correct a folder name: Delete deletes and types no
    // DEL, BackSpace takes a character above U+FFFF whole, and dead keys compose.
    void ExpectCorrectionsLeaveWholeCharacters()
    {
        test::Watchdog watchdog("typing into the edit on X11", std::chrono::seconds(60));
        Click(30, 30);
        ASSERT_TRUE(PumpUntil([&] { return edit->IsFocused(); }));
        std::map<KeySym, std::unique_ptr<test::x11::SpareKey>> spare;
        for (KeySym symbol : {KeySym(0x101F600), KeySym(XK_dead_acute), KeySym(XK_dead_circumflex)}) {
            spare[symbol] = std::make_unique<test::x11::SpareKey>(other.display, symbol);
            ASSERT_NE(spare[symbol]->Code(), 0) << "no spare key code";
        }
        const auto code = [&](KeySym symbol) {
            return spare.count(symbol) ? spare[symbol]->Code() : XKeysymToKeycode(other.display, symbol);
        };
        for (KeySym symbol :
             {XK_a, XK_b, XK_c, XK_Left, XK_Left, XK_Delete, XK_x, XK_End, XK_space, 0x101F600, 0x101F600,
              XK_BackSpace, XK_dead_acute, XK_e, XK_dead_circumflex, XK_o, XK_Delete})
            PressCode(code(symbol));
        const std::u16string expected = u"axc \U0001F600\u00E9\u00F4";
        PumpUntil([&] { return edit->GetText().ToUTF16() == expected; });
        EXPECT_EQ(edit->GetText().ToUTF16(), expected);
        EXPECT_EQ(edit->GetText().ToUTF8(), "axc \xF0\x9F\x98\x80\xC3\xA9\xC3\xB4");
    }

    // The edit narrowed to the left half of the window and a second field in the right half.
    MEdit* AddSecondField()
    {
        edit->SetSize(MPoint(95, 20));
        auto* second = new MEdit(window.get(), MString("second"), MString(), false);
        second->SetOverlayControl(true);
        second->SetPosition(MPoint(125, 20));
        second->SetFlag(MControl::FlagGrowToMinimal, false);
        second->SetAutoDetectMinimalSize(false);
        second->SetSize(MPoint(95, 20));
        window->Relayout();
        return second;
    }

    // A dead key pressed in one field, then a click into another: the letter
    // typed there is the letter itself, and the first field stays empty.
    void ExpectADeadKeyStaysBehindWhenAClickMovesOn()
    {
        test::Watchdog watchdog("a dead key and a click on X11", std::chrono::seconds(60));
        MEdit* second = AddSecondField();
        const test::x11::SpareKey deadAcute(other.display, XK_dead_acute);
        ASSERT_NE(deadAcute.Code(), 0) << "no spare key code";
        struct Case {
            const char* what;
            unsigned button;
        };
        // A right click opens the field's menu, which takes the keyboard and so ends a
        // sequence by itself; the window layer's own tests press it.
        const Case cases[] = {{"a left click", Button1}, {"a middle click", Button2}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            edit->SetText(MString());
            second->SetText(MString());
            Click(30, 30);
            ASSERT_TRUE(PumpUntil([&] { return edit->IsFocused(); }));
            PressCode(deadAcute.Code());
            Click(150, 30, c.button);
            ASSERT_TRUE(PumpUntil([&] { return second->IsFocused(); }));
            Press(XK_e);
            PumpUntil([&] { return second->GetText().GetLength() >= 1; });
            EXPECT_EQ(second->GetText().ToUTF16(), u"e");
            EXPECT_EQ(edit->GetText().ToUTF16(), u"");
        }
    }

private:
    const bool withInputMethod_;
    std::optional<std::string> modifiers_;
};

struct EditWithoutInputMethodX11 : EditTypingX11 {
    EditWithoutInputMethodX11() : EditTypingX11(false) {}
};
struct EditThroughInputMethodX11 : EditTypingX11 {
    EditThroughInputMethodX11() : EditTypingX11(true) {}
};

TEST_F(EditWithoutInputMethodX11, DeleteBackSpaceOverAPairAndDeadKeysLeaveWholeCharacters)
{
    ExpectCorrectionsLeaveWholeCharacters();
}

TEST_F(EditThroughInputMethodX11, DeleteBackSpaceOverAPairAndDeadKeysLeaveWholeCharacters)
{
    ExpectCorrectionsLeaveWholeCharacters();
}

// The environment names the C locale, as a service's or a bare session's may:
// the input method opens under a UTF-8 locale all the same and composes beyond Latin-1.
struct EditThroughInputMethodUnderTheCLocaleX11 : EditTypingX11 {
    EditThroughInputMethodUnderTheCLocaleX11() : EditTypingX11(true) {}
    // Set before the layer opens the input method, as they were after the case.
    test::EnvironmentScope all {"LC_ALL", "C"};
    test::EnvironmentScope characterType {"LC_CTYPE", std::nullopt};
    test::EnvironmentScope language {"LANG", "C"};
};

TEST_F(EditThroughInputMethodUnderTheCLocaleX11, ComposeAndDeadKeysTypeBeyondLatin1)
{
    test::Watchdog watchdog("typing into the edit on X11", std::chrono::seconds(60));
    Click(30, 30);
    ASSERT_TRUE(PumpUntil([&] { return edit->IsFocused(); }));
    const test::x11::SpareKey compose(other.display, XK_Multi_key);
    const test::x11::SpareKey deadCaron(other.display, XK_dead_caron);
    ASSERT_NE(compose.Code(), 0) << "no spare key code";
    ASSERT_NE(deadCaron.Code(), 0) << "no spare key code";
    for (const KeyCode key :
         {compose.Code(), XKeysymToKeycode(other.display, XK_o), XKeysymToKeycode(other.display, XK_e),
          deadCaron.Code(), XKeysymToKeycode(other.display, XK_c)})
        PressCode(key);
    PumpUntil([&] { return edit->GetText().GetLength() >= 2; });
    EXPECT_EQ(edit->GetText().ToUTF16(), u"\u0153\u010D");
}

TEST_F(EditWithoutInputMethodX11, ADeadKeyStaysBehindWhenAClickMovesToAnotherField)
{
    ExpectADeadKeyStaysBehindWhenAClickMovesOn();
}

TEST_F(EditThroughInputMethodX11, ADeadKeyStaysBehindWhenAClickMovesToAnotherField)
{
    ExpectADeadKeyStaysBehindWhenAClickMovesOn();
}

// What an input method still composes in one field when a click moves on to
// another is typed into the first, as if typed there: its length limit holds.
TEST_F(EditThroughInputMethodX11, WhatIsStillComposedIsTypedIntoItsFieldWhenAClickMovesOn)
{
    test::Watchdog watchdog("a text composed and a click on X11", std::chrono::seconds(60));
    test::x11::ComposingInputMethod inputMethod;
    MEdit* second = AddSecondField();
    edit->SetMaxLength(3);
    // Types nothing by itself, so the field counts as typed in.
    const test::x11::SpareKey deadAcute(other.display, XK_dead_acute);
    ASSERT_NE(deadAcute.Code(), 0) << "no spare key code";
    Click(30, 30);
    ASSERT_TRUE(PumpUntil([&] { return edit->IsFocused(); }));
    PressCode(deadAcute.Code());
    inputMethod.Hold("\xE4\xBD\xA0\xE5\xA5\xBD\xE4\xB8\x96\xE7\x95\x8C"); // four characters
    Click(150, 30);
    ASSERT_TRUE(PumpUntil([&] { return second->IsFocused(); }));
    Press(XK_e);
    PumpUntil([&] { return second->GetText().GetLength() >= 1; });
    EXPECT_EQ(edit->GetText().ToUTF16(), u"\u4F60\u597D\u4E16");
    EXPECT_EQ(second->GetText().ToUTF16(), u"e");
}

// The same edit under a window manager, which is there before the window layer starts.
class EditUnderWindowManagerX11 : public EditX11 {
protected:
    void SetUp() override
    {
        manager = std::make_unique<test::x11::WindowManager>();
        EditX11::SetUp();
    }
    void TearDown() override
    {
        EditX11::TearDown();
        manager.reset();
    }
    std::unique_ptr<test::x11::WindowManager> manager;
};

// Alt+F4 on a question over the edit: the window manager closes the box and
// takes the Alt release, so the program never hears of it. The keyboard comes
// back to the edit's window (by a click into the edit, or by itself) with Alt
// up, and a letter typed there is text, not an Alt shortcut.
TEST_F(EditUnderWindowManagerX11, TypingGoesOnAfterTheWindowManagerClosedABoxOnAltF4)
{
    test::Watchdog watchdog("Alt+F4 under a window manager", std::chrono::seconds(60));
    Click(30, 30);
    ASSERT_TRUE(PumpUntil([&] { return edit->IsFocused(); }));
    struct Case {
        const char* backBy;
        bool click;
        KeySym letter;
    };
    const Case cases[] = {{"a click into the edit", true, XK_x}, {"the window manager", false, XK_y}};
    int32_t length = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.backBy);
        std::thread user([&] {
            test::x11::Connection keyboard;
            Window box = 0, focus = 0;
            int revert = 0;
            for (int i = 0; i < 300 && (!box || focus != box); ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                box = keyboard.FindByTitle("Question");
                XGetInputFocus(keyboard.display, &focus, &revert);
            }
            const KeyCode alt = XKeysymToKeycode(keyboard.display, XK_Alt_L);
            const KeyCode f4 = XKeysymToKeycode(keyboard.display, XK_F4);
            XTestFakeKeyEvent(keyboard.display, alt, True, CurrentTime);
            XSync(keyboard.display, False);
            std::this_thread::sleep_for(std::chrono::milliseconds(100)); // the box reads Alt
            XTestFakeKeyEvent(keyboard.display, f4, True, CurrentTime);
            XTestFakeKeyEvent(keyboard.display, f4, False, CurrentTime);
            XSync(keyboard.display, False);
            for (int i = 0; i < 300 && keyboard.FindByTitle("Question"); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            XTestFakeKeyEvent(keyboard.display, alt, False, CurrentTime);
            XSync(keyboard.display, False);
            // The window manager lets the keyboard go once it has read the release;
            // a letter typed before then would be its own.
            for (int i = 0; i < 300
                 && XGrabKeyboard(keyboard.display, keyboard.Root(), False, GrabModeAsync, GrabModeAsync,
                                  CurrentTime)
                     != GrabSuccess;
                 ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            XUngrabKeyboard(keyboard.display, CurrentTime);
            XSync(keyboard.display, False);
        });
        EXPECT_FALSE(MMessageDialogWindow::AskQuestion(MContent(MString("Leave?"), 0x18), window.get(), true))
            << "the close request answers No";
        user.join();
        if (c.click)
            Click(120, 30);
        EXPECT_TRUE(PumpUntil([&] { return edit->IsFocused() && !pw::IsKeyDown(pw::VK_MENU); }))
            << "the keyboard is back with Alt up";
        Type(c.letter, ++length);
        EXPECT_EQ(edit->GetText().GetLength(), length) << "the letter was typed";
    }
    EXPECT_EQ(edit->GetText().ToUTF8(), "xy");
}

} // namespace
