/*
 * Configures non-focusable, mouse-transparent content controls; the derived kinds differ in layout
 * ratios, placement and text flags, plus extra label width taken from a style metric.
 */
#include "controls/basic/MStatic.h"

#include "graphics/font/MTextLayout.h"
#include "ui/style/MStyle.h"
#include "ui/value/MGuiNames.h"

namespace {

// The style metric index added to a label's width.
constexpr int32_t MetricLabelSpace = 7;

MContent WithoutSingleLine(MContent content)
{
    content.SetSingleLine(false);
    return content;
}

} // namespace

MStatic::MStatic(MControl* parent, const MString& name, const MContent& content, bool stretch)
    : MControlContent(parent, name, content)
{
    SetControlType(int32_t(MControlType::Static));
    SetTabStop(false);
    SetPassMouseToParent(true);
    if (!stretch)
        SetLayoutRatioX(0);
    ApplyStyleDefaultSize();
}

MStatic::~MStatic() = default;

MLabel::MLabel(MControl* parent, const MString& name, const MContent& content)
    : MStatic(parent, name, content, false)
{
    SetLayoutPlacement(AlignLeft);
    // Zero ratios keep a label at its content size, so the extra label space stays beside the
    // text.
    SetLayoutRatio(MPoint(0, 0));
}

MPoint MLabel::GetContentSize()
{
    MPoint size = MStatic::GetContentSize();
    size.x += GetStyle()->GetMetric(MetricLabelSpace);
    return size;
}

MStaticMultiLine::MStaticMultiLine(MControl* parent, const MString& name, const MString& text,
                                   uint8_t textFlags)
    : MStatic(parent, name, MContent(text, textFlags & ~MTextLayoutSingleLine), false)
{
    SetLayoutRatio(MPoint(100, 100));
    // Only the text constructor turns upper-case text off; content passed whole keeps its setting.
    SetUpperCaseText(false);
}

MStaticMultiLine::MStaticMultiLine(MControl* parent, const MString& name, const MContent& content)
    : MStatic(parent, name, content, false)
{
    SetLayoutRatio(MPoint(100, 100));
}

void MStaticMultiLine::SetContent(const MContent& content)
{
    MControlContent::SetContent(WithoutSingleLine(content));
}

MStaticInfoPanel::MStaticInfoPanel(MControl* parent, const MString& name, const MContent& content)
    : MStatic(parent, name, content, false)
{
    SetLayoutRatio(MPoint(100, 100));
    SetFlag(FlagPlasticAdaptSize, true);
    SetPlasticRatio(2.0f);
    SetLayoutPlacement(0);
}
