/*
 * Checks caption buttons: their construction defaults, the switched state kept through a value
 * link, saving and loading that state as an attribute named after the button, ownership by the
 * control they are added to, and the enable button that switches a panel's content on and off. The
 * fixture supplies an empty state element, an attribute reader that returns "-" for a missing key,
 * and a click that fires the button's event the way its owner would.
 */
#include "tests/ui/control/ControlTestSupport.h"

#include "foundation/xml/MXMLItem.h"
#include "ui/control/MCaptionButton.h"

using namespace test;

namespace {

class MCaptionButtons : public UiTest {
protected:
    static MXMLItem State() { return MXMLItem(MString("ControlState")); }
    static std::string Attribute(MXMLItem& item, const char* name)
    {
        // The "-" default lets the tests tell a missing attribute apart from any stored value.
        return item.GetAttribute(MString(name), "-").ToUTF8();
    }
    static void Click(MCaptionButton* button)
    {
        // Fires only the event with the owner and the button. It does not change the switched
        // state, so callers set the bound value first.
        button->ClickEvent.Fire(MOnItemParams<MCaptionButton*>(button->GetOwner(), button));
    }
};

} // namespace

TEST_F(MCaptionButtons, ConstructionDefaults)
{
    for (bool switchable : {false, true}) {
        MCaptionButton button(MString("Invert"), MContent("Invert", 0), switchable, MValueLink());
        std::string flags;
        for (int32_t i = 0; i < 16; ++i)
            flags += button.GetFlag(i) ? '1' : '0';
        // The two flag strings differ only at index 1, which is set only for a switchable button.
        EXPECT_EQ(flags, switchable ? "1110011110000000" : "1010011110000000");
        EXPECT_EQ(button.GetName().ToUTF8(), "Invert");
        EXPECT_EQ(button.GetCaption().GetText().ToUTF8(), "Invert");
        EXPECT_TRUE(button.GetSwitchedCaption().IsEmpty());
        EXPECT_TRUE(button.GetHelp().IsEmpty());
        EXPECT_EQ(button.GetFixedMinClientSize(), MPoint(0, 0));
        EXPECT_EQ(button.GetOwner(), nullptr);
        EXPECT_EQ(button.GetButtonControl(), nullptr);
        EXPECT_FALSE(button.GetSwitched());
    }
}

TEST_F(MCaptionButtons, SwitchedStateGoesThroughTheLink)
{
    // Own storage: the link's value is the start state and stays in the button.
    MCaptionButton own(MString("own"), MContent(), true, MValueLink(uint8_t(1)));
    // A link holding its own value starts the button in that state. SetSwitched then changes the
    // value inside the link.
    EXPECT_TRUE(own.GetSwitched());
    own.SetSwitched(false);
    EXPECT_FALSE(own.GetSwitched());

    // Bound: the owner's byte is the state, both ways.
    uint8_t variable = 0;
    MCaptionButton bound(MString("bound"), MContent(), true, MValueLink(&variable));
    bound.SetSwitched(true);
    // The bound link writes 1 into the owner's byte and reads the byte back on every GetSwitched.
    // The byte must outlive the button.
    EXPECT_EQ(variable, 1);
    variable = 0;
    EXPECT_FALSE(bound.GetSwitched());
    variable = 7;
    EXPECT_TRUE(bound.GetSwitched()) << "any non-zero byte is on";
}

TEST_F(MCaptionButtons, SaveAndLoadState)
{
    struct Case {
        const char* what;
        bool switchable;
        bool switched;
        const char* stored; // the attribute in the loaded element, null for none
        bool written;
        const char* saved;
        bool loaded;
    };
    // Each case runs in two steps. First SaveState must return written and leave saved in the
    // attribute. Then loading an element holding stored must leave the state at loaded. For
    // example, "switched on" writes "1", and loading "0" turns it off. With no key stored, the
    // state stays on. A button that is not switchable writes nothing ("-") and ignores the "0".
    const Case cases[] = {
        {"switched on", true, true, "0", true, "1", false},
        {"switched off", true, false, "1", true, "0", true},
        {"key missing keeps the state", true, true, nullptr, true, "1", true},
        {"not switchable: nothing either way", false, true, "0", false, "-", true},
    };
    for (const Case& c : cases) {
        // A fresh button per case, so one case's loaded state never starts the next case.
        MCaptionButton button(MString("Toggle"), MContent(), c.switchable, MValueLink(uint8_t(c.switched)));
        MXMLItem saved = State();
        EXPECT_EQ(button.SaveState(saved), c.written) << c.what;
        EXPECT_EQ(Attribute(saved, "Toggle"), c.saved) << c.what;

        MXMLItem loaded = State();
        if (c.stored)
            loaded.SetAttribute(MString("Toggle"), MString(c.stored));
        button.LoadState(loaded);
        EXPECT_EQ(button.GetSwitched(), c.loaded) << c.what;
    }
}

