/*
 * Implements a horizontally scrolling piano keyboard control. Each octave is drawn from the shared
 * Octave table in two bands: an upper band where all twelve keys stand side by side, and a lower
 * band of white keys. GetKeyAt walks the same table that Paint does, so a hit always matches a
 * drawn key. The offset comes from the scroll bar while it is shown and from scrollOffset_
 * otherwise; SetScrollOffset, ScrollKeyIntoView and the wheel all route through it. Selected and
 * marked key arrays are attached from outside, and ownership flags decide whether the destructor
 * deletes them.
 */
#include "controls/editors/MPiano.h"

#include "controls/ControlDoc.h"
#include "controls/scrolling/MScrollBar.h"
#include "graphics/drawer/MDrawer.h"
#include "graphics/drawer/MDrawerClipScope.h"
#include "ui/layout/MLayoutSide.h"

#include <algorithm>

namespace {

// One octave's keys, unscaled pixels from the octave's left edge: the right
// edge in the upper band (all twelve keys side by side) and in the lower band
// (the white keys, with the black keys as 2-pixel strips between them).
struct KeyShape {
    // Right edge in the upper band, where each key has its own column.
    int32_t upper;
    // Right edge in the lower band, where only white keys are wide.
    int32_t lower;
    bool black;
};
// Indexed by semitone within the octave; each key starts one pixel after the previous key's edge
// in the same band.
constexpr KeyShape Octave[MPiano::KeysPerOctave] = {
    {9, 13, false}, {19, 15, true},  {28, 29, false}, {38, 31, true},  {46, 46, false}, {55, 61, false},
    {65, 63, true}, {73, 77, false}, {83, 79, true},  {91, 92, false}, {101, 94, true}, {109, 109, false},
};
// E and B leave a pixel of gap before the next white key.
bool EndsWithGap(int32_t k) { return k == 4 || k == 11; }

constexpr int32_t LabelHeight = 14;
// Pixels scrolled per wheel step: two steps move the offset by 40.
constexpr int32_t WheelStep = 20;

} // namespace

MColor MPiano::ColorChoice::Resolve(MDrawer& drawer) const
{
    // An own colour with alpha 0, the default, means the style colour is used.
    return own.a > 0 ? own : drawer.GetColor(styleColor);
}

MPiano::MPiano(MControl* parent, const MString& name) : MControl(parent, name)
{
    // Cleared before any array is attached, so the destructor frees nothing it was not given to
    // own.
    SetFlag(FlagOwnsSelected, false);
    SetFlag(FlagOwnsMarked, false);
    // Runs while scrollBar_ is still null, so only the flag is set here.
    SetScrollable(true);
    SetControlType(int32_t(MControlType::NoBackground));
    SetTabStop(true);
    scrollBar_ = new MScrollBar(this, MString("ScrollBar"), MScrollBar::Horizontal);
    scrollBar_->SetIncrease(16);
    scrollBar_->NotifyEvents[NotifyChange].AddHandler(this, &MPiano::OnScrollBarNotify);
    (new MLayoutBottom(this))->AddControl(scrollBar_);
}

MPiano::~MPiano()
{
    // Only arrays attached with owned = true are deleted.
    if (GetFlag(FlagOwnsSelected))
        delete[] selected_;
    if (GetFlag(FlagOwnsMarked))
        delete[] marked_;
}

void MPiano::SetScrollable(bool on)
{
    SetFlag(FlagScrollable, on);
    if (scrollBar_)
        scrollBar_->SetVisible(on);
}

bool MPiano::HasScrollBar() const { return scrollBar_ && scrollBar_->IsVisible(); }

// Asking for a width of 1 when scrollable lets the layout narrow the piano and leave the rest to
// scrolling.
MPoint MPiano::GetContentSize() { return MPoint(GetFlag(FlagScrollable) ? 1 : GetTotalWidth(), 56); }

uint8_t MPiano::GetGrowAxes() { return 1; }

void MPiano::UpdateRectangles()
{
    MControl::UpdateRectangles();
    UpdateScrollRange();
    // After a resize the range follows the new width and the current key is brought back into
    // view.
    ScrollKeyIntoView(GetCurrentKey());
}

void MPiano::Actualise() { Invalidate(); }

bool MPiano::OnScrollBarNotify(MOnNotifyParams*)
{
    Actualise();
    return true;
}

void MPiano::SetCurrentKey(const MValueBinding<int32_t>& key)
{
    MSynchronizationLocker locker = WriteLock();
    // Assign reports no change for the same key, and then nothing is repainted or scrolled.
    if (!currentKey_.Assign(key))
        return;
    Invalidate();
    ScrollKeyIntoView(GetCurrentKey());
}

bool MPiano::AttachKeys(uint8_t*& field, int32_t flag, uint8_t* keys, int32_t length, bool owned)
{
    // The length is checked only for a real array; null always detaches.
    if (keys && length < GetKeyCount())
        return false;
    MSynchronizationLocker locker = WriteLock();
    // The old array is deleted only when owned and not being reattached, so passing the current
    // array again does not free it.
    if (GetFlag(flag) && field != keys)
        delete[] field;
    field = keys;
    // A null array never counts as owned.
    SetFlag(flag, keys && owned);
    Invalidate();
    return true;
}

