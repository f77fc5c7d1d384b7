// The textured style's control painting: each control type's look by its
// draw state, the inverted texts, and the item hooks of lists, trees, tab sets,
// menu bars and splitters.

#include "ui/style/MTexturedStyle.h"

#include "graphics/drawer/MDrawer.h"
#include "ui/control/MControl.h"
#include "ui/control/MControlValue.h"
#include "ui/style/MStyledControls.h"
#include "ui/value/MValue.h"

#include <algorithm>

namespace {

MDrawState WithBit(MDrawState state, uint8_t bit, bool on)
{
    state.Set(bit, on);
    return state;
}

} // namespace

// --- Inversion ---------------------------------------------------------------

bool MTexturedStyle::ApplyInversion(const MStyleState& state, MControl* control)
{
    // Only ByParent returns true. Callers use that result to restore the control's saved inverted
    // flag.
    switch (state.shape.inversion) {
    case MStyleInversion::NotInverted:
        control->SetFlag(MControl::FlagPaintInverted, false);
        return false;
    case MStyleInversion::Inverted:
        control->SetFlag(MControl::FlagPaintInverted, true);
        return false;
    case MStyleInversion::ByParent:
        control->SetFlag(MControl::FlagPaintInverted,
                         control->GetParent() && control->GetParent()->GetFlag(MControl::FlagPaintInverted));
        return true;
    case MStyleInversion::Automatic:
    default:
        // Example: a shape colour of (200,40,40) has a maximum component of 200, so the control
        // paints inverted.
        control->SetFlag(MControl::FlagPaintInverted, state.shape.color.GetMaxComponent() >= 128);
        return false;
    }
}

void MTexturedStyle::PrepareControlColors(MControl* control)
{
    if (control->GetFlag(MControl::FlagCaptionControl))
        return;
    const int32_t type = control->GetControlType();
    // Types outside the table, and types without an image set, follow the parent's flag. A control
    // without a parent gets false.
    const MImageSet* set = type >= 0 && type < TypeCount ? looks_[type].imageSet : nullptr;
    if (set)
        ApplyInversion(set->ChooseState(control->GetDrawState()), control);
    else
        control->SetFlag(MControl::FlagPaintInverted,
                         control->GetParent() && control->GetParent()->GetFlag(MControl::FlagPaintInverted));
}

bool MTexturedStyle::UseInvertedColors(MControl* control, MDrawState state)
{
    bool inverted = MBaseStyle::UseInvertedColors(control, state);
    const int32_t type = control->GetControlType();
    // For a type marked invertOnClick, clicking flips the base style's answer.
    if (state.IsClicked() && type >= 0 && type < TypeCount && looks_[type].invertOnClick)
        inverted = !inverted;
    return inverted;
}

// --- Painting controls -------------------------------------------------------

