/*
 * Shows a container larger than the control through two scroll bars, placed by a corner layout
 * along the bottom and the right edge, either of which may be hidden. Each rectangle update first
 * recomputes the container's sizes and lets the base lay out. Then, for each visible bar, it sets
 * the range from the container's minimal size against the layout area and shifts the container by
 * the negated bar position. A bar change relays out and repaints at once. MViewer fills the
 * container with one multiline text and can size itself to it.
 */
#include "controls/editors/MScroller.h"

#include "controls/basic/MPanel.h"
#include "controls/basic/MStatic.h"
#include "controls/scrolling/MScrollBar.h"
#include "foundation/xml/MXMLItem.h"
#include "ui/control/MControlContent.h"
#include "ui/control/MControlScopes.h"
#include "ui/layout/MLayoutCorner.h"
#include "ui/layout/MLayoutOccupyBorder.h"
#include "ui/style/MStyle.h"
#include "ui/value/MContent.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t ScrollerLayoutSpaceMetric = 6;
constexpr int32_t ScrollStep = 16;

} // namespace

MScroller::MScroller(MControl* parent, const MString& name, uint8_t scrollBars) : MControl(parent, name)
{
    SetControlType(int32_t(MControlType::Panel));
    SetTabStop(false);
    SetPassMouseToParent(true);
    auto* corner = new MLayoutCorner(this);
    // The spacing between the bars and the rest comes from the style, or is zero without one.
    const int32_t space = GetStyle() ? GetStyle()->GetMetric(ScrollerLayoutSpaceMetric) : 0;
    const auto makeBar = [&](const char* barName, int32_t orientation, bool visible) {
        auto* bar = new MScrollBar(this, MString(barName), orientation);
        bar->NotifyEvents[NotifyChange].AddHandler(this, &MScroller::OnScrolled);
        bar->SetIncrease(ScrollStep);
        bar->SetVisible(visible);
        return bar;
    };
    // Both bars are always created and only hidden, so the bar pointers are never null later; a
    // scrollBars of 3 shows both, 2 only the vertical one.
    horizontal_ = makeBar("hscrollbar", MScrollBar::Horizontal, scrollBars & Horizontal);
    corner->AddBottom(horizontal_);
    corner->SetLayoutSpace(space);
    vertical_ = makeBar("vscrollbar", 2, scrollBars & Vertical);
    corner->AddRight(vertical_);
    corner->SetLayoutSpace(space);
    container_ = new MContainer(this, MString("container"));
    SetFlag(FlagFreeChildrenExtend, false);
    ApplyStyleDefaultSize();
}

void MScroller::LoadXmlAttributes(MXMLItem& item)
{
    MControl::LoadXmlAttributes(item);
    const auto visibility = [&](const char* attribute, MScrollBar* bar) {
        // An absent attribute keeps the constructor's visibility; a value of 256 has a zero low
        // byte and hides the bar.
        if (item.HasAttribute(MString(attribute)))
            bar->SetVisible((item.GetAttribute(MString(attribute), 0) & 0xFF) != 0);
    };
    visibility("hscrollbar", horizontal_);
    visibility("vscrollbar", vertical_);
}

MPoint MScroller::GetContentSize()
{
    const MPoint minimal = container_->GetMinimalSize();
    // An axis with a visible bar asks for nothing, so the scroller may shrink below its content
    // there: with only the vertical bar and a minimal size of 300 by 900 this gives 300 by 0.
    return MPoint(horizontal_->IsVisible() ? 0 : minimal.x, vertical_->IsVisible() ? 0 : minimal.y);
}

// Returns the container's extent on this axis. A hidden bar leaves the offset alone and sizes the
// container to the view. Otherwise a view of 200 over 500 of content gets the range 0..500 with a
// page of 200 and the position kept; at position 120 the offset becomes -120 and the container is
// 500 long. Content that fits disables the bar.
int32_t MScroller::FitAxis(MScrollBar* bar, int32_t view, int32_t content, int32_t& offset)
{
    if (!bar->IsVisible())
        return view;
    if (content > view)
        bar->SetRange(0, content, bar->GetPosition(), view);
    else
        bar->ResetAndDisable();
    offset = -bar->GetPosition();
    return content;
}

