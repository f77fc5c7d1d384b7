// The textured style's captions: the caption strip's controls attached to a
// captioned control, its height, and the painting of the strip and its text.

#include "ui/style/MTexturedStyle.h"

#include "graphics/drawer/MDrawer.h"
#include "graphics/drawer/MDrawerClipScope.h"
#include "graphics/font/MFont.h"
#include "graphics/font/MTextLayout.h"
#include "ui/control/MCaptionButton.h"
#include "ui/control/MControl.h"
#include "ui/style/MControlCaptionInstance.h"

#include <algorithm>

int32_t MTexturedStyle::GetCaptionHeight(int32_t type, int32_t captionType, bool useWindowBorders)
{
    // Switchers share the edit element but never get a caption height.
    if (type == Of(Type::Switcher))
        return 0;
    const MCaptionElement* caption = GetCaptionElement(type, captionType);
    if (!caption)
        return 0;
    // Example: captionHeight 20 with topBorder 3 gives 23, or 20 when the window draws its own
    // borders.
    return caption->captionHeight + (useWindowBorders ? 0 : caption->topBorder);
}

MPoint MTexturedStyle::GetCollapsedSize(MControl* control)
{
    // A collapsed control keeps zero width. Its height is the caption plus one border, or two
    // borders when there is no caption.
    const int32_t borderY = GetControlBorders(control->GetControlType(), 1).y;
    if (const MCaptionElement* caption
        = GetCaptionElement(control->GetControlType(), control->GetCaptionType()))
        return MPoint(0, caption->captionHeight + borderY);
    return MPoint(0, 2 * borderY);
}

void MTexturedStyle::AttachControl(MControl* control)
{
    using Instance = ControlCaptionInstance;
    Instance* instance = Instance::Find(control);
    if (const MCaptionElement* element
        = GetCaptionElement(control->GetControlType(), control->GetCaptionType())) {
        // An instance is created only for a captioned type. An existing instance is refreshed even
        // when the type no longer has a caption element.
        if (!instance) {
            instance = new Instance(control, this, element);
            // Owned() lets the control's slot hold the instance, so removing the slot disposes of
            // it.
            control->GetSlots().SetOrReplace(Instance::Tag, MTaggedHolder::Owned(instance));
        }
    }
    if (instance)
        instance->Refresh(this, control);
}

void MTexturedStyle::DetachControl(MControl* control)
{
    using Instance = ControlCaptionInstance;
    if (!Instance::Find(control))
        return;
    const auto& own = control->GetOwnCaptionButtons();
    // The buttons are unhooked in reverse order. Their tags and button controls are cleared before
    // the instance's slot is removed.
    for (auto it = own.rbegin(); it != own.rend(); ++it) {
        (*it)->GetSlots().Remove(Instance::ButtonTag);
        (*it)->SetButtonControl(nullptr);
    }
    control->GetSlots().Remove(Instance::Tag);
}

MControl* MTexturedStyle::GetCaptionButtonControl(MControl*, MCaptionButton* button)
{
    const MTaggedHolder& holder = button->GetSlots().Get(ControlCaptionInstance::ButtonTag);
    // The ButtonTag slot is cast on the assumption that it holds only a SpecialCaptionButtonTag. A
    // button without a tag yields null.
    auto* tag = static_cast<ControlCaptionInstance::SpecialCaptionButtonTag*>(holder.GetObject());
    return tag ? tag->GetButton() : nullptr;
}

void MTexturedStyle::PaintCaptioned(MControl* control, MDrawer& drawer, const MCaptionedElement& element,
                                    MRect r, MDrawState state)
{
    const MCaptionElement* caption = element.GetCaption(control->GetCaptionType());
    if (!caption) {
        element.image.Paint(drawer, r, state);
        return;
    }
    // The strip ends at captionImageHeight - 1 as an absolute row. Example: a height of 24 covers
    // rows r.y1 through 23.
    const MRect strip(r.x1, r.y1, r.x2, caption->captionImageHeight - 1);
    // In this branch the caption takes the strip and the body image fills only the rows below it.
    if (caption->backgroundUnderCaption) {
        caption->Paint(drawer, strip, state);
        element.image.Paint(drawer, MRect(r.x1, caption->captionImageHeight, r.x2, r.y2), state);
        PaintCaption(control, drawer);
        return;
    }
    element.image.Paint(drawer, r, state);
    {
        MDrawerClipScope clip(&drawer, strip, true);
        if (!clip.IsEmpty())
            caption->Paint(drawer, caption->paintHighCaption ? MRect(r.x1, r.y1, r.x2, r.y1 + 256) : strip,
                           state);
    }
    PaintCaption(control, drawer);
}

void MTexturedStyle::PaintCaption(MControl* control, MDrawer& drawer)
{
    ControlCaptionInstance* instance = ControlCaptionInstance::Find(control);
    const MCaptionElement* c = GetCaptionElement(control->GetControlType(), control->GetCaptionType());
    if (!instance || !c)
        return;
    MControl* panel = instance->GetPanel();
    MRect t = panel->GetClientRect();
    // The text box is the caption panel's client area moved into the control's coordinates and
    // shifted down by captionTextOffset.
    t.Offset(panel->GetPosition().x, panel->GetPosition().y + c->captionTextOffset);
    if (t.IsEmpty())
        return;
    MDrawerClipScope clip(&drawer, t, true);
    if (clip.IsEmpty())
        return;
    const MDrawState state = control->GetDrawState();
    // GetColor below reads the panel's inverted flag, so the flag is set first.
    ApplyInversion(c->ChooseState(state), panel);
    MColor color = GetColor(MStdColor::Text, panel, panel->GetDrawState());
    if (c->captionTextColorBW)
        color = color.GetLuma() < 128 ? MColor(0, 0, 0, 255) : MColor(255, 255, 255, 255);
    color.a = uint8_t(std::clamp(int32_t(color.a * GetDrawStateAlpha(state)), 0, 255));

    const auto narrow = [&](int32_t width) {
        // Centring trims both sides equally. Example: a 100-pixel box holding 60-pixel text moves
        // in by 20 on each side.
        if (c->centerText && width < t.GetWidth()) {
            const int32_t spare = (t.GetWidth() - width) / 2;
            t.x1 += spare;
            t.x2 -= spare;
        }
    };
    MContent caption = control->GetCaptionContent();
    if (caption.GetData().stml) {
        caption.SetFont(int32_t(c->captionFont));
        caption.SetTextColor(color);
        caption.SetAlignment(1);
        narrow(caption.GetSize(drawer).x);
        caption.Paint(drawer, t);
        return;
    }
    MFont* font = GetFont(c->captionFont, nullptr, state);
    const MString text = control->GetCaption();
    // When no font is found, the box is not narrowed.
    if (font)
        narrow(font->GetTextWidth(text));
    drawer.AlignedTextOut(font, text, MTextLayoutSingleLine | MTextLayoutVCenter, color, t);
}
