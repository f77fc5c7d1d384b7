#pragma once

#include "foundation/core/MValueLink.h"
#include "ui/control/MControlContent.h"
#include "ui/control/MControlWithForwardGenerateDocCallback.h"
#include "ui/value/MGuiNames.h"

#include <cstdint>

// The push button: plain, switchable (on and off), a member of a switch group
// (buttons sharing one integer of their owner), ending its window's modal run
// with a modal value, answering Enter anywhere in its window as a default
// button, and with or without a style-painted background. Clicks are posted:
// their handlers run after the input event, on the GUI thread.
class MButton : public MControlWithForwardGenerateDocCallback<MControlContent> {
public:
    enum ButtonFlag : int32_t {
        FlagSwitchable = 87,
        FlagUnswitchable = 88,
        FlagHasSwitchedContent = 89,
        FlagDefault = 90,
        FlagHeldByMouse = 91,
        FlagHeldByKey = 92,
        FlagFaintFill = 93,
        FlagNoPressedLook = 94,
    };
    // The standard buttons of the dialogs.
    enum Kind : int32_t { KindOk, KindCancel, KindClose, KindYes, KindNo, KindProcess };

    MButton(MControl* parent, const MString& name, const MContent& content = MContent());
    // With a click handler.
    template <typename Target, typename Result>
    MButton(MControl* parent, const MString& name, const MContent& content, Target* target,
            Result (Target::*handler)(MOnClickParams*))
        : MButton(parent, name, content)
    {
        ClickedEvent.AddHandler(target, handler);
    }
    // A standard button: translated text, icon and modal value of the kind.
    MButton(MControl* parent, const MString& name, int32_t kind);
    ~MButton() override;

    void LoadXmlAttributes(MXMLItem& item) override;
    MDrawState GetDrawState() override;
    bool PaintBackground(MDrawer& drawer) override;
    // Enter for a default button, offered by its window before anyone else.
    int32_t OnUnhandledSystemEvent(const MSystemEvent& event) override;
    int32_t OnSystemEvent(const MSystemEvent& event) override;
    MStdCursor GetCursor(MPoint point, MCursor*& cursor) override;
    bool SaveState(MXMLItem& item) override;
    void LoadState(MXMLItem& item) override;
    // Centres every content it is given.
    void OnContentChanged(const MContent& content) override;
    // The switched content while it is set and the button's own state is on.
    MContent GetContent() override;

    // Positions in control coordinates.
    virtual void Click(int32_t x, int32_t y);
    // Clicks as the user could: only while the button is shown and enabled. Whether it clicked.
    bool ClickIfAvailable();
    virtual void OnPress(int32_t x, int32_t y);
    // Clicks when the point lies inside.
    virtual void OnRelease(int32_t x, int32_t y);
    virtual void OnKeyPress(int32_t x, int32_t y);
    // Clicks wherever the point is.
    virtual void OnKeyRelease(int32_t x, int32_t y);

    // Bold, and pressed by Enter anywhere in the window.
    void SetDefault();
    void SetModalValue(MModalValue value) { modalValue_ = value; }
    MModalValue GetModalValue() const { return modalValue_; }
    void SetShowBackground(bool show);
    void SetNoBackground(bool none) { SetShowBackground(!none); }
    void SetBackgroundColorKind(int32_t kind) { backgroundColorKind_ = kind; }

    // In a group the argument is not used: the button becomes the selected
    // one, or, selected already and unswitchable, gives the group its
    // unswitched value.
    void SetSwitched(bool on);
    bool IsSwitched();
    // Binds the switch state to the owner's byte, or gives it the link's value.
    void SetSwitchedLink(const MValueLink& link);
    void SetSwitchGroup(int32_t* group);
    int32_t* GetSwitchGroup() const { return group_; }
    void SetSwitchedValue(int32_t value);
    void SetUnswitchedValue(int32_t value);
    void SetSwitchedContent(const MContent& content);
    void ClearSwitchedContent();

    // Posted with the button as sender and the click's point in control coordinates.
    MEvent<MOnClickParams, MHandlerNoAdditionals> ClickedEvent;

private:
    // Repaints the other buttons of the group, so the previous selection shows off.
    void InvalidateGroup();

    MContent switchedContent_;
    MModalValue modalValue_ = MModalValue::None;
    MValueLink switched_;
    int32_t* group_ = nullptr;
    int32_t switchedValue_ = 0;
    int32_t unswitchedValue_ = -1;
    int32_t backgroundColorKind_ = int32_t(MStdColor::Shape);
};
