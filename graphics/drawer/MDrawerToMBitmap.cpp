/*
 * Implements the software drawer's primitives on the bitmap given to SetTarget. Each primitive
 * reaches the bitmap through Target, which checks that it is set and converts it to true colour.
 * The work then goes to the MColorOpKernel member chosen by the colour operation, or to the region
 * copy and fill for plain stores. Most bodies run inside MDrawingBoundary, so a throw ends only
 * that primitive; AlphaMask, FillRectangle, SetPixel and the size and clip accessors run
 * unguarded. FillRectangleGradient is built from FillRectangle calls, one line at a time.
 */
#include "graphics/drawer/MDrawerToMBitmap.h"

#include "graphics/bitmap/MBitmap.h"
#include "graphics/drawer/MDrawingBoundary.h"
#include "graphics/kernels/MAlignedTextOutKernel.h"
#include "graphics/kernels/MAlphaMaskKernel.h"
#include "graphics/kernels/MBitBltKernel.h"
#include "graphics/kernels/MFillRectangleKernel.h"
#include "graphics/kernels/MPatBltKernel.h"
#include "graphics/kernels/MRectangleKernel.h"
#include "graphics/kernels/MStretchBltKernel.h"

#include <algorithm>
#include <cassert>

MBitmap& MDrawerToMBitmap::Target()
{
    assert(target_ != nullptr && "drawing before SetTarget");
    // The kernels address 32-bit pixels; a palette target would be written
    // past its index plane, so it becomes true colour first.
    target_->ConvertToTrueColor();
    return *target_;
}

bool MDrawerToMBitmap::PrepareBitmap(MBitmap* source)
{
    // A source with zero or negative width or height has nothing to sample, so every blit that
    // checks here draws nothing for it.
    return source->GetWidth() > 0 && source->GetHeight() > 0;
}

int32_t MDrawerToMBitmap::GetWidth() { return Target().GetWidth(); }
int32_t MDrawerToMBitmap::GetHeight() { return Target().GetHeight(); }
// The clip is the target bitmap's own, so reading or setting it here reads or changes the bitmap
// itself.
MRect MDrawerToMBitmap::GetClipRect() { return Target().GetClipRect(); }
void MDrawerToMBitmap::SetClipRect(const MRect& clip) { Target().SetClipRect(clip); }

void MDrawerToMBitmap::PatBlt(MRect dst, MBitmap* src, MRect srcRect, uint8_t alpha, MColorOp op)
{
    MDrawingBoundary("MDrawerToMBitmap::PatBlt", [&] {
        // The tiles start at the destination's own corner, however the clip cuts it.
        if (PrepareBitmap(src))
            MColorOpKernel::PatBlt(op, Target(), dst, *src, srcRect, alpha, dst.x1, dst.y1);
    });
}

void MDrawerToMBitmap::BitBlt(MRect dst, MBitmap* src, MPoint srcPos, uint8_t alpha, MColorOp op)
{
    MDrawingBoundary("MDrawerToMBitmap::BitBlt", [&] {
        if (op == MColorOp::Copy)
            MBitmapRegionCopy(Target(), *src, dst, srcPos);
        else if (PrepareBitmap(src))
            MColorOpKernel::BitBlt(op, Target(), dst, *src, srcPos, alpha);
    });
}

void MDrawerToMBitmap::AlphaMask(MRect dst, MAlphaMask* mask, MPoint srcPos, MColor color, MColorOp op)
{
    MColorOpKernel::AlphaMask(op, Target(), dst, *mask, srcPos, color);
}

void MDrawerToMBitmap::StretchBlt(MRect dst, MBitmap* src, MRect srcRect, uint8_t alpha, MColorOp op)
{
    MDrawingBoundary("MDrawerToMBitmap::StretchBlt", [&] {
        if (PrepareBitmap(src))
            MColorOpKernel::StretchBlt(op, Target(), dst, *src, srcRect, alpha);
    });
}

