/*
 * Draws a knob's label in the upper half and its value content in the lower half, and sizes the
 * knob to fit the larger of the two. Label measuring and painting go through BoldLabelScope, which
 * swaps the normal font for bold only for that span. Reads take the read lock and SetLabel takes
 * the write lock.
 */
#include "controls/basic/MKnob.h"

#include "foundation/text/MTranslation.h"
#include "foundation/xml/MXMLItem.h"
#include "graphics/drawer/MDrawer.h"
#include "ui/control/MControlScopes.h"
#include "ui/value/MValue.h"

#include <algorithm>

namespace {

constexpr uint8_t LabelTextFlags = 0x19;

// The label is bold where the control's font is the normal one.
class BoldLabelScope {
public:
    // Remembers the current font so the destructor restores it; copying is deleted, so the font is
    // restored exactly once.
    explicit BoldLabelScope(MControl* control) : control_(control), font_(control->GetFontId())
    {
        if (font_ == int32_t(MStdFont::Normal))
            control_->SetFont(int32_t(MStdFont::Bold));
    }
    ~BoldLabelScope() { control_->SetFont(font_); }
    BoldLabelScope(const BoldLabelScope&) = delete;
    BoldLabelScope& operator=(const BoldLabelScope&) = delete;

private:
    MControl* control_;
    int32_t font_;
};

} // namespace

MKnob::MKnob(MControl* parent, const MString& name, MValue* value, bool ownsValue)
    : MControlValueVerticalDragging(parent, name, value, ownsValue),
      label_(MString(), MValue::ContentTextFlags)
{
    SetControlType(int32_t(MControlType::Knob));
    SetHighlightOnHover(true);
    SetLayoutRatioX(100);
    SetLayoutRatioY(0);
    ApplyStyleDefaultSize();
}

MKnob::~MKnob() = default;

void MKnob::SetLabel(const MContent& label)
{
    MSynchronizationLocker locker = WriteLock();
    label_ = label;
    // Every label gets the same text flags, whatever flags the given content had.
    label_.SetTextFlags(LabelTextFlags);
    OnContentChanged(label_);
    Invalidate();
}

MContent MKnob::GetExtraContent()
{
    MSynchronizationLocker locker = ReadLock();
    return label_;
}

void MKnob::LoadXmlAttributes(MXMLItem& item)
{
    MControlValueVerticalDragging::LoadXmlAttributes(item);
    // Without a label attribute, the current label stays.
    if (item.HasAttribute(MString("label")))
        SetLabel(MContent(item.GetAttribute(MString("label"), MString()), LabelTextFlags));
}

MPoint MKnob::GetContentSize()
{
    // Actualise runs before the base size is taken, and the label is measured in bold to match
    // Paint.
    Actualise();
    const MPoint value = MControlValueVerticalDragging::GetContentSize();
    MSynchronizationLocker locker = ReadLock();
    MControlDrawerScope scope(this);
    BoldLabelScope bold(this);
    const MPoint label = label_.GetSize(scope.GetDrawer());
    return MPoint(std::max(value.x, label.x), std::max(value.y, label.y));
}

uint8_t MKnob::GetGrowAxes() { return 1; }

void MKnob::Paint(MDrawer& drawer)
{
    MSynchronizationLocker locker = ReadLock();
    const MRect r = GetClientRect();
    // The label ends one row above the middle line and the value starts at it. Example: a client
    // rect from y 0 to 40 gives the label 0 to 19 and the value 20 to 40.
    const int32_t middle = r.y1 + r.GetHeight() / 2;
    {
        BoldLabelScope bold(this);
        label_.Paint(drawer, MRect(r.x1, r.y1, r.x2, middle - 1));
    }
    const bool upper = GetFlag(FlagUpperCase);
    // The value content is painted with upper case off, and the flag is restored afterwards.
    SetFlag(FlagUpperCase, false);
    GetContent().Paint(drawer, MRect(r.x1, middle, r.x2, r.y2));
    SetFlag(FlagUpperCase, upper);
}

// Only points inside the client rectangle whose x is beyond the control's height count.
bool MKnob::IsTextEditPoint(MPoint point) { return point.x > GetHeight() && GetClientRect().Contains(point); }

void MKnob::GenerateDoc(MXMLItem& item)
{
    MControlValueVerticalDragging::GenerateDoc(item);
    item.SetAttribute(
        MString("control"),
        TranslateText(MString("Knob is an alternative to trackers, which simulates physical knobs.")));
    item.SetAttribute(MString("controlname"), TranslateText(MString("Knob")));
}

// A knob created with no value.
MRotator::MRotator(MControl* parent, const MString& name) : MKnob(parent, name, nullptr, false)
{
    SetControlType(int32_t(MControlType::Rotator));
    SetFont(int32_t(MStdFont::Large2));
    ApplyStyleDefaultSize();
}

MRotator::~MRotator() = default;
