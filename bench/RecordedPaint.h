/*
 * Records a paint's drawing calls so they can be replayed as a cost floor. Each override of
 * RecordingBitmapDrawer wraps its arguments in a lambda that calls the base-class version by
 * qualified name. Record runs that lambda on this drawer at once and then stores it, so the target
 * bitmap is painted while the list grows. PaintTree walks a control tree depth first and sends
 * every control's style drawing into one shared target drawer. With a recorder as that target,
 * ReplayMatches then replays the list on a fresh bitmap and compares it with the recorder's
 * target.
 */
#pragma once

// A paint's drawer calls recorded once and replayed: the floor a repaint
// through a style is measured against.
#include "graphics/bitmap/MBitmap.h"
#include "graphics/drawer/MDrawerToMBitmap.h"
#include "ui/control/MControl.h"
#include "ui/style/MDrawerUsingStyle.h"
#include "ui/value/MGuiNames.h"

#include <cstring>
#include <functional>
#include <vector>

namespace bench {

// The bottom drawer of a paint, recording every call it receives (then drawing it).
class RecordingBitmapDrawer : public MDrawerToMBitmap {
public:
    using Call = std::function<void(MDrawerToMBitmap&)>;
    using MDrawerToMBitmap::AlignedTextOut;
    using MDrawerToMBitmap::AlphaMask;
    using MDrawerToMBitmap::Line;

    // The list only grows and is never cleared here, so a second paint appends. Pointers captured
    // by value (bitmaps, masks, fonts) are copied as pointers, so what they point to must outlive
    // every replay.
    std::vector<Call> calls;

