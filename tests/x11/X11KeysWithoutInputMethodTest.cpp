// Keys typed where no X input method opens (run under xvfb-run): the text of
// each key comes from its keysym, letters beyond Latin-1 included.
#include "platform/window/WindowSystem.h"

// Before the X headers, whose macros (None) clash with the test framework's names.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "tests/support/X11TestSupport.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <optional>

namespace pw = platform::window;

namespace {

std::u16string& Typed()
{
    static std::u16string typed;
    return typed;
}

pw::LRESULT RecordCharacters(pw::WindowHandle window, uint32_t message, pw::WPARAM wParam, pw::LPARAM lParam)
{
    if (message == pw::WM_CHAR)
        Typed() += char16_t(wParam);
    if (message == pw::WM_PAINT) {
        pw::BeginPaint(window);
        pw::EndPaint(window);
        return 0;
    }
    return pw::DefWindowProc(window, message, wParam, lParam);
}

// The program starts while XMODIFIERS names an input method server that does
// not run: the layer opens no input method, as where none is installed.
class X11KeysWithoutInputMethod : public ::testing::Test {
protected:
    void SetUp() override
    {
        pw::Shutdown();
        if (const char* value = std::getenv("XMODIFIERS"))
            modifiers_ = value;
        setenv("XMODIFIERS", "@im=tarnwick-none", 1);
        if (!pw::Initialize(pw::BackendKind::X11))
            GTEST_SKIP() << "no X display";
        ASSERT_TRUE(other.display);
        XSetLocaleModifiers("");
        XIM method = XOpenIM(other.display, nullptr, nullptr, nullptr);
        if (method)
            XCloseIM(method);
        ASSERT_FALSE(method) << "an input method opened: the case would not run without one";
        pw::RegisterWindowClass("Typing", 0, &RecordCharacters);
        Typed().clear();
    }
    void TearDown() override
    {
        pw::Shutdown();
        if (modifiers_)
            setenv("XMODIFIERS", modifiers_->c_str(), 1);
        else
            unsetenv("XMODIFIERS");
        XSetLocaleModifiers("");
        Typed().clear();
    }

    test::x11::Connection other;

private:
    std::optional<std::string> modifiers_;
};

TEST_F(X11KeysWithoutInputMethod, LettersOfEveryScriptArriveAsTyped)
{
    const pw::WindowHandle window = pw::CreateWindow("Typing", "typing", 0, pw::WS_POPUP, 200, 200, 400, 300);
    pw::ShowWindow(window, pw::SW_SHOW);
    ASSERT_TRUE(test::x11::PumpUntil([&] { return other.FindByTitle("typing") != 0; }));
    XTestFakeMotionEvent(other.display, -1, 230, 250, CurrentTime);
    XTestFakeButtonEvent(other.display, 1, True, CurrentTime);
    XTestFakeButtonEvent(other.display, 1, False, CurrentTime);
    XFlush(other.display);
    ASSERT_TRUE(test::x11::PumpUntil([&] { return pw::GetFocus() == window; }));

    // The US keyboard has keys for the ASCII letters; every other character
    // gets a spare key code of its own, after the window exists (a key with a
    // single letter keysym types its small form, its capital with Shift).
    struct Press {
        KeySym symbol;
        bool shift;
    };
    const Press presses[] = {
        {XK_m, true},       {XK_udiaeresis, false},  {XK_l, false},           {XK_l, false},
        {XK_e, false},      {XK_r, false},           {XK_space, false},       {XK_lstroke, true},
        {XK_oacute, false}, {XK_d, false},           {XK_zacute, false},      {XK_space, false},
        {XK_s, true},       {XK_t, false},           {XK_r, false},           {XK_a, false},
        {XK_ssharp, false}, {XK_e, false},           {XK_space, false},       {XK_EuroSign, false},
        {XK_space, false},  {XK_Cyrillic_te, false}, {XK_Greek_alpha, false}, {0x101F600, false},
    };
    const std::u16string expected
        = u"M\u00FCller \u0141\u00F3d\u017A Stra\u00DFe \u20AC \u0442\u03B1\U0001F600";

    std::map<KeySym, std::unique_ptr<test::x11::SpareKey>> spare;
    for (const Press& press : presses)
        if (press.symbol > XK_asciitilde && !spare.count(press.symbol)) {
            spare[press.symbol] = std::make_unique<test::x11::SpareKey>(other.display, press.symbol);
            ASSERT_NE(spare[press.symbol]->Code(), 0) << "no spare key code";
        }
    const KeyCode shift = XKeysymToKeycode(other.display, XK_Shift_L);
    for (const Press& press : presses) {
        const KeyCode key = spare.count(press.symbol) ? spare[press.symbol]->Code()
                                                      : XKeysymToKeycode(other.display, press.symbol);
        if (press.shift)
            XTestFakeKeyEvent(other.display, shift, True, CurrentTime);
        XTestFakeKeyEvent(other.display, key, True, CurrentTime);
        XTestFakeKeyEvent(other.display, key, False, CurrentTime);
        if (press.shift)
            XTestFakeKeyEvent(other.display, shift, False, CurrentTime);
    }
    XFlush(other.display);
    test::x11::PumpUntil([&] { return Typed().size() >= expected.size(); });
    EXPECT_EQ(Typed(), expected);
}

} // namespace
