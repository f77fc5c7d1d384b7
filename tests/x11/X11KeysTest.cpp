// Keys typed into a window of the X11 layer (run under xvfb-run). Where no
// input method opens, the text of each key comes from its keysym, and dead
// keys and Compose compose as an input method composes them; where one opens,
// the same keys give the same text through it.
#include "platform/window/WindowSystem.h"

// Before the X headers, whose macros (None) clash with the test framework's names.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "tests/support/EnvironmentScope.h"
#include "tests/support/X11ComposingInputMethod.h"
#include "tests/support/X11TestSupport.h"

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace pw = platform::window;

namespace {

struct Recorded {
    std::u16string typed;
    std::vector<pw::WPARAM> keysDown;
    // Per window, the characters typed there and a '|' for each button pressed.
    std::map<pw::WindowHandle, std::u16string> byWindow;
};

Recorded& Record()
{
    static Recorded recorded;
    return recorded;
}

pw::LRESULT RecordKeys(pw::WindowHandle window, uint32_t message, pw::WPARAM wParam, pw::LPARAM lParam)
{
    if (message == pw::WM_CHAR) {
        Record().typed += char16_t(wParam);
        Record().byWindow[window] += char16_t(wParam);
    }
    if (message == pw::WM_LBUTTONDOWN || message == pw::WM_MBUTTONDOWN || message == pw::WM_RBUTTONDOWN)
        Record().byWindow[window] += u'|';
    if (message == pw::WM_KEYDOWN)
        Record().keysDown.push_back(wParam);
    if (message == pw::WM_PAINT) {
        pw::BeginPaint(window);
        pw::EndPaint(window);
        return 0;
    }
    return pw::DefWindowProc(window, message, wParam, lParam);
}

struct Press {
    KeySym symbol;
    bool shift = false;
};

using SpareKeys = std::map<KeySym, std::unique_ptr<test::x11::SpareKey>>;

// The US keyboard has keys for ASCII; every other keysym gets a spare key
// code of its own, mapped after the window exists (a key with a single letter
// keysym types its small form, its capital with Shift). The spare keys stay
// mapped until the program has read the presses: it looks their keysyms up as
// it reads them.
SpareKeys MapSpareKeys(Display* display, const std::vector<Press>& presses)
{
    SpareKeys spare;
    for (const Press& press : presses) {
        const KeyCode code = XKeysymToKeycode(display, press.symbol);
        if ((!code || XkbKeycodeToKeysym(display, code, 0, 0) != press.symbol)
            && !spare.count(press.symbol)) {
            spare[press.symbol] = std::make_unique<test::x11::SpareKey>(display, press.symbol);
            EXPECT_NE(spare[press.symbol]->Code(), 0) << "no spare key code";
        }
    }
    return spare;
}

KeyCode CodeOf(Display* display, SpareKeys& spare, KeySym symbol)
{
    return spare.count(symbol) ? spare[symbol]->Code() : XKeysymToKeycode(display, symbol);
}

// Presses the keys through XTest.
SpareKeys Type(Display* display, const std::vector<Press>& presses)
{
    SpareKeys spare = MapSpareKeys(display, presses);
    const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
    for (const Press& press : presses) {
        const KeyCode key = CodeOf(display, spare, press.symbol);
        if (press.shift)
            XTestFakeKeyEvent(display, shift, True, CurrentTime);
        XTestFakeKeyEvent(display, key, True, CurrentTime);
        XTestFakeKeyEvent(display, key, False, CurrentTime);
        if (press.shift)
            XTestFakeKeyEvent(display, shift, False, CurrentTime);
    }
    XSync(display, False);
    return spare;
}

// The keys pressed with Control held.
void TypeWithControl(Display* display, const std::vector<KeyCode>& keys)
{
    const KeyCode control = XKeysymToKeycode(display, XK_Control_L);
    XTestFakeKeyEvent(display, control, True, CurrentTime);
    for (const KeyCode key : keys) {
        XTestFakeKeyEvent(display, key, True, CurrentTime);
        XTestFakeKeyEvent(display, key, False, CurrentTime);
    }
    XTestFakeKeyEvent(display, control, False, CurrentTime);
    XSync(display, False);
}

bool InputMethodOpens(Display* display)
{
    XSetLocaleModifiers("");
    XIM method = XOpenIM(display, nullptr, nullptr, nullptr);
    if (method)
        XCloseIM(method);
    return method != nullptr;
}

// A window of the layer that has the keyboard, recording what it is typed.
class X11Keys : public ::testing::Test {
protected:
    void SetUp() override
    {
        pw::Shutdown();
        if (!pw::Initialize(pw::BackendKind::X11))
            GTEST_SKIP() << "no X display";
        ASSERT_TRUE(other.display);
        pw::RegisterWindowClass("Typing", 0, &RecordKeys);
        Record() = {};
    }
    void TearDown() override
    {
        pw::Shutdown();
        Record() = {};
    }

