/*
 * The base drawer's forwarding and helper code. Each virtual drawing operation moves its
 * destination geometry by origin_ and hands it to the inner drawer, so sub-drawers built on
 * sub-drawers add their origins up the chain until a drawer that overrides the operations is
 * reached. Style queries, the draw state and the clip pass straight through; the clip is moved
 * back into this drawer's coordinates when it is read. The non-virtual helpers work out placement
 * or colours and then call the virtual operations, so a drawer that overrides those operations
 * also receives every call the helpers make.
 */
#include "graphics/drawer/MDrawer.h"

#include "graphics/bitmap/MAlphaMask.h"
#include "graphics/bitmap/MBitmap.h"
#include "graphics/font/MFont.h"

#include <cassert>
#include <utility>

namespace {

// Coordinates wrap instead of overflowing: far-off geometry stays defined and
// the kernels clip it away.
int32_t Add(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }

} // namespace

// The area is inclusive, so the size is x2 - x1 + 1 by y2 - y1 + 1, with wrapping: area (10,
// 20)-(109, 69) gives origin (10, 20) and size 100 by 50. An area with x2 = x1 - 1 gives width 0,
// which GetWidth reads as reaching as far as the inner drawer.
MDrawer::MDrawer(MDrawer* inner, MRect area)
    : inner_(inner),
      origin_(area.x1, area.y1),
      size_(Add(Add(area.x2, -area.x1), 1), Add(Add(area.y2, -area.y1), 1))
{
}

MDrawer& MDrawer::Inner()
{
    // Every forwarded operation and query goes through here, so a drawer must either have an inner
    // drawer or override everything it is asked to do.
    assert(inner_ != nullptr && "drawing through a drawer without an inner drawer");
    return *inner_;
}

MRect MDrawer::Shifted(MRect r) const
{
    // Both corners move by the origin with the wrapping Add, so a far-off rectangle wraps around
    // instead of overflowing, and the kernels clip it away.
    return MRect(Add(r.x1, origin_.x), Add(r.y1, origin_.y), Add(r.x2, origin_.x), Add(r.y2, origin_.y));
}

MPoint MDrawer::Shifted(const MPoint& p) const { return MPoint(Add(p.x, origin_.x), Add(p.y, origin_.y)); }

// A zero component takes the inner drawer's extent less this drawer's origin: an inner width of
// 800 with origin x 100 gives 700.
int32_t MDrawer::GetWidth() { return size_.x != 0 ? size_.x : Inner().GetWidth() - origin_.x; }
int32_t MDrawer::GetHeight() { return size_.y != 0 ? size_.y : Inner().GetHeight() - origin_.y; }

MAlphaMask* MDrawer::GetIcon(MStdIcon id) { return Inner().GetIcon(id); }
MBitmap* MDrawer::GetBitmap(MStdBitmap id) { return Inner().GetBitmap(id); }
MFont* MDrawer::GetFont(MStdFont id) { return Inner().GetFont(id); }
MColor MDrawer::GetColor(MStdColor kind) { return Inner().GetColor(kind); }
MColor MDrawer::AdjustColor(MColor color) { return Inner().AdjustColor(color); }
int32_t MDrawer::GetMetric(int32_t id) { return Inner().GetMetric(id); }
int32_t MDrawer::ScaleX(int32_t value) { return Inner().ScaleX(value); }
int32_t MDrawer::ScaleY(int32_t value) { return Inner().ScaleY(value); }
MDrawState MDrawer::GetDrawState() { return Inner().GetDrawState(); }
void MDrawer::SetDrawState(MDrawState state) { Inner().SetDrawState(state); }

MRect MDrawer::GetClipRect()
{
    MRect r = Inner().GetClipRect();
    // The inner drawer reports the clip in its own coordinates. Subtracting the origin undoes the
    // Shifted in SetClipRect, so setting a clip and reading it back gives the same rectangle.
    r.Offset(-origin_.x, -origin_.y);
    return r;
}

void MDrawer::SetClipRect(const MRect& clip) { Inner().SetClipRect(Shifted(clip)); }

void MDrawer::PatBlt(MRect dst, MBitmap* src, MRect srcRect, uint8_t alpha, MColorOp op)
{
    Inner().PatBlt(Shifted(dst), src, srcRect, alpha, op);
}

void MDrawer::BitBlt(MRect dst, MBitmap* src, MPoint srcPos, uint8_t alpha, MColorOp op)
{
    Inner().BitBlt(Shifted(dst), src, srcPos, alpha, op);
}

