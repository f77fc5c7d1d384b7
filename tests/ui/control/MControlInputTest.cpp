/*
 * Tests how a window dispatches raw system events to its children: hit-testing among overlapping
 * children, click detection with capture, DispatchSystemEvent's return value, help keys, the tab
 * ring, keyboard shortcut modes and phases, enter/leave and capture chains, and border cursors.
 * The fixture owns one 400×300 window. Send moves the fake window system's mouse before
 * dispatching, and Key reuses that position, so hover-dependent code sees a consistent point.
 * Delivered runs the global event processor, because click and shortcut handlers run through it,
 * then returns and empties what ClickLog gathered. LoggingControl entries in log have the form
 * "id:number", as the expectations show.
 */
#include "tests/ui/control/ControlTestSupport.h"

using namespace test;

namespace {

// Records clicks as "id@x,y" and shortcuts as "key N". The sender is cast to MControl because
// ClickLog is only registered on controls here.
struct ClickLog : MEventTarget {
    std::vector<std::string> clicks;
    void OnClick(MOnClickParams* p)
    {
        // For example, a release at (25,30) on "button" records "button@25,30".
        clicks.push_back(static_cast<MControl*>(p->sender)->GetId().ToUTF8() + "@" + std::to_string(p->x)
                         + "," + std::to_string(p->y));
    }
    void OnKey(MOnKeyboardShortcutParams* p) { clicks.push_back("key " + std::to_string(p->keyCode)); }
};

class MControlInput : public UiTest {
protected:
    MControlInput() : window(MakeWindow("w", MPoint(400, 300))) {}

    LoggingControl* Child(MControl* parent, const char* id, MPoint position, MPoint size)
    {
        auto* control = new LoggingControl(parent, id, &log);
        control->SetOverlayControl(true);
        PlaceAt(control, position, size);
        return control;
    }
    int32_t Send(int32_t kind, MPoint at, uint8_t modifiers = 0)
    {
        // The mouse is updated first so hover tracking and later Key calls use the same point.
        windowSystem->mouse = at;
        // Returns the dispatcher's result, which the tests read as 1 for handled and 0 for not
        // handled.
        return window->DispatchSystemEvent(MSystemEvent(kind, at, modifiers));
    }
    int32_t Key(int32_t kind, int32_t key, uint8_t modifiers = 0)
    {
        return window->DispatchSystemEvent(MSystemEvent::Key(kind, windowSystem->mouse, modifiers, key));
    }
    // Events are processed before reading because click handlers run through the event processor.
    // The exchange empties the list, so each call returns only new entries.
    std::vector<std::string> Delivered()
    {
        MEventProcessor::GetGlobal()->ProcessEvents();
        return std::exchange(clicks.clicks, {});
    }

    std::vector<std::string> log;
    ClickLog clicks;
    std::unique_ptr<MControl> window;
};

} // namespace

TEST_F(MControlInput, OverlappingChildrenFirstWins)
{
    Child(window.get(), "first", MPoint(10, 10), MPoint(50, 50));
    // Both children cover the same rectangle; the press must reach only the first one created.
    Child(window.get(), "second", MPoint(10, 10), MPoint(50, 50));
    window->Show();
    log.clear();
    Send(MSystemEvent::LeftDown, MPoint(20, 20));
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "first:0");
    EXPECT_EQ(std::count(log.begin(), log.end(), "second:0"), 0);
}

TEST_F(MControlInput, ClicksNeedTheirPressAHandlerAndTheClientRectangle)
{
    LoggingControl* button = Child(window.get(), "button", MPoint(10, 10), MPoint(50, 50));
    window->Show();
    button->ClickEvents[MControl::ClickLeft].AddHandler(&clicks, &ClickLog::OnClick);

    // A right press followed by a left release makes no click. The right button stays down until
    // the RightUp that follows.
    Send(MSystemEvent::RightDown, MPoint(20, 20));
    Send(MSystemEvent::LeftUp, MPoint(20, 20));
    EXPECT_TRUE(Delivered().empty()) << "a left release after a right press is no click";
    EXPECT_TRUE(button->IsRightButtonDown());
    Send(MSystemEvent::RightUp, MPoint(20, 20));

    // The press captures the control. A release inside the client rectangle clicks at the release
    // point, even if it differs from the press point.
    Send(MSystemEvent::LeftDown, MPoint(20, 20));
    EXPECT_TRUE(button->HasCapture());
    Send(MSystemEvent::LeftUp, MPoint(25, 30));
    EXPECT_EQ(Delivered(), (std::vector<std::string> {"button@25,30"}));
    EXPECT_FALSE(button->HasCapture());

    Send(MSystemEvent::LeftDown, MPoint(20, 20));
    // A release at (200,200) lies outside the 50×50 control, so the captured control gets the
    // release but no click is recorded.
    Send(MSystemEvent::LeftUp, MPoint(200, 200));
    EXPECT_TRUE(Delivered().empty()) << "released outside: the captured control gets it, but no click";

    // A double click followed by a release counts as a click at the release point.
    Send(MSystemEvent::LeftDoubleClick, MPoint(20, 20));
    Send(MSystemEvent::LeftUp, MPoint(20, 20));
    EXPECT_EQ(Delivered(), (std::vector<std::string> {"button@20,20"})) << "the release after a double click";
}

