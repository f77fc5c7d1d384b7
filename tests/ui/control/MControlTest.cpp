/*
 * Tests the MControl tree. The cases cover a new control's default flags and values, numbering of
 * unnamed controls, id paths, draw state derived from flags, and collapsed sizes. They also cover
 * hide events, caption changes and caption content, the control type after a layout pass, focus
 * and tab-ring cleanup on deletion, moving children between windows, XML attribute loading, and
 * replacing styles. Most tests build a window with MakeWindow, add children with new and the
 * window as parent, place them with PlaceAt, and show the window before asserting. One test runs
 * in a fresh process so it sees that process's first unnamed ids.
 */
#include "tests/ui/control/ControlTestSupport.h"

#include "foundation/xml/MXMLItem.h"
#include "graphics/font/MTextLayout.h"
#include "ui/layout/MLayout.h"
#include "ui/value/MContent.h"

#include <algorithm>
#include <cstdlib>
#include <set>

using namespace test;

namespace {

class MControlTree : public UiTest {};

} // namespace

TEST_F(MControlTree, NewControlFlags)
{
    // These indices are the flags expected on for a new control. Every other flag from 0 to 127
    // must be off.
    const std::set<int32_t> on = {9,  10, 15, 16, 21, 22, 23, 24, 26, 31, 32, 38, 39, 41, 42,
                                  44, 45, 52, 54, 55, 58, 60, 66, 70, 72, 74, 77, 83, 85};
    MControl control(nullptr, MString("c"));
    for (int32_t flag = 0; flag < 128; ++flag)
        EXPECT_EQ(control.GetFlag(flag), on.count(flag) == 1) << "flag " << flag;
    EXPECT_EQ(control.GetControlType(), 4);
    // The default of 15 includes bit 8, which the XML test later expects to survive showhelp 0.
    EXPECT_EQ(control.GetCaptionButtons(), 15);
    EXPECT_EQ(control.GetLayoutRatio(), MPoint(100, 100));
    EXPECT_EQ(control.GetMaximalSize(), MPoint(2147483647, 2147483647));
    EXPECT_EQ(control.GetLayoutPlacement(), 1);
    EXPECT_EQ(control.GetResizeBorderSize(), 6);
    EXPECT_TRUE(control.GetVisibleRect().IsEmpty());
}

TEST_F(MControlTree, UnnamedControlsAreNumberedAndIdPathsJoinAncestors)
{
    MControl window(nullptr, MString("main"));
    // Unnamed controls take the next number from a per-process counter. Earlier tests have already
    // advanced it, so the test reads the first number and expects the next two to follow it.
    auto* a = new MControl(&window, MString());
    auto* b = new MControl(a, MString());
    auto* c = new MControl(b, MString());
    const int32_t first = std::stoi(a->GetId().ToUTF8());
    EXPECT_EQ(b->GetId().ToUTF8(), std::to_string(first + 1));
    EXPECT_EQ(c->GetId().ToUTF8(), std::to_string(first + 2));

    const std::string longId(60, 'x');
    b->SetId(MString(longId.c_str()));
    a->SetId(MString());
    // The path joins the ids with "_", skipping a's empty id and cutting b's 60 characters to 56.
    EXPECT_EQ(c->GetIdPath().ToUTF8(), "main_" + std::string(56, 'x') + "_" + c->GetId().ToUTF8())
        << "empty ids are skipped and long ones cut to 56 characters";
    EXPECT_EQ(c->GetWindow(), &window);
    EXPECT_TRUE(window.IsWindow());
    EXPECT_FALSE(c->IsWindow());
}

TEST(MControlNames, FirstUnnamedControlsOfAProcessAreZeroOneTwo)
{
    // The threadsafe style runs the statement in a freshly started copy of this program.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // This runs in the child process, which exits with 0 only if the first three unnamed ids are
    // "0", "1" and "2".
    const auto firstThree = [] {
        MControl a(nullptr, MString()), b(nullptr, MString()), c(nullptr, MString());
        const bool numbered
            = a.GetId().ToUTF8() == "0" && b.GetId().ToUTF8() == "1" && c.GetId().ToUTF8() == "2";
        std::exit(numbered ? 0 : 1);
    };
    // The empty pattern places no demand on the child's error output.
    EXPECT_EXIT(firstThree(), testing::ExitedWithCode(0), "");
}