    void OpenTypingWindow()
    {
        const pw::WindowHandle window
            = pw::CreateWindow("Typing", "typing", 0, pw::WS_POPUP, 200, 200, 400, 300);
        pw::ShowWindow(window, pw::SW_SHOW);
        ASSERT_TRUE(test::x11::PumpUntil([&] { return other.FindByTitle("typing") != 0; }));
        XTestFakeMotionEvent(other.display, -1, 230, 250, CurrentTime);
        XTestFakeButtonEvent(other.display, 1, True, CurrentTime);
        XTestFakeButtonEvent(other.display, 1, False, CurrentTime);
        XFlush(other.display);
        ASSERT_TRUE(test::x11::PumpUntil([&] { return pw::GetFocus() == window; }));
    }

    // Types the keys and waits for the expected number of characters (a little longer for more).
    std::u16string Typed(const std::vector<Press>& presses, size_t expected)
    {
        const SpareKeys spare = Type(other.display, presses);
        test::x11::PumpUntil([&] { return Record().typed.size() >= expected; });
        test::x11::PumpUntil([] { return false; }, 100);
        return Record().typed;
    }

    // Dead keys and Compose, with Shift, a sequence that has no result and
    // results beyond Latin-1, and Delete, which deletes and so types nothing.
    void ExpectDeadKeysComposeAndDeleteTypesNothing()
    {
        OpenTypingWindow();
        const std::vector<Press> presses = {
            {XK_x},
            {XK_Delete},
            {XK_dead_circumflex},
            {XK_e},
            {XK_dead_acute},
            {XK_e},
            {XK_dead_diaeresis},
            {XK_i},
            {XK_dead_acute},
            {XK_e, true},
            {XK_dead_acute},
            {XK_dead_acute},
            {XK_dead_circumflex},
            {XK_q},
            {XK_Multi_key},
            {XK_o},
            {XK_c},
            {XK_dead_circumflex},
            {XK_space},
            {XK_Multi_key},
            {XK_o},
            {XK_e},
            {XK_dead_caron},
            {XK_c},
            {XK_y},
        };
        const std::u16string expected = u"x\u00EA\u00E9\u00EF\u00C9\u00B4\u00A9^\u0153\u010Dy";
        EXPECT_EQ(Typed(presses, expected.size()), expected);
    }