void MScroller::UpdateRectangles()
{
    {
        // Layout is suspended only while the container recomputes its sizes; the scope closes
        // before the base update places the children.
        MWindowLayoutSuspender suspend(GetWindow());
        container_->RecomputeSizes();
    }
    MControl::UpdateRectangles();
    if (!horizontal_->IsVisible() && !vertical_->IsVisible())
        return;
    const MRect area = GetLayoutArea();
    const int32_t w = area.GetWidth(), h = area.GetHeight();
    const MPoint minimal = container_->GetMinimalSize();
    // Starting from the current offset keeps a hidden bar's axis unchanged, since FitAxis writes
    // the offset only for visible bars.
    MPoint offset = container_->GetScrollOffset();
    MPoint size;
    // The content passed is at least the view, so the container never gets smaller than the area.
    size.x = FitAxis(horizontal_, w, std::max(w, minimal.x), offset.x);
    size.y = FitAxis(vertical_, h, std::max(h, minimal.y), offset.y);
    container_->SetScrollOffset(offset);
    container_->SetSize(size);
}

void MScroller::Actualise()
{
    container_->RecomputeSizes();
    Relayout();
}

int32_t MScroller::OnSystemEvent(const MSystemEvent& event)
{
    // Wheel events go to the vertical bar whatever its visibility, and the base never sees them.
    if (event.kind == MSystemEvent::MouseWheel && vertical_)
        return vertical_->OnSystemEvent(event);
    return MControl::OnSystemEvent(event);
}

int32_t MScroller::GetHorizontalPosition() const { return horizontal_->GetPosition(); }

int32_t MScroller::GetVerticalPosition() const { return vertical_->GetPosition(); }

bool MScroller::OnScrolled(MOnNotifyParams*)
{
    // Relayout lays the control out again for the new position; RedrawNow paints it without
    // waiting for a later paint.
    Relayout();
    Invalidate();
    RedrawNow();
    return true;
}

MViewer::MViewer(MControl* parent, const MString& name, const MContent& content, bool autoSize)
    : MScroller(parent, name, Vertical)
{
    new MLayoutOccupyBorder(this, 10, 10, 10, 10);
    auto* text = new MStaticMultiLine(GetContainer(), MString("static"), content);
    // This minimum width of 200 holds until AutoSize replaces it.
    text->SetMinClientSizeX(200);
    text->SetPlastic(true);
    text->SetUpperCaseText(false);
    GetContainer()->SetLayout(text);
    static_ = text;
    if (autoSize)
        AutoSize();
}

// Example: a work area of 1920 by 1080 gives limits of 960 by 540. Text naturally 3000 wide is cut
// to 960. If it wraps to 63 high it is not capped, and the balanced width sqrt(63*960*960/540) =
// 327 keeps that area in the limits' 16:9 shape, with the height taken again at 327. Text still
// taller than 540 at 960 is fixed at 960 by 540 and scrolls. The width never drops below a quarter
// of the limit, 240 here.
void MViewer::AutoSize()
{
    const MRect area = GetWorkArea();
    const int32_t maxW = area.GetWidth() / 2;
    // A work area under 2 pixels high would divide by zero below.
    const int32_t maxH = std::max(1, area.GetHeight() / 2);
    MControlDrawerScope scope(this);
    MDrawer& drawer = scope.GetDrawer();
    const MContent content = static_cast<MControlContent*>(static_)->GetContent();
    MPoint size = content.GetSize(drawer);
    bool capped = false;
    if (size.x > maxW) {
        size.x = maxW;
        size.y = content.GetHeightForWidth(drawer, size.x);
        if (size.y > maxH) {
            size.y = maxH;
            capped = true;
        }
    }
    if (!capped) {
        const auto balanced
            = int32_t(std::sqrt(double(size.y) * double(size.x) * double(maxW) / double(maxH)));
        size.x = std::max(maxW / 4, balanced);
        size.y = content.GetHeightForWidth(drawer, size.x);
    }
    static_->SetMinClientSizeX(size.x);
    static_->SetMinClientSizeY(size.y);
    SetMinClientSizeX(size.x);
    SetMinClientSizeY(size.y);
}
