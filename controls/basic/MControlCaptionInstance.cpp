// The textured style's caption strip: the panel and button controls of a
// control's caption and the instance that keeps them up to date.

#include "ui/style/MControlCaptionInstance.h"

#include "controls/basic/MButton.h"
#include "controls/basic/MPanel.h"
#include "graphics/drawer/MDrawer.h"
#include "graphics/font/MFont.h"
#include "ui/control/MCaptionButton.h"
#include "ui/control/MControlScopes.h"
#include "ui/layout/MLayoutOccupyBorder.h"
#include "ui/layout/MLayoutSide.h"

namespace {

constexpr int32_t FlagCaptionPanelExtra = 36;

} // namespace

// ---- The caption panel and its buttons ----

// The panel over the caption strip: not documented, not saved, placed over the other children.
class MTexturedStyle::ControlCaptionInstance::MCaptionPanel : public MPanel {
public:
    // Creates the panel as a child of the control whose caption it covers; the style supplies the
    // caption fonts for measuring.
    MCaptionPanel(MControl* parent, MTexturedStyle* style);
    // The caption's width with the panel's borders and an 8-pixel gap.
    MPoint GetContentSize() override;
    const MCaptionElement* GetElement() const { return element_; }
    void SetElement(const MCaptionElement* element) { element_ = element; }

private:
    MTexturedStyle* style_;
    // Set by the instance on creation and on every Refresh; while it is null the content size is
    // zero.
    const MCaptionElement* element_ = nullptr;
};

class MTexturedStyle::ControlCaptionInstance::MCaptionButtonControl : public MButton {
public:
    MCaptionButtonControl(MCaptionPanel* panel, const MString& name, const MContent& content);
    MCaptionPanel* GetPanel() const { return panel_; }

private:
    MCaptionPanel* panel_;
};

// The panel is left out of help and state saving, is shown as an overlay and does not grow to its
// minimal size, so Refresh sets its size explicitly.
MTexturedStyle::ControlCaptionInstance::MCaptionPanel::MCaptionPanel(MControl* parent, MTexturedStyle* style)
    : MPanel(parent, MString("CaptionPanel"), false),
      style_(style)
{
    SetControlType(int32_t(MControlType::Empty));
    SetHelpContainer(false);
    SetEnableSaveState(false);
    SetFlag(FlagCaptionControl, true);
    SetFlag(FlagCaptionPanelExtra, true);
    SetOverlayControl(true);
    SetFlag(FlagGrowToMinimal, false);
}

MPoint MTexturedStyle::ControlCaptionInstance::MCaptionPanel::GetContentSize()
{
    if (!element_)
        return MPoint();
    // The caption being measured belongs to the owner, not the panel, so the drawer scope is
    // opened on the owner.
    MControl* owner = GetParent();
    MControlDrawerScope scope(owner);
    MDrawer& drawer = scope.GetDrawer();
    const MContent caption = owner->GetCaptionContent();
    int32_t width = 0;
    // Rich (stml) content is measured as a copy in the element's caption font. Plain text uses
    // that font's text width, and a missing font leaves the width at 0.
    if (caption.GetData().stml) {
        MContent measured = caption;
        measured.SetFont(int32_t(element_->captionFont));
        width = measured.GetSize(drawer).x;
    } else if (MFont* font = style_->GetFont(element_->captionFont, nullptr, owner->GetDrawState())) {
        width = font->GetTextWidth(owner->GetCaption());
    }
    // Only the width matters; the height stays 0. Example: borders of 4 and 6 with a 100-pixel
    // caption give 4 + 6 + 8 + 100 = 118.
    return MPoint(element_->contentLeftBorder + element_->contentRightBorder + 8 + width, 0);
}

MTexturedStyle::ControlCaptionInstance::MCaptionButtonControl::MCaptionButtonControl(MCaptionPanel* panel,
                                                                                     const MString& name,
                                                                                     const MContent& content)
    : MButton(panel, name, content),
      panel_(panel)
{
    SetControlType(int32_t(MControlType::CaptionButton));
}

MTexturedStyle::ControlCaptionInstance::SpecialCaptionButtonTag::~SpecialCaptionButtonTag()
{
    // The tag owns the button control it holds and deletes it with itself.
    delete button_;
}

// ---- The instance ----

MTexturedStyle::ControlCaptionInstance::ControlCaptionInstance(MControl* control, MTexturedStyle* style,
                                                               const MCaptionElement* element)
    : control_(control)
{
    // The panel is a child of the control but is owned by this instance, which deletes it in its
    // destructor.
    panel_ = new MCaptionPanel(control, style);
    panel_->SetElement(element);
    // Double-clicking the caption strip collapses or maximizes the control.
    panel_->ClickEvents[MControl::DoubleLeft].AddHandler(this, &ControlCaptionInstance::OnDoubleClick);
}

