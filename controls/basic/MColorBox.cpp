/*
 * Paints a rectangle, square or rounded, in either an explicit colour or the style colour, scaled
 * by two alphas. It then draws any content over the fill. Each setter stores its value and
 * invalidates, so the next paint uses it.
 */
#include "controls/basic/MColorBox.h"

#include "graphics/drawer/MDrawer.h"
#include "graphics/font/MTextLayout.h"
#include "ui/value/MGuiNames.h"

MColorBox::MColorBox(MControl* parent, const MString& name)
    : MControlContent(parent, name, MContent(MString(), MTextLayoutSingleLine | MTextLayoutVCenter))
{
    SetTabStop(false);
    SetPassMouseToParent(true);
    SetControlType(int32_t(MControlType::NoBackground));
    ApplyStyleDefaultSize();
}

MPoint MColorBox::GetContentSize()
{
    if (GetContent().IsEmpty())
        return MPoint(1, 1);
    return MControlContent::GetContentSize();
}

void MColorBox::Paint(MDrawer& drawer)
{
    SetFlag(FlagPaintInverted, false);
    SetFlag(FlagSavedPaintInverted, false);
    MRect rect = GetClientRect();
    rect.x1 += inset_;
    rect.y1 += inset_;
    rect.x2 -= inset_;
    rect.y2 -= inset_;
    MColor color = color_.a != 0 ? color_ : drawer.GetColor(MStdColor(colorKind_));
    // Two 8-bit scalings. With colour alpha 255 and opacity 128, alpha = (256 * 128) >> 8 = 128,
    // and a shape alpha of 255 then gives (255 * 129) >> 8 = 128. The +1 in each step keeps 255 at
    // 255.
    const int32_t alpha = ((color.a + 1) * opacity_) >> 8;
    color.a = uint8_t((drawer.GetShapeColor().a * (alpha + 1)) >> 8);
    if (cornerRadius_ == 0)
        drawer.FillRectangle(rect, color, MColorOp::Alphablend);
    else
        drawer.FillRoundRectangle(rect, cornerRadius_, color, MColorOp::Alphablend);
    if (!GetContent().IsEmpty())
        MControlContent::Paint(drawer);
}

void MColorBox::SetColorKind(MStdColor kind)
{
    if (int32_t(kind) == colorKind_)
        return;
    colorKind_ = int32_t(kind);
    // Alpha 0 makes Paint fall back to the style colour of the new kind.
    color_.a = 0;
    Invalidate();
}

void MColorBox::SetColor(MColor color)
{
    color_ = color;
    Invalidate();
}

void MColorBox::SetOpacity(uint8_t opacity)
{
    opacity_ = opacity;
    Invalidate();
}

void MColorBox::SetCornerRadius(int32_t radius)
{
    cornerRadius_ = radius;
    Invalidate();
}

void MColorBox::SetInset(int32_t inset)
{
    inset_ = inset;
    Invalidate();
}