void MDrawer::AlphaMask(MRect dst, MAlphaMask* mask, MPoint srcPos, MColor color, MColorOp op)
{
    Inner().AlphaMask(Shifted(dst), mask, srcPos, color, op);
}

void MDrawer::StretchBlt(MRect dst, MBitmap* src, MRect srcRect, uint8_t alpha, MColorOp op)
{
    Inner().StretchBlt(Shifted(dst), src, srcRect, alpha, op);
}

void MDrawer::AlphaMask2(MRect dst, MAlphaMask* mask, MPoint srcPos, MColor color, MColorOp op)
{
    // No shift is applied here, because AlphaMask shifts once; shifting in both places would move
    // the image twice.
    AlphaMask(dst, mask, srcPos, color, op);
}

void MDrawer::BitBlt2(MRect dst, MBitmap* src, MPoint srcPos, uint8_t alpha, MColorOp op)
{
    BitBlt(dst, src, srcPos, alpha, op);
}

void MDrawer::StretchBltH(MRect dst, MBitmap* src, MRect srcRect, uint8_t alpha, MColorOp op)
{
    Inner().StretchBltH(Shifted(dst), src, srcRect, alpha, op);
}

void MDrawer::StretchBltV(MRect dst, MBitmap* src, MRect srcRect, uint8_t alpha, MColorOp op)
{
    Inner().StretchBltV(Shifted(dst), src, srcRect, alpha, op);
}

void MDrawer::AlignedTextOut(MFont* font, MRect rect, const MString& text, int32_t flags, MColor color,
                             MColorOp op)
{
    Inner().AlignedTextOut(font, rect, text, flags, color, op);
}

void MDrawer::PolyLineAddPoint(const MPoint& point, const MLineStyle& style)
{
    Inner().PolyLineAddPoint(Shifted(point), style);
}

void MDrawer::Line(const MPoint& from, const MPoint& to, const MLineStyle& style)
{
    Inner().Line(Shifted(from), Shifted(to), style);
}

void MDrawer::PolyLineAddPoint(const MPointDouble& point, const MLineStyle& style)
{
    // Fractional points take the origin through their own addition, not through the wrapping Add.
    Inner().PolyLineAddPoint(point + origin_, style);
}

void MDrawer::Line(const MPointDouble& from, const MPointDouble& to, const MLineStyle& style)
{
    Inner().Line(from + origin_, to + origin_, style);
}

void MDrawer::PolyLineEnd() { Inner().PolyLineEnd(); }

void MDrawer::Rectangle(MRect r, MColor color, MColorOp op) { Inner().Rectangle(Shifted(r), color, op); }

void MDrawer::FillRectangle(MRect r, MColor color, MColorOp op)
{
    Inner().FillRectangle(Shifted(r), color, op);
}

void MDrawer::FillRectangleGradient(MRect r, MColor from, MColor to, int32_t direction, MColorOp op)
{
    Inner().FillRectangleGradient(Shifted(r), from, to, direction, op);
}

void MDrawer::RoundRectangle(MRect r, int32_t radius, MColor color, MColorOp op)
{
    Inner().RoundRectangle(Shifted(r), radius, color, op);
}

void MDrawer::FillRoundRectangle(MRect r, int32_t radius, MColor color, MColorOp op)
{
    Inner().FillRoundRectangle(Shifted(r), radius, color, op);
}

void MDrawer::Circle(MPoint centre, int32_t radius, MColor color, MColorOp op)
{
    Inner().Circle(Shifted(centre), radius, color, op);
}

void MDrawer::FillCircle(MPoint centre, int32_t radius, MColor color, MColorOp op)
{
    Inner().FillCircle(Shifted(centre), radius, color, op);
}

void MDrawer::FillTriangle(MPoint a, MPoint b, MPoint c, MColor color, MColorOp op)
{
    Inner().FillTriangle(Shifted(a), Shifted(b), Shifted(c), color, op);
}

void MDrawer::PolyLine(const MList<MPoint>& points, const MLineStyle& style, const MPoint& offset)
{
    // Only the offset is moved, and the inner drawer adds it to every point. This moves the whole
    // list by the origin without touching the caller's points.
    Inner().PolyLine(points, style, Shifted(offset));
}

void MDrawer::PolyLine(const MList<MPointDouble>& points, const MLineStyle& style, const MPoint& offset)
{
    Inner().PolyLine(points, style, Shifted(offset));
}

void MDrawer::FillPolygon(const MList<MPoint>& points, MColor color, MColorOp op, const MPoint& offset)
{
    Inner().FillPolygon(points, color, op, Shifted(offset));
}