TEST_F(MControlTree, DrawStateFromFlags)
{
    struct Case {
        const char* what;
        bool parent66;
        bool child34;
        bool over;
        bool highlight;
        bool clickedState;
        bool leftDown;
        bool focus;
        uint8_t state;
    };
    // By the rows, the byte holds 1 in the normal case, adds 4 for hover with highlight, 8 for a
    // held left button with the clicked state, and 2 for focus. The 1 is dropped when the parent's
    // children flag is off, unless the child is a caption control.
    const Case cases[] = {
        {"plain", true, false, false, false, true, false, false, 1},
        {"parent children-disabled", false, false, false, false, true, false, false, 0},
        {"caption control of such a parent", false, true, false, false, true, false, false, 1},
        {"hovered with highlight", true, false, true, true, true, false, false, 1 | 4},
        {"hovered without highlight", true, false, true, false, true, false, false, 1},
        {"held left button", true, false, false, false, true, true, false, 1 | 8},
        {"held without clicked state", true, false, false, false, false, true, false, 1},
        {"focused", true, false, false, false, true, false, true, 1 | 2},
    };
    for (const Case& c : cases) {
        // Each row builds a new window, so focus and flags from one row do not reach the next.
        auto window = MakeWindow("w", MPoint(100, 100));
        auto* child = new MControl(window.get(), MString("child"));
        PlaceAt(child, MPoint(0, 0), MPoint(10, 10));
        window->SetFlag(MControl::FlagChildrenEnabled, c.parent66);
        child->SetFlag(MControl::FlagCaptionControl, c.child34);
        child->SetFlag(MControl::FlagMouseOver, c.over);
        child->SetHighlightOnHover(c.highlight);
        child->SetFlag(MControl::FlagClickedState, c.clickedState);
        child->SetFlag(MControl::FlagLeftDown, c.leftDown);
        if (c.focus)
            child->SetFocus();
        EXPECT_EQ(child->GetDrawState().GetByte(), c.state) << c.what;
    }
}

TEST_F(MControlTree, CollapsedWidthZeroAnswersTheNormalWidth)
{
    MControl control(nullptr, MString("c"));
    control.SetFlag(MControl::FlagGrowToMinimal, false);
    control.SetSize(MPoint(30, 40));
    // A collapsed width of 0 keeps the normal width of 30, while the collapsed height of 12
    // replaces 40.
    control.SetCollapsedSize(MPoint(0, 12));
    control.SetFlag(MControl::FlagCollapsed, true);
    EXPECT_EQ(control.GetSize(), MPoint(30, 12));
}

TEST_F(MControlTree, HidingSendsHiddenToTheVisibleSubtreeOnly)
{
    std::vector<std::string> log;
    auto window = MakeWindow("w", MPoint(200, 200));
    auto* panel = new LoggingControl(window.get(), "panel", &log);
    auto* shown = new LoggingControl(panel, "shown", &log);
    auto* hidden = new LoggingControl(panel, "hidden", &log);
    auto* below = new LoggingControl(hidden, "below", &log);
    for (MControl* c : std::initializer_list<MControl*> {panel, shown, hidden, below})
        PlaceAt(c, MPoint(0, 0), MPoint(50, 50));
    // Hidden before the window is shown, so neither it nor "below" is ever on screen, and neither
    // gets the event.
    hidden->SetVisibleFlag(false);
    window->Show();
    log.clear();

    panel->SetVisible(false);
    EXPECT_EQ(log, (std::vector<std::string> {"panel:20", "shown:20"}));

    log.clear();
    // Panel is already hidden, so hiding it and its child again sends nothing.
    panel->SetVisible(false);
    shown->SetVisible(false);
    EXPECT_TRUE(log.empty()) << "a control that is not on screen is hidden without events";
}

TEST_F(MControlTree, CaptionChangesRelayoutOnlyWhenSomethingChanged)
{
    auto window = MakeWindow("w", MPoint(200, 100));
    window->Show();
    window->SetCaption(MString("Title"), 2);
    // attached counts attachments to the style during layout, so it works here as a relayout
    // counter.
    const int32_t before = style->attached;
    window->SetCaption(MString("Title"), 2);
    EXPECT_EQ(style->attached, before) << "the same caption does not lay out again";
    // The comparison is case-sensitive, so "title" differs from "Title".
    window->SetCaption(MString("title"), 2);
    EXPECT_GT(style->attached, before) << "a change of letter case is a change";
    const int32_t after = style->attached;
    window->SetCaptionType(2);
    EXPECT_GT(style->attached, after) << "the caption type always lays out";
}

