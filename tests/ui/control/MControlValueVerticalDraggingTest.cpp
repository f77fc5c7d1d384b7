/*
 * Tests MControlValueVerticalDragging, a knob changed by vertical dragging, keys, the wheel and
 * the mouse buttons. During a drag the pointer is moved back to where the press happened after
 * each move. How many pixels a step takes depends on how many values there are, and a double-click
 * picks a text dialog or a value menu by the same measure. Make places a 40x40 knob at (100, 80)
 * and shows the window. Send turns control coordinates into window coordinates and dispatches
 * through the window, so events take the normal routing.
 */
#include "tests/controls/NotifyCounter.h"
#include "tests/ui/control/ValueControlTestSupport.h"

#include "controls/lists/MMenu.h"
#include "platform/window/VirtualKeys.h"
#include "ui/control/MControlValueVerticalDragging.h"
#include "ui/window/MWindowSystem.h"
#include "ui/window/MWindows.h"

using namespace test;

namespace {

namespace pw = platform::window;

class VerticalDrag : public ControlWindowTest {
protected:
    VerticalDrag() : window(MakeWindow("w", MPoint(300, 200))) {}
    MControlValueVerticalDragging* Make(MValue* value)
    {
        auto* control = new MControlValueVerticalDragging(window.get(), MString("knob"), value, true);
        control->SetPosition(MPoint(100, 80));
        control->SetSize(MPoint(40, 40));
        ShowWindow(window.get());
        return control;
    }
    int32_t Send(MControlValueVerticalDragging* control, int32_t kind, MPoint point, uint8_t modifiers = 0)
    {
        return window->DispatchSystemEvent(MSystemEvent(kind, control->ControlToWindow(point), modifiers));
    }
    // This reads the list index of a control through its MControlValue base.
    static int32_t Index(MControl* control) { return static_cast<MControlValue*>(control)->GetValue()->GetIndex(); }

