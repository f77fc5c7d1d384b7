#pragma once

#include "graphics/drawer/MDrawer.h"

#include <cstdint>

class MBitmap;

// The software drawer: draws into one 32-bit bitmap. Each primitive chooses
// the member of its kernel family for the colour operation once per call
// (None and values outside 1 to 16 draw nothing); copies and opaque fills
// take the region routines instead. There is no system bitmap, so every
// primitive that could hand its work to the system draws through its kernel.
// Drawing before SetTarget is a caller's error (asserted). A primitive is
// added here together with its kernel family: an override that builds the
// functor colour and calls MColorOpKernel::Xxx(op, Target(), ..., colour).
class MDrawerToMBitmap : public MDrawer {
public:
    MDrawerToMBitmap() = default;
    // The argument is ignored; the window records build their drawer this way.
    explicit MDrawerToMBitmap(int /*ignored*/) {}

    using MDrawer::AlignedTextOut;
    using MDrawer::AlphaMask;
    using MDrawer::Line;

    // Borrowed: the drawer never frees its target.
    void SetTarget(MBitmap* target) { target_ = target; }
    MBitmap* GetTarget() const { return target_; }
    // Kept for its callers; without system bitmaps it changes nothing.
    void SetUseGDIShapes(bool on) { useGDIShapes_ = on ? 1 : 0; }
    bool GetUseGDIShapes() const { return useGDIShapes_ != 0; }
    bool IsPolyLineOpen() const { return polyLineCount_ != 0; }
    // False for a source without pixels, which the blits then skip. Builds no
    // premultiplied copy (nothing reads one) and leaves the changed mark for
    // the texture cache.
    static bool PrepareBitmap(MBitmap* source);

    int32_t GetWidth() override;
    int32_t GetHeight() override;
    MRect GetClipRect() override;
    void SetClipRect(const MRect& clip) override;

    // Blits: Copy of BitBlt is the region copy (four bytes, the alpha not
    // applied); everything else reaches the kernel of its operation once the
    // source has pixels. They catch everything; AlphaMask does not.
    void PatBlt(MRect dst, MBitmap* src, MRect srcRect, uint8_t alpha, MColorOp op) override;
    void BitBlt(MRect dst, MBitmap* src, MPoint srcPos, uint8_t alpha, MColorOp op) override;
    void AlphaMask(MRect dst, MAlphaMask* mask, MPoint srcPos, MColor color, MColorOp op) override;
    void StretchBlt(MRect dst, MBitmap* src, MRect srcRect, uint8_t alpha, MColorOp op) override;
    void StretchBltH(MRect dst, MBitmap* src, MRect srcRect, uint8_t alpha, MColorOp op) override;
    void StretchBltV(MRect dst, MBitmap* src, MRect srcRect, uint8_t alpha, MColorOp op) override;
    void AlignedTextOut(MFont* font, MRect rect, const MString& text, int32_t flags, MColor color,
                        MColorOp op) override;

    void PolyLineEnd() override { polyLineCount_ = 0; }
    void Rectangle(MRect r, MColor color, MColorOp op) override;
    // Copy, and Alphablend of an opaque colour, store the colour as it is
    // through the region fill, which marks the target changed.
    void FillRectangle(MRect r, MColor color, MColorOp op) override;
    // One FillRectangle per row (or column) of the mixed colour.
    void FillRectangleGradient(MRect r, MColor from, MColor to, int32_t direction, MColorOp op) override;
    // Stores the colour, all four bytes, when the point lies in the clip.
    void SetPixel(const MPoint& point, MColor color) override;

protected:
    MBitmap& Target();

    // Points added since the last PolyLineEnd.
    int32_t polyLineCount_ = 0;

private:
    MBitmap* target_ = nullptr;
    uint8_t useGDIShapes_ = 0;
};
