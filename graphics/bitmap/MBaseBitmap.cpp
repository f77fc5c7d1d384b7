/*
 * Keeps a clip rectangle inside the bitmap bounds, and trims rectangles, blits and lines to it.
 * Each Clip function returns true when nothing is left to draw.
 */
#include "graphics/bitmap/MBaseBitmap.h"

#include "graphics/bitmap/MClipLineToRect.h"

#include <algorithm>

void MBaseBitmap::SetClipRect(const MRect& r)
{
    // Width 100 and rectangle (-5, 10, 200, 50) give the clip (0, 10, 99, 50).
    clip_ = MRect(std::max(0, r.x1), std::max(0, r.y1), std::min(width_ - 1, r.x2),
                  std::min(height_ - 1, r.y2));
}

bool MBaseBitmap::ClipRect(MRect& r) const
{
    r = r.GetIntersection(clip_);
    return r.IsEmpty();
}

bool MBaseBitmap::ClipBlitRect(MRect& destination, MPoint& sourcePoint, const MBaseBitmap& source) const
{
    if (destination.x1 > destination.x2 || destination.y1 > destination.y2)
        return true;
    // 64 bits, so that far-off rectangles and source points cannot overflow.
    int64_t left = destination.x1, top = destination.y1, right = destination.x2, bottom = destination.y2;
    int64_t sx = sourcePoint.x, sy = sourcePoint.y;
    // Example with clip (0, 0, 99, 99), destination (-10, 5, 20, 15), source point (0, 0) and a 50
    // x 50 source: left moves to 0 and sx to 10. Right stays 20 because 10 + 20 < 50, which gives
    // destination (0, 5, 20, 15) read from source (10, 0).
    if (left < clip_.x1) {
        sx += clip_.x1 - left;
        left = clip_.x1;
    }
    if (top < clip_.y1) {
        sy += clip_.y1 - top;
        top = clip_.y1;
    }
    // A negative source point shifts the destination instead: source x -3 at left 5 becomes source
    // x 0 at left 8.
    if (sx < 0) {
        left -= sx;
        sx = 0;
    }
    if (sy < 0) {
        top -= sy;
        sy = 0;
    }
    right = std::min<int64_t>(right, clip_.x2);
    bottom = std::min<int64_t>(bottom, clip_.y2);
    if (sx + (right - left) >= source.width_)
        right = left + (source.width_ - sx - 1);
    if (sy + (bottom - top) >= source.height_)
        bottom = top + (source.height_ - sy - 1);
    if (right < left || bottom < top) {
        destination.SetEmpty();
        return true;
    }
    // What remains lies inside the clip and the source, so it fits 32 bits.
    destination = MRect(int32_t(left), int32_t(top), int32_t(right), int32_t(bottom));
    sourcePoint = MPoint(int32_t(sx), int32_t(sy));
    return false;
}

bool MBaseBitmap::ClipLine(MPoint& p1, MPoint& p2) const { return MClipLineToRect(clip_, p1, p2); }

bool MBaseBitmap::ClipLine(MPointDouble& p1, MPointDouble& p2) const
{
    return MClipLineToRect(MRectDouble(clip_), p1, p2);
}

void MBaseBitmap::SetSizeAndResetClip(int32_t width, int32_t height)
{
    width_ = width;
    height_ = height;
    // Reset after the size changes, because SetClipRect bounds the clip by it.
    ResetClipRect();
}
