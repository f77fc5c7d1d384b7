/*
 * Paints a band as a vertical gradient between two colours after drawing up to four edge lines
 * that shrink the filled area, then paints the static's content on top. Each colour is an explicit
 * value when its alpha is non-zero, else a style colour kind scaled by a brightness factor. A left
 * press calls OnClick, which posts the notify event.
 */
#include "controls/basic/MPanelGradient.h"

#include "graphics/drawer/MDrawer.h"
#include "ui/value/MGuiNames.h"

#include <algorithm>

namespace {

// The colour's red, green and blue scaled by the factor, clamped; alpha kept.
MColor Brightened(MColor color, float factor)
{
    // Each channel is multiplied, capped at 255 and truncated: 200 at factor 0.8 gives 160, and
    // 200 at 1.5 gives 255.
    const auto scale = [factor](uint8_t c) { return uint8_t(std::min(255.0f, c * factor)); };
    return MColor(scale(color.r), scale(color.g), scale(color.b), color.a);
}

} // namespace

MPanelGradient::MPanelGradient(MControl* parent, const MString& name, const MContent& content)
    : MStatic(parent, name, content, false)
{
    SetControlType(int32_t(MControlType::NoBackground));
    SetLayoutRatio(MPoint(100, 100));
}

void MPanelGradient::SetColorKinds(int32_t top, int32_t bottom)
{
    topKind_ = top;
    bottomKind_ = bottom;
}

void MPanelGradient::SetEdgeKinds(int32_t left, int32_t right, int32_t top, int32_t bottom)
{
    edgeKinds_[0] = left;
    edgeKinds_[1] = right;
    edgeKinds_[2] = top;
    edgeKinds_[3] = bottom;
}

void MPanelGradient::Paint(MDrawer& drawer)
{
    // The frame in the control's own coordinates, which the paint drawer uses.
    MRect rect = GetLocalRect();
    const auto edge = [&](int32_t side, MPoint from, MPoint to) {
        if (edgeKinds_[side] == -1)
            return;
        drawer.Line(
            from, to,
            MLineStyle(Brightened(drawer.GetColor(MStdColor(edgeKinds_[side])), edgeBrightness_[side])));
    };
    // Each line drawn takes its pixel row or column off the gradient.
    edge(0, MPoint(rect.x1, rect.y1), MPoint(rect.x1, rect.y2));
    // Edges go left, top, right, bottom, each along the rectangle as already shrunk, so a corner
    // pixel is never drawn twice and the gradient fills only the inside.
    if (edgeKinds_[0] != -1)
        ++rect.x1;
    edge(2, MPoint(rect.x1, rect.y1), MPoint(rect.x2, rect.y1));
    if (edgeKinds_[2] != -1)
        ++rect.y1;
    edge(1, MPoint(rect.x2, rect.y1), MPoint(rect.x2, rect.y2));
    if (edgeKinds_[1] != -1)
        --rect.x2;
    edge(3, MPoint(rect.x1, rect.y2), MPoint(rect.x2, rect.y2));
    if (edgeKinds_[3] != -1)
        --rect.y2;

    MColor top
        = topColor_.a != 0 ? topColor_ : Brightened(drawer.GetColor(MStdColor(topKind_)), topBrightness_);
    MColor bottom = bottomColor_.a != 0
        ? bottomColor_
        : Brightened(drawer.GetColor(MStdColor(bottomKind_)), bottomBrightness_);
    // Alpha is forced opaque, so an explicit colour picked only by its non-zero alpha still paints
    // fully.
    top.a = 255;
    bottom.a = 255;
    drawer.FillRectangleGradient(rect, top, bottom, 2, MColorOp::Alphablend);
    MStatic::Paint(drawer);
}

int32_t MPanelGradient::OnSystemEvent(const MSystemEvent& event)
{
    if (event.kind != MSystemEvent::LeftDown)
        return MStatic::OnSystemEvent(event);
    OnClick();
    return 0;
}

MStdCursor MPanelGradient::GetCursor(MPoint point, MCursor*& cursor)
{
    // With pass-to-parent set the static's cursor applies; otherwise the band shows the link
    // cursor to mark it clickable.
    if (GetFlag(FlagPassMouseToParent))
        return MStatic::GetCursor(point, cursor);
    return MStdCursor::Link;
}

void MPanelGradient::OnClick() { PostChange(); }

MPanelGradientBlack::MPanelGradientBlack(MControl* parent, const MString& name, const MContent& content)
    : MPanelGradient(parent, name, content)
{
    SetTopColor(MColor(64, 64, 64, 255));
    SetBottomColor(MColor(0, 0, 0, 255));
    ApplyContentLook();
}

void MPanelGradientBlack::ApplyContentLook()
{
    // Rewrites the current content, keeping its text or image and overriding only text colour and
    // borders, so it can be called again after the content changes.
    MContent content = GetContent();
    content.SetTextColor(MColor(255, 255, 255, 255));
    content.SetBorders(MPoint(8, 8));
    MStatic::SetContent(content);
}