void MDrawer::FillPolygon(const MList<MPointDouble>& points, MColor color, MColorOp op, const MPoint& offset)
{
    Inner().FillPolygon(points, color, op, Shifted(offset));
}

void MDrawer::PaintHorizontalPolyLine(const MList<MPointDouble>& points, const MLineStyle& style,
                                      const MPoint& offset)
{
    Inner().PaintHorizontalPolyLine(points, style, Shifted(offset));
}

void MDrawer::PaintHorizontalGraph(const MList<MPointDouble>& points, int32_t baseline, MColor color,
                                   MColorOp op, const MPoint& offset)
{
    Inner().PaintHorizontalGraph(points, baseline, color, op, Shifted(offset));
}

void MDrawer::PaintHorizontalGraph(const MList<MPointDouble>& upper, const MList<MPointDouble>& lower,
                                   MColor color, MColorOp op, const MPoint& offset)
{
    Inner().PaintHorizontalGraph(upper, lower, color, op, Shifted(offset));
}

void MDrawer::SetPixel(const MPoint& point, MColor color) { Inner().SetPixel(Shifted(point), color); }

void MDrawer::AlignedTextOut(MFont* font, const MString& text, int32_t flags, MColor color, MRect rect)
{
    // A fully transparent colour draws neither the text nor its shadow.
    if (color.a == 0)
        return;
    // The rectangle is shifted once here because the virtual AlignedTextOut called below does not
    // shift.
    rect = Shifted(rect);
    MColor shadow = color;
    shadow.InvertRGB();
    // Shadow alpha is (alpha + 1) * textShadowAlpha_ / 256, truncated. Text alpha 255 with shadow
    // alpha 128 gives 128. Shadow alpha 0, the default, gives 0 and no shadow.
    shadow.a = uint8_t(((color.a + 1) * textShadowAlpha_) >> 8);
    // The shadow is drawn first so the text lies over it. It is skipped for fonts whose line
    // height is 10 or less.
    if (font->GetLineHeight() > 10 && shadow.a != 0) {
        MRect moved = rect;
        moved.Offset(1, 1);
        AlignedTextOut(font, moved, text, flags, shadow, MColorOp::Alphablend);
    }
    AlignedTextOut(font, rect, text, flags, color, MColorOp::Alphablend);
}

void MDrawer::AlphaMask(MRect dst, MAlphaMask* mask, MColor color, MColorOp op)
{
    AlphaMask(dst, mask, MPoint(0, 0), color, op);
}

void MDrawer::StretchAlphaMask(MRect dst, MAlphaMask* mask, MRect srcRect, MColor color)
{
    // The mask is turned into a bitmap in the colour and stretched like any bitmap, at full
    // constant alpha.
    StretchBlt(dst, mask->GetColoredBitmap(color), srcRect, 255, MColorOp::Alphablend);
}

bool MDrawer::FitImage(const MRect& target, const MRect& image, int32_t placement, MRect& destination,
                       bool& scaled)
{
    // Spans, one less than the pixel counts; 64 bits keep the products exact.
    const int64_t iw = int64_t(image.x2) - image.x1, ih = int64_t(image.y2) - image.y1;
    const int64_t tw = int64_t(target.x2) - target.x1, th = int64_t(target.y2) - target.y1;
    // Spans of zero or less mean nothing is drawn, and that includes an image one pixel wide or
    // high.
    if (iw <= 0 || ih <= 0 || tw <= 0 || th <= 0)
        return false;
    int64_t w = iw, h = ih;
    // The image is only ever shrunk, never enlarged. Comparing th * w with tw * h by
    // cross-multiplying picks the limiting side without dividing. Image spans 200 by 100 in a
    // target of 100 by 100: 20000 >= 10000, so h = 100 * 100 / 200 = 50 and w = 100. On a tie the
    // width limits.
    if (w > tw || h > th) {
        if (th * w >= tw * h) {
            h = tw * h / w;
            w = tw;
        } else {
            w = th * w / h;
            h = th;
        }
    }
    int64_t x, y;
    // Bit 4 is tested first and stretches the width to the target's, so the aspect ratio can
    // change. Left and right only move the image.
    if (placement & 4) {
        w = tw;
        x = target.x1;
    } else if (placement & 1) {
        x = target.x1;
    } else if (placement & 2) {
        x = target.x2 - w;
    } else {
        // Centring rounds the gap up before halving: tw = 100 and w = 49 give an offset of (100 -
        // 49 + 1) / 2 = 26.
        x = target.x1 + (tw - w + 1) / 2;
    }
    if (placement & 32) {
        h = th;
        y = target.y1;
    } else if (placement & 8) {
        y = target.y1;
    } else if (placement & 16) {
        y = target.y2 - h;
    } else {
        y = target.y1 + (th - h + 1) / 2;
    }
    destination = MRect(int32_t(x), int32_t(y), int32_t(x + w), int32_t(y + h));
    // Scaled is also set when the full-width or full-height bits alter a span, and then the
    // callers stretch.
    scaled = w != iw || h != ih;
    return true;
}

