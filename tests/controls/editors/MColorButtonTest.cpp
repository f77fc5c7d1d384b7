/*
 * Checks the colour button and its subclass that opens the colour editor as a modal window. The
 * shared fixture places one button with a given colour link, shows it and attaches a notification
 * counter, and it reads painting back as recorded drawer lines. For the select button, a modal
 * idle handler drives the open editor with keys and then answers it with a named button. It
 * records the window's caption, id, the live colour and the notification count before answering,
 * so the tests can compare the state during the modal run with the state after it.
 */
#include "controls/editors/MColorButton.h"

#include "controls/basic/MTracker.h"
#include "controls/editors/MColorEditor.h"
#include "foundation/xml/MXMLItem.h"
#include "platform/window/VirtualKeys.h"
#include "tests/controls/NotifyCounter.h"
#include "tests/controls/basic/BasicControlsTestSupport.h"
#include "tests/support/graphics/RecordingDrawer.h"
#include "ui/window/MModalAnswers.h"

#include <string>
#include <vector>

using namespace test;

namespace {

namespace pw = platform::window;

// Builds colour text in the same form the recording drawer writes, so expected paint lines can be
// assembled from colours.
std::string ColorText(MColor c) { return c.ToString().ToUTF8(); }

class ColorButtonTest : public BasicControlTest {
protected:
    // The button type is a template parameter so the select subclass uses the same placement. The
    // counter is attached after Show, so it sees only what happens after showing.
    template <typename Button = MColorButton>
    Button* Make(const MColorLink& color = MColorLink())
    {
        auto* button = Add<Button>(MPoint(20, 20), MPoint(60, 30), MString("color"), color);
        Show();
        notes = std::make_unique<NotifyCounter>(button);
        return button;
    }
    // A prefix test via rfind at position 0. Both prefixes are needed because a FillRectangle line
    // does not start with "Rectangle".
    std::vector<std::string> Shapes(MControl* button)
    {
        std::vector<std::string> shapes;
        for (const std::string& line : PaintRecorded(button))
            if (line.rfind("Rectangle", 0) == 0 || line.rfind("FillRectangle", 0) == 0)
                shapes.push_back(line);
        return shapes;
    }

