/*
 * Supplies fixed, hand-computable metrics so that layout tests can predict sizes. Borders come
 * from a per-type table, or 3 for controls flagged to use window borders, and caption heights come
 * from a four-entry table. The size conversions, control rectangles and collapsed sizes are all
 * derived from those two tables. Colours are the control's own colour when one is set, else a
 * per-type formula that PaintControl also uses for its fill. Fonts are opened lazily per
 * standard-font slot and cached for the style's lifetime.
 */
#include "tests/support/ui/FlatStyle.h"

#include "graphics/drawer/MDrawer.h"
#include "graphics/font/MFontDescriptor.h"
#include "ui/control/MControl.h"

#include <algorithm>
#include <cmath>

namespace test {

namespace {

// Clamping to 0..21 keeps an unknown or negative control type inside the 22-entry tables; a type
// of 30 reads the entries of type 21, and -1 those of type 0.
int32_t TypeOf(MControl* control) { return std::clamp(control->GetControlType(), 0, 21); }

int32_t Scale(int32_t value, double factor)
{
    // Factors within 0.01 of 1 return the value untouched, so unscaled layouts never pick up
    // rounding; other factors truncate toward zero, e.g. 15 at 1.5 gives 22 and 7 at 0.5 gives 3.
    return std::fabs(factor - 1.0) < 0.01 ? value : int32_t(value * factor);
}

} // namespace

FlatStyle::FlatStyle()
{
    // Only plain controls get a non-zero default size; every other type starts at 0 x 0 and gets
    // its default from minimalSizes in GetDefaultSize.
    defaultSizes[int32_t(MControlType::Control)] = MPoint(20, 10);
    borders[int32_t(MControlType::Window)] = 4;
    borders[int32_t(MControlType::Panel)] = 2;
    // A 1 x 1 bitmap, so GetBitmap never hands out an empty image.
    bitmap_.SetSize(MPoint(1, 1));
}

FlatStyle::~FlatStyle() = default;

MColor FlatStyle::TypeColor(int32_t type)
{
    // Red rises by 10 and blue falls by 5 per type, so type 0 is (0,100,200) and type 21 is
    // (210,100,95); within 0..21 neither channel wraps.
    return MColor(uint8_t(10 * type), 100, uint8_t(200 - 5 * type), 255);
}

int32_t FlatStyle::GetCaptionHeight(int32_t captionType) const
{
    static constexpr int32_t heights[] = {0, 10, 16, 20};
    // Caption types outside 0..3 clamp to the nearest entry; type 0 stands for no caption and has
    // height 0.
    return heights[std::clamp(captionType, 0, 3)];
}

MPoint FlatStyle::GetBorder(MControl* control) const
{
    // The flag wins over the per-type table, also for types whose table border is 0.
    if (control->GetFlag(MControl::FlagUseWindowBorders))
        return MPoint(3, 3);
    const int32_t b = borders[TypeOf(control)];
    return MPoint(b, b);
}

void FlatStyle::GetClassInfo(MStyleClassInfo& info) { info.className = MString("FlatStyle"); }

MFont* FlatStyle::GetFont(MStdFont id, MControl*, MDrawState)
{
    const int32_t index = std::clamp(int32_t(id), 0, 7);
    // Each of the 8 slots is opened on its first request and then reused until the style is
    // destroyed.
    if (!fonts_[index]) {
        static constexpr int sizes[] = {10, 10, 10, 8, 12, 14, 16, 18};
        // The box font of the font tests: every glyph a box, so text sizes are plain numbers.
        MFontDescriptor file;
        file.SetPath(MString::FromUTF8(TARNWICK_TEST_DATA "/fonts/TarnwickBox-Regular.ttf"));
        fonts_[index] = std::make_unique<MFont>();
        fonts_[index]->OpenFile(file);
        fonts_[index]->SetSize(-sizes[index], 0);
    }
    return fonts_[index].get();
}

MColor FlatStyle::GetColor(MStdColor kind, MControl* control, MDrawState)
{
    // Without a control, only the text colour is black; every other kind is mid grey.
    if (!control)
        return kind == MStdColor::Text ? MColor(0, 0, 0, 255) : MColor(128, 128, 128, 255);
    const MColor own = control->GetOwnColor(kind);
    // Alpha 0 marks an unset own colour, so a fully transparent own colour also falls back to the
    // type colour.
    return own.a != 0 ? own : TypeColor(TypeOf(control));
}

void FlatStyle::ApplyCaptionToRect(MControl* control, MRect& rect)
{
    // The caption height replaces the top border as the client's top edge: a panel with border 2
    // and caption type 2 gets a top of 16, not 18.
    if (control->GetCaptionType() != 0)
        rect.y1 = GetCaptionHeight(control->GetCaptionType());
}

int32_t FlatStyle::ClientToOuterSize(MControl* control, bool vertical, int32_t size)
{
    const MPoint b = GetBorder(control);
    // Both sides of the axis add a border: client width 100 with border 4 gives 108, and
    // OuterToClientSize turns 108 back into 100.
    return size + 2 * (vertical ? b.y : b.x);
}

int32_t FlatStyle::OuterToClientSize(MControl* control, bool vertical, int32_t size)
{
    const MPoint b = GetBorder(control);
    return size - 2 * (vertical ? b.y : b.x);
}

void FlatStyle::ComputeControlRects(MControl* control, MRect& clientRect, MRect& layoutArea)
{
    // Rectangles are inclusive, so the last pixel is the size minus one: a 50 x 30 window with
    // border 4 gets the client rectangle (4,4,45,25).
    const int32_t w = control->GetWidth() - 1, h = control->GetHeight() - 1;
    const MPoint b = GetBorder(control);
    clientRect = MRect(b.x, b.y, w - b.x, h - b.y);
    ApplyCaptionToRect(control, clientRect);
    layoutArea = clientRect;
}

bool FlatStyle::IsSmallerThanCaption(MControl* control, MPoint size)
{
    const int32_t captionType = control->GetCaptionType();
    return size.y < (captionType == 0 ? GetBorder(control).y : GetCaptionHeight(captionType));
}

MPoint FlatStyle::GetMinimalClientSize(MControl* control)
{
    const MPoint m = minimalSizes[TypeOf(control)], b = GetBorder(control);
    // minimalSizes holds outer sizes; the client share subtracts both borders on each axis and
    // stops at zero.
    return MPoint(std::max(m.x - 2 * b.x, 0), std::max(m.y - 2 * b.y, 0));
}

MPoint FlatStyle::GetDefaultSize(MControl* control)
{
    const int32_t type = TypeOf(control);
    // Each axis takes the larger of default and minimal, so raising a minimal size also raises the
    // default.
    return MPoint(std::max(defaultSizes[type].x, minimalSizes[type].x),
                  std::max(defaultSizes[type].y, minimalSizes[type].y));
}

MPoint FlatStyle::GetCollapsedSize(MControl* control)
{
    const int32_t captionType = control->GetCaptionType();
    return MPoint(0, captionType != 0 ? GetCaptionHeight(captionType) : 2 * GetBorder(control).y);
}

void FlatStyle::CollapseControl(MControl* control)
{
    // Only the minimal height drops to zero; the minimal width is kept.
    control->SetMinimalSize(MPoint(control->GetMinimalSize().x, 0));
}

int32_t FlatStyle::ScaleX(int32_t value) { return Scale(value, resizeX); }
int32_t FlatStyle::ScaleY(int32_t value) { return Scale(value, resizeY); }

MPoint FlatStyle::ComputeOuterSize(MControl* control, int32_t clientX, int32_t clientY, int32_t)
{
    const MPoint b = GetBorder(control);
    const int32_t captionType = control->GetCaptionType();
    // A caption replaces only the top border, so caption type 3, client height 50 and border 2
    // give 20 + 50 + 2 = 72; without a caption the height is 54.
    return MPoint(clientX + 2 * b.x,
                  captionType != 0 ? GetCaptionHeight(captionType) + clientY + b.y : clientY + 2 * b.y);
}

bool FlatStyle::PaintControl(MControl* control, MDrawer& drawer)
{
    // The id is logged before the fill, so paints lists controls in call order.
    if (recordPaints)
        paints.push_back(control->GetId().ToUTF8());
    drawer.FillRectangle(control->GetBounds(), TypeColor(TypeOf(control)), MColorOp::Copy);
    return true;
}

} // namespace test