TEST_F(MControlTree, CaptionContentStandsInForTheTextUntilTheNextCaption)
{
    auto window = MakeWindow("w", MPoint(200, 100));
    window->SetCaption(MString("Title"), 2);
    // Before any content is set, the caption text is wrapped as single-line, vertically centred
    // content.
    MContent fallback = window->GetCaptionContent();
    EXPECT_EQ(fallback.GetText().ToUTF8(), "Title");
    EXPECT_EQ(fallback.GetTextFlags(), MTextLayoutSingleLine | MTextLayoutVCenter);

    // Content given with flags 0 is forced to single-line, and the caption text itself stays
    // "Title".
    window->SetCaptionContent(MContent("Two\nlines", 0));
    MContent content = window->GetCaptionContent();
    EXPECT_EQ(content.GetText().ToUTF8(), "Two\nlines");
    EXPECT_EQ(content.GetTextFlags(), MTextLayoutSingleLine) << "made single-line";
    EXPECT_EQ(window->GetCaption().ToUTF8(), "Title");

    window->SetCaption(MString("Title"), 2);
    EXPECT_EQ(window->GetCaptionContent().GetText().ToUTF8(), "Title") << "even an unchanged caption drops it";
}

TEST_F(MControlTree, LayoutPassKeepsMenuTypeOnly)
{
    for (int32_t type : {20, 5, 3}) {
        auto window = MakeWindow("w", MPoint(100, 100));
        window->SetControlType(type);
        window->LayoutWindow();
        // The layout pass turns every type but 20 into 2.
        EXPECT_EQ(window->GetControlType(), type == 20 ? 20 : 2) << "type " << type;
    }
}

TEST_F(MControlTree, DeletingAFocusedDescendantClearsTheFocus)
{
    auto window = MakeWindow("w", MPoint(100, 100));
    auto* panel = new MControl(window.get(), MString("panel"));
    auto* edit = new MControl(panel, MString("edit"));
    PlaceAt(panel, MPoint(0, 0), MPoint(50, 50));
    PlaceAt(edit, MPoint(0, 0), MPoint(10, 10));
    window->Show();
    edit->SetFocus();
    ASSERT_EQ(window->GetFocusedControl(), edit);
    // Deleting the panel takes the focused edit with it, and both focus pointers of the window are
    // cleared.
    delete panel;
    EXPECT_EQ(window->GetFocusedControl(), nullptr);
    EXPECT_EQ(window->GetFocusChild(), nullptr);

    auto* other = new MControl(window.get(), MString("other"));
    PlaceAt(other, MPoint(0, 0), MPoint(10, 10));
    other->SetFocus();
    EXPECT_TRUE(window->DeleteChildren()) << "DeleteChildren reports the focused control among them";
    EXPECT_EQ(window->GetFocusedControl(), nullptr);
}

TEST_F(MControlTree, DeletingNestedChildrenLeavesNoTabRingBehind)
{
    auto window = MakeWindow("w", MPoint(100, 100));
    auto* panel = new MControl(window.get(), MString("panel"));
    auto* edit = new MControl(panel, MString("edit"));
    PlaceAt(panel, MPoint(0, 0), MPoint(50, 50));
    PlaceAt(edit, MPoint(0, 0), MPoint(10, 10));
    window->Show(); // links window, panel and edit into one ring
    window->DeleteChildren();
    EXPECT_TRUE(window->GetChildren().empty());

    // The ring is built again from the new children alone.
    auto* first = new MControl(window.get(), MString("first"));
    auto* second = new MControl(window.get(), MString("second"));
    PlaceAt(first, MPoint(0, 0), MPoint(10, 10));
    PlaceAt(second, MPoint(20, 0), MPoint(10, 10));
    // The ring is rebuilt from the current children, so FocusNext from first reaches second.
    window->BuildTabRing();
    first->SetFocus();
    first->FocusNext();
    EXPECT_EQ(window->GetFocusedControl(), second);
}

