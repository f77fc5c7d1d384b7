/*
 * Checks the builders on MControl that add labels, a gradient header, an OK and Cancel row,
 * labelled statics and value controls. The checks cover which layout receives the made controls,
 * the order they take in it, and the ids derived from the given one with "Label" appended. They
 * also check that a label follows the visibility and enabled state of the control it names, and
 * which control class each editor mode produces. Each test starts from a 300 x 200 window that is
 * not shown.
 */
#include "ui/control/MControl.h"

#include "controls/basic/MButton.h"
#include "controls/basic/MKnob.h"
#include "controls/basic/MPanelGradient.h"
#include "controls/basic/MStatic.h"
#include "controls/basic/MTracker.h"
#include "controls/basic/MValueButton.h"
#include "tests/support/ui/ControlWindowTest.h"
#include "ui/layout/MLayoutGrid.h"
#include "ui/layout/MLayoutOccupyBorder.h"
#include "ui/layout/MLayoutSide.h"
#include "ui/value/MValueNumber.h"

#include <gmock/gmock.h>

#include <typeinfo>

using namespace test;

namespace {

class MControlBuildersTest : public ControlWindowTest {
protected:
    MControlBuildersTest() : window(MakeWindow("w", MPoint(300, 200))) {}

    std::unique_ptr<MControl> window;
};

TEST_F(MControlBuildersTest, AddLabelPutsALabelBeforeTheControl)
{
    struct Case {
        const char* name;
        bool ownLayout;
    };
    // With no layout on the parent, AddLabel creates a two-column grid. With a current layout, the
    // label and the control go into that layout instead.
    for (const Case& c : {Case {"a new two-column grid", false}, Case {"the current layout", true}}) {
        SCOPED_TRACE(c.name);
        auto parent = MakeWindow("p", MPoint(300, 200));
        MLayout* own = c.ownLayout ? new MLayoutVertical(parent.get()) : nullptr;
        auto* edit = new MControl(parent.get(), MString("volume"));
        // Starting at 0 shows that AddLabel itself sets the control's horizontal ratio to 100.
        edit->SetLayoutRatioX(0);
        MControl* label = parent->AddLabel(MString("Volume"), edit);

        ASSERT_NE(dynamic_cast<MLabel*>(label), nullptr);
        // The label's id is the control's id with "Label" appended.
        EXPECT_EQ(label->GetId().ToUTF8(), "volumeLabel");
        EXPECT_EQ(static_cast<MLabel*>(label)->GetContent().GetText().ToUTF8(), "Volume");
        MLayout* layout = parent->GetCurrentLayout();
        ASSERT_NE(layout, nullptr);
        if (own)
            EXPECT_EQ(layout, own);
        else
            EXPECT_NE(dynamic_cast<MLayoutGrid*>(layout), nullptr);
        // The label is added after the control, yet it is placed before the control in the layout.
        ASSERT_EQ(layout->GetControls().GetCount(), 2);
        EXPECT_EQ(layout->GetControls().GetItem(0), label);
        EXPECT_EQ(layout->GetControls().GetItem(1), edit);
        EXPECT_EQ(edit->GetLayoutRatio().x, 100);

        // The label mirrors the control's visibility and enabled state as they change, not only at
        // creation.
        edit->SetVisible(false);
        EXPECT_FALSE(label->IsVisible()) << "the label follows the control";
        edit->SetVisible(true);
        edit->SetEnabled(false);
        EXPECT_FALSE(label->IsEnabled());
    }
}

TEST_F(MControlBuildersTest, TwoLabelledControlsShareOneGridOfTwoColumns)
{
    auto* first = new MControl(window.get(), MString("a"));
    auto* second = new MControl(window.get(), MString("b"));
    MControl* firstLabel = window->AddLabel(MString("A"), first);
    MControl* secondLabel = window->AddLabel(MString("B"), second);
    // The second AddLabel reuses the grid made by the first, so the window still has one layout.
    ASSERT_EQ(window->GetLayouts().size(), 1u);
    auto* grid = dynamic_cast<MLayoutGrid*>(window->GetCurrentLayout());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetRowCount(), 2) << "label and control make one row of two columns";
    const MList<MControl*>& cells = grid->GetControls();
    // The cells run row by row, each row holding a label and then its control.
    ASSERT_EQ(cells.GetCount(), 4);
    EXPECT_EQ(cells.GetItem(0), firstLabel);
    EXPECT_EQ(cells.GetItem(1), first);
    EXPECT_EQ(cells.GetItem(2), secondLabel);
    EXPECT_EQ(cells.GetItem(3), second);
}