    // Replaced by each Make, so it always watches the most recently made button.
    std::unique_ptr<NotifyCounter> notes;
};

TEST_F(ColorButtonTest, PaintsAFramedSwatchInTheShapeColoursAlpha)
{
    MColorButton* button = Make(MColorLink(MColor(0x12, 0x34, 0x56, 0)));
    const MColor shape = button->GetShapeColor();
    MRect outline = button->GetContentRect();
    // Expected frame is 4 pixels inside the content rect and the swatch 1 pixel inside the frame.
    // The fill takes the shape colour's alpha instead of the colour's own alpha of 0.
    outline.Deflate(4, 4);
    MRect inner = outline;
    inner.Deflate(1, 1);
    MColor fill(0x12, 0x34, 0x56, shape.a);
    const std::vector<std::string> shapes = Shapes(button);
    ASSERT_GE(shapes.size(), 2u);
    // The frame and the fill must be the last two rectangle calls, in that order; any earlier
    // background rectangles are ignored.
    EXPECT_EQ(shapes[shapes.size() - 2], "Rectangle " + Text(outline) + " " + ColorText(shape) + " 1");
    EXPECT_EQ(shapes.back(), "FillRectangle " + Text(inner) + " " + ColorText(fill) + " 1")
        << "a colour with alpha 0 still shows solid";
    EXPECT_EQ(button->GetContentSize(), MPoint(32, 16));
}

TEST_F(ColorButtonTest, SettingTheSameColourDoesNotRepaint)
{
    MColorButton* button = Make(MColorLink(MColor(1, 2, 3, 4)));
    // Clears pending invalidation so that any invalid area seen afterwards can only come from
    // SetColor.
    window->FlushInvalidRect();
    ASSERT_FALSE(window->HasInvalidRect());
    // All four channels equal means no invalidation, while a change in alpha alone (4 to 5) is
    // enough to invalidate.
    button->SetColor(MColorLink(MColor(1, 2, 3, 4)));
    EXPECT_FALSE(window->HasInvalidRect());
    button->SetColor(MColorLink(MColor(1, 2, 3, 5)));
    EXPECT_TRUE(window->HasInvalidRect());
    Deliver();
    EXPECT_EQ(notes->count, 0) << "setting a colour posts nothing";
}

TEST_F(ColorButtonTest, XmlColourAndState)
{
    MColorButton* button = Make();
    // Six hex digits give alpha 255; with eight digits the last pair is the alpha, here 0x10.
    for (const auto& [text, color] : {std::pair {"A0B0C0", MColor(0xA0, 0xB0, 0xC0, 255)},
                                      std::pair {"A0B0C010", MColor(0xA0, 0xB0, 0xC0, 0x10)}}) {
        MXMLItem item(MString("colorselectbutton"));
        item.SetAttribute(MString("color"), MString(text));
        button->LoadXmlAttributes(item);
        EXPECT_EQ(button->GetColor(), color) << text;
    }
    MXMLItem state(MString("state"));
    EXPECT_TRUE(button->SaveState(state));
    EXPECT_EQ(state.GetAttribute(MString("color")).ToUTF8(), "A0B0C010");
    EXPECT_FALSE(state.HasAttribute(MString("switched")));
    // Resets to a different colour first, so a successful LoadState is visible.
    button->SetColor(MColorLink(MColor(0, 0, 0, 0)));
    button->LoadState(state);
    EXPECT_EQ(button->GetColor(), MColor(0xA0, 0xB0, 0xC0, 0x10));
}

// The selection window answered by script: while it idles, the "Red" slider is
// stepped up twice by keys; then the window ends with the named button.
class ColorSelectButtonTest : public ColorButtonTest {
protected:
    ColorSelectButtonTest()
    {
        // Installed for the whole life of the fixture. The destructor removes it and clears queued
        // modal answers so that no later test inherits them.
        MSetModalIdleHandler([this](MControl* window) { OnIdle(window); });
    }
    ~ColorSelectButtonTest() override
    {
        MSetModalIdleHandler(nullptr);
        MClearModalAnswers();
    }
    void OnIdle(MControl* window)
    {
        // The idle window is expected to be the editor itself. A null endWith means the answer was
        // already given, so extra idle calls do nothing.
        auto* editor = dynamic_cast<MColorEditor*>(window);
        ASSERT_NE(editor, nullptr);
        if (!endWith)
            return;
        MTracker* red = editor->GetSlider(MColorEditor::Red);
        red->SetFocus();
        // steps is a member, so the two key steps run only once even if idle fires again before
        // the answer.
        for (; steps < 2; ++steps) {
            KeyDown(red, pw::VK_RIGHT);
            KeyUp(red, pw::VK_RIGHT);
            Deliver();
        }
        // Captured before answering because answering ends the modal window.
        title = window->GetCaption().ToUTF8();
        id = window->GetId().ToUTF8();
        live = button->GetColor();
        liveNotes = notes->count;
        // Ends the window through the button named by endWith. Clearing endWith keeps later idle
        // calls from answering a second time.
        AnswerClick("", endWith);
        endWith = nullptr;
    }
    void Open(const MColorLink& color, const char* end)
    {
        button = Make<MColorSelectButton>(color);
        // Must be set before the click, since the idle handler reads it while the modal window is
        // open.
        endWith = end;
        Click(button);
        Deliver();
    }

    MColorSelectButton* button = nullptr;
    const char* endWith = nullptr;
    int steps = 0;
    std::string title;
    std::string id;
    // Button colour and notification count as seen inside the modal run, before the answer.
    MColor live;
    int liveNotes = 0;
};

TEST_F(ColorSelectButtonTest, CancelRestoresTheOldColourAfterTheLiveOnes)
{
    // The colour is bound by pointer, so the test can check the owner's variable as well as the
    // button.
    MColor external(10, 20, 30, 255);
    Open(MColorLink(&external), "buttoncancel");
    EXPECT_EQ(title, "Select a color");
    EXPECT_EQ(id, "colorEditor");
    EXPECT_EQ(steps, 2);
    EXPECT_GT(live.r, 10) << "the button followed the editor live";
    EXPECT_EQ(live.g, 20);
    EXPECT_EQ(liveNotes, 2) << "one notification per live change";
    // After cancel, both the button and the bound variable are back at 10, 20, 30, even though two
    // live changes went through while the window was open.
    EXPECT_EQ(button->GetColor(), MColor(10, 20, 30, 255));
    EXPECT_EQ(external, MColor(10, 20, 30, 255));
    EXPECT_EQ(notes->count, 3) << "one more for the restored colour";
}

TEST_F(ColorSelectButtonTest, OkKeepsTheNewColourAndABoundColourFollowsEveryChange)
{
    MColor external(10, 20, 30, 255);
    Open(MColorLink(&external), "buttonok");
    EXPECT_EQ(steps, 2);
    // The button still points at the caller's variable after OK. That variable holds the last live
    // colour, and the count is the two live changes plus one more.
    EXPECT_EQ(button->GetColorPointer(), &external);
    EXPECT_GT(live.r, 10);
    EXPECT_EQ(button->GetColor(), live);
    EXPECT_EQ(external, live) << "the owner's colour holds the last live change";
    EXPECT_EQ(notes->count, 3);
}

} // namespace