void MDrawerToMBitmap::StretchBltH(MRect dst, MBitmap* src, MRect srcRect, uint8_t alpha, MColorOp op)
{
    MDrawingBoundary("MDrawerToMBitmap::StretchBltH", [&] {
        if (PrepareBitmap(src))
            MColorOpKernel::StretchBltH(op, Target(), dst, *src, srcRect, alpha);
    });
}

void MDrawerToMBitmap::StretchBltV(MRect dst, MBitmap* src, MRect srcRect, uint8_t alpha, MColorOp op)
{
    MDrawingBoundary("MDrawerToMBitmap::StretchBltV", [&] {
        if (PrepareBitmap(src))
            MColorOpKernel::StretchBltV(op, Target(), dst, *src, srcRect, alpha);
    });
}

void MDrawerToMBitmap::AlignedTextOut(MFont* font, MRect rect, const MString& text, int32_t flags,
                                      MColor color, MColorOp op)
{
    MDrawingBoundary("MDrawerToMBitmap::AlignedTextOut",
                     [&] { MColorOpKernel::AlignedTextOut(op, Target(), rect, text, font, flags, color); });
}

void MDrawerToMBitmap::Rectangle(MRect r, MColor color, MColorOp op)
{
    MDrawingBoundary("MDrawerToMBitmap::Rectangle",
                     [&] { MColorOpKernel::Rectangle(op, Target(), r, color); });
}

void MDrawerToMBitmap::FillRectangle(MRect r, MColor color, MColorOp op)
{
    // An Alphablend at alpha 255 leaves nothing of the background, so it equals a plain store; at
    // alpha 254 the kernel blends instead.
    if (op == MColorOp::Copy || (op == MColorOp::Alphablend && color.a == 255))
        MBitmapRegionFill(Target(), color, r);
    else
        MColorOpKernel::FillRectangle(op, Target(), r, color);
}

void MDrawerToMBitmap::FillRectangleGradient(MRect r, MColor from, MColor to, int32_t direction, MColorOp op)
{
    MDrawingBoundary("MDrawerToMBitmap::FillRectangleGradient", [&] {
        // Coordinates are inclusive, so x1 == x2 is one column; only a reversed rectangle is
        // empty.
        if (r.x2 < r.x1 || r.y2 < r.y1)
            return;
        const MRect clip = GetClipRect();
        // Direction 1 steps across columns; any other value steps across rows.
        const bool horizontal = direction == 1;
        // 64 bits: the span of a huge rectangle must not overflow.
        const int64_t first = horizontal ? r.x1 : r.y1;
        const int64_t last = horizontal ? r.x2 : r.y2;
        // span is at least 1, so a rectangle one or two lines wide divides by 1 rather than by 0.
        const int64_t span = last - first > 1 ? last - first : 1;
        // Only lines inside both the rectangle and the clip are filled, so a huge rectangle costs
        // only its visible lines.
        const int64_t from64 = std::max<int64_t>(first, horizontal ? clip.x1 : clip.y1);
        const int64_t to64 = std::min<int64_t>(last, horizontal ? clip.x2 : clip.y2);
        for (int64_t i = from64; i <= to64; ++i) {
            // f is 0 at the first line and 255 at the last: for x1 0 and x2 10, column 5 gives 5 *
            // 255 / 10 = 127.
            const auto f = uint8_t(((i - first) * 255) / span);
            const MColor c = from.Mix(to, f);
            // i lies between two 32-bit coordinates, so the narrowing keeps its value.
            const auto v = int32_t(i);
            // Each line goes through FillRectangle, so Copy and opaque colours take the region
            // fill.
            FillRectangle(horizontal ? MRect(v, r.y1, v, r.y2) : MRect(r.x1, v, r.x2, v), c, op);
        }
    });
}

void MDrawerToMBitmap::SetPixel(const MPoint& point, MColor color)
{
    MBitmap& target = Target();
    // Points outside the clip are dropped without a write.
    if (target.IsInClipRect(point))
        *target.GetPixelAddress(point) = color;
}