TEST_F(MControlBuildersTest, GradientHeaderOverTheWindow)
{
    // The caption type and the press flag are set first so the checks below show that
    // AddGradientHeader clears both.
    window->SetCaptionType(int32_t(MCaptionType::Normal));
    window->SetFlag(MControl::FlagPressHandled, true);
    MControl* header = window->AddGradientHeader(MContent("Welcome", 0x18));
    auto* band = dynamic_cast<MPanelGradientBlack*>(header);
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(band->GetId().ToUTF8(), "gradient");
    EXPECT_EQ(band->GetContent().GetText().ToUTF8(), "Welcome");
    EXPECT_EQ(band->GetContent().GetFont(), int32_t(MStdFont::Large3));
    EXPECT_EQ(window->GetCaptionType(), 0);
    EXPECT_FALSE(window->GetFlag(MControl::FlagPressHandled));
    EXPECT_TRUE(window->GetFlag(MControl::FlagUseWindowBorders));
    const auto& layouts = window->GetLayouts();
    // The header band sits in a top layout, followed by a border layout that frames everything
    // added later.
    ASSERT_EQ(layouts.size(), 2u);
    EXPECT_NE(dynamic_cast<MLayoutTop*>(layouts[0]), nullptr);
    EXPECT_EQ(band->GetContainingLayout(), layouts[0]);
    EXPECT_NE(dynamic_cast<MLayoutOccupyBorder*>(layouts[1]), nullptr) << "the frame of the rest";

    auto* page = new MControl(window.get(), MString("page"));
    window->SetLayout(page); // the rest of the window, inside the frame
    ShowWindow(window.get());
    EXPECT_EQ(page->GetOriginInWindow().x, 3 + 10)
        << "the flat style's window border, then the 10-pixel frame";
}

TEST_F(MControlBuildersTest, OkCancelRowAndLabelledStatics)
{
    window->AddOkCancelRow();
    const auto& buttons = window->GetDefaultButtons();
    // The row registers two default buttons, OK first and then Cancel.
    ASSERT_EQ(buttons.size(), 2u);
    auto* ok = static_cast<MButton*>(buttons[0]);
    auto* cancel = static_cast<MButton*>(buttons[1]);
    EXPECT_EQ(ok->GetId().ToUTF8(), "buttonok");
    EXPECT_EQ(cancel->GetId().ToUTF8(), "buttoncancel");
    EXPECT_EQ(ok->GetModalValue(), MModalValue::Ok);
    EXPECT_EQ(cancel->GetModalValue(), MModalValue::Cancel);
    EXPECT_EQ(ok->GetMinClientSize().y, 24);
    EXPECT_EQ(ok->GetContent().GetData().imageId, int32_t(MStdIcon::Ok));
    EXPECT_EQ(cancel->GetContent().GetData().imageId, int32_t(MStdIcon::Cancel));
    EXPECT_NE(dynamic_cast<MLayoutBottom*>(ok->GetContainingLayout()), nullptr);
    EXPECT_EQ(cancel->GetContainingLayout(), ok->GetContainingLayout());

    // A separate window keeps these controls out of the layouts made by the OK and Cancel row.
    auto form = MakeWindow("form", MPoint(300, 200));
    MStatic* path = form->AddLabelledStatic(MString("Path"), MString("path"));
    MStatic* size = form->AddLabelledText(MString("Size"), MString("size"), MString("12 MB"));
    EXPECT_EQ(path->GetId().ToUTF8(), "path");
    EXPECT_TRUE(path->GetContent().IsEmpty());
    EXPECT_EQ(size->GetContent().GetText().ToUTF8(), "12 MB");
    for (MStatic* s : {path, size}) {
        EXPECT_EQ(s->GetContent().GetTextFlags(), 0x18);
        ASSERT_NE(s->GetLinkedControl(), nullptr);
        // Each static is linked to its label, whose id is the static's id with "Label" appended.
        EXPECT_EQ(s->GetLinkedControl()->GetId(), s->GetId() + MString("Label"));
        EXPECT_EQ(s->GetLayoutRatio().x, 100);
    }
}

} // namespace