MTexturedStyle::ControlCaptionInstance::~ControlCaptionInstance() { delete panel_; }

MControl* MTexturedStyle::ControlCaptionInstance::GetPanel() const { return panel_; }

MTexturedStyle::ControlCaptionInstance* MTexturedStyle::ControlCaptionInstance::Find(MControl* control)
{
    // Returns the instance stored in the control's Tag slot; the cast assumes that slot holds only
    // this type.
    return static_cast<ControlCaptionInstance*>(control->GetSlots().Get(Tag).GetObject());
}

void MTexturedStyle::ControlCaptionInstance::Refresh(MTexturedStyle* style, MControl* control)
{
    // Without a caption element for the control's type and caption type, the panel is hidden and
    // its existing buttons are left untouched.
    const MCaptionElement* c = style->GetCaptionElement(control->GetControlType(), control->GetCaptionType());
    if (!c) {
        panel_->SetVisibleFlag(false);
        return;
    }
    panel_->SetElement(c);
    // The panel fills the caption image inside its borders. Example: width 200 with left and right
    // borders of 4, and image height 24 with top and bottom borders of 2, give a 192 x 20 panel at
    // (4, 2).
    panel_->SetPosition(MPoint(c->contentLeftBorder, c->contentTopBorder));
    panel_->SetSize(MPoint(control->GetWidth() - c->contentLeftBorder - c->contentRightBorder,
                           c->captionImageHeight - c->contentTopBorder - c->contentBottomBorder));
    // Every Refresh rebuilds the layouts from nothing; EnsureButton adds one right layout per
    // visible button and counts it in buttonCount_.
    panel_->ClearLayouts();
    buttonCount_ = 0;

    const bool isWindow = control->IsWindow();
    const uint8_t bits = control->GetCaptionButtons();
    // Maximize is offered only when the caption bits ask for it and the control is an uncollapsed,
    // unlinked window that can be resized along at least one axis.
    const bool maximizable = (bits & MControl::ButtonMaximize) && isWindow && !control->IsCollapsed()
        && !control->GetLinkedControl()
        && (control->GetFlag(MControl::FlagResizableX) || control->GetFlag(MControl::FlagResizableY));
    EnsureButton(buttons_[SlotClose], (bits & MControl::ButtonClose) && isWindow, MString("Close"),
                 &MControl::CloseIfAllowed, &MControl::CloseIfAllowed, false, nullptr,
                 MContent(MStdIcon::Close, 0));
    EnsureButton(buttons_[SlotMaximize], maximizable, MString("Maximize"), &MControl::ToggleMaximized,
                 &MControl::ToggleMaximized, false, nullptr, MContent(MStdIcon::Fullscreen, 0));
    // The switched look mirrors whether the window is maximized now.
    if (maximizable) {
        auto* button = static_cast<MButton*>(buttons_[SlotMaximize]);
        button->SetFlag(MButton::FlagSwitchable, true);
        button->SetSwitched(control->IsMaximized());
    }
    EnsureButton(buttons_[SlotMinimize], (bits & MControl::ButtonMinimize) && isWindow, MString("Minimize"),
                 &MControl::Minimize, &MControl::Minimize, false, nullptr, MContent(MStdIcon::Minimize, 0));
    EnsureButton(buttons_[SlotCollapse], control->CanCollapse(), MString("Collapse"),
                 &MControl::ToggleCollapsed, &MControl::ToggleCollapsed, false, nullptr,
                 MContent(MStdIcon::Collapse, 0));
    // A left click asks for help; a right click goes to the screenshot handler.
    EnsureButton(buttons_[SlotHelp], control->IsHelpButtonShown(), MString("Help"),
                 &MControl::OnHelpCaptionButton, &MControl::OnScreenshotCaptionButton, false, nullptr,
                 MContent(MStdIcon::Help, 0));

    // The control's own buttons come after the built-in ones and are visited from last to first,
    // so their layouts are added in that order.
    const auto& own = control->GetOwnCaptionButtons();
    for (int32_t i = int32_t(own.size()) - 1; i >= 0; --i) {
        MCaptionButton* captionButton = own[i];
        MSlotCache8& slots = captionButton->GetSlots();
        // On the first Refresh each caption button gets an owned tag with no control yet;
        // EnsureButton fills it in through the reference.
        if (!slots.Contains(ButtonTag))
            slots.Set(ButtonTag, MTaggedHolder::Owned(new SpecialCaptionButtonTag(nullptr)));
        auto* tag = static_cast<SpecialCaptionButtonTag*>(slots.Get(ButtonTag).GetObject());
        MControl* button = tag->GetButton();
        // A separated button gets an 8-pixel gap only when some button was already added in this
        // Refresh.
        const bool separator = buttonCount_ > 0 && captionButton->GetFlag(MCaptionButton::FlagSeparated);
        EnsureButton(button, captionButton->GetFlag(MCaptionButton::FlagVisible),
                     MString("Button") + MString::FromInt64(i), &MControl::OnCaptionButtonClicked,
                     &MControl::OnCaptionButtonClicked, separator, captionButton,
                     captionButton->GetCaption());
        // Stored back even when null, since EnsureButton may have just created the control.
        tag->SetButton(button);
        captionButton->SetButtonControl(button);
        // A caption button that has never been visible has no control to update.
        if (!button)
            continue;
        // From here on, control names the button, hiding the parameter of the same name.
        auto* control = static_cast<MButton*>(button);
        control->SetHelp(captionButton->GetHelp());
        control->SetFlag(MControl::FlagEnabled, captionButton->GetFlag(MCaptionButton::FlagEnabled));
        control->SetFlag(MButton::FlagSwitchable, captionButton->IsSwitchable());
        if (captionButton->IsSwitchable()) {
            if (captionButton->GetFlag(MCaptionButton::FlagHasSwitchedCaption))
                control->SetSwitchedContent(captionButton->GetSwitchedCaption());
            control->SetSwitched(captionButton->GetSwitched());
        }
    }
    panel_->SetVisibleFlag(true);
}