    std::unique_ptr<MControl> window;
};

TEST_F(VerticalDrag, PixelsPerStepFollowTheNumberOfValues)
{
    // Each case pairs a number of list values with the pixels per step it should give. A count of
    // 0 stands for an integer value rather than a list.
    const struct {
        int32_t count;
        int32_t pixels;
    } cases[] = {{2, 9}, {10, 9}, {97, 2}, {98, 1}, {99, 1}, {0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        const ListOfTexts list(c.count, [](int32_t i) { return std::to_string(i); });
        MValue* value = c.count ? static_cast<MValue*>(list.Make()) : MakeInt(0, 0, 1000);
        auto* control = Make(value);
        EXPECT_EQ(control->GetPixelsPerStep(), c.pixels);
        // Each case deletes its knob before the next one is made.
        delete control;
    }
    // A knob made without a value drags at 1 pixel per step until a value is set.
    auto* later = Make(nullptr);
    EXPECT_EQ(later->GetPixelsPerStep(), 1);
    const ListOfTexts two(2, [](int32_t i) { return std::to_string(i); });
    later->SetValue(two.Make(), true);
    EXPECT_EQ(later->GetPixelsPerStep(), 9) << "a value given later drags at its own pace";
}

TEST_F(VerticalDrag, ContinuousDragAndThePointerHeldAtTheOrigin)
{
    auto* control = Make(MakeInt(500, 0, 1000));
    const MPoint origin(20, 20);
    // The pointer is placed at the press point first, because moves are measured from there and
    // the pointer is returned there after each one.
    system->SetWindowCursorPos(window.get(), control->ControlToWindow(origin));
    EXPECT_EQ(Send(control, MSystemEvent::LeftDown, origin, MKeyModifiers::LeftButton), 1);
    EXPECT_TRUE(control->IsDragging());
    MCursor* cursor = nullptr;
    // During a drag the cursor is Hollow, and once the drag is over it goes back to ArrowUD.
    EXPECT_EQ(control->GetCursor(origin, cursor), MStdCursor::Hollow);

    // An integer steps by a quarter of the steps: 8 pixels make 32 steps, +8.
    Send(control, MSystemEvent::MouseMove, MPoint(20, 12), MKeyModifiers::LeftButton);
    EXPECT_EQ(control->GetValue()->GetText().ToUTF8(), "508") << "4 steps per pixel";
    EXPECT_EQ(system->GetScreenCursorPos(), control->ControlToScreen(origin)) << "the pointer is back";
    // The second move is again 8 pixels up from the origin, because the pointer was returned
    // there. With Ctrl held that is 8 steps, which add a quarter, 2, to 508.
    Send(control, MSystemEvent::MouseMove, MPoint(20, 12), MKeyModifiers::LeftButton | MKeyModifiers::Control);
    EXPECT_EQ(control->GetValue()->GetText().ToUTF8(), "510") << "8 pixels with Ctrl: 8 steps";

    window->DispatchSystemEvent(
        MSystemEvent::Key(MSystemEvent::KeyDown, control->ControlToWindow(origin), 0, pw::VK_ESCAPE));
    // Escape restores the value the drag started from, and the drag itself goes on.
    EXPECT_EQ(control->GetValue()->GetText().ToUTF8(), "500") << "Esc restores the start";
    EXPECT_TRUE(control->IsDragging()) << "and the drag goes on";
    Send(control, MSystemEvent::LeftUp, origin);
    EXPECT_FALSE(control->IsDragging());
    EXPECT_EQ(control->GetCursor(origin, cursor), MStdCursor::ArrowUD);
}

TEST_F(VerticalDrag, RemainderCarriesOver)
{
    // 97 values give 2 pixels per step, so odd pixel counts leave a remainder that carries over to
    // the next move.
    const ListOfTexts list(97, [](int32_t i) { return "v" + std::to_string(i); });
    auto* control = Make(list.Make(50));
    ASSERT_EQ(control->GetPixelsPerStep(), 2);
    const MPoint origin(20, 20);
    system->SetWindowCursorPos(window.get(), control->ControlToWindow(origin));
    Send(control, MSystemEvent::LeftDown, origin, MKeyModifiers::LeftButton);
    Send(control, MSystemEvent::MouseMove, MPoint(20, 15), MKeyModifiers::LeftButton);
    const int32_t afterUp = control->GetValue()->GetIndex();
    Send(control, MSystemEvent::MouseMove, MPoint(20, 23), MKeyModifiers::LeftButton);
    const int32_t afterDown = control->GetValue()->GetIndex();
    Send(control, MSystemEvent::LeftUp, origin);
    // The index moves by the value's own step per step: compare with plain steps.
    auto* reference = list.Make(50);
    reference->Step(2);
    EXPECT_EQ(afterUp, reference->GetIndex()) << "5 px up: +2 steps, 1 px left over";
    reference->Step(-1);
    EXPECT_EQ(afterDown, reference->GetIndex()) << "3 px down with the 1 left: -1 step";
    delete reference;
}

TEST_F(VerticalDrag, KeysWheelAndRightButton)
{
    auto* control = Make(MakeInt(500, 0, 1000));
    const MPoint at(20, 20);
    // Home sets the minimum, 0, even though no drag is running.
    window->DispatchSystemEvent(
        MSystemEvent::Key(MSystemEvent::KeyDown, control->ControlToWindow(at), 0, pw::VK_HOME));
    EXPECT_EQ(control->GetValue()->GetText().ToUTF8(), "0") << "Home without a drag";
    window->DispatchSystemEvent(
        MSystemEvent::Key(MSystemEvent::KeyDown, control->ControlToWindow(at), 0, pw::VK_UP));
    EXPECT_EQ(control->GetValue()->GetText().ToUTF8(), "2") << "10 steps of an integer: +2";
    window->DispatchSystemEvent(MSystemEvent::Key(MSystemEvent::KeyDown, control->ControlToWindow(at),
                                                  MKeyModifiers::Control, pw::VK_UP));
    EXPECT_EQ(control->GetValue()->GetText().ToUTF8(), "3");
    window->DispatchSystemEvent(MSystemEvent::Wheel(MSystemEvent::MouseWheel, control->ControlToWindow(at), 0, 960));
    EXPECT_EQ(control->GetValue()->GetText().ToUTF8(), "5") << "8 notches: +2";
    // A right press sets the default, the 500 the value was made with.
    Send(control, MSystemEvent::RightDown, at, MKeyModifiers::RightButton);
    EXPECT_EQ(control->GetValue()->GetText().ToUTF8(), "500") << "the default";
}

TEST_F(VerticalDrag, DoubleClickEditsTextOrShowsTheMenu)
{
    ScriptedTextDialogs dialogs;
    dialogs.answer = "750";
    auto* number = Make(MakeInt(500, 0, 1000));
    // For an integer value a double-click opens the text dialog, and the scripted "750" is
    // applied.
    Send(number, MSystemEvent::LeftDoubleClick, MPoint(5, 5));
    ASSERT_EQ(dialogs.requests.size(), 1u) << "a continuous value: the text dialog";
    EXPECT_EQ(number->GetValue()->GetText().ToUTF8(), "750");
    delete number;

    // Lists of 98 and 99 values run at 1 pixel per step and also open the text dialog, where the
    // answer "17" selects index 17.
    for (int32_t count : {98, 99}) {
        SCOPED_TRACE(count);
        const ListOfTexts list(count, [](int32_t i) { return std::to_string(i); });
        dialogs.answer = "17";
        auto* control = Make(list.Make());
        Send(control, MSystemEvent::LeftDoubleClick, MPoint(5, 5));
        EXPECT_EQ(Index(control), 17) << "1 pixel per step: the text dialog";
        delete control;
    }
    EXPECT_EQ(dialogs.requests.size(), 3u);

    const ListOfTexts ten(10, [](int32_t i) { return std::to_string(i); });
    // Ten values open the value popup, which Pump lets come up, and no further text request is
    // made.
    auto* menu = Make(ten.Make());
    Send(menu, MSystemEvent::LeftDoubleClick, MPoint(5, 5));
    Pump();
    EXPECT_NE(menu->GetValueMenu(), nullptr) << "an enumeration of 10 values: the value menu";
    EXPECT_EQ(dialogs.requests.size(), 3u);
    delete menu;

    const ListOfTexts twenty(20, [](int32_t i) { return "Item " + std::to_string(i); });
    auto* grouped = Make(twenty.Make());
    // Twenty "Item" texts open the modal menu named after the knob, and the scripted click chooses
    // 12.
    AnswerClick("knobMenu", "12");
    Send(grouped, MSystemEvent::LeftDoubleClick, MPoint(5, 5));
    MClearModalAnswers();
    EXPECT_EQ(Index(grouped), 12) << "an enumeration of 20 values: its menu";
    EXPECT_EQ(dialogs.requests.size(), 3u);
}

TEST_F(VerticalDrag, ShiftClickAndClickFlags)
{
    ScriptedTextDialogs dialogs;
    dialogs.answer = "3";
    auto* control = Make(MakeInt(5, 0, 1000));
    const MPoint at(10, 10);
    // A left press with Shift held starts no drag. The text edit happens on the release instead.
    Send(control, MSystemEvent::LeftDown, at, MKeyModifiers::LeftButton | MKeyModifiers::Shift);
    EXPECT_FALSE(control->IsDragging());
    Send(control, MSystemEvent::LeftUp, at, MKeyModifiers::Shift);
    EXPECT_EQ(control->GetValue()->GetText().ToUTF8(), "3") << "the release edits";
    delete control;

    const ListOfTexts five({"a", "b", "c", "d", "e"});
    auto* stepping = Make(five.Make(4));
    // With FlagClickStepsEnum set, the cursor becomes Link, a left click steps forward, and a
    // right press steps back.
    stepping->SetFlag(MControlValue::FlagClickStepsEnum, true);
    MCursor* cursor = nullptr;
    EXPECT_EQ(stepping->GetCursor(at, cursor), MStdCursor::Link);
    Send(stepping, MSystemEvent::LeftDown, at, MKeyModifiers::LeftButton);
    Send(stepping, MSystemEvent::LeftUp, at);
    EXPECT_EQ(Index(stepping), 0) << "a click steps and wraps";
    Send(stepping, MSystemEvent::RightDown, at, MKeyModifiers::RightButton);
    EXPECT_EQ(Index(stepping), 4) << "the right button steps back";
    Send(stepping, MSystemEvent::LeftUp, at);
    EXPECT_EQ(Index(stepping), 4) << "a release without its press here does nothing";
}

} // namespace
