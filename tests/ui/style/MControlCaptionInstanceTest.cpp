/*
 * Tests how the textured style builds a caption panel for a control from the caption rows of its
 * definition. The tests cover where the panel sits and how large it is, which standard and own
 * caption buttons it shows, what double clicks on it do, and how its text is coloured and placed.
 * Each test attaches a control to the style, reads back the caption instance with Instance::Find,
 * and inspects the panel and its button children. The fixture parses the rows into a CaptionStyle
 * whose text colour a test can set, hands that style to the window set, and keeps a raw pointer to
 * it. Layout must be enabled through LayOut before button positions or text rectangles are read.
 */
#include "ui/style/MControlCaptionInstance.h"
#include "controls/basic/MButton.h"
#include "tests/support/ui/UiTestSupport.h"
#include "tests/ui/style/PaintLog.h"
#include "tests/ui/style/TexturedStyleFixture.h"
#include "ui/control/MCaptionButton.h"
#include "ui/layout/MLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using Type = MControlType;
using Instance = MTexturedStyle::ControlCaptionInstance;

// Caption rows of the fixture definition: each size differs in every value.
const char* const CaptionElements = R"(
<window>
  <smallcaption captionheight="21" captionimageheight="21" topborder="8" contenttopborder="1"
    contentbottomborder="1" contentleftborder="8" contentrightborder="2" captiontextoffset="1" centertext="0"/>
  <normalcaption captionheight="23" topborder="8" contenttopborder="2" contentbottomborder="2"
    contentleftborder="8" contentrightborder="2" centertext="0"/>
  <largecaption captionheight="27" topborder="8" contenttopborder="2" contentbottomborder="2"
    contentleftborder="8" contentrightborder="2" centertext="0"/>
</window>
<panel>
  <smallcaption captionheight="23" topborder="14" contenttopborder="3" contentbottomborder="1"
    contentleftborder="7" contentrightborder="15" centertext="0"/>
  <normalcaption captionheight="25" topborder="14" contenttopborder="3" contentbottomborder="1"
    contentleftborder="7" contentrightborder="15" centertext="0"/>
  <largecaption captionheight="28" topborder="14" contenttopborder="3" contentbottomborder="1"
    contentleftborder="7" contentrightborder="15" centertext="0"/>
</panel>
<edit>
  <smallcaption captionheight="22" captionimageheight="21" topborder="3" contenttopborder="2"
    contentbottomborder="2" captiontextoffset="1"/>
  <normalcaption captionheight="22" captionimageheight="21" topborder="3" contenttopborder="2"
    contentbottomborder="2"/>
  <largecaption captionheight="22" captionimageheight="22" topborder="3" contenttopborder="2"
    contentbottomborder="2" captiontextoffset="-2"/>
</edit>)";

// The textured style with a chosen caption text colour.
class CaptionStyle : public test::TexturedStyleUnderTest {
public:
    // Returned for every MStdColor::Text query; the colour test sets it before attaching a
    // control.
    MColor text = MColor(40, 40, 40, 255);
    MColor GetColor(MStdColor kind, MControl* control, MDrawState state) override
    {
        // Every other colour kind falls through to the base style unchanged.
        return kind == MStdColor::Text ? text : TexturedStyleUnderTest::GetColor(kind, control, state);
    }
};

// Records the text calls of a paint.
class TextLog : public test::PaintLog {
public:
    // A 300 by 200 canvas, the same as the default window size.
    TextLog() : PaintLog(300, 200) {}
    struct Text {
        std::string text;
        MRect rect;
        MColor color;
    };
    // Text calls in paint order; the tests read the caption's text from the back.
    std::vector<Text> texts;
    void AlignedTextOut(MFont* font, MRect rect, const MString& text, int32_t flags, MColor color,
                        MColorOp op) override
    {
        // The record is taken first, then the call is forwarded so the base log still sees it.
        texts.push_back({text.ToUTF8(), rect, color});
        PaintLog::AlignedTextOut(font, rect, text, flags, color, op);
    }
};

class CaptionInstance : public test::UiTest {
protected:
    // The rows are parsed before the style is handed over; ownership moves to windows, and
    // textured stays a non-owning pointer that is valid only while that style is kept.
    CaptionInstance()
    {
        auto owned = std::make_unique<CaptionStyle>();
        textured = owned.get();
        textured->Parse(CaptionElements);
        windows.SetStyle(std::move(owned));
    }

