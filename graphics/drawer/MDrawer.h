#pragma once

#include "foundation/containers/MList.h"
#include "foundation/core/MObject.h"
#include "foundation/core/MPoint.h"
#include "foundation/core/MRect.h"
#include "foundation/text/MString.h"
#include "graphics/color/MColor.h"
#include "graphics/color/MColorOp.h"
#include "graphics/drawer/MBitmapLayout.h"
#include "graphics/drawer/MDrawTypes.h"
#include "graphics/drawer/MStdIds.h"

#include <cstdint>

class MAlphaMask;
class MBitmap;
class MFont;

// The one drawing interface. The base draws nothing itself: it forwards every
// operation to an inner drawer, moving destination rectangles and points by
// its origin, so a drawer built on a rectangle of another one is a sub-drawer
// whose (0, 0) is that rectangle's top-left. Source rectangles and positions
// of blits stay in source pixels. Drawing through a drawer without an inner
// drawer is a caller's error (asserted).
class MDrawer : public MObject {
public:
    MDrawer() = default;
    // A sub-drawer on area of inner; the area does not clip.
    MDrawer(MDrawer* inner, MRect area);
    ~MDrawer() override = default;

    void SetInner(MDrawer* inner) { inner_ = inner; }
    MDrawer* GetInner() const { return inner_; }
    void SetOrigin(int32_t x, int32_t y) { origin_ = MPoint(x, y); }
    MPoint GetOrigin() const { return origin_; }
    // A component of 0 reaches as far as the inner drawer does.
    void SetSize(int32_t width, int32_t height) { size_ = MPoint(width, height); }
    void SetTextShadowAlpha(uint8_t alpha) { textShadowAlpha_ = alpha; }
    uint8_t GetTextShadowAlpha() const { return textShadowAlpha_; }

    // The size of the drawing area.
    virtual int32_t GetWidth();
    virtual int32_t GetHeight();

    // Style queries and the draw state; a style-forwarding drawer answers them.
    virtual MAlphaMask* GetIcon(MStdIcon id);
    virtual MBitmap* GetBitmap(MStdBitmap id);
    virtual MFont* GetFont(MStdFont id);
    virtual MColor GetColor(MStdColor kind);
    virtual MColor AdjustColor(MColor color);
    virtual int32_t GetMetric(int32_t id);
    virtual int32_t ScaleX(int32_t value);
    virtual int32_t ScaleY(int32_t value);
    virtual MDrawState GetDrawState();
    virtual void SetDrawState(MDrawState state);

    // In this drawer's coordinates; shared with the drawer it is built on.
    virtual MRect GetClipRect();
    virtual void SetClipRect(const MRect& clip);

    // Blits: the source alpha scaled by the constant alpha (255 keeps it).
    virtual void PatBlt(MRect dst, MBitmap* src, MRect srcRect, uint8_t alpha, MColorOp op);
    virtual void BitBlt(MRect dst, MBitmap* src, MPoint srcPos, uint8_t alpha, MColorOp op);
    virtual void AlphaMask(MRect dst, MAlphaMask* mask, MPoint srcPos, MColor color, MColorOp op);
    virtual void StretchBlt(MRect dst, MBitmap* src, MRect srcRect, uint8_t alpha, MColorOp op);
    // The second forms call this drawer's first forms unchanged.
    virtual void AlphaMask2(MRect dst, MAlphaMask* mask, MPoint srcPos, MColor color, MColorOp op);
    virtual void BitBlt2(MRect dst, MBitmap* src, MPoint srcPos, uint8_t alpha, MColorOp op);
    virtual void StretchBltH(MRect dst, MBitmap* src, MRect srcRect, uint8_t alpha, MColorOp op);
    virtual void StretchBltV(MRect dst, MBitmap* src, MRect srcRect, uint8_t alpha, MColorOp op);
    // The one forwarding operation that does not move its rectangle: the
    // non-virtual AlignedTextOut below does.
    virtual void AlignedTextOut(MFont* font, MRect rect, const MString& text, int32_t flags, MColor color,
                                MColorOp op);

    virtual void PolyLineAddPoint(const MPoint& point, const MLineStyle& style);
    virtual void Line(const MPoint& from, const MPoint& to, const MLineStyle& style);
    virtual void PolyLineAddPoint(const MPointDouble& point, const MLineStyle& style);
    virtual void Line(const MPointDouble& from, const MPointDouble& to, const MLineStyle& style);
    virtual void PolyLineEnd();

    virtual void Rectangle(MRect r, MColor color, MColorOp op);
    virtual void FillRectangle(MRect r, MColor color, MColorOp op);
    // Direction 1 runs from left to right, any other value from top to bottom.
    virtual void FillRectangleGradient(MRect r, MColor from, MColor to, int32_t direction, MColorOp op);
    virtual void RoundRectangle(MRect r, int32_t radius, MColor color, MColorOp op);
    virtual void FillRoundRectangle(MRect r, int32_t radius, MColor color, MColorOp op);
    virtual void Circle(MPoint centre, int32_t radius, MColor color, MColorOp op);
    virtual void FillCircle(MPoint centre, int32_t radius, MColor color, MColorOp op);
    virtual void FillTriangle(MPoint a, MPoint b, MPoint c, MColor color, MColorOp op);

