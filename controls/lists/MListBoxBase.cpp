/*
 * Implements the metrics that every list and tree shares: the default row height from the style
 * metric chosen for lists or trees, XML overrides of checks, row height and visible rows, and a
 * row height raised to the font's line height.
 */
#include "controls/lists/MListBoxBase.h"

#include "controls/scrolling/MScrollBar.h"
#include "foundation/xml/MXMLItem.h"
#include "graphics/font/MFont.h"
#include "ui/layout/MLayoutSide.h"
#include "ui/style/MStyle.h"

namespace {

enum Metric : int32_t { DefaultListItemHeight = 8, CheckBoxSize = 9, DefaultTreeItemHeight = 10 };

} // namespace

MListBoxBase::MListBoxBase(MControl* parent, const MString& name, bool isTree)
    : MControl(parent, name),
      itemHeight_(GetStyle()->GetMetric(isTree ? DefaultTreeItemHeight : DefaultListItemHeight))
{
    SetFlag(FlagUnscaledHeight, false);
    SetFlag(FlagItemChecks, false);
    // The scroll bar sits in a right-side layout, which keeps it along the right edge.
    scrollBar_ = new MScrollBar(this, MString("VScrollBar"), MScrollBar::Vertical);
    (new MLayoutRight(this))->AddControl(scrollBar_);
}

MListBoxBase::~MListBoxBase() = default;

void MListBoxBase::LoadXmlAttributes(MXMLItem& item)
{
    MControl::LoadXmlAttributes(item);
    if (item.HasAttribute(MString("itemchecks")))
        SetFlag(FlagItemChecks, item.GetAttribute(MString("itemchecks"), 0) != 0);
    if (item.HasAttribute(MString("itemheight")))
        itemHeight_ = item.GetAttribute(MString("itemheight"), 0);
    if (item.HasAttribute(MString("minvisiblerows")))
        minVisibleRows_ = item.GetAttribute(MString("minvisiblerows"), 0);
}

MPoint MListBoxBase::GetContentSize()
{
    // The line height is refreshed only for fixed-height lists that have a font; otherwise the
    // earlier value stays.
    if (HasFixedItemHeight())
        if (MFont* font = GetFont())
            fontLineHeight_ = font->GetLineHeight();
    return MPoint();
}

int32_t MListBoxBase::GetItemHeight() const
{
    // For example a setting of 8 with a 12-pixel line height gives 12, which is then scaled unless
    // unscaled heights are set.
    const int32_t height = std::max(itemHeight_, fontLineHeight_);
    return GetFlag(FlagUnscaledHeight) ? height : ScaleY(height);
}

void MListBoxBase::SetItemHeight(int32_t height)
{
    MSynchronizationLocker locker = WriteLock();
    // An unchanged height causes no relayout, and a changed one relayouts only when window layout
    // is enabled.
    if (height == itemHeight_)
        return;
    itemHeight_ = height;
    if (IsWindowLayoutEnabled())
        Actualise();
}

int32_t MListBoxBase::GetCheckBoxSize() const { return GetStyle()->GetMetric(CheckBoxSize); }