bool MPiano::SetSelectedKeys(uint8_t* keys, int32_t length, bool owned)
{
    return AttachKeys(selected_, FlagOwnsSelected, keys, length, owned);
}

bool MPiano::SetMarkedKeys(uint8_t* keys, int32_t length, bool owned)
{
    return AttachKeys(marked_, FlagOwnsMarked, keys, length, owned);
}

int32_t MPiano::GetScrollOffset() const
{
    MSynchronizationLocker locker = ReadLock();
    return HasScrollBar() ? scrollBar_->GetPosition() : scrollOffset_;
}

void MPiano::SetScrollOffset(int32_t x)
{
    MSynchronizationLocker locker = WriteLock();
    const int32_t width = GetClientRect().GetWidth();
    if (HasScrollBar()) {
        scrollBar_->SetRange(0, GetTotalWidth(), x, width);
    } else {
        // Without a scroll bar the offset is clamped so the keyboard's right end does not leave a
        // blank. Example: total 1100, width 400, x = 900 gives 1100 - 900 = 200 < 400, so x
        // becomes 700. A client wider than the keyboard drives x negative, which the max turns
        // into 0.
        if (GetTotalWidth() - x < width)
            x = GetTotalWidth() - width;
        scrollOffset_ = std::max(x, 0);
    }
    Invalidate();
}

void MPiano::UpdateScrollRange()
{
    MSynchronizationLocker locker = ReadLock();
    if (HasScrollBar())
        scrollBar_->SetRange(0, GetTotalWidth(), scrollBar_->GetPosition(), GetClientRect().GetWidth());
}

void MPiano::ScrollKeyIntoView(int32_t key)
{
    MSynchronizationLocker locker = ReadLock();
    const int32_t width = GetClientRect().GetWidth();
    // Before layout gives the control a width there is nothing to scroll to.
    if (width <= 0)
        return;
    const int32_t offset = GetScrollOffset();
    // The key's x is its fraction of an octave, not the table edge. Example: key 30 with an octave
    // width of 110 gives 110 * 2.5 = 275. Outside the visible span the offset becomes 275 - width
    // / 2, centring it.
    const int32_t x = int32_t(GetOctaveWidth() * (key * (1.0 / KeysPerOctave)));
    if (x < offset || x >= offset + width)
        SetScrollOffset(x - width / 2);
}

MPiano::Bands MPiano::GetBands() const
{
    const MRect client = GetClientRect();
    const int32_t keys = client.GetHeight() - LabelHeight;
    // The label strip is taken off the bottom, and the upper band gets two thirds of the rest.
    // Example: a height of 56 gives 42 rows of keys, so upperEnd = y1 + 28 and keysEnd = y1 + 42.
    return Bands {client.y1 + 2 * keys / 3, client.y1 + keys};
}

int32_t MPiano::GetKeyAt(int32_t x, int32_t y)
{
    MSynchronizationLocker locker = WriteLock();
    const Bands bands = GetBands();
    // Rows above the client or in the label strip hit no key.
    if (y < GetClientRect().y1 || y > bands.keysEnd)
        return -1;
    const bool upper = y <= bands.upperEnd;
    const int32_t start = GetClientRect().x1 - GetScrollOffset();
    for (int32_t o = 0; o < octaveCount_; ++o) {
        const int32_t octaveStart = start + o * GetOctaveWidth();
        for (int32_t k = 0; k < KeysPerOctave; ++k)
            if (x < octaveStart + ScaleX(upper ? Octave[k].upper : Octave[k].lower))
                return o * KeysPerOctave + k;
    }
    return -1;
}

void MPiano::ClickAt(int32_t x, int32_t y)
{
    MSynchronizationLocker locker = WriteLock();
    const int32_t key = GetKeyAt(x, y);
    if (key != -1) {
        if (selected_) {
            // With a selected set, a click flips the key's byte between 0 and 1 instead of moving
            // the current key.
            selected_[key] = selected_[key] == 0 ? 1 : 0;
            PostChange();
            Invalidate();
        } else if (currentKey_.Assign(MValueBinding<int32_t>(key))) {
            PostChange();
            Invalidate();
        }
    }
    // Posted on every call, even when the press hit no key or changed nothing.
    ChangeEvent.Post(nullptr, MOnNotifyParams(this));
}