    // A window of the size with a caption, not shown.
    std::unique_ptr<MControl> Window(int32_t captionType = 2, MPoint size = MPoint(300, 200))
    {
        auto window = MakeWindow("w", size);
        window->SetControlType(int32_t(Type::Window));
        // Caption types 1, 2 and 3 pick the small, normal and large rows, as the placement cases
        // show, and 0 means none; the default 2 is the normal row.
        window->SetCaption(MString("Title"), captionType);
        return window;
    }

    // Returns the ids of the visible panel children sorted by x position, or an empty list when
    // the control has no caption instance; it lays the panel out first so the positions are
    // current.
    static std::vector<std::string> ShownButtons(MControl* control)
    {
        std::vector<std::string> names;
        Instance* instance = Instance::Find(control);
        if (!instance)
            return names;
        LayOut(instance->GetPanel());
        std::vector<MControl*> shown;
        for (MControl* child : instance->GetPanel()->GetChildren())
            if (child->IsVisible())
                shown.push_back(child);
        // Screen order, left to right.
        std::sort(shown.begin(), shown.end(),
                  [](MControl* a, MControl* b) { return a->GetPosition().x < b->GetPosition().x; });
        for (MControl* child : shown)
            names.push_back(child->GetId().ToUTF8());
        return names;
    }

    // Places the panel's buttons (windows lay out only once enabled).
    static void LayOut(MControl* panel)
    {
        // The flag is set on the panel's window rather than on the panel;
        // UpdateRectanglesRecursive then places the panel's children.
        panel->GetWindow()->SetFlag(MControl::FlagLayoutEnabled, true);
        panel->UpdateRectanglesRecursive();
    }

    static std::string Names(const std::vector<std::string>& names)
    {
        std::string s;
        for (const std::string& name : names)
            s += (s.empty() ? "" : " ") + name;
        return s;
    }

    CaptionStyle* textured = nullptr;
};

TEST_F(CaptionInstance, PanelPlacedByTheCaptionElement)
{
    struct Case {
        Type type;
        int32_t caption;
        MPoint position;
        MPoint size; // control 300 wide
    };
    // For the window and panel rows, x and y are the row's contentleftborder and contenttopborder,
    // the width is 300 minus the left and right content borders, and the height is captionheight
    // minus the top and bottom content borders; a normal window gives 300 - 8 - 2 = 290 by 23 - 2
    // - 2 = 19, and a large panel gives 28 - 3 - 1 = 24.
    const Case cases[] = {
        {Type::Window, 1, MPoint(8, 1), MPoint(290, 19)}, {Type::Window, 2, MPoint(8, 2), MPoint(290, 19)},
        {Type::Window, 3, MPoint(8, 2), MPoint(290, 23)}, {Type::Panel, 1, MPoint(7, 3), MPoint(278, 19)},
        {Type::Panel, 2, MPoint(7, 3), MPoint(278, 21)},  {Type::Panel, 3, MPoint(7, 3), MPoint(278, 24)},
        {Type::Edit, 1, MPoint(0, 2), MPoint(300, 17)},   {Type::Switcher, 3, MPoint(0, 2), MPoint(300, 18)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.type)) + "/" + std::to_string(c.caption));
        // A fresh window on each pass keeps the rows independent of each other.
        auto window = Window();
        MControl control(window.get(), MString("c"));
        control.SetControlType(int32_t(c.type));
        control.SetCaption(MString("Caption"), c.caption);
        control.SetSize(MPoint(300, 100));
        // AttachControl builds the caption instance; Find returns it, or null when none was made.
        textured->AttachControl(&control);
        Instance* instance = Instance::Find(&control);
        ASSERT_NE(instance, nullptr);
        MControl* panel = instance->GetPanel();
        EXPECT_EQ(panel->GetParent(), &control);
        EXPECT_EQ(panel->GetId().ToUTF8(), "CaptionPanel");
        EXPECT_TRUE(panel->IsVisible());
        EXPECT_EQ(panel->GetPosition(), c.position);
        EXPECT_EQ(panel->GetSize(), c.size);
        // The panel must carry each of these flags and none of the next three; a failing check
        // prints the flag.
        for (int32_t flag : {int32_t(MControl::FlagCaptionControl), int32_t(MControl::FlagOverlay), 36})
            EXPECT_TRUE(panel->GetFlag(flag)) << flag;
        for (int32_t flag :
             {MControl::FlagHelpContainer, MControl::FlagEnableSaveState, MControl::FlagGrowToMinimal})
            EXPECT_FALSE(panel->GetFlag(flag)) << flag;
    }
}

