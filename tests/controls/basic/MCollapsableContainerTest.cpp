/*
 * Drives a collapsable container inside a window that grows to fit its content, by clicking the
 * collapse button, and checks visibility, which child is the client control, the window size, the
 * horizontal layout ratio and the change notifications. The fixture builds the window, makes the
 * container its layout, fills the inner container with a fixed spacer and subscribes a log to
 * NotifyChange before showing, so every toggle after construction is recorded. Each click is
 * followed by a delivery so that posted notifications reach the log before it is read.
 */
#include "controls/basic/MCollapsableContainer.h"

#include "controls/basic/MButton.h"
#include "controls/basic/MSpacer.h"
#include "tests/controls/basic/BasicControlsTestSupport.h"

#include <gmock/gmock.h>

using namespace test;

namespace {

// Tells fired notifications from posted ones.
class NotifyLog : public MEventTarget {
public:
    // Returning true reports the notification as handled; the label depends only on whether params
    // carries a processor.
    bool OnNotify(MOnNotifyParams* params)
    {
        log.push_back(params->processor ? "posted" : "fired");
        return true;
    }
    std::vector<std::string> log;
};

// A window that fits its content, holding a collapsable container whose inner
// container shows a spacer of 120 x 80; buttons are at least 16 x 16.
class MCollapsableContainerTest : public ControlWindowTest {
protected:
    MCollapsableContainerTest() : window(MakeWindow("w", MPoint(400, 300)))
    {
        style->minimalSizes[int32_t(MControlType::Button)] = MPoint(16, 16);
        window->SetAutoDetectMinimalSize(true);
        window->SetFlag(MControl::FlagGrowToMinimal, true);
        collapsable = new MCollapsableContainer(window.get(), MString("panel"));
        window->SetLayout(collapsable);
        MContainer* inner = collapsable->GetContainer();
        inner->SetLayout(new MSpacer(inner, MString("room"), MPoint(120, 80)));
        collapsable->NotifyEvents[MControl::NotifyChange].AddHandler(&notifications, &NotifyLog::OnNotify);
        ShowWindow(window.get());
    }

    void ClickCollapse()
    {
        Click(collapsable->GetCollapseButton());
        // Without delivering, the posted half of each toggle's notifications would still be
        // pending when the log is checked.
        Deliver();
    }

    std::unique_ptr<MControl> window;
    MCollapsableContainer* collapsable = nullptr;
    NotifyLog notifications;
};

TEST_F(MCollapsableContainerTest, CollapseGivesBackWhatTheLastExpansionTook)
{
    ASSERT_FALSE(collapsable->IsCollapsedState());
    EXPECT_TRUE(collapsable->GetContainer()->IsVisible());
    EXPECT_EQ(collapsable->GetClientControl(), collapsable->GetContainer());
    const MPoint start = window->GetSize();
    const MPoint startMinimal = window->GetMinimalSize();

    ClickCollapse();
    ASSERT_TRUE(collapsable->IsCollapsedState());
    EXPECT_FALSE(collapsable->GetContainer()->IsVisible());
    EXPECT_EQ(collapsable->GetClientControl(), collapsable->GetCollapseButton());
    // Positive parts mean the minimal size dropped; for instance a start minimal of 140 x 100 and
    // a collapsed one of 20 x 100 give a shrink of 120 x 0.
    const MPoint shrink = startMinimal - window->GetMinimalSize();
    ASSERT_GT(shrink.x, 0);
    const MPoint collapsed = window->GetSize();
    // A negative shrink.y is clamped to 0, so the collapse may leave the height as it is but never
    // grows it.
    EXPECT_EQ(collapsed, MPoint(start.x - shrink.x, start.y - std::max(shrink.y, 0)))
        << "the first collapse shrinks by the minimal size's decrease";
    EXPECT_EQ(collapsable->GetLayoutRatio().x, 0) << "collapsed, it takes no spare width";

    ClickCollapse();
    ASSERT_FALSE(collapsable->IsCollapsedState());
    const MPoint expanded = window->GetSize();
    EXPECT_GE(expanded.x, collapsed.x);
    EXPECT_EQ(collapsable->GetLayoutRatio().x, 100);

    ClickCollapse();
    // The window goes back to exactly the collapsed size, so the size given back equals what the
    // expansion added rather than the drop in minimal size.
    EXPECT_EQ(window->GetSize(), collapsed) << "exactly the growth of the expansion";
    EXPECT_THAT(notifications.log,
                testing::ElementsAre("fired", "posted", "fired", "posted", "fired", "posted"))
        << "once fired and once posted per toggle";
}

TEST_F(MCollapsableContainerTest, ExpansionThatTookNothingIsNotGivenBack)
{
    // A window that keeps its size instead of fitting its content.
    window->SetFlag(MControl::FlagGrowToMinimal, false);
    // With growing off, the window keeps 500 x 400 when it expands, so the expansion adds nothing
    // to remember.
    window->SetSize(MPoint(500, 400));
    ClickCollapse();
    const MPoint collapsed = window->GetSize();
    EXPECT_LT(collapsed.x, 500);
    ClickCollapse();
    EXPECT_EQ(window->GetSize(), collapsed) << "the expansion did not grow the window";
    ClickCollapse();
    EXPECT_EQ(window->GetSize(), collapsed) << "so the collapse gives nothing back and never grows it";
}

TEST_F(MCollapsableContainerTest, SetCollapsedResetAndBoundByte)
{
    const MPoint size = window->GetSize();
    uint8_t owner = 1;
    // The link binds the collapsed state to owner's byte, and the byte's value of 1 reads as
    // collapsed.
    collapsable->SetCollapsed(MValueLink(&owner));
    EXPECT_TRUE(collapsable->IsCollapsedState());
    EXPECT_FALSE(collapsable->GetContainer()->IsVisible());
    EXPECT_EQ(window->GetSize(), size) << "setting the state does not resize the window";
    EXPECT_TRUE(notifications.log.empty()) << "a setter does not notify";

    ClickCollapse();
    // The click toggles the bound byte from 1 to 0, not just the container's own state.
    EXPECT_EQ(owner, 0) << "the click writes the owner's byte";
    owner = 1;
    // Writing 1 behind the container's back takes effect only once Actualise rereads the byte.
    collapsable->Actualise();
    EXPECT_FALSE(collapsable->GetContainer()->IsVisible()) << "the container follows the byte";

    // ResetState expands the container and writes 0 through the link, which stays in place
    // afterwards.
    collapsable->ResetState();
    EXPECT_FALSE(collapsable->IsCollapsedState());
    EXPECT_TRUE(collapsable->GetContainer()->IsVisible());
    EXPECT_EQ(owner, 0) << "still bound";
}

TEST_F(MCollapsableContainerTest, ButtonCarriesTheTranslatedHelp)
{
    MButton* button = collapsable->GetCollapseButton();
    EXPECT_EQ(button->GetId().ToUTF8(), "Collapse");
    EXPECT_EQ(
        button->GetHelp().ToUTF8(),
        Translated("<name><img icon=collapse> Collapse button</name> minimizes or enlarges the panel to "
                   "save space for other editors."));
    // The button shows an icon by its id, which is compared with the standard icon's number.
    EXPECT_EQ(button->GetContent().GetData().imageId, int32_t(MStdIcon::Collapseh));
}

} // namespace