void MPiano::PaintKey(MDrawer& drawer, int32_t key, bool black, const MRect& upper, const MRect& lower)
{
    const uint8_t alpha = drawer.GetShapeColor().a;
    const MColor white(240, 240, 240, alpha), blackColor(20, 20, 20, alpha);
    const MColor selectedColor = selectedColor_.Resolve(drawer), markedColor = markedColor_.Resolve(drawer);
    // Without a selected array the current key is the one shown as selected.
    const bool selected = selected_ ? selected_[key] != 0 : key == GetCurrentKey();
    const bool marked = marked_ && marked_[key] != 0;
    MColor c1, c2;
    if (black) {
        // A selected or marked black key is drawn as a dimmed tint.
        c1 = selected ? selectedColor.ScaleRGB(0.8f) : marked ? markedColor.ScaleRGB(0.8f) : blackColor;
        // A selected black key keeps black at the bottom of its gradient, so the lower band shades
        // back into black.
        c2 = selected ? blackColor : c1;
    } else {
        c1 = selected ? selectedColor : marked ? markedColor : white;
    }
    // Hovering raises the key's alpha and brightness before the band colours are derived, so the
    // whole key lightens.
    if (key == hoveredKey_) {
        c1.RaiseAlpha();
        c1.RaiseBrightness(20);
    }
    if (!black)
        c2 = c1;
    c1.ScaleAlpha(alpha);
    c2.ScaleAlpha(alpha);
    // Three stops make the shading: the upper band runs from a lighter c1 down to middle, and the
    // lower band from middle to a darker c2.
    const MColor middle = c1;
    c1.RaiseBrightness(20);
    c2.LowerBrightness(40);
    drawer.FillRectangleGradient(upper, c1, middle, 2, MColorOp::Alphablend);
    drawer.FillRectangleGradient(lower, middle, c2, 2, MColorOp::Alphablend);
}

void MPiano::Paint(MDrawer& drawer)
{
    const MRect client = GetClientRect();
    MDrawerClipScope clip(&drawer, client, true);
    // With nothing visible there is nothing to draw.
    if (clip.IsEmpty())
        return;
    const Bands bands = GetBands();
    const MColor white(240, 240, 240, drawer.GetShapeColor().a), black(20, 20, 20, drawer.GetShapeColor().a);
    const int32_t start = client.x1 - GetScrollOffset();
    const int32_t octaveWidth = GetOctaveWidth();
    for (int32_t o = 0; o < octaveCount_; ++o) {
        const int32_t octaveStart = start + o * octaveWidth;
        // p and q are the running left edges in the upper and lower bands; each key's rectangle
        // ends at its table edge, and the next key starts one pixel later.
        int32_t p = octaveStart, q = octaveStart;
        for (int32_t k = 0; k < KeysPerOctave; ++k) {
            const int32_t upper = octaveStart + ScaleX(Octave[k].upper);
            const int32_t lower = octaveStart + ScaleX(Octave[k].lower);
            // E and B stop a pixel short, leaving the gap before the following white key.
            const int32_t gap = EndsWithGap(k) ? 1 : 0;
            PaintKey(drawer, o * KeysPerOctave + k, Octave[k].black,
                     MRect(p, client.y1, upper - gap, bands.upperEnd),
                     MRect(q, bands.upperEnd + 1, lower - gap, bands.keysEnd));
            p = upper + 1;
            q = lower + 1;
        }
        // Each octave gets a label strip under its keys, two pixels narrower than the octave so
        // neighbouring labels stay apart.
        const MRect label(octaveStart, client.y2 - ScaleY(LabelHeight) + 1, octaveStart + octaveWidth - 2,
                          client.y2);
        drawer.FillRectangle(label, black, MColorOp::Alphablend);
        // The number is the octave index plus labelOffset_, so with -2 the lowest octave reads -2
        // and the tenth reads 7.
        drawer.AlignedTextOut(drawer.GetFont(MStdFont::ControlFont), MString::FromInt64(o + labelOffset_), 9,
                              white, label);
    }
}

void MPiano::GenerateDoc(MXMLItem& item)
{
    MControl::GenerateDoc(item);
    AddControlDoc(
        item, "Piano", "Piano provides easy way to mark a set of keys for some purpose.",
        {"<control>Left mouse button</control> marks or unmarks particular key.",
         "<control>Mouse-wheel</control> or <control>border buttons</control> scroll the piano if it "
         "cannot fit."});
}

bool MPiano::HasUsageHelp() { return true; }

int32_t MPiano::OnSystemEvent(const MSystemEvent& event)
{
    switch (event.kind) {
    case MSystemEvent::LeftDown: {
        const MPoint at = WindowToControl(event.position);
        ClickAt(at.x, at.y);
        return 1;
    }
    case MSystemEvent::MouseMove: {
        MSynchronizationLocker locker = WriteLock();
        const MPoint at = WindowToControl(event.position);
        const int32_t key = GetKeyAt(at.x, at.y);
        // Repaints only when the hovered key actually changes, not on every move.
        if (key != hoveredKey_) {
            hoveredKey_ = key;
            Invalidate();
        }
        return 1;
    }
    case MSystemEvent::MouseWheel: {
        MSynchronizationLocker locker = WriteLock();
        // The new offset goes through SetScrollOffset, so it is clamped or passed to the scroll
        // bar like any other.
        SetScrollOffset(GetScrollOffset() + WheelStep * event.GetWheelSteps());
        return 1;
    }
    case MSystemEvent::MouseLeave: {
        MSynchronizationLocker locker = WriteLock();
        // Leaving the control clears the hover so no key stays highlighted.
        if (hoveredKey_ != -1) {
            hoveredKey_ = -1;
            Invalidate();
        }
        return 1;
    }
    default:
        return MControl::OnSystemEvent(event);
    }
}