TEST_F(CaptionInstance, NoCaptionElementNoInstanceAndNoneHidesThePanel)
{
    auto window = Window();
    MControl button(window.get(), MString("b"));
    button.SetControlType(int32_t(Type::Button));
    button.SetCaption(MString("x"), 2);
    textured->AttachControl(&button);
    EXPECT_EQ(Instance::Find(&button), nullptr) << "buttons have no caption element";

    textured->AttachControl(window.get());
    ASSERT_NE(Instance::Find(window.get()), nullptr);
    // Caption type 0 means none: reattaching keeps the instance but hides its panel.
    window->SetCaptionType(0);
    textured->AttachControl(window.get());
    EXPECT_FALSE(Instance::Find(window.get())->GetPanel()->IsVisible());

    // A switcher with caption size 1 reports height 0. For the small edit row, 25 equals
    // captionheight plus topborder (22 + 3), while passing true gives captionheight alone.
    EXPECT_EQ(textured->GetCaptionHeight(int32_t(Type::Switcher), 1, false), 0);
    EXPECT_EQ(textured->GetCaptionHeight(int32_t(Type::Edit), 1, false), 25);
    EXPECT_EQ(textured->GetCaptionHeight(int32_t(Type::Edit), 1, true), 22);
}

TEST_F(CaptionInstance, StandardButtonsShownByTheirConditions)
{
    struct Case {
        const char* what;
        bool isWindow;
        // Passed to SetShowHelp: 15 shows every standard button the other conditions allow, and 1
        // shows only Close.
        uint8_t bits;
        bool collapsable, collapsed, linked, resizable;
        const char* shown; // left to right
    };
    // The rows show that a non-resizable window loses Maximize, a linked control shows nothing, a
    // collapsed control shows Collapse without Maximize, and a panel with all bits shows only
    // Help.
    const Case cases[] = {
        {"window, all bits", true, 15, false, false, false, true, "Help Minimize Maximize Close"},
        {"window, close only", true, 1, false, false, false, true, "Close"},
        {"window, not resizable", true, 15, false, false, false, false, "Help Minimize Close"},
        {"window, linked control", true, 2, false, false, true, true, ""},
        {"window, collapsed", true, 2, true, true, false, true, "Collapse"},
        {"window, collapsable", true, 2, true, false, false, true, "Collapse Maximize"},
        {"panel, all bits", false, 15, false, false, false, true, "Help"},
        {"panel, collapsable", false, 0, true, false, false, true, "Collapse"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto window = Window();
        MControl* control = window.get();
        std::unique_ptr<MControl> panel;
        if (!c.isWindow) {
            panel = std::make_unique<MControl>(window.get(), MString("p"));
            control = panel.get();
            control->SetControlType(int32_t(Type::Panel));
            control->SetCaption(MString("Panel"), 1);
            control->SetSize(MPoint(200, 100));
        }
        control->SetShowHelp(c.bits);
        control->SetHelp(MString("help"));
        control->SetCollapsable(c.collapsable);
        control->SetFlag(MControl::FlagCollapsed, c.collapsed);
        control->SetResizable(c.resizable);
        // Declared after window, so it is destroyed first, at the end of each pass.
        MControl other(window.get(), MString("other"));
        if (c.linked)
            control->SetLinkedControl(&other);
        textured->AttachControl(control);
        EXPECT_EQ(Names(ShownButtons(control)), c.shown);
        // The instance's button count must equal the number of visible buttons, not the number of
        // all panel children.
        EXPECT_EQ(Instance::Find(control)->GetButtonCount(), int32_t(ShownButtons(control).size()));
        // Drops the link before other is destroyed, so the control is left holding no pointer to
        // it.
        control->SetLinkedControl(nullptr);
    }
}

TEST_F(CaptionInstance, ButtonsOfTheRightLayoutsAndTheirControls)
{
    auto window = Window();
    window->SetShowHelp(MControl::ButtonClose | MControl::ButtonHelp);
    window->SetHelp(MString("help"));
    // B is switchable with a value link of 1, so its control starts switched; C is disabled; A and
    // C are separated.
    auto* a = new MCaptionButton(MString("A"), MContent("A", 0), false, MValueLink());
    auto* b = new MCaptionButton(MString("B"), MContent("B", 0), true, MValueLink(uint8_t(1)));
    auto* c = new MCaptionButton(MString("C"), MContent("C", 0), false, MValueLink());
    b->SetHelp(MString("<name>B</name> help"));
    c->SetFlag(MCaptionButton::FlagEnabled, false);
    a->SetFlag(MCaptionButton::FlagSeparated, true);
    c->SetFlag(MCaptionButton::FlagSeparated, true);
    for (MCaptionButton* button : {a, b, c})
        window->AddCaptionButton(button);
    // With the Close and Help bits set, attaching also makes the own buttons, named Button0 to
    // Button2 by append index.
    textured->AttachControl(window.get());
    Instance* instance = Instance::Find(window.get());
    MControl* panel = instance->GetPanel();
    EXPECT_EQ(Names(ShownButtons(window.get())), "Button0 Button1 Button2 Help Close")
        << "own buttons in the order appended, left of the standard ones";

    // Layouts in the order made: Close, Help, then C (no separator: nothing placed before the first
    // own button? two are), separator + C, B, separator + A.
    std::string kinds;
    // An R marks a layout holding controls and an S an empty spacer layout, so the expected string
    // reads Close, Help, gap, C, B, gap, A from the right.
    for (MLayout* layout : panel->GetLayouts())
        kinds += layout->GetControls().GetCount() ? "R" : "S";
    EXPECT_EQ(kinds, "RRSRRSR") << "an 8-pixel gap before each separated button after the first";

    // Maps each caption button to the control made for it. B's control copies its help text and is
    // a switchable caption-button control shown switched. A's control is not switchable, not a tab
    // stop, adds no help and has layout ratio 0.
    MControl* buttonA = textured->GetCaptionButtonControl(window.get(), a);
    MControl* buttonB = textured->GetCaptionButtonControl(window.get(), b);
    MControl* buttonC = textured->GetCaptionButtonControl(window.get(), c);
    ASSERT_TRUE(buttonA && buttonB && buttonC);
    EXPECT_EQ(buttonB->GetId().ToUTF8(), "Button1");
    EXPECT_EQ(buttonB->GetControlType(), int32_t(Type::CaptionButton));
    EXPECT_EQ(buttonB->GetHelp().ToUTF8(), "<name>B</name> help");
    EXPECT_TRUE(static_cast<MButton*>(buttonB)->GetFlag(MButton::FlagSwitchable));
    EXPECT_TRUE(static_cast<MButton*>(buttonB)->IsSwitched());
    EXPECT_FALSE(static_cast<MButton*>(buttonA)->GetFlag(MButton::FlagSwitchable));
    EXPECT_FALSE(buttonC->IsEnabled());
    EXPECT_TRUE(buttonA->IsEnabled());
    EXPECT_FALSE(buttonA->GetFlag(MControl::FlagContributesHelp));
    EXPECT_FALSE(buttonA->GetFlag(MControl::FlagTabStop));
    EXPECT_EQ(buttonA->GetLayoutRatio().x, 0);
    // The caption button also keeps a back pointer to its control, which detaching clears.
    EXPECT_EQ(b->GetButtonControl(), buttonB);

    // A refresh keeps the controls; a hidden caption button hides its control.
    b->SetFlag(MCaptionButton::FlagVisible, false);
    textured->AttachControl(window.get());
    EXPECT_EQ(textured->GetCaptionButtonControl(window.get(), b), buttonB);
    EXPECT_FALSE(buttonB->IsVisible());
    // Five shown buttons minus the hidden B leaves 4.
    EXPECT_EQ(instance->GetButtonCount(), 4);

    // Detach: tags and panel go, the control's children with them.
    const std::size_t children = window->GetChildren().size();
    textured->DetachControl(window.get());
    EXPECT_EQ(Instance::Find(window.get()), nullptr);
    EXPECT_EQ(textured->GetCaptionButtonControl(window.get(), a), nullptr);
    EXPECT_EQ(a->GetButtonControl(), nullptr);
    EXPECT_EQ(window->GetChildren().size(), children - 1);
}

TEST_F(CaptionInstance, MaximizeButtonSwitchedWhileMaximized)
{
    auto window = Window();
    window->SetShowHelp(MControl::ButtonMaximize);
    // The window is shown before maximising, and the style is reattached after each state change
    // so that the button's switched state is refreshed.
    window->Show();
    window->MaximizeWindow();
    textured->AttachControl(window.get());
    auto* maximize
        = static_cast<MButton*>(Instance::Find(window.get())->GetStandardButton(Instance::SlotMaximize));
    ASSERT_NE(maximize, nullptr);
    EXPECT_TRUE(maximize->GetFlag(MButton::FlagSwitchable));
    EXPECT_TRUE(maximize->IsSwitched());
    window->RestoreWindow();
    textured->AttachControl(window.get());
    // The same button pointer is checked, since a refresh reuses the control.
    EXPECT_FALSE(maximize->IsSwitched());
}

TEST_F(CaptionInstance, DoubleClickOnTheCaption)
{
    auto window = Window();
    window->SetShowHelp(MControl::ButtonMaximize);
    window->Show();
    MControl panel(window.get(), MString("p"));
    panel.SetControlType(int32_t(Type::Panel));
    panel.SetCaption(MString("Panel"), 1);
    panel.SetCollapsable(true);
    panel.SetSize(MPoint(200, 100));
    textured->AttachControl(&panel);
    textured->AttachControl(window.get());

    const auto doubleClick = [](MControl* control) {
        MControl* caption = Instance::Find(control)->GetPanel();
        // Fires the caption panel's DoubleLeft click event at (5, 5), as a double click on the
        // caption would.
        caption->ClickEvents[MControl::DoubleLeft].Fire(MOnClickParams(caption, 5, 5));
    };
    // For a collapsable panel each double click toggles collapse; for the window it toggles
    // maximise.
    doubleClick(&panel);
    EXPECT_TRUE(panel.IsCollapsed());
    doubleClick(&panel);
    EXPECT_FALSE(panel.IsCollapsed());

    doubleClick(window.get());
    EXPECT_TRUE(window->IsMaximized());
    doubleClick(window.get());
    EXPECT_FALSE(window->IsMaximized());
    // Once the window is not resizable, a double click leaves it restored.
    window->SetResizable(false);
    doubleClick(window.get());
    EXPECT_FALSE(window->IsMaximized()) << "a window that may not be maximised stays";
}

TEST_F(CaptionInstance, CaptionTextColourAndPlacement)
{
    struct Case {
        const char* what;
        Type type;
        int32_t caption;
        MColor text;
        MColor painted;
        bool centred;
    };
    const MColor black(0, 0, 0, 255), white(255, 255, 255, 255);
    // The painted colour is only black or white: a text grey of 128 gives black and a grey of 129
    // gives white.
    const Case cases[] = {
        {"grey level 127 becomes black", Type::Window, 2, MColor(128, 128, 128, 255), black, false},
        {"grey level 128 becomes white", Type::Window, 2, MColor(129, 129, 129, 255), white, false},
        {"edit captions are centred", Type::Edit, 2, MColor(20, 20, 20, 255), black, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        textured->text = c.text;
        auto window = Window();
        MControl control(window.get(), MString("c"));
        control.SetControlType(int32_t(c.type));
        control.SetCaption(MString("Caption"), c.caption);
        control.SetSize(MPoint(200, 80));
        textured->AttachControl(&control);
        MControl* panel = Instance::Find(&control)->GetPanel();
        // Layout must run before painting so that the panel has its final rectangle.
        LayOut(panel);
        TextLog log;
        textured->PaintControl(&control, log);
        ASSERT_FALSE(log.texts.empty());
        // The caption is taken as the last text painted.
        const TextLog::Text& text = log.texts.back();
        EXPECT_EQ(text.text, "Caption");
        EXPECT_EQ(text.color, c.painted);
        // The panel's client rect moved by the panel's position gives the area in the control's
        // coordinates, and the top of the text rectangle must match it.
        MRect area = panel->GetClientRect();
        area.Offset(panel->GetPosition().x, panel->GetPosition().y);
        EXPECT_EQ(text.rect.y1, area.y1);
        // Centred text has equal margins on both sides within one pixel; otherwise the text starts
        // at the left edge of the area.
        if (c.centred) {
            EXPECT_GT(text.rect.x1, area.x1);
            EXPECT_NEAR(text.rect.x1 - area.x1, area.x2 - text.rect.x2, 1);
        } else {
            EXPECT_EQ(text.rect.x1, area.x1);
        }
    }
}

TEST_F(CaptionInstance, CaptionWidthCountsInThePanelsContentSize)
{
    auto window = Window();
    textured->AttachControl(window.get());
    MControl* panel = Instance::Find(window.get())->GetPanel();
    const int32_t narrow = panel->GetContentSize().x;
    window->SetCaption(MString("A much longer window title"), 2);
    // Read again after the title changes with no reattach, so the panel's content size tracks the
    // caption text.
    const int32_t wide = panel->GetContentSize().x;
    EXPECT_GT(narrow, 8 + 2 + 8);
    EXPECT_GT(wide, narrow);

    // The panel is a caption control: its minimal size bounds the window's.
    window->SetAutoDetectMinimalSize(true);
    // With auto-detect on, recomputing sizes makes the window's minimal width at least the panel's
    // content width.
    window->RecomputeSizes();
    EXPECT_GE(window->GetMinimalSize().x, wide);
}

} // namespace
