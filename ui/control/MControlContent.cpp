/*
 * Wraps one MContent in a control, guarded by contentLock_ and, in most methods, by the window
 * lock taken before it. Size queries and painting measure or draw that content through a drawer
 * taken from MControlDrawerScope. Rotated text is rasterised lazily: SetRotatedText frees the
 * mask, and the next GetContentSize or Paint rebuilds it and swaps it in as the content.
 */
#include "ui/control/MControlContent.h"

#include "graphics/bitmap/MBitmap.h"
#include "graphics/drawer/MDrawerToMBitmap.h"
#include "graphics/font/MFont.h"
#include "graphics/font/MTextLayout.h"
#include "ui/control/MControlScopes.h"
#include "ui/style/MStyle.h"
#include "ui/value/MGuiNames.h"

MControlContent::MControlContent(MControl* parent, const MString& name, const MContent& content)
    : MControl(parent, name),
      content_(content)
{
}

MControlContent::~MControlContent() = default;

// The default hook does nothing; SetContent calls it under both locks, after the assignment and
// before Invalidate.
void MControlContent::OnContentChanged(const MContent&) {}

MContent MControlContent::GetContent()
{
    MSynchronizationLocker window = ReadLock();
    MLocker locker(&contentLock_);
    // Returns a copy, so callers keep a stable value after both locks are released.
    return content_;
}

// Returns the stored content directly, without taking either lock.
MContent& MControlContent::GetContentRef() { return content_; }

void MControlContent::LoadXmlAttributes(MXMLItem& item)
{
    MControl::LoadXmlAttributes(item);
    MLocker locker(&contentLock_);
    content_.LoadXml(item);
}

void MControlContent::ReleaseStyleData()
{
    MSynchronizationLocker window = WriteLock();
    MControl::ReleaseStyleData();
    MLocker locker(&contentLock_);
    // Freeing the mask leaves its width at zero, so RenderRotatedText rebuilds it on the next
    // measure or paint.
    rotatedMask_.Free();
}

void MControlContent::SetContent(const MContent& content)
{
    MSynchronizationLocker window = WriteLock();
    MLocker locker(&contentLock_);
    content_ = content;
    OnContentChanged(content_);
    Invalidate();
}

void MControlContent::SetRotatedText(const MString& text, uint8_t direction)
{
    MLocker locker(&contentLock_);
    rotatedText_ = text;
    rotation_ = direction;
    // Freeing the mask here makes the new text get rendered on the next GetContentSize or Paint.
    rotatedMask_.Free();
}

void MControlContent::MakeCenteredLabel()
{
    SetLayoutRatioX(100);
    SetLayoutPlacement(0);
    MLocker locker(&contentLock_);
    content_.SetTextFlags(MTextLayoutSingleLine | MTextLayoutVCenter | MTextLayoutCenter);
}

void MControlContent::RenderRotatedText()
{
    // Skips when there is no rotated text or the mask is already built, so rendering happens once
    // per text change.
    if (rotatedText_.IsEmpty() || rotatedMask_.GetWidth() > 0)
        return;
    MFont* font = GetFont();
    const MPoint size = font->GetTextSize(rotatedText_);
    // The text is drawn in opaque white on a transparent bitmap of its unrotated size, so the
    // alpha channel alone carries the glyphs.
    MBitmap text(size.x, size.y);
    text.Fill(MColor(0, 0, 0, 0));
    MDrawerToMBitmap drawer;
    drawer.SetTarget(&text);
    drawer.AlignedTextOut(font, MRect(0, 0, size.x - 1, size.y - 1), rotatedText_,
                          MTextLayoutSingleLine | MTextLayoutVCenter | MTextLayoutCenter,
                          MColor(255, 255, 255, 255), MColorOp::Overlay);
    MBitmap turned;
    // A rotation_ of 0 turns clockwise; every other value turns counterclockwise.
    if (rotation_ == 0)
        text.RotateClockwise(turned);
    else
        text.RotateCounterClockwise(turned);
    turned.ExtractAlphaMask(rotatedMask_);
    // Replaces whatever content_ held, so measuring and painting now use the rotated mask; callers
    // hold contentLock_.
    content_ = MContent(&rotatedMask_, 0);
}

MPoint MControlContent::GetContentSize()
{
    // The window lock first, as everywhere: GetContent takes it too.
    MSynchronizationLocker window = ReadLock();
    MLocker locker(&contentLock_);
    // Rendering first makes the measured size match the rotated mask rather than the older
    // content.
    RenderRotatedText();
    MControlDrawerScope scope(this);
    const MContent content = GetContent();
    // Plastic controls report their content's minimal width and height instead of its natural
    // size.
    if (GetFlag(FlagPlastic))
        return MPoint(content.GetMinimalWidth(scope.GetDrawer()),
                      content.GetMinimalHeight(scope.GetDrawer()));
    return content.GetSize(scope.GetDrawer());
}

int32_t MControlContent::ComputePlasticSize(bool givenIsHeight, int32_t given)
{
    MSynchronizationLocker window = ReadLock();
    MLocker locker(&contentLock_);
    MControlDrawerScope scope(this);
    const MContent content = GetContent();
    // When givenIsHeight is true, given is a height and the result is the width that fits it;
    // otherwise the reverse.
    return givenIsHeight ? content.GetWidthForHeight(scope.GetDrawer(), given)
                         : content.GetHeightForWidth(scope.GetDrawer(), given);
}

bool MControlContent::PaintBackground(MDrawer& drawer)
{
    const auto type = MControlType(GetControlType());
    // Only Empty and NoBackground types skip the base background painting.
    if (type != MControlType::Empty && type != MControlType::NoBackground)
        return MControl::PaintBackground(drawer);
    if (GetFlag(FlagPaintState)) {
        const MPoint size = GetSize();
        // MRect is inclusive here: a 40x20 control fills (0,0) to (39,19).
        drawer.FillRectangle(MRect(0, 0, size.x - 1, size.y - 1),
                             drawer.GetShapeColor().GetOppositeBrightness(), MColorOp::Copy);
    }
    return true;
}

void MControlContent::Paint(MDrawer& drawer)
{
    MSynchronizationLocker window = ReadLock();
    MLocker locker(&contentLock_);
    RenderRotatedText();
    const MContent content = GetContent();
    MRect rect = GetClientRect();
    // The style may shift the client rect for a pressed control before the content is drawn into
    // it.
    GetStyle()->OffsetPressedContent(this, rect);
    content.Paint(drawer, rect);
}

int32_t MComputeContentHeight(MControl* control, const MContent& content, int32_t width)
{
    MControlDrawerScope scope(control);
    // A zero or negative width means no wrapping limit, so the natural height is used.
    if (width <= 0)
        return content.GetSize(scope.GetDrawer()).y;
    return content.GetHeightForWidth(scope.GetDrawer(), width);
}
