#pragma once

#include "foundation/core/MMemory.h"
#include "foundation/core/MObject.h"
#include "foundation/core/MRect.h"
#include "foundation/core/MSlotCache.h"

#include <cstdint>

// What colour bitmaps and coverage masks share: the size, an inclusive clip
// rectangle that never reaches outside the image, a changed mark for cached
// copies (textures), data that other subsystems attach, and the current
// points of the poly-line primitives.
class MBaseBitmap : public MObject {
public:
    MBaseBitmap() = default;
    MBaseBitmap(const MBaseBitmap&) = delete;
    MBaseBitmap& operator=(const MBaseBitmap&) = delete;

    int32_t GetWidth() const { return width_; }
    int32_t GetHeight() const { return height_; }
    MPoint GetSize() const { return MPoint(width_, height_); }
    MRect GetRect() const { return MRect(0, 0, width_ - 1, height_ - 1); }
    bool IsEmpty() const { return width_ == 0 || height_ == 0; }

    MRect GetClipRect() const { return clip_; }
    int32_t GetClipRight() const { return clip_.x2; }
    int32_t GetClipBottom() const { return clip_.y2; }
    // The rectangle limited to the image.
    void SetClipRect(const MRect& r);
    void ResetClipRect() { clip_ = GetRect(); }
    bool IsInClipRect(int32_t x, int32_t y) const { return clip_.Contains(x, y); }
    bool IsInClipRect(const MPoint& p) const { return clip_.Contains(p); }

    // Intersects r with the clip rectangle; true when nothing remains.
    bool ClipRect(MRect& r) const;
    // Clips a blit of source (from sourcePoint on) to destination: the source
    // point moves with the destination's left and top edges and the copy stays
    // inside the source. True when nothing remains; otherwise destination pixel
    // (x, y) reads source pixel sourcePoint + (x - left, y - top).
    bool ClipBlitRect(MRect& destination, MPoint& sourcePoint, const MBaseBitmap& source) const;
    // The segment clipped to the clip rectangle; false when nothing remains.
    bool ClipLine(MPoint& p1, MPoint& p2) const;
    bool ClipLine(MPointDouble& p1, MPointDouble& p2) const;

    void SetChanged(uint8_t changed) { changed_ = changed; }
    bool IsChanged() const { return changed_ != 0; }

    MSlotCache8& GetAttachedData() { return attachedData_; }
    // The texture record of the OpenGL drawer; owned, replaced ones are deleted.
    MObject* GetTextureDescriptor() const { return textureDescriptor_.Get(); }
    void SetTextureDescriptor(MObject* descriptor) { textureDescriptor_.Assign(descriptor); }

    MPoint GetPoint() const { return point_; }
    void SetPoint(const MPoint& p) { point_ = p; }

    // Where the poly-line primitives continue from.
    void SetCurrentPoint(const MPoint& p) { currentPoint_ = p; }
    void SetCurrentPoint(const MPointDouble& p) { currentPointDouble_ = p; }
    MPoint GetCurrentPoint() const { return currentPoint_; }
    MPointDouble GetCurrentPointDouble() const { return currentPointDouble_; }

protected:
    // A positive size with the whole image as clip, or the empty state.
    void SetSizeAndResetClip(int32_t width, int32_t height);
    void SetEmptySize() { SetSizeAndResetClip(0, 0); }

    int32_t width_ = 0;
    int32_t height_ = 0;
    MRect clip_;
    MPoint point_;
    uint8_t changed_ = 0;
    MSlotCache8 attachedData_;
    MOwnedPointer<MObject> textureDescriptor_;
    MPoint currentPoint_;
    MPointDouble currentPointDouble_;
};
