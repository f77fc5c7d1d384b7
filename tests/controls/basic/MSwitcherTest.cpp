/*
 * Tests MSwitcher, a value control with left and right repeater buttons, over either a discrete
 * list of texts or a continuous double. The fixture's Make builds the switcher, shows the window,
 * sizes and lays out the arrow buttons, focuses the switcher and attaches a NotifyCounter, so each
 * test calls Make before anything else. Tests drive it with clicks, held presses over simulated
 * time, the wheel, arrow keys and Enter. Expected texts come from a reference value stepped the
 * same way.
 */
#include "controls/basic/MSwitcher.h"

#include "controls/basic/MRepeaterButton.h"
#include "controls/lists/MMenu.h"
#include "platform/window/VirtualKeys.h"
#include "tests/controls/NotifyCounter.h"
#include "tests/controls/basic/BasicControlsTestSupport.h"
#include "tests/controls/basic/ValueControlsTestSupport.h"
#include "tests/ui/control/ValueControlTestSupport.h"

using namespace test;

namespace {

namespace pw = platform::window;

using Continuous = MValueNumber<double, double, 0, 0>;

// A switcher over twenty texts "v0" … "v19" at v10, or over a continuous number.
class MSwitcherTest : public BasicControlTest {
protected:
    // Builds twenty texts; Make starts the discrete value at index 10.
    MSwitcherTest() : texts(20, [](int32_t i) { return "v" + std::to_string(i); })
    {
        // Arrows of a known size, so that the buttons take room.
        arrow.SetSize(8, 8);
        style->icons[int32_t(MStdIcon::Righttriangle)] = &arrow;
        style->icons[int32_t(MStdIcon::Lefttriangle)] = &arrow;
    }
    MSwitcher* Make(bool discrete)
    {
        MValue* value = discrete ? static_cast<MValue*>(texts.Make(10))
                                 : new Continuous(MValueBinding<double>(0.5), 0.0, 1.0);
        switcher = Add<MSwitcher>(MPoint(20, 20), MPoint(120, 24), MString("switcher"), value, true);
        Show();
        // The test window skips the minimal-size pass: the arrow buttons get theirs here.
        switcher->RecomputeSizes();
        switcher->Relayout();
        switcher->SetFocus();
        // Attached after setup, so only changes made by the test itself are counted.
        notes = std::make_unique<NotifyCounter>(switcher);
        return switcher;
    }
    std::string Text() const { return switcher->GetValue()->GetText().ToUTF8(); }
    // A point of the client area left of the arrow buttons.
    MPoint Body() const { return MPoint(switcher->GetClientRect().x1 + 3, switcher->GetClientRect().y1 + 3); }

    MAlphaMask arrow;
    ListOfTexts texts;
    MSwitcher* switcher = nullptr;
    std::unique_ptr<NotifyCounter> notes;
};

TEST_F(MSwitcherTest, ArrowButtonsStepAndRepeatWhileHeld)
{
    Make(true);
    MRepeaterButton* right = switcher->GetRightButton();
    MRepeaterButton* left = switcher->GetLeftButton();
    ASSERT_NE(right, nullptr);
    ASSERT_NE(left, nullptr);
    EXPECT_LT(left->GetOriginInWindow().x, right->GetOriginInWindow().x) << "Left stands left of Right";
    EXPECT_TRUE(right->GetFlag(MControl::FlagUseParentHelp));

    Click(right);
    Deliver();
    EXPECT_EQ(Text(), "v11");
    Click(left);
    Click(left);
    Deliver();
    EXPECT_EQ(Text(), "v9");
    // One right click and two left clicks give three notifications.
    EXPECT_EQ(notes->count, 3);

    // Held: clicks at 0, 200 and 380 ms.
    Press(right);
    // 400 ms of holding gives three steps from v9 to v12, and three more notifications.
    RunFor(400);
    Release(right);
    Deliver();
    EXPECT_EQ(Text(), "v12");
    EXPECT_EQ(notes->count, 6);
}

TEST_F(MSwitcherTest, WheelAndUpDownStep)
{
    Make(true);
    const MPoint at = switcher->ControlToWindow(Body());
    window->DispatchSystemEvent(MSystemEvent::Wheel(MSystemEvent::MouseWheel, at, 0, 240));
    // A second value at v10, stepped by the same wheel steps, gives the expected text without
    // assuming how many steps 240 yields.
    std::unique_ptr<MValue> reference(texts.Make(10));
    reference->Step(MSystemEvent::Wheel(MSystemEvent::MouseWheel, at, 0, 240).GetWheelSteps());
    EXPECT_EQ(Text(), reference->GetText().ToUTF8());
    // Both the key press and the release report the key as handled.
    EXPECT_EQ(KeyDown(switcher, pw::VK_UP), 1);
    EXPECT_EQ(KeyUp(switcher, pw::VK_UP), 1);
    reference->Step(1);
    EXPECT_EQ(Text(), reference->GetText().ToUTF8());
    KeyDown(switcher, pw::VK_DOWN);
    KeyDown(switcher, pw::VK_DOWN);
    reference->Step(-2);
    EXPECT_EQ(Text(), reference->GetText().ToUTF8());
    Deliver();
    // The wheel, Up and two Downs make four notifications in all.
    EXPECT_EQ(notes->count, 4);
}

TEST_F(MSwitcherTest, ClickShowsTheValueMenuOnlyForDiscreteValues)
{
    for (bool discrete : {true, false}) {
        SCOPED_TRACE(discrete ? "discrete" : "continuous");
        Make(discrete);
        MCursor* cursor = nullptr;
        EXPECT_EQ(switcher->GetCursor(Body(), cursor) == MStdCursor::Link, discrete);
        Press(switcher, Body());
        Release(switcher, Body());
        // The menu appears only after pending events are pumped.
        Pump();
        EXPECT_EQ(switcher->GetValueMenu() != nullptr, discrete);
        EXPECT_EQ(KeyDown(switcher, pw::VK_RETURN) == 1, discrete) << "Enter opens the menu too";
        // Deleted so that the next iteration's Make builds a new switcher.
        delete switcher;
    }
}

TEST_F(MSwitcherTest, Documentation)
{
    Make(true);
    EXPECT_TRUE(switcher->HasUsageHelp());
    MXMLItem doc(MString("doc"));
    const std::vector<std::string> rows = ValueControlDocRows(switcher, doc);
    EXPECT_EQ(doc.GetAttribute(MString("controlname")).ToUTF8(), "Switcher");
    ASSERT_EQ(rows.size(), 2u);
    // The first documentation row starts with the menu sentence.
    EXPECT_EQ(rows[0].rfind("<control>Left mouse button</control> shows a menu", 0), 0u);
}

} // namespace