TEST_F(MControlInput, UnhandledPressCountsAsHandledOnFlag26Windows)
{
    window->Show();
    // An unhandled right press returns 1 while Flag26 is set, a right double click returns 0, and
    // the same press returns 0 once the flag is cleared.
    EXPECT_EQ(Send(MSystemEvent::RightDown, MPoint(200, 150)), 1);
    Send(MSystemEvent::RightUp, MPoint(200, 150));
    EXPECT_EQ(Send(MSystemEvent::RightDoubleClick, MPoint(200, 150)), 0);
    Send(MSystemEvent::RightUp, MPoint(200, 150));
    window->SetFlag26(false);
    EXPECT_EQ(Send(MSystemEvent::RightDown, MPoint(200, 150)), 0);
}

TEST_F(MControlInput, HelpKeysTargetTheControlUnderTheMouse)
{
    LoggingControl* focused = Child(window.get(), "focused", MPoint(10, 10), MPoint(50, 50));
    LoggingControl* hovered = Child(window.get(), "hovered", MPoint(100, 10), MPoint(50, 50));
    window->Show();
    // Focus and mouse are on different controls. Key 112 and Ctrl+H both go to the hovered
    // control; plain 'H' does not, so three keys give two help calls.
    focused->SetFocus();
    windowSystem->mouse = MPoint(110, 20);
    Key(MSystemEvent::KeyDown, 112);
    Key(MSystemEvent::KeyDown, 'H', MKeyModifiers::Control);
    Key(MSystemEvent::KeyDown, 'H');
    EXPECT_EQ(hovered->helpCalls, 2);
    EXPECT_EQ(focused->helpCalls, 0);
}

TEST_F(MControlInput, TabWrapsAroundTheRing)
{
    LoggingControl* a = Child(window.get(), "a", MPoint(10, 10), MPoint(20, 20));
    LoggingControl* b = Child(window.get(), "b", MPoint(40, 10), MPoint(20, 20));
    LoggingControl* c = Child(window.get(), "c", MPoint(70, 10), MPoint(20, 20));
    // b is left out of the ring, so Tab moves from a straight to c and back.
    b->SetTabStop(false);
    window->Show();
    EXPECT_EQ(window->GetFocusedControl(), a) << "showing focuses the first control of the ring";
    // Tab returns 1, and its key-up at the end also returns 1.
    EXPECT_EQ(Key(MSystemEvent::KeyDown, 9), 1);
    EXPECT_EQ(window->GetFocusedControl(), c) << "b is no tab stop";
    Key(MSystemEvent::KeyDown, 9);
    EXPECT_EQ(window->GetFocusedControl(), a) << "Tab on the last wraps to the first";
    Key(MSystemEvent::KeyDown, 9, MKeyModifiers::Shift);
    EXPECT_EQ(window->GetFocusedControl(), c) << "Shift+Tab goes backwards";
    EXPECT_EQ(Key(MSystemEvent::KeyUp, 9), 1);
}

TEST_F(MControlInput, ShortcutsMatchModesAndPhases)
{
    LoggingControl* edit = Child(window.get(), "edit", MPoint(10, 10), MPoint(20, 20));
    window->Show();
    edit->SetFocus();
    // The expectations treat the third field as the match mode and the fourth as the preview
    // phase: 'S' in mode 1, 'T' in mode 0, and 'P' in the preview phase.
    window->KeyboardShortcuts.AddHandler(MKeyboardShortcut {'S', MKeyModifiers::Control, 1, 0, 0}, &clicks,
                                         &ClickLog::OnKey);
    window->KeyboardShortcuts.AddHandler(MKeyboardShortcut {'T', MKeyModifiers::Control, 0, 0, 0}, &clicks,
                                         &ClickLog::OnKey);
    window->KeyboardShortcuts.AddHandler(MKeyboardShortcut {'P', 0, 0, 1, 0}, &clicks, &ClickLog::OnKey);
    const uint8_t ctrlShift = MKeyModifiers::Control | MKeyModifiers::Shift;

    // Ctrl+S in mode 1 matches Ctrl+Shift+S, while the mode 0 'T' shortcut rejects the extra
    // Shift.
    EXPECT_EQ(Key(MSystemEvent::KeyDown, 'S', ctrlShift), 1) << "mode 1: Ctrl+S matches Ctrl+Shift+S";
    EXPECT_EQ(Key(MSystemEvent::KeyDown, 'T', ctrlShift), 0) << "mode 0: exact modifiers only";
    EXPECT_EQ(Key(MSystemEvent::KeyUp, 'S', ctrlShift), 1) << "the key-up of a shortcut counts as handled";
    // Only the 'S' shortcut fired; 83 is the character code of 'S'.
    EXPECT_EQ(Delivered(), (std::vector<std::string> {"key 83"}));

    edit->answer = 1; // the focused control handles every key it gets
    // 'S' belongs to the normal phase, so a focused control that handles the key keeps it from
    // firing.
    EXPECT_EQ(Key(MSystemEvent::KeyDown, 'S', MKeyModifiers::Control), 1);
    EXPECT_TRUE(Delivered().empty()) << "a handled key never reaches the normal phase";
    log.clear();
    // 'P' fires in the preview phase before the focused control sees the key. The shortcut is
    // delivered, and the control logs nothing.
    EXPECT_EQ(Key(MSystemEvent::KeyDown, 'P'), 1);
    EXPECT_EQ(Delivered(), (std::vector<std::string> {"key 80"})) << "the preview phase runs on the way down";
    EXPECT_TRUE(log.empty()) << "the previewed key went no further";
}