namespace {

TEST_F(MControlBuildersTest, ValueControlByEditorMode)
{
    // Mode 0 always makes a tracker, and mode 2 a value button. Mode 1 makes a knob only in the
    // knob variant, otherwise a value button. Mode 3 and -1 make nothing.
    const struct {
        int32_t mode;
        bool withKnob;
        const std::type_info* made; // null: nothing made
    } cases[] = {
        {0, true, &typeid(MTracker)},      {1, true, &typeid(MKnob)},        {2, true, &typeid(MValueButton)},
        {3, true, nullptr},                {-1, true, nullptr},              {0, false, &typeid(MTracker)},
        {1, false, &typeid(MValueButton)}, {2, false, &typeid(MValueButton)}, {3, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + (c.withKnob ? " with knob" : " without knob"));
        // A fresh parent per case, so each case starts with no children and no layout.
        auto parent = MakeWindow("p", MPoint(300, 200));
        // An owned value: a control made owns it, and one not made must not leak it.
        auto* value = new MValueNumber<int, int, 1, 0>(MValueBinding<int>(3), 0, 10);
        const MContent caption(MString("Gain"), 0x18);
        MControl* made = c.withKnob
            ? MControl::CreateValueControl(c.mode, parent.get(), MString("gain"), value, true, caption)
            : MControl::CreateValueControlWithoutKnob(c.mode, parent.get(), MString("gain"), value, true, caption);
        if (!c.made) {
            EXPECT_EQ(made, nullptr);
            // When nothing is made, neither a label nor a control is left on the parent.
            EXPECT_TRUE(parent->GetChildren().empty());
            continue;
        }
        ASSERT_NE(made, nullptr);
        EXPECT_TRUE(typeid(*made) == *c.made);
        EXPECT_EQ(made->GetId().ToUTF8(), "gain");
        EXPECT_EQ(static_cast<MControlValue*>(made)->GetValue(), value);
        auto* grid = dynamic_cast<MLayoutGrid*>(parent->GetCurrentLayout());
        ASSERT_NE(grid, nullptr) << "a new two-column grid";
        EXPECT_EQ(grid->GetColumns(), 2);
        // A knob carries the caption itself and fills row 0, so the grid cursor moves on to column
        // 0 of row 1. Any other control gets a label in column 0 and sits in column 1 of the same
        // row.
        if (auto* knob = dynamic_cast<MKnob*>(made)) {
            EXPECT_EQ(knob->GetExtraContent().GetText().ToUTF8(), "Gain") << "the knob shows the caption itself";
            EXPECT_EQ(grid->GetCell(0, 0), knob);
            EXPECT_EQ(grid->GetCursor(), MPoint(0, 1)) << "spanning both columns of its row";
            EXPECT_EQ(parent->GetChildren().size(), 1u) << "no label";
        } else {
            EXPECT_EQ(grid->GetCell(0, 0)->GetId().ToUTF8(), "gainLabel");
            EXPECT_EQ(static_cast<MLabel*>(grid->GetCell(0, 0))->GetContent().GetText().ToUTF8(), "Gain");
            EXPECT_EQ(grid->GetCell(1, 0), made);
        }
    }
}

TEST_F(MControlBuildersTest, KnobJoinsTheParentsCurrentLayout)
{
    auto parent = MakeWindow("p", MPoint(300, 200));
    MLayout* own = new MLayoutVertical(parent.get());
    MControl* knob = MControl::CreateValueControl(1, parent.get(), MString("pan"),
                                                  new MValueNumber<int, int, 1, 0>(MValueBinding<int>(0), -5, 5), true,
                                                  MContent(MString("Pan"), 0x18));
    // With a current vertical layout, the knob joins that layout and no grid is created.
    EXPECT_EQ(parent->GetCurrentLayout(), own);
    ASSERT_EQ(own->GetControls().GetCount(), 1);
    EXPECT_EQ(own->GetControls().GetItem(0), knob);
}

} // namespace
