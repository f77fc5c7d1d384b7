/*
 * Measures and paints a row of step titles from a title list owned elsewhere, with a dot per step
 * on a line beneath them. Both the size and the painting use the titles' current-step font when
 * one is set, and painting marks the step at the current index with an opaque title and a radius-4
 * dot, the others at alpha 150 with radius 2.
 */
#include "controls/scrolling/MTimeLine.h"

#include "graphics/drawer/MDrawer.h"
#include "ui/control/MControlScopes.h"
#include "ui/value/MContent.h"

#include <algorithm>

namespace {

// Gives the control another font for a scope; -1 keeps its own.
class FontScope {
public:
    // Remembers the control's font id at construction so the destructor can put it back, even when
    // no other font was applied.
    FontScope(MControl* control, int32_t font) : control_(control), saved_(control->GetFontId())
    {
        if (font != -1)
            control->SetFont(font);
    }
    ~FontScope() { control_->SetFont(saved_); }
    // Not copyable, so the saved font is restored exactly once.
    FontScope(const FontScope&) = delete;
    FontScope& operator=(const FontScope&) = delete;

private:
    MControl* control_;
    int32_t saved_;
};

} // namespace

MTimeLine::MTimeLine(MControl* parent, const MString& name, Titles* titles)
    : MControl(parent, name),
      titles_(titles)
{
    SetControlType(int32_t(MControlType::NoBackground));
    SetTabStop(false);
    SetFlag(FlagPassMouseToParent, true);
    SetLayoutRatioY(0);
    SetLayoutBorderY(10);
}

MTimeLine::~MTimeLine() = default;

MPoint MTimeLine::GetContentSize()
{
    const int32_t n = titles_->GetCount();
    if (n == 0)
        return MPoint();
    // Measures with the current-step font, so a larger current title still fits in the widest
    // slot.
    FontScope font(this, currentFont_);
    MControlDrawerScope scope(this);
    MPoint largest;
    for (int32_t i = 0; i < n; ++i) {
        const MPoint size = titles_->GetItem(i)->GetSize(scope.GetDrawer());
        largest = MPoint(std::max(largest.x, size.x), std::max(largest.y, size.y));
    }
    // Every title gets a slot as wide as the widest one; the extra 16 pixels hold the line and
    // dots, which Paint draws 8 pixels above the bottom. Example: three titles at most 80 by 20
    // give 240 by 36.
    return MPoint(n * largest.x, largest.y + 16);
}

void MTimeLine::Paint(MDrawer& drawer)
{
    const int32_t n = titles_->GetCount();
    if (n == 0)
        return;
    const MRect client = GetClientRect();
    const MColor color = drawer.GetShapeColor();
    const int32_t step = (client.x2 - client.x1 + 1) / n;
    const int32_t half = step / 2;
    const int32_t y = client.y2 - 8;
    drawer.Line(client.x1 + half, y, client.x2 - half, y, MLineStyle(color));
    const int32_t ownFont = GetFontId();
    for (int32_t i = 0; i < n; ++i) {
        const bool current = i == currentIndex_;
        // Example: x1 0, x2 299 and three titles give a step of 100 and lefts 0, 99 and 199, so
        // dots at 50, 149 and 249 on a line from 50 to 249.
        const int32_t left = client.x1 + i * (client.x2 - client.x1) / n;
        drawer.FillCircle(MPoint(left + half, y), current ? 4 : 2, color, MColorOp::Alphablend);
        SetFont(current && currentFont_ != -1 ? currentFont_ : ownFont);
        MContent* title = titles_->GetItem(i);
        // The alphas are set on the owner's title objects and stay on them after painting.
        title->SetTextAlpha(current ? 255 : 150);
        title->SetImageAlpha(current ? 255 : 150);
        title->Paint(drawer, MRect(left, client.y1, left + step, client.y2 - 16));
    }
    SetFont(ownFont);
}