bool MTexturedStyle::PaintControl(MControl* control, MDrawer& drawer)
{
    const MRect r = control->GetBounds();
    const MDrawState state = control->GetDrawState();
    const int32_t type = control->GetControlType();
    switch (Type(type)) {
    case Type::Window:
        PaintCaptioned(control, drawer, window_, r, state);
        if (control->GetFlag(MControl::FlagResizableX) || control->GetFlag(MControl::FlagResizableY))
            PaintWindowGrip(control, drawer, r);
        return true;
    case Type::Panel:
    case Type::Control:
    case Type::ListBox:
    case Type::TreeControl:
    case Type::Edit:
    case Type::Switcher:
    case Type::Menu:
        // GetCaptionedElement is non-null for every type in this group.
        PaintCaptioned(control, drawer, *GetCaptionedElement(type), r, state);
        return true;
    case Type::Button:
    case Type::CaptionButton:
        GetButton(type == Of(Type::CaptionButton)).image.Paint(drawer, r, state);
        return true;
    case Type::CheckBox:
        PaintCheckBox(control, drawer, r, state);
        return true;
    case Type::Tracker: {
        // A range from the value to the maximum, else up to the value.
        auto* valued = dynamic_cast<MControlValue*>(control);
        MValue* value = valued ? valued->GetValue() : nullptr;
        MValue* maximum = value ? valued->GetMaxValue() : nullptr;
        // With a maximum, the range runs from the value to the maximum. With a value alone, a is
        // absent and b is the value.
        const double a = maximum ? value->GetPosition() : NoPosition;
        const double b = maximum ? maximum->GetPosition() : value ? value->GetPosition() : NoPosition;
        return PaintSlider(control, drawer, a, b, value != nullptr, maximum != nullptr);
    }
    case Type::ProgressBar: {
        auto* bar = dynamic_cast<MStyledProgressBar*>(control);
        // A control that is not a styled progress bar paints with an absent end.
        return PaintSlider(control, drawer, 0.0, bar ? bar->GetPosition() : NoPosition, false, false);
    }
    case Type::Rotator:
    case Type::Knob: {
        auto* valued = dynamic_cast<MControlValue*>(control);
        // A rotary without a value paints at position 0.
        PaintRotary(control, drawer, valued && valued->GetValue() ? valued->GetValue()->GetPosition() : 0.0);
        return true;
    }
    case Type::HScrollBar:
    case Type::VScrollBar:
        PaintScrollBar(control, drawer, r, state);
        return true;
    case Type::TabSet:
    case Type::MenuBar:
        GetItemBar(type == Of(Type::MenuBar)).image.Paint(drawer, r, state);
        return true;
    default:
        // Unknown types paint nothing but still report true.
        return true;
    }
}

void MTexturedStyle::PaintWindowGrip(MControl*, MDrawer& drawer, MRect r)
{
    // Example: lineWidth 1 gives a = 2. With a window border of (6,8), b = max(6, 6) = 6, so the
    // grip triangle's legs run from 2 to 6 pixels in from the bottom-right corner.
    const int32_t a = std::max(window_.image.states[MImageSet::Normal].shape.lineWidth + 1, 2);
    const MPoint border = looks_[Of(Type::Window)].border;
    const int32_t b = std::max(a + 4, std::min(border.x, border.y));
    drawer.FillTriangle(MPoint(r.x2 - b, r.y2 - a), MPoint(r.x2 - a, r.y2 - a), MPoint(r.x2 - a, r.y2 - b),
                        drawer.GetShapeColor().WithScaledAlpha(180), MColorOp::Alphablend);
}

void MTexturedStyle::PaintCheckBox(MControl* control, MDrawer& drawer, MRect r, MDrawState state)
{
    auto* box = dynamic_cast<MStyledCheckBox*>(control);
    // The radio element is used when either the flag or the control says radio.
    const MCheckElement& e = GetCheck(control->GetFlag88() || (box && box->IsRadioButton()));
    e.image.Paint(drawer, r, state);
    const int32_t x = r.x1 + e.image.border.x;
    // The mark column starts at the check box's on-mark width, even for radio buttons.
    int32_t w = checkBox_.on.GetSize().x;
    const int32_t checkState = box ? box->GetCheckState() : 0;
    // A state image of the control's own replaces the style's mark. The column is widened to that
    // image's width when it is wider.
    if (box && checkState >= 0 && checkState <= 2) {
        if (const MContent* own = box->GetStateImage(checkState); own && !own->IsEmpty()) {
            w = std::max(w, own->GetSize(drawer).x);
            own->Paint(drawer, MRect(x, r.y1, x + w, r.y2), state);
            return;
        }
    }
    // Any state other than 0 or 2 paints the on mark.
    const MImageSet& mark = checkState == 0 ? e.off : checkState == 2 ? e.grayed : e.on;
    const MPoint m = mark.GetSize();
    // The mark is centred in the column x..x+w-1. Example: x = 4, w = 13 and a mark 9 wide give (8
    // + 13 + 1 - 9) / 2 = 6.
    const int32_t x1 = (2 * x + w + 1 - m.x) / 2;
    const int32_t y1 = (r.y1 + r.y2 + 1 - m.y) / 2;
    mark.Paint(drawer, MRect(x1, y1, x1 + m.x - 1, y1 + m.y - 1), state, false);
}