void MDrawer::PaintAlphaMaskInRect(const MRect& target, MAlphaMask* mask, int32_t placement, MColor color)
{
    PaintAlphaMaskInRect(target, mask, mask->GetRect(), placement, color);
}

void MDrawer::PaintAlphaMaskInRect(const MRect& target, MAlphaMask* mask, const MRect& maskRect,
                                   int32_t placement, MColor color)
{
    MRect destination;
    bool scaled = false;
    if (!FitImage(target, maskRect, placement, destination, scaled))
        return;
    // An unscaled image is copied from the top-left of its rectangle through the second form. A
    // scaled one is stretched from the whole rectangle.
    if (scaled)
        StretchAlphaMask(destination, mask, maskRect, color);
    else
        AlphaMask2(destination, mask, maskRect.GetTopLeft(), color, MColorOp::Alphablend);
}

void MDrawer::PaintBitmapInRect(const MRect& target, MBitmap* bitmap, int32_t placement, uint8_t alpha,
                                MColorOp op)
{
    PaintBitmapInRect(target, bitmap, bitmap->GetRect(), placement, alpha, op);
}

void MDrawer::PaintBitmapInRect(const MRect& target, MBitmap* bitmap, const MRect& bitmapRect,
                                int32_t placement, uint8_t alpha, MColorOp op)
{
    MRect destination;
    bool scaled = false;
    if (!FitImage(target, bitmapRect, placement, destination, scaled))
        return;
    if (scaled)
        StretchBlt(destination, bitmap, bitmapRect, alpha, op);
    else
        BitBlt2(destination, bitmap, bitmapRect.GetTopLeft(), alpha, op);
}

MRect MDrawer::PlaceInRect(MPoint size, const MRect& rect, uint8_t alignment)
{
    const auto place = [](int32_t& nearEdge, int32_t& farEdge, int32_t extent, bool leading, bool trailing) {
        // When both the leading and the trailing bit are set, the leading bit wins and the axis
        // stays unchanged.
        if (leading)
            return;
        if (trailing) {
            // Only the near edge moves and the far edge stays: far 99 with extent 30 gives near
            // 70.
            nearEdge = farEdge - extent + 1;
        } else {
            // Centring truncates: an axis from 0 to 99 with extent 30 gives near 0 + (100 - 30) /
            // 2 = 35 and far 64.
            nearEdge += (farEdge - nearEdge + 1 - extent) / 2;
            farEdge = nearEdge + extent - 1;
        }
    };
    MRect r = rect;
    place(r.x1, r.x2, size.x, alignment & 1, alignment & 2);
    place(r.y1, r.y2, size.y, alignment & 4, alignment & 8);
    return r;
}

// The rectangle is in this drawer's coordinates, from 0 to size minus 1; SetClipRect then moves it
// into the inner drawer's.
void MDrawer::ResetClipRect() { SetClipRect(MRect(0, 0, GetWidth() - 1, GetHeight() - 1)); }

void MDrawer::Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const MLineStyle& style)
{
    Line(MPoint(x1, y1), MPoint(x2, y2), style);
}

void MDrawer::FillHorizontalLine(int32_t x1, int32_t y, int32_t x2, MColor color, MColorOp op)
{
    // The ends are swapped so that FillRectangle always gets x1 <= x2. The line is a rectangle one
    // pixel high.
    if (x2 < x1)
        std::swap(x1, x2);
    FillRectangle(MRect(x1, y, x2, y), color, op);
}

void MDrawer::FillVerticalLine(int32_t x, int32_t y1, int32_t y2, MColor color, MColorOp op)
{
    if (y2 < y1)
        std::swap(y1, y2);
    FillRectangle(MRect(x, y1, x, y2), color, op);
}

void MDrawer::PaintSelectionRectangle(MRect r, MStdColor kind)
{
    // Putting the corners in order lets a band dragged up or to the left fill the same area as one
    // dragged down and to the right.
    r.Normalize();
    MColor color = GetColor(kind);
    FillRectangle(r, color.WithScaledAlpha(50), MColorOp::Alphablend);
    // The outline is drawn after the translucent fill so that it lies on top, at full alpha.
    color.a = 255;
    Rectangle(r, color, MColorOp::Alphablend);
}