    // A dead key or Compose begun before the focus moves (a click, which in
    // practice moves it to another field, or another window taking the
    // keyboard) is dropped, so the next letter types itself; so is one that a
    // Tab or a key without a keysym ends, as the input method ends it, typing nothing.
    void ExpectASequenceEndsWhenTheFocusMoves()
    {
        OpenTypingWindow();
        const Window ours = other.FindByTitle("typing");
        const Window away = XCreateSimpleWindow(other.display, other.Root(), 0, 0, 50, 50, 0, 0, 0);
        XMapWindow(other.display, away);
        XSync(other.display, False);
        enum What { Key, Click, FocusAwayAndBack, KeyWithoutSymbol };
        struct Step {
            What what;
            KeySym symbol = NoSymbol;
            unsigned button = Button1; // of a click
        };
        struct Case {
            const char* name;
            std::vector<Step> steps;
            std::u16string typed;
        };
        const Case cases[] = {
            {"a click", {{Key, XK_dead_acute}, {Click}, {Key, XK_a}}, u"a"},
            {"Compose, then a click", {{Key, XK_Multi_key}, {Key, XK_o}, {Click}, {Key, XK_e}}, u"e"},
            {"a middle click", {{Key, XK_dead_acute}, {Click, NoSymbol, Button2}, {Key, XK_a}}, u"a"},
            {"a right click", {{Key, XK_dead_acute}, {Click, NoSymbol, Button3}, {Key, XK_a}}, u"a"},
            {"Compose, then a right click",
             {{Key, XK_Multi_key}, {Key, XK_o}, {Click, NoSymbol, Button3}, {Key, XK_e}},
             u"e"},
            {"the keyboard away and back", {{Key, XK_dead_acute}, {FocusAwayAndBack}, {Key, XK_o}}, u"o"},
            {"a Tab ends it, typing nothing", {{Key, XK_dead_acute}, {Key, XK_Tab}, {Key, XK_e}}, u"e"},
            {"so does a key without a keysym", {{Key, XK_dead_acute}, {KeyWithoutSymbol}, {Key, XK_i}}, u"i"},
            {"the dead key composes still", {{Key, XK_dead_acute}, {Key, XK_u}}, u"\u00FA"},
        };
        std::vector<Press> keys;
        for (const Case& c : cases)
            for (const Step& step : c.steps)
                if (step.what == Key)
                    keys.push_back({step.symbol});
        SpareKeys spare = MapSpareKeys(other.display, keys);
        // Found after those, so a key code of its own.
        const test::x11::SpareKey noSymbol(other.display, NoSymbol);
        ASSERT_NE(noSymbol.Code(), 0) << "no spare key code";
        const auto tap = [&](KeyCode code) {
            XTestFakeKeyEvent(other.display, code, True, CurrentTime);
            XTestFakeKeyEvent(other.display, code, False, CurrentTime);
        };
        for (const Case& c : cases) {
            Record().typed.clear();
            for (const Step& step : c.steps) {
                switch (step.what) {
                case Key:
                    tap(CodeOf(other.display, spare, step.symbol));
                    break;
                case KeyWithoutSymbol:
                    tap(noSymbol.Code());
                    break;
                case Click:
                    XTestFakeButtonEvent(other.display, step.button, True, CurrentTime);
                    XTestFakeButtonEvent(other.display, step.button, False, CurrentTime);
                    break;
                case FocusAwayAndBack:
                    XSetInputFocus(other.display, away, RevertToParent, CurrentTime);
                    XSetInputFocus(other.display, ours, RevertToParent, CurrentTime);
                    break;
                }
            }
            XSync(other.display, False);
            test::x11::PumpUntil([&] { return Record().typed.size() >= c.typed.size(); });
            test::x11::PumpUntil([] { return false; }, 100);
            EXPECT_EQ(Record().typed, c.typed) << c.name;
        }
        XDestroyWindow(other.display, away);
        XSync(other.display, False);
    }