TEST_F(MControlInput, EnterLeaveAndCaptureChains)
{
    LoggingControl* panel = Child(window.get(), "panel", MPoint(10, 10), MPoint(100, 100));
    LoggingControl* inner = Child(panel, "inner", MPoint(10, 10), MPoint(20, 20));
    window->Show();
    log.clear();
    const auto has = [this](const char* entry) { return std::count(log.begin(), log.end(), entry) > 0; };
    // (25,25) lies inside panel (10..109) and, relative to panel, at (15,15) inside inner
    // (10..29). Both get entry code 11, and the last entry is panel's code 9.
    Send(MSystemEvent::MouseMove, MPoint(25, 25));
    EXPECT_TRUE(has("panel:11") && has("inner:11"));
    EXPECT_EQ(log.back(), "panel:9") << "the move reaches the control under the mouse, then climbs";
    EXPECT_TRUE(panel->GetFlag(MControl::FlagMouseOver) && inner->GetFlag(MControl::FlagMouseOver));
    EXPECT_EQ(window->GetHoveredChild(), panel);
    EXPECT_EQ(panel->GetHoveredChild(), inner);

    log.clear();
    // (300,200) is outside both controls, so both get code 12 and the hover flags and
    // hovered-child links are cleared.
    Send(MSystemEvent::MouseMove, MPoint(300, 200));
    EXPECT_TRUE(has("inner:12") && has("panel:12"));
    EXPECT_FALSE(panel->GetFlag(MControl::FlagMouseOver) || inner->GetFlag(MControl::FlagMouseOver));
    EXPECT_EQ(window->GetHoveredChild(), nullptr);
    EXPECT_EQ(panel->GetHoveredChild(), nullptr);

    // The press builds a capture chain from window to panel to inner. Only inner holds capture,
    // and the native capture is on the window.
    Send(MSystemEvent::LeftDown, MPoint(25, 25));
    EXPECT_EQ(window->GetCapturedChild(), panel);
    EXPECT_EQ(panel->GetCapturedChild(), inner);
    EXPECT_TRUE(inner->HasCapture());
    EXPECT_FALSE(panel->HasCapture());
    EXPECT_EQ(windowSystem->capture, window.get());
    log.clear();
    // A move far outside still reaches only inner, with code 9.
    Send(MSystemEvent::MouseMove, MPoint(300, 200));
    EXPECT_EQ(log, (std::vector<std::string> {"inner:9"})) << "the captured control gets moves anywhere";
    // The release removes the whole chain and the native capture.
    Send(MSystemEvent::LeftUp, MPoint(300, 200));
    EXPECT_EQ(window->GetCapturedChild(), nullptr);
    EXPECT_EQ(windowSystem->capture, nullptr);
}

TEST_F(MControlInput, BorderCursors)
{
    // The window is made active before showing, as in the setup this cursor test uses.
    window->SetFlag(MControl::FlagActive, true);
    window->Show();
    struct Case {
        MPoint point;
        MStdCursor cursor;
    };
    // Points near the right edge, near the bottom, in the corner, and in the interior map to
    // ArrowLR, ArrowUD, Size and Arrow.
    const Case cases[] = {{MPoint(398, 150), MStdCursor::ArrowLR},
                          {MPoint(200, 298), MStdCursor::ArrowUD},
                          {MPoint(395, 295), MStdCursor::Size},
                          {MPoint(200, 150), MStdCursor::Arrow}};
    for (const Case& c : cases) {
        MCursor* custom = nullptr;
        // custom is only an output argument; only the returned standard cursor is compared.
        EXPECT_EQ(int32_t(window->GetCursor(c.point, custom)), int32_t(c.cursor)) << Text(c.point);
    }
    windowSystem->cursors.clear();
    // A real move sets the native cursor. The Wait override then replaces even the interior Arrow,
    // and -1 removes the override.
    Send(MSystemEvent::MouseMove, MPoint(398, 150));
    ASSERT_FALSE(windowSystem->cursors.empty());
    EXPECT_EQ(windowSystem->cursors.back(), int32_t(MStdCursor::ArrowLR));
    windows.SetCursorOverride(int32_t(MStdCursor::Wait));
    Send(MSystemEvent::MouseMove, MPoint(200, 150));
    EXPECT_EQ(windowSystem->cursors.back(), int32_t(MStdCursor::Wait)) << "the override covers every cursor";
    windows.SetCursorOverride(-1);
}
