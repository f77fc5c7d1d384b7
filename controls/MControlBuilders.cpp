// MControl: the builders of standard controls, defined beside them.
#include "ui/control/MControl.h"

#include "controls/basic/MButton.h"
#include "controls/basic/MKnob.h"
#include "controls/basic/MPanelGradient.h"
#include "controls/basic/MProgressBar.h"
#include "controls/basic/MStatic.h"
#include "controls/basic/MTracker.h"
#include "controls/basic/MValueButton.h"
#include "controls/edit/MEdit.h"
#include "graphics/font/MTextLayout.h"
#include "ui/layout/MLayoutGrid.h"
#include "ui/layout/MLayoutOccupyBorder.h"
#include "ui/layout/MLayoutSide.h"
#include "ui/value/MValue.h"

#include <algorithm>

namespace {

// Text flags for one vertically centred line, used by the label in AddLabel and by the text in
// AddLabelledText.
constexpr int32_t SingleLine = MTextLayoutSingleLine | MTextLayoutVCenter;

} // namespace

// Uses the current layout, or a new two-column grid if there is none, and adds the label before
// the control. The label's id is the control's id plus "Label". It returns the label, not the
// control.
MControl* MControl::AddLabel(const MString& caption, MControl* control)
{
    // The write lock is held across building the label and adding both controls to the layout.
    MSynchronizationLocker locker = WriteLock();
    MLayout* layout = GetCurrentLayout();
    if (!layout)
        layout = new MLayoutGrid(this, 2);
    auto* label = new MLabel(this, control->GetId() + MString("Label"), MContent(caption, SingleLine));
    layout->AddControl(label);
    layout->AddControl(control);
    control->SetLayoutRatioX(100);
    control->SetLinkedControl(label);
    return label;
}

MControl* MControl::AddGradientHeader(const MContent& content)
{
    MSynchronizationLocker locker = WriteLock();
    // Sets the large font on a copy, so the caller's content is left unchanged.
    MContent shown = content;
    shown.SetFont(int32_t(MStdFont::Large3));
    auto* header = new MPanelGradientBlack(this, MString("gradient"), shown);
    (new MLayoutTop(this))->AddControl(header);
    SetCaptionType(int32_t(MCaptionType::None));
    SetFlag(FlagPressHandled, false);
    SetFlag(FlagUseWindowBorders, true);
    new MLayoutOccupyBorder(this, 10, 10, 10, 10);
    return header;
}

void MControl::AddOkCancelRow()
{
    MSynchronizationLocker locker = WriteLock();
    auto* row = new MLayoutBottom(this);
    auto* ok = new MButton(this, MString("buttonok"), MContent(MStdIcon::Ok, uint8_t(0)));
    // Raises only the minimum height to at least 24: a minimum of 20 becomes 24, while 30 stays
    // 30.
    ok->SetMinClientSizeY(std::max(ok->GetMinClientSize().y, 24));
    ok->SetModalValue(MModalValue::Ok);
    ok->SetDefault();
    row->AddControl(ok);
    auto* cancel = new MButton(this, MString("buttoncancel"), MContent(MStdIcon::Cancel, uint8_t(0)));
    cancel->SetModalValue(MModalValue::Cancel);
    cancel->SetDefault();
    row->AddControl(cancel);
}

MStatic* MControl::AddLabelledStatic(const MString& caption, const MString& name)
{
    // The same as AddLabelledText with empty text.
    return AddLabelledText(caption, name, MString());
}

// Returns the created static, whereas AddLabel returns the label.
MStatic* MControl::AddLabelledText(const MString& caption, const MString& name, const MString& text)
{
    MSynchronizationLocker locker = WriteLock();
    auto* shown = new MStatic(this, name, MContent(text, SingleLine), false);
    AddLabel(caption, shown);
    return shown;
}

MProgressBar* MControl::AddLabelledProgressBar(const MString& caption, const MString& name)
{
    MSynchronizationLocker locker = WriteLock();
    auto* bar = new MProgressBar(this, name, 0.0, 100.0);
    AddLabel(caption, bar);
    return bar;
}

MEdit* MControl::AddLabelledEdit(const MString& caption, const MString& name)
{
    MSynchronizationLocker locker = WriteLock();
    auto* edit = new MEdit(this, name, MString(), true);
    AddLabel(caption, edit);
    return edit;
}

// Only mode 1 makes a knob: the caption goes onto the knob itself, not onto a separate label, and
// the knob spans two grid columns. Every other mode is passed on.
MControl* MControl::CreateValueControl(int32_t mode, MControl* parent, const MString& name, MValue* value,
                                       bool ownsValue, const MContent& caption)
{
    // Sliders and buttons are made as without knobs, and so is nothing for another mode.
    if (mode != 1)
        return CreateValueControlWithoutKnob(mode, parent, name, value, ownsValue, caption);
    MSynchronizationLocker locker = parent->WriteLock();
    auto* knob = new MKnob(parent, name, value, ownsValue);
    knob->SetLabel(caption);
    MLayout* layout = parent->GetCurrentLayout();
    if (!layout)
        layout = new MLayoutGrid(parent, 2);
    layout->AddControl(knob);
    layout->SetSpan(knob, 2, true);
    return knob;
}

MControl* MControl::CreateValueControlWithoutKnob(int32_t mode, MControl* parent, const MString& name,
                                                  MValue* value, bool ownsValue, const MContent& caption)
{
    // Out-of-range modes return null, and an owned value is deleted so that it is not leaked. Mode
    // 0 gives an MTracker; modes 1 and 2 give an MValueButton.
    if (mode < 0 || mode > 2) {
        // The value was handed over with the control that is not made.
        if (ownsValue)
            delete value;
        return nullptr;
    }
    MSynchronizationLocker locker = parent->WriteLock();
    MControl* control = nullptr;
    if (mode == 0)
        control = new MTracker(parent, name, value, ownsValue);
    else
        control = new MValueButton(parent, name, value, ownsValue);
    // Only the caption's text reaches the label; the rest of the content is not used.
    parent->AddLabel(caption.GetText(), control);
    return control;
}