    test::x11::Connection other;
};

// The program starts while XMODIFIERS names an input method server that does
// not run: the layer opens no input method, as where none is installed.
class X11KeysWithoutInputMethod : public X11Keys {
protected:
    void SetUp() override
    {
        if (const char* value = std::getenv("XMODIFIERS"))
            modifiers_ = value;
        setenv("XMODIFIERS", "@im=tarnwick-none", 1);
        X11Keys::SetUp();
        if (IsSkipped())
            return;
        ASSERT_FALSE(InputMethodOpens(other.display))
            << "an input method opened: the case would not run without one";
    }
    void TearDown() override
    {
        X11Keys::TearDown();
        if (modifiers_)
            setenv("XMODIFIERS", modifiers_->c_str(), 1);
        else
            unsetenv("XMODIFIERS");
        XSetLocaleModifiers("");
    }

private:
    std::optional<std::string> modifiers_;
};

// Where the X library's own input method opens (its locale data installed).
class X11KeysThroughInputMethod : public X11Keys {
protected:
    void SetUp() override
    {
        X11Keys::SetUp();
        if (!IsSkipped() && !InputMethodOpens(other.display))
            GTEST_SKIP() << "no input method opens on this machine";
    }
};

// The same where the environment names the C locale, as a service's or a
// bare session's may: the input method still opens under a UTF-8 locale.
class X11KeysThroughInputMethodUnderTheCLocale : public X11KeysThroughInputMethod {
    // Set before the layer opens the input method, as they were after the case.
    test::EnvironmentScope all_ {"LC_ALL", "C"};
    test::EnvironmentScope characterType_ {"LC_CTYPE", std::nullopt};
    test::EnvironmentScope language_ {"LANG", "C"};
};

TEST_F(X11KeysWithoutInputMethod, LettersOfEveryScriptArriveAsTyped)
{
    OpenTypingWindow();
    const std::vector<Press> presses = {
        {XK_m, true}, {XK_udiaeresis},  {XK_l},           {XK_l},
        {XK_e},       {XK_r},           {XK_space},       {XK_lstroke, true},
        {XK_oacute},  {XK_d},           {XK_zacute},      {XK_space},
        {XK_s, true}, {XK_t},           {XK_r},           {XK_a},
        {XK_ssharp},  {XK_e},           {XK_space},       {XK_EuroSign},
        {XK_space},   {XK_Cyrillic_te}, {XK_Greek_alpha}, {0x101F600},
    };
    const std::u16string expected
        = u"M\u00FCller \u0141\u00F3d\u017A Stra\u00DFe \u20AC \u0442\u03B1\U0001F600";
    EXPECT_EQ(Typed(presses, expected.size()), expected);
}

TEST_F(X11KeysWithoutInputMethod, DeadKeysAndComposeComposeAndDeleteTypesNothing)
{
    ExpectDeadKeysComposeAndDeleteTypesNothing();
}

TEST_F(X11KeysThroughInputMethod, DeadKeysAndComposeComposeAndDeleteTypesNothing)
{
    ExpectDeadKeysComposeAndDeleteTypesNothing();
}

TEST_F(X11KeysThroughInputMethodUnderTheCLocale, DeadKeysAndComposeComposeAndDeleteTypesNothing)
{
    ExpectDeadKeysComposeAndDeleteTypesNothing();
}

TEST_F(X11KeysWithoutInputMethod, ASequenceEndsWhenTheFocusMoves) { ExpectASequenceEndsWhenTheFocusMoves(); }

TEST_F(X11KeysThroughInputMethod, ASequenceEndsWhenTheFocusMoves) { ExpectASequenceEndsWhenTheFocusMoves(); }

// What an input method still holds being composed when the focus moves (its
// reset answers it) is typed into the window it was composed in, as if typed
// there, before a click is delivered, also where the keyboard has already gone
// to another of the program's windows.
TEST_F(X11KeysThroughInputMethod, WhatIsStillComposedIsTypedWhereItWasComposed)
{
    test::x11::ComposingInputMethod inputMethod;
    OpenTypingWindow();
    const pw::WindowHandle typing = pw::GetFocus();
    ASSERT_NE(typing, nullptr);
    const pw::WindowHandle second = pw::CreateWindow("Typing", "second", 0, pw::WS_POPUP, 700, 200, 200, 200);
    pw::ShowWindow(second, pw::SW_SHOW);
    ASSERT_TRUE(test::x11::PumpUntil([&] { return other.FindByTitle("second") != 0; }));
    const Window away = XCreateSimpleWindow(other.display, other.Root(), 0, 0, 50, 50, 0, 0, 0);
    XMapWindow(other.display, away);
    // A key that types nothing by itself, so the window counts as typed in.
    const test::x11::SpareKey deadAcute(other.display, XK_dead_acute);
    ASSERT_NE(deadAcute.Code(), 0) << "no spare key code";
    const auto click = [&](int x, int y, unsigned button) {
        XTestFakeMotionEvent(other.display, -1, x, y, CurrentTime);
        XTestFakeButtonEvent(other.display, button, True, CurrentTime);
        XTestFakeButtonEvent(other.display, button, False, CurrentTime);
    };
    struct Case {
        const char* name;
        std::function<void()> move;
        std::u16string typing, second; // what each window records
    };
    // With Alt held the reset text is typed all the same, never taken for Alt with keys.
    const KeyCode alt = XKeysymToKeycode(other.display, XK_Alt_L);
    ASSERT_NE(alt, 0) << "no Alt key";
    const auto withAlt = [&](const std::function<void()>& move) {
        return [&, move] {
            XTestFakeKeyEvent(other.display, alt, True, CurrentTime);
            XSync(other.display, False);
            test::x11::PumpUntil([] { return false; }, 50);
            move();
            XSync(other.display, False);
            test::x11::PumpUntil([] { return false; }, 100);
            XTestFakeKeyEvent(other.display, alt, False, CurrentTime);
        };
    };
    const std::u16string composed = u"\u4F60\u597D";
    const Case cases[] = {
        {"a click into the same window", [&] { click(230, 250, Button1); }, composed + u"|", u""},
        {"a click with Alt held", withAlt([&] { click(230, 250, Button1); }), composed + u"|", u""},
        {"the keyboard to another program while Alt is held",
         withAlt([&] { XSetInputFocus(other.display, away, RevertToParent, CurrentTime); }), composed, u""},
        {"a middle click", [&] { click(230, 250, Button2); }, composed + u"|", u""},
        {"a right click", [&] { click(230, 250, Button3); }, composed + u"|", u""},
        {"a click into the other window", [&] { click(750, 250, Button1); }, composed, u"|"},
        {"the keyboard to another program",
         [&] { XSetInputFocus(other.display, away, RevertToParent, CurrentTime); }, composed, u""},
        {"the program moves the keyboard to its other window", [&] { pw::SetFocus(second); }, composed, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pw::SetFocus(typing);
        XSync(other.display, False);
        ASSERT_TRUE(test::x11::PumpUntil([&] { return pw::GetFocus() == typing; }));
        test::x11::PumpUntil([] { return false; }, 100);
        XTestFakeKeyEvent(other.display, deadAcute.Code(), True, CurrentTime);
        XTestFakeKeyEvent(other.display, deadAcute.Code(), False, CurrentTime);
        XSync(other.display, False);
        test::x11::PumpUntil([] { return false; }, 100);
        Record().byWindow.clear();
        inputMethod.Hold("\xE4\xBD\xA0\xE5\xA5\xBD");
        c.move();
        XSync(other.display, False);
        test::x11::PumpUntil([&] { return Record().byWindow[typing].size() >= c.typing.size(); });
        test::x11::PumpUntil([] { return false; }, 100);
        EXPECT_EQ(Record().byWindow[typing], c.typing);
        EXPECT_EQ(Record().byWindow[second], c.second);
    }
    XDestroyWindow(other.display, away);
    XSync(other.display, False);
}

// A key of the keyboard holding other keysyms for the life of the object.
class RemappedKey {
public:
    RemappedKey(Display* display, KeyCode code, std::vector<KeySym> symbols) : display_(display), code_(code)
    {
        int perCode = 0;
        KeySym* saved = XGetKeyboardMapping(display, code, 1, &perCode);
        original_.assign(saved, saved + perCode);
        XFree(saved);
        XChangeKeyboardMapping(display, code, int(symbols.size()), symbols.data(), 1);
        XSync(display, False);
    }
    ~RemappedKey()
    {
        XChangeKeyboardMapping(display_, code_, int(original_.size()), original_.data(), 1);
        XSync(display_, False);
    }
    RemappedKey(const RemappedKey&) = delete;
    RemappedKey& operator=(const RemappedKey&) = delete;

private:
    Display* display_;
    KeyCode code_;
    std::vector<KeySym> original_;
};

// A layout of another script: with Control a letter key types nothing and is
// the Latin key of the same key in another group, else of its place on the US
// keyboard, so that Ctrl+A and Ctrl+C select and copy.
TEST_F(X11KeysWithoutInputMethod, ControlWithALetterOfAnotherScriptIsTheLatinKeyAndTypesNothing)
{
    OpenTypingWindow();
    const KeyCode usA = XKeysymToKeycode(other.display, XK_a);
    const KeyCode usC = XKeysymToKeycode(other.display, XK_c);
    if (usA != 38 || usC != 54)
        GTEST_SKIP() << "the server's keyboard is not laid out by evdev key codes";
    {
        // The keys of A (middle row) and C (bottom row) hold Cyrillic letters alone, as with only
        // a Russian layout.
        const RemappedKey keyOfA(other.display, usA, {XK_Cyrillic_ef, XK_Cyrillic_EF});
        const RemappedKey keyOfC(other.display, usC, {XK_Cyrillic_es, XK_Cyrillic_ES});
        // A spare key with a Cyrillic letter in the first group and a Latin one in the second.
        const test::x11::SpareKey es(other.display, {XK_Cyrillic_es, XK_Cyrillic_ES, XK_c, XK_C});
        ASSERT_NE(es.Code(), 0) << "no spare key code";

        TypeWithControl(other.display, {usA, usC, es.Code()});
        const SpareKeys spare = Type(other.display, {{XK_Cyrillic_es}});
        test::x11::PumpUntil([] { return Record().typed.size() >= 1; });
        test::x11::PumpUntil([] { return false; }, 100);
    }

    std::vector<pw::WPARAM> letters;
    for (const pw::WPARAM key : Record().keysDown)
        if (key != pw::VK_CONTROL)
            letters.push_back(key);
    EXPECT_EQ(letters, (std::vector<pw::WPARAM> {'A', 'C', 'C', 'C'}));
    // Ctrl+C's control character may come (the X library finds it in the other group); no letter does.
    std::u16string printed;
    for (const char16_t c : Record().typed)
        if (c >= 0x20)
            printed += c;
    EXPECT_EQ(printed, u"\u0441") << "only the letter typed without Control";
}

} // namespace