    // Point lists are not copied: the offset is added to every point.
    virtual void PolyLine(const MList<MPoint>& points, const MLineStyle& style, const MPoint& offset);
    virtual void PolyLine(const MList<MPointDouble>& points, const MLineStyle& style, const MPoint& offset);
    virtual void FillPolygon(const MList<MPoint>& points, MColor color, MColorOp op, const MPoint& offset);
    virtual void FillPolygon(const MList<MPointDouble>& points, MColor color, MColorOp op,
                             const MPoint& offset);
    virtual void PaintHorizontalPolyLine(const MList<MPointDouble>& points, const MLineStyle& style,
                                         const MPoint& offset);
    // The area between the curve and the line y = baseline + offset.y.
    virtual void PaintHorizontalGraph(const MList<MPointDouble>& points, int32_t baseline, MColor color,
                                      MColorOp op, const MPoint& offset);
    // The area between two curves; point i of one faces point i of the other.
    virtual void PaintHorizontalGraph(const MList<MPointDouble>& upper, const MList<MPointDouble>& lower,
                                      MColor color, MColorOp op, const MPoint& offset);
    virtual void SetPixel(const MPoint& point, MColor color);

    // Helpers that work through the virtual operations.
    MColor GetShapeColor() { return GetColor(MStdColor::Shape); }
    // Text moved by the origin, always blended, with an inverted shadow one
    // pixel down and right when the shadow alpha and the font allow it.
    void AlignedTextOut(MFont* font, const MString& text, int32_t flags, MColor color, MRect rect);
    void AlphaMask(MRect dst, MAlphaMask* mask, MColor color, MColorOp op);
    // The mask's bitmap in the colour, stretched with Alphablend.
    void StretchAlphaMask(MRect dst, MAlphaMask* mask, MRect srcRect, MColor color);
    // The whole mask (or a rectangle of it) fitted into target by the
    // placement flags, drawn with Alphablend.
    void PaintAlphaMaskInRect(const MRect& target, MAlphaMask* mask, int32_t placement, MColor color);
    void PaintAlphaMaskInRect(const MRect& target, MAlphaMask* mask, const MRect& maskRect, int32_t placement,
                              MColor color);
    void PaintBitmapInRect(const MRect& target, MBitmap* bitmap, int32_t placement, uint8_t alpha,
                           MColorOp op);
    void PaintBitmapInRect(const MRect& target, MBitmap* bitmap, const MRect& bitmapRect, int32_t placement,
                           uint8_t alpha, MColorOp op);
    // The whole drawing area becomes the clip.
    void ResetClipRect();
    void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const MLineStyle& style);
    void FillHorizontalLine(int32_t x1, int32_t y, int32_t x2, MColor color, MColorOp op);
    void FillVerticalLine(int32_t x, int32_t y1, int32_t y2, MColor color, MColorOp op);

    // Recipes of the style's images and rectangles, written once over the
    // virtual operations. A piece of an image drawn by its fill; an unknown
    // fill throws "Invalid bitmap layout flags specified for processing.".
    void PaintBitmapPiece(MRect dst, MBitmap* bitmap, MRect src, MBitmapFill fill, MColorOp op,
                          uint8_t alpha);
    // A nine-piece image: corners of corner size copied unscaled, edges and
    // centre drawn by their fills.
    void PaintBitmapLayout(MRect dst, MBitmap* bitmap, MRect src, MPoint cornerSize, MBitmapFill centerFill,
                           MBitmapFill topBottomFill, MBitmapFill leftRightFill, MColorOp op, uint8_t alpha);
    // Types 0 to 7: down, up, mirrored down, mirrored up, then the same four
    // across; any other type draws nothing.
    void FillRectangleGradientType(MRect r, MColor first, MColor second, int32_t type, MColorOp op);
    // first to second over the first half, back to first over the second;
    // direction 2 splits the rows, any other value the columns.
    void FillRectangleMirrorGradient(MRect r, MColor first, MColor second, int32_t direction, MColorOp op);
    void PaintStyleRectangle(const MStyleRectangle& s);
    // A zoom or selection band: the rectangle put in order, filled with the
    // colour of the kind at alpha scaled by 50 and outlined in it at full alpha.
    void PaintSelectionRectangle(MRect r, MStdColor kind);
    // The left and right border strips, inset from the top and bottom.
    void FillBorderSides(const MStyleRectangle& s, int32_t inset);
    // The top and bottom border strips, inset from the left and right.
    void FillBorderEnds(const MStyleRectangle& s, int32_t inset);

    // Where an image of the given rectangle lands in target by the placement
    // flags (4 full width, 1 left, 2 right, else centred; 32 full height,
    // 8 top, 16 bottom, else centred). False when nothing is drawn; scaled
    // tells whether the image keeps its own size.
    static bool FitImage(const MRect& target, const MRect& image, int32_t placement, MRect& destination,
                         bool& scaled);
    // A block of the size placed in rect by alignment bits (1 left, 2 right,
    // 4 top, 8 bottom): a left or top bit keeps the rectangle's extent on its
    // axis, a right or bottom bit sets the near edge from the far one, no bit
    // centres the block (truncating).
    static MRect PlaceInRect(MPoint size, const MRect& rect, uint8_t alignment);

protected:
    MDrawer& Inner();
    MRect Shifted(MRect r) const;
    MPoint Shifted(const MPoint& p) const;

private:
    MDrawer* inner_ = nullptr;
    MPoint origin_;
    MPoint size_;
    uint8_t textShadowAlpha_ = 0;
};