    void SetClipRect(const MRect& clip) override
    {
        // The qualified call skips virtual dispatch, so replaying on another RecordingBitmapDrawer
        // draws without recording the call again.
        Record([=](MDrawerToMBitmap& d) { d.MDrawerToMBitmap::SetClipRect(clip); });
    }
    void PatBlt(MRect dst, MBitmap* src, MRect srcRect, uint8_t alpha, MColorOp op) override
    {
        Record([=](MDrawerToMBitmap& d) { d.MDrawerToMBitmap::PatBlt(dst, src, srcRect, alpha, op); });
    }
    void BitBlt(MRect dst, MBitmap* src, MPoint srcPos, uint8_t alpha, MColorOp op) override
    {
        Record([=](MDrawerToMBitmap& d) { d.MDrawerToMBitmap::BitBlt(dst, src, srcPos, alpha, op); });
    }
    void AlphaMask(MRect dst, MAlphaMask* mask, MPoint srcPos, MColor color, MColorOp op) override
    {
        Record([=](MDrawerToMBitmap& d) { d.MDrawerToMBitmap::AlphaMask(dst, mask, srcPos, color, op); });
    }
    void StretchBlt(MRect dst, MBitmap* src, MRect srcRect, uint8_t alpha, MColorOp op) override
    {
        Record([=](MDrawerToMBitmap& d) { d.MDrawerToMBitmap::StretchBlt(dst, src, srcRect, alpha, op); });
    }
    void StretchBltH(MRect dst, MBitmap* src, MRect srcRect, uint8_t alpha, MColorOp op) override
    {
        Record([=](MDrawerToMBitmap& d) { d.MDrawerToMBitmap::StretchBltH(dst, src, srcRect, alpha, op); });
    }
    void StretchBltV(MRect dst, MBitmap* src, MRect srcRect, uint8_t alpha, MColorOp op) override
    {
        Record([=](MDrawerToMBitmap& d) { d.MDrawerToMBitmap::StretchBltV(dst, src, srcRect, alpha, op); });
    }
    void AlignedTextOut(MFont* font, MRect rect, const MString& text, int32_t flags, MColor color,
                        MColorOp op) override
    {
        Record([=](MDrawerToMBitmap& d) {
            d.MDrawerToMBitmap::AlignedTextOut(font, rect, text, flags, color, op);
        });
    }
    void Line(const MPoint& from, const MPoint& to, const MLineStyle& style) override
    {
        Record([=](MDrawerToMBitmap& d) { d.MDrawerToMBitmap::Line(from, to, style); });
    }
    void Line(const MPointDouble& from, const MPointDouble& to, const MLineStyle& style) override
    {
        Record([=](MDrawerToMBitmap& d) { d.MDrawerToMBitmap::Line(from, to, style); });
    }
    void FillTriangle(MPoint a, MPoint b, MPoint c, MColor color, MColorOp op) override
    {
        Record([=](MDrawerToMBitmap& d) { d.MDrawerToMBitmap::FillTriangle(a, b, c, color, op); });
    }
    void Rectangle(MRect r, MColor color, MColorOp op) override
    {
        Record([=](MDrawerToMBitmap& d) { d.MDrawerToMBitmap::Rectangle(r, color, op); });
    }
    void FillRectangle(MRect r, MColor color, MColorOp op) override
    {
        Record([=](MDrawerToMBitmap& d) { d.MDrawerToMBitmap::FillRectangle(r, color, op); });
    }
    void FillRectangleGradient(MRect r, MColor from, MColor to, int32_t direction, MColorOp op) override
    {
        Record([=](MDrawerToMBitmap& d) {
            d.MDrawerToMBitmap::FillRectangleGradient(r, from, to, direction, op);
        });
    }
    void RoundRectangle(MRect r, int32_t radius, MColor color, MColorOp op) override
    {
        Record([=](MDrawerToMBitmap& d) { d.MDrawerToMBitmap::RoundRectangle(r, radius, color, op); });
    }
    void FillRoundRectangle(MRect r, int32_t radius, MColor color, MColorOp op) override
    {
        Record([=](MDrawerToMBitmap& d) { d.MDrawerToMBitmap::FillRoundRectangle(r, radius, color, op); });
    }
    void Circle(MPoint centre, int32_t radius, MColor color, MColorOp op) override
    {
        Record([=](MDrawerToMBitmap& d) { d.MDrawerToMBitmap::Circle(centre, radius, color, op); });
    }
    void FillCircle(MPoint centre, int32_t radius, MColor color, MColorOp op) override
    {
        Record([=](MDrawerToMBitmap& d) { d.MDrawerToMBitmap::FillCircle(centre, radius, color, op); });
    }
    void SetPixel(const MPoint& point, MColor color) override
    {
        Record([=](MDrawerToMBitmap& d) { d.MDrawerToMBitmap::SetPixel(point, color); });
    }

private:
    void Record(Call call)
    {
        // The call runs before it is moved into the list; after the move the local is no longer
        // usable.
        call(*this);
        calls.push_back(std::move(call));
    }
};

// Every control of the tree that is not of type "empty" through a drawer that
// asks its style, placed at the control in the window, as the renderer does.
inline void PaintTree(MControl* control, MDrawer& target)
{
    // An Empty control skips only its own paint; its children are still visited below.
    if (control->GetControlType() != int32_t(MControlType::Empty)) {
        MDrawerUsingStyle<MDrawer> drawer(control, control->GetStyle());
        // SetInner makes the style drawer forward its primitives to the shared target, so a
        // recorder sees every control's calls in tree order.
        drawer.SetInner(&target);
        const MPoint origin = control->GetOriginInWindow();
        drawer.SetOrigin(origin.x, origin.y);
        drawer.SetSize(control->GetWidth(), control->GetHeight());
        // The clip rectangle is inclusive and in control-local coordinates: a 100 x 20 control
        // gets MRect(0, 0, 99, 19).
        drawer.SetClipRect(MRect(0, 0, control->GetWidth() - 1, control->GetHeight() - 1));
        // Paint runs only when PaintBackground returns true and the control is not collapsed;
        // children are painted either way.
        if (control->PaintBackground(drawer) && !control->IsCollapsed())
            control->Paint(drawer);
    }
    // Parents paint before their children, so children land on top.
    for (MControl* child : control->GetChildren())
        PaintTree(child, target);
}

// Whether replaying the recorded calls on a blank bitmap gives the target's pixels.
inline bool ReplayMatches(const RecordingBitmapDrawer& recorder, const MBitmap& target)
{
    // Same size as the target, so rows of the two bitmaps line up for the comparison below.
    MBitmap replayed(target.GetWidth(), target.GetHeight());
    MDrawerToMBitmap drawer;
    drawer.SetTarget(&replayed);
    for (const auto& call : recorder.calls)
        call(drawer);
    // Each row compares width * 4 bytes from its pixel address: 3,200 bytes for an 800-wide
    // bitmap. Any bytes past a row's width are not compared.
    for (int32_t y = 0; y < target.GetHeight(); ++y)
        if (std::memcmp(replayed.GetPixelAddress(0, y), target.GetPixelAddress(0, y),
                        size_t(target.GetWidth()) * 4)
            != 0)
            return false;
    // Reached only when every row is equal.
    return true;
}

} // namespace bench