void MTexturedStyle::PaintScrollBar(MControl* control, MDrawer& drawer, MRect r, MDrawState state)
{
    const bool vertical = control->GetControlType() == Of(Type::VScrollBar);
    const MScrollBarElement& e = GetScrollBar(vertical);
    // A parent whose shape colour is dark selects the dark variants of both the track and the
    // thumb.
    const bool dark = control->GetParent() && control->GetParent()->GetShapeColor().GetMaxComponent() < 128;
    (dark ? e.imageDark : e.image).Paint(drawer, r, state);
    auto* bar = dynamic_cast<MStyledScrollBar*>(control);
    if (!bar)
        return;
    // ComputeThumb must run before the thumb ends are read.
    bar->ComputeThumb(e.arrowSize, e.GetMinimalLocatorLength());
    const int32_t p1 = bar->GetThumbStart(), p2 = bar->GetThumbEnd();
    const MRect locator = vertical ? MRect(0, p1, r.x2, p2) : MRect(p1, 0, p2, r.y2);
    (dark ? e.locatorDark : e.locator).Paint(drawer, locator, state);
}

void MTexturedStyle::OffsetPressedContent(MControl* control, MRect& rect)
{
    const int32_t type = control->GetControlType();
    // Only clicked buttons and caption buttons move their content.
    if ((type != Of(Type::Button) && type != Of(Type::CaptionButton)) || !control->GetDrawState().IsClicked())
        return;
    const MPoint move = GetButton(type == Of(Type::CaptionButton)).contentMove;
    rect = MRect(rect.x1 + move.x, rect.y1 + move.y, rect.x2 + move.x, rect.y2 + move.y);
}

void MTexturedStyle::HandleScrollBarEvent(MControl* control, const MSystemEvent& event)
{
    // Controls that are not styled scroll bars ignore the event.
    if (auto* bar = dynamic_cast<MStyledScrollBar*>(control))
        bar->HandleStyleMouse(GetScrollBar(control->GetControlType() == Of(Type::VScrollBar)).arrowSize,
                              event);
}

MStdCursor MTexturedStyle::GetScrollBarCursor(MControl* control, MPoint point, MCursor*&)
{
    auto* bar = dynamic_cast<MStyledScrollBar*>(control);
    if (!bar)
        return MStdCursor::Arrow;
    return bar->GetStyleCursor(GetScrollBar(control->GetControlType() == Of(Type::VScrollBar)).arrowSize,
                               point);
}

// --- Item hooks --------------------------------------------------------------

void MTexturedStyle::PaintItemCheckBox(MControl*, MDrawer& drawer, int32_t features, MRect rect)
{
    // The low two bits hold the check state. The value 3 is painted with the on mask.
    const int32_t check = features & 3;
    MAlphaMask* mask = &checkMasks_[check == 0 ? 0 : check == 2 ? 2 : 1];
    // The mask's alpha is scaled by the draw state and clamped to 0..255.
    const float product = checkAlpha_ * GetDrawStateAlpha(drawer.GetDrawState());
    const auto alpha = product >= 255.0f ? uint8_t(255) : uint8_t(std::max(product, 0.0f));
    drawer.PaintAlphaMaskInRect(rect, mask, 0, drawer.GetShapeColor().WithScaledAlpha(alpha));
}

void MTexturedStyle::PaintItemSelection(MControl* control, MDrawer& drawer, MRect rect, int32_t features,
                                        bool current)
{
    MDrawState d = drawer.GetDrawState();
    // Bit 4 of features carries the enabled state.
    if (!(features & 4))
        d.Set(MDrawState::Enabled, false);
    const SelectorPair& pair = control->GetControlType() == Of(Type::Menu) ? menuSelection_ : list_;
    bool painted = false;
    // Bit 8 of features marks a selected item. The current-item selector paints over it.
    if (features & 8) {
        pair.selectedItem.Paint(drawer, rect, d);
        painted = true;
    }
    if (current) {
        pair.selector.Paint(drawer, rect, d);
        painted = true;
    }
    // When nothing was painted, or the selected-item state is ByParent, the control's saved
    // inverted flag is restored.
    if (!painted || ApplyInversion(pair.selectedItem.ChooseState(control->GetDrawState()), control))
        control->SetFlag(MControl::FlagPaintInverted, control->GetFlag(MControl::FlagSavedPaintInverted));
}