TEST_F(MControlTree, MoveChildrenToKeepsLayoutsClientAndAcceptedFiles)
{
    auto source = MakeWindow("source", MPoint(100, 100));
    auto target = MakeWindow("target", MPoint(100, 100));
    auto* layout = new MLayout(source.get());
    auto* laidOut = new MControl(source.get(), MString("laidout"));
    layout->AddControl(laidOut);
    auto* client = new MControl(source.get(), MString("client"));
    source->SetLayout(client);
    auto* dropper = new MControl(client, MString("dropper"));
    dropper->SetFlag(MControl::FlagAcceptsFiles, true);
    // The target's existing child, "old", is deleted by the move.
    new MControl(target.get(), MString("old"));

    // Children, layouts and the client control move to the target. The target also takes on the
    // accepts-files flag of the moved dropper.
    source->MoveChildrenTo(target.get());
    EXPECT_TRUE(source->GetChildren().empty());
    EXPECT_TRUE(source->GetLayouts().empty());
    EXPECT_EQ(source->GetClientControl(), nullptr);
    ASSERT_EQ(target->GetChildren().size(), 2u) << "the target's old children are deleted";
    EXPECT_EQ(target->GetLayouts().size(), 1u);
    EXPECT_EQ(target->GetCurrentLayout(), layout);
    EXPECT_EQ(target->GetClientControl(), client);
    EXPECT_EQ(dropper->GetWindow(), target.get());
    EXPECT_EQ(laidOut->GetParent(), target.get());
    EXPECT_TRUE(target->GetFlag(MControl::FlagAcceptsFiles));
}

TEST_F(MControlTree, XmlAttributes)
{
    auto window = MakeWindow("w", MPoint(100, 100));
    auto* control = new MControl(window.get(), MString("c"));
    MXMLItem item(MString("control"));
    item.SetAttribute(MString("id"), MString("loaded"));
    item.SetAttribute(MString("controltype"), MString("Panel"));
    item.SetAttribute(MString("tabstop"), MString("256")); // only the low 8 bits count
    item.SetAttribute(MString("posx"), 7);
    // sizey has no effect on the position, which is why the expected y is 0.
    item.SetAttribute(MString("sizey"), 9);
    item.SetAttribute(MString("layoutplacement"), MString("right,bottom"));
    item.SetAttribute(MString("clientlayout"), 1);
    item.SetAttribute(MString("showhelp"), 0);
    item.SetAttribute(MString("font"), MString("bold"));
    control->LoadXmlAttributes(item);
    EXPECT_EQ(control->GetId().ToUTF8(), "loaded");
    EXPECT_EQ(control->GetControlType(), 3);
    EXPECT_FALSE(control->GetFlag(MControl::FlagTabStop));
    EXPECT_EQ(control->GetPosition(), MPoint(7, 0));
    EXPECT_EQ(control->GetLayoutPlacement(), 10);
    EXPECT_EQ(window->GetClientControl(), control);
    EXPECT_EQ(control->GetCaptionButtons() & 8, 8) << "showhelp 0 does not clear the default Help bit";
    // "Panel", "right,bottom" and "bold" map to 3, 10 and font id 1.
    EXPECT_EQ(control->GetFontId(), 1);

    MXMLItem bad(MString("control"));
    bad.SetAttribute(MString("layoutplacement"), MString("middle"));
    // An unknown placement name throws instead of being ignored.
    EXPECT_THROW(control->LoadXmlAttributes(bad), MException);
}

TEST_F(MControlTree, OwnStylesReplaceTheGlobalOneAndDropStyleData)
{
    auto window = MakeWindow("w", MPoint(100, 100));
    auto* child = new MControl(window.get(), MString("child"));
    window->Show();
    EXPECT_EQ(child->GetStyle(), style) << "without a style of its own the window uses the global one";
    EXPECT_TRUE(child->GetFlag(MControl::FlagStylePrepared));

    FlatStyle own;
    const int32_t detachedBefore = style->detached;
    // Replacing the style detaches the old one from the window and its child, which counts 2
    // detachments, and lays the window out with the new style.
    window->SetStyle(&own);
    EXPECT_EQ(child->GetStyle(), &own);
    EXPECT_EQ(style->detached - detachedBefore, 2) << "the old style dropped its data for both controls";
    EXPECT_GT(own.attached, 0) << "the window was laid out again with its new style";

    auto other = MakeWindow("other", MPoint(50, 50));
    other->SetStyleOf(nullptr);
    EXPECT_EQ(other->GetStyle(), style);
    // SetStyleOf with null means the global style, and with a control it means the own style of
    // that control's window.
    other->SetStyleOf(child);
    EXPECT_EQ(other->GetStyle(), &own) << "the own style of the control's window";
    // Both windows return to the global style before own is destroyed, which happens before window
    // because own is declared later.
    other->SetStyle(nullptr);
    window->SetStyle(nullptr);
    EXPECT_EQ(child->GetStyle(), style);
}