void MTexturedStyle::ControlCaptionInstance::EnsureButton(MControl*& slot, bool visible, const MString& name,
                                                          Handler click, Handler rightClick, bool separator,
                                                          MCaptionButton* own, const MContent& content)
{
    // A hidden button keeps its control but gets no layout and is not counted.
    if (!visible) {
        if (slot)
            slot->SetVisibleFlag(false);
        return;
    }
    if (separator)
        new MLayoutOccupyBorder(panel_, 0, 0, 8, 0);
    // A button is configured once, at creation; later Refreshes only replace its content and show
    // it again.
    if (!slot) {
        auto* button = new MCaptionButtonControl(panel_, name, content);
        button->ApplyStyleDefaultSize();
        button->SetLayoutRatioX(0);
        button->SetTabStop(false);
        button->SetFlag(MControl::FlagContributesHelp, false);
        // A control's own caption button passes on its fixed minimum size and its case. Without
        // auto size, the button keeps that size instead of growing.
        if (own) {
            button->SetMinClientSizeX(own->GetFixedMinClientSize().x);
            button->SetMinClientSizeY(own->GetFixedMinClientSize().y);
            button->SetUpperCaseText(own->GetFlag(MCaptionButton::FlagUpperCase));
            if (!own->GetFlag(MCaptionButton::FlagAutoSize)) {
                button->SetFlag(MControl::FlagGrowToMinimal, false);
                button->SetAutoDetectMinimalSize(false);
            }
            // A plain holder: the button refers to the caption button without owning it, and
            // OnCaptionButtonClicked reads it back.
            button->GetSlots().SetOrReplace(MCaptionButton::ControlTag, MTaggedHolder::Plain(own));
        }
        button->RecomputeSizes();
        // Handlers are bound to the captioned control, so the member functions run on it rather
        // than on the button.
        if (click)
            button->ClickedEvent.AddHandler(control_, click);
        if (rightClick)
            button->ClickEvents[MControl::ClickRight].AddHandler(control_, rightClick);
        slot = button;
    } else {
        static_cast<MButton*>(slot)->SetContent(content);
        slot->SetVisibleFlag(true);
    }
    (new MLayoutRight(panel_))->AddControl(slot);
    ++buttonCount_;
}

void MTexturedStyle::ControlCaptionInstance::OnDoubleClick(MOnClickParams*)
{
    // Collapsing wins over maximizing, which also needs the Maximize bit on a resizable, unlinked
    // window.
    if (control_->CanCollapse()) {
        control_->ToggleCollapsed();
        return;
    }
    if (control_->IsWindow() && (control_->GetCaptionButtons() & MControl::ButtonMaximize)
        && control_->CanResize(false) && !control_->GetLinkedControl())
        control_->ToggleMaximized();
}

// ---- A control's own caption button clicked ----

// The button control's switched state goes to the caption button before its click event fires.
void MControl::OnCaptionButtonClicked(MOnClickParams* params)
{
    // The sender must be a control that EnsureButton tagged with a caption button; anything else
    // is ignored, including the built-in buttons.
    auto* buttonControl = params ? dynamic_cast<MControl*>(params->sender) : nullptr;
    if (!buttonControl)
        return;
    auto* button = buttonControl->GetSlots().Get(MCaptionButton::ControlTag).GetPointer<MCaptionButton>();
    if (!button)
        return;
    // The new switched state is copied first, so click handlers see it.
    if (auto* pressed = dynamic_cast<MButton*>(buttonControl))
        button->SetSwitched(pressed->IsSwitched());
    FireCaptionButtonClick(button);
}