MColor MTexturedStyle::GetTreeLineColor(MControl* control)
{
    const MColor shape = control->GetShapeColor();
    // When treeLineInversion_ is non-zero, lines take the contrasting black or white instead of
    // the shape colour.
    return treeLineInversion_ ? shape.GetContrastBlackOrWhite() : shape;
}

void MTexturedStyle::PaintTreeExpander(MControl* control, MDrawer& drawer, MRect rect, int32_t x, int32_t y,
                                       bool open)
{
    const MColor line = GetTreeLineColor(control);
    const MColor mark = line.GetContrastBlackOrWhite();
    const MPoint centre((rect.x1 + rect.x2) / 2, (rect.y1 + rect.y2) / 2);
    // Example: an 11-pixel-wide box gives a radius of 5 - 2 = 3.
    const int32_t radius = (rect.x2 - rect.x1 + 1) / 2 - 2;
    drawer.FillCircle(centre, radius, open ? mark : line, MColorOp::Alphablend);
    drawer.Circle(centre, radius, line, MColorOp::Alphablend);
    // An open node is a filled disc with no cross. A closed node gets a cross inset by
    // treeCrossOffset_ on each side.
    if (open)
        return;
    MLineStyle style;
    style.color = mark;
    const int32_t o = treeCrossOffset_;
    drawer.Line(rect.x1 + o, y, rect.x2 - o, y, style);
    drawer.Line(x, rect.y1 + o, x, rect.y2 - o, style);
}

void MTexturedStyle::PaintTreeLine(MControl* control, MDrawer& drawer, int32_t x1, int32_t y1, int32_t x2,
                                   int32_t y2)
{
    MLineStyle style;
    style.color = GetTreeLineColor(control);
    drawer.Line(x1, y1, x2, y2, style);
}

void MTexturedStyle::PaintBarItem(MControl* control, MDrawer& drawer, const MImageSet& set, MRect rect,
                                  MDrawState state)
{
    const MStyleState& chosen = set.ChooseState(state);
    chosen.Paint(drawer, rect, set.ChooseAlpha(state), true);
    // A ByParent state restores the control's saved inverted flag.
    if (ApplyInversion(chosen, control))
        control->SetFlag(MControl::FlagPaintInverted, control->GetFlag(MControl::FlagSavedPaintInverted));
}

void MTexturedStyle::PaintTabItem(MControl* control, MDrawer& drawer, MRect rect, bool selected)
{
    PaintBarItem(control, drawer, selected ? tabSet_.selectedItem : tabSet_.item, rect,
                 drawer.GetDrawState());
}

void MTexturedStyle::PaintMenuBarItem(MControl* control, MDrawer& drawer, MRect rect, bool selected,
                                      bool enabled)
{
    MDrawState state = drawer.GetDrawState();
    if (!enabled)
        state.Set(MDrawState::Enabled, false);
    PaintBarItem(control, drawer, selected ? menuBar_.selectedItem : menuBar_.item, rect, state);
}

void MTexturedStyle::PaintSplitterBar(MControl*, MDrawer& drawer, MRect rect, int32_t orientation,
                                      bool pressed)
{
    // Pressing sets the Clicked bit. Orientation 2 uses the vertical splitter image and every
    // other value uses the horizontal one.
    const MDrawState state = WithBit(drawer.GetDrawState(), MDrawState::Clicked, pressed);
    (orientation == 2 ? vSplitter_ : hSplitter_).Paint(drawer, rect, state);
}