TEST_F(MCaptionButtons, ControlsOwnTheirButtonsAndKeepTheirState)
{
    auto window = MakeWindow("w", MPoint(200, 100));
    auto* panel = new MControl(window.get(), MString("panel"));
    auto* toggle = new MCaptionButton(MString("Toggle"), MContent(), true, MValueLink(uint8_t(1)));
    window->AddCaptionButton(toggle);
    panel->AddCaptionButton(new MCaptionButton(MString("PanelToggle"), MContent(), true, MValueLink()));
    // Adding a button makes the control its owner. Only the window's own button is counted, not
    // the panel's.
    EXPECT_EQ(toggle->GetOwner(), window.get());
    ASSERT_EQ(window->GetOwnCaptionButtons().size(), 1u);

    MXMLItem saved = State();
    window->SaveState(saved);
    EXPECT_EQ(Attribute(saved, "Toggle"), "1");
    EXPECT_EQ(saved.FindSubItem(MString("panel")), nullptr)
        << "a button's key alone does not keep a child's element";

    MXMLItem loaded = State();
    // A stored 0 that differs from the button's current on state, so a read shows up as a change.
    loaded.SetAttribute(MString("Toggle"), 0);
    // With sub-control state off, LoadState leaves the button on. With it on, the same element
    // switches the button off.
    window->SetSaveSubControlState(false);
    window->LoadState(loaded);
    EXPECT_TRUE(toggle->GetSwitched()) << "buttons are read only with sub-control state";
    window->SetSaveSubControlState(true);
    window->LoadState(loaded);
    EXPECT_FALSE(toggle->GetSwitched());
    // The window deletes its buttons (the sanitizer reports a leak otherwise).
}

TEST_F(MCaptionButtons, EnableButtonSwitchesTheControlledContentWhenClicked)
{
    // Runs the same clicks once for each mode, with a fresh window and panel each time.
    for (uint8_t mode : {MCaptionButtonEnable::ModeChildrenEnabled, MCaptionButtonEnable::ModeEnabled}) {
        auto window = MakeWindow("w", MPoint(200, 100));
        auto* panel = new MControl(window.get(), MString("panel"));
        auto* content = new MControl(panel, MString("content"));
        auto* captionPart = new MControl(panel, MString("caption"));
        captionPart->SetFlag(MControl::FlagCaptionControl, true);
        uint8_t enabled = 0;
        // The bound byte starts at 0, and the constructor already applies it to the panel.
        auto* button = new MCaptionButtonEnable(MValueLink(&enabled), panel, MContent("Enable", 0));
        panel->AddCaptionButton(button);
        EXPECT_EQ(button->GetName().ToUTF8(), "Enable");
        EXPECT_TRUE(button->IsSwitchable());
        EXPECT_EQ(button->GetMode(), MCaptionButtonEnable::ModeChildrenEnabled);
        EXPECT_FALSE(panel->GetFlag(MControl::FlagChildrenEnabled)) << "the state is applied at construction";
        button->SetMode(mode);
        panel->SetFlag(MControl::FlagChildrenEnabled, true); // mode 0 leaves the flag alone
        window->Show();

        // The click has already switched the bound state; the handler applies it and lays out.
        for (bool on : {true, false}) {
            enabled = on;
            // The flat style's counter must grow across each click, which shows the handler
            // triggered a layout.
            const int32_t layouts = style->attached;
            Click(button);
            EXPECT_GT(style->attached, layouts) << "mode " << int(mode);
            // In children-enabled mode the panel stays enabled and only its children follow the
            // byte, except a child flagged as a caption control. In the other mode the panel
            // itself is enabled or disabled, and its content follows through the chain.
            if (mode == MCaptionButtonEnable::ModeChildrenEnabled) {
                EXPECT_EQ(panel->GetFlag(MControl::FlagChildrenEnabled), on);
                EXPECT_TRUE(panel->IsEnabled());
                EXPECT_EQ(content->IsEnabledInChain(), on);
                EXPECT_TRUE(captionPart->IsEnabledInChain()) << "caption controls stay usable";
            } else {
                EXPECT_EQ(panel->IsEnabled(), on);
                EXPECT_EQ(content->IsEnabledInChain(), on);
            }
        }

        // A loaded state is applied too.
        MXMLItem element = State();
        // Loading the attribute writes the bound byte and applies it the same way a click does.
        element.SetAttribute(MString("Enable"), 1);
        panel->LoadState(element);
        EXPECT_EQ(enabled, 1);
        EXPECT_TRUE(content->IsEnabledInChain()) << "mode " << int(mode);
    }
}
