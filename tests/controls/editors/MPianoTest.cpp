/*
 * Checks the piano keyboard control: layout with a horizontal scroll bar, key hit testing in the
 * upper and lower bands, clicks, selected-key arrays, wheel and offset scrolling, centring the
 * current key, octave labels and key painting. The fixture uses a subclass with fixed style
 * colours so painted gradient colours are predictable, sets the scroll bar height to 12 and places
 * a 440 by 84 piano. Two counters watch the generic notification and the piano's own change event
 * separately, so a test can tell a changed current key apart from a click that changed nothing.
 */
#include "controls/editors/MPiano.h"

#include "controls/scrolling/MScrollBar.h"
#include "foundation/xml/MXMLItem.h"
#include "tests/controls/NotifyCounter.h"
#include "tests/support/ui/ControlWindowTest.h"
#include "tests/ui/control/ControlTestSupport.h"

#include <gmock/gmock.h>

using namespace test;
using testing::ElementsAre;

namespace {

// A piano whose style colours are plain: shape opaque grey, red (200, 0, 0), blue (0, 0, 100).
class PlainColorPiano : public MPiano {
public:
    using MPiano::MPiano;
    // Red and Blue get fixed values; every other colour kind comes back as opaque grey 128.
    MColor GetOwnColor(MStdColor kind) override
    {
        switch (kind) {
        case MStdColor::Red:
            return MColor(200, 0, 0, 255);
        case MStdColor::Blue:
            return MColor(0, 0, 100, 255);
        default:
            return MColor(128, 128, 128, 255);
        }
    }
};

// Counts the piano's change events once delivered.
class ChangeCounter : public MEventTarget {
public:
    // Registers on construction; keeps the last sender so a test can check that the piano itself
    // sent the event.
    explicit ChangeCounter(MPiano* piano) { piano->ChangeEvent.AddHandler(this, &ChangeCounter::OnChange); }
    bool OnChange(MOnNotifyParams* params)
    {
        ++count;
        sender = params->sender;
        return true;
    }
    int32_t count = 0;
    MObject* sender = nullptr;
};

// A piano of 440 pixels (four octaves of 110 in view) with a 12-pixel scroll
// bar under keys of 56 rows and the 14-row label band: the upper band ends
// at row 37, the keys at row 56.
class MPianoTest : public ControlWindowTest {
protected:
    // Row 10 lies in the upper band (rows 0 to 37), where black keys reach; row 50 lies in the
    // lower band (38 to 56).
    static constexpr int32_t UpperRow = 10, LowerRow = 50;

    MPianoTest() : window(MakeWindow("w", MPoint(600, 200)))
    {
        // Must be set before the piano is made, so that its scroll bar comes out 12 pixels high.
        style->minimalSizes[int32_t(MControlType::HScrollBar)] = MPoint(0, 12);
        piano = new PlainColorPiano(window.get(), MString("piano"));
        piano->SetOverlayControl(true);
        PlaceAt(piano, MPoint(0, 0), MPoint(440, 84));
        ShowWindow(window.get());
        notify = std::make_unique<NotifyCounter>(piano);
        changes = std::make_unique<ChangeCounter>(piano);
    }
    void Wheel(int32_t delta)
    {
        // Wheel at (100, UpperRow) converted to window coordinates; in the tests, each 120 of
        // delta moves the offset by 20.
        piano->DispatchSystemEvent(MSystemEvent::Wheel(
            MSystemEvent::MouseWheel, piano->ControlToWindow(MPoint(100, UpperRow)), 0, delta));
    }
    std::vector<std::string> Gradients(const std::string& rect)
    {
        std::vector<std::string> found;
        for (const std::string& call : PaintRecorded(piano))
            if (call.rfind("FillRectangleGradient " + rect + " ", 0) == 0)
                found.push_back(call.substr(call.find(')') + 2));
        return found;
    }

    std::unique_ptr<MControl> window;
    MPiano* piano = nullptr;
    std::unique_ptr<NotifyCounter> notify;
    std::unique_ptr<ChangeCounter> changes;
};

TEST_F(MPianoTest, GeometryLeavesRoomForTheBarAndTheLabels)
{
    EXPECT_EQ(piano->GetClientRect(), MRect(0, 0, 439, 69));
    EXPECT_EQ(piano->GetScrollBar()->GetHeight(), 12);
    // 1100 is ten octaves of 110 pixels. When scrollable, the content width is 1; otherwise it is
    // the whole keyboard.
    EXPECT_EQ(piano->GetScrollBar()->GetMaximum(), 1100);
    EXPECT_EQ(piano->GetScrollBar()->GetPageSize(), 440);
    EXPECT_EQ(piano->GetContentSize(), MPoint(1, 56));
    piano->SetScrollable(false);
    EXPECT_EQ(piano->GetContentSize(), MPoint(1100, 56));
    EXPECT_EQ(piano->GetGrowAxes(), 1);
}

TEST_F(MPianoTest, HitTestComparesWithEachKeysRightEdgeInBothBands)
{
    struct Case {
        int32_t x, y, key;
    };
    // x -5 still maps to key 0; rows -1 and 57 miss, giving -1. At x 14, row 38 is already the
    // lower part of key 1, while at x 12 it is still key 0.
    std::vector<Case> cases = {
        {-5, UpperRow, 0}, {-5, LowerRow, 0}, {0, -1, -1}, {0, 57, -1}, {0, 56, 0},
        {0, 37, 0},        {14, 38, 1},       {14, 37, 1}, {8, 37, 0},  {12, 38, 0},
    };
    // Right edges of the twelve keys within an octave, per band. A key covers [previous right
    // edge, its right edge), so the edge pixel belongs to the next key: key 1 upper is 9..18.
    const int32_t upper[] = {9, 19, 28, 38, 46, 55, 65, 73, 83, 91, 101, 109};
    const int32_t lower[] = {13, 15, 29, 31, 46, 61, 63, 77, 79, 92, 94, 109};
    for (int32_t octave : {0, 2}) {
        // Octaves 0 and 2 are checked; octave 2 starts at 220, with key 24.
        int32_t left = octave * 110, leftLower = octave * 110;
        for (int32_t k = 0; k < 12; ++k) {
            const int32_t key = octave * 12 + k;
            const int32_t right = octave * 110 + upper[k], rightLower = octave * 110 + lower[k];
            cases.push_back({left, UpperRow, key});
            cases.push_back({right - 1, UpperRow, key});
            cases.push_back({right, UpperRow, key + 1});
            cases.push_back({leftLower, LowerRow, key});
            cases.push_back({rightLower - 1, LowerRow, key});
            cases.push_back({rightLower, LowerRow, key + 1});
            left = right;
            leftLower = rightLower;
        }
    }
    for (const Case& c : cases)
        EXPECT_EQ(piano->GetKeyAt(c.x, c.y), c.key) << c.x << "," << c.y;

    // Right of the last octave there is no key.
    piano->SetScrollOffset(1000);
    const int32_t offset = piano->GetScrollOffset();
    // Offset 1000 is clamped to 661 here. Key 119 is the last of 120, and content x 1099 hits no
    // key in either band.
    EXPECT_EQ(offset, 661);
    EXPECT_EQ(piano->GetKeyAt(1098 - offset, UpperRow), 119);
    EXPECT_EQ(piano->GetKeyAt(1099 - offset, UpperRow), -1);
    EXPECT_EQ(piano->GetKeyAt(1099 - offset, LowerRow), -1);
}

TEST_F(MPianoTest, ClicksMakeTheCurrentKeyAndAlwaysPostTheChangeEvent)
{
    Pump();
    // Clears the dirty area so that IsDirty reflects the click alone.
    piano->ClearDirtyRect();
    piano->ClickAt(5, UpperRow);
    EXPECT_FALSE(piano->IsDirty()) << "no repaint";
    Deliver();
    EXPECT_EQ(notify->count, 0) << "key 0 is current already";
    EXPECT_EQ(changes->count, 1);
    EXPECT_EQ(changes->sender, piano);

    // x 15 is past key 0's upper edge at 9, so key 1 becomes current, which repaints and notifies.
    piano->ClickAt(15, UpperRow);
    EXPECT_TRUE(piano->IsDirty());
    Deliver();
    EXPECT_EQ(piano->GetCurrentKey(), 1);
    EXPECT_EQ(notify->count, 1);
    EXPECT_EQ(changes->count, 2);

    // Beyond the keys: nothing changes, the change event still comes.
    piano->SetScrollOffset(1000);
    // The right end of the view is past the last key, so the current key stays 1 but the change
    // event still comes.
    Press(piano, MPoint(439, UpperRow));
    Deliver();
    EXPECT_EQ(piano->GetCurrentKey(), 1);
    EXPECT_EQ(notify->count, 1);
    EXPECT_EQ(changes->count, 3);
}

TEST_F(MPianoTest, ASelectedKeysArrayFlipsAndAlwaysNotifies)
{
    uint8_t shortArray[119] = {};
    // Arrays shorter than 120 keys are refused, and no array is kept.
    EXPECT_FALSE(piano->SetSelectedKeys(shortArray, 119, false));
    EXPECT_EQ(piano->GetSelectedKeys(), nullptr);

    auto* keys = new uint8_t[120]();
    keys[2] = 7;
    ASSERT_TRUE(piano->SetSelectedKeys(keys, 120, true));
    // x 25 upper is key 2 (19..27). The initial 7 counts as set and flips to 0, then to 1 and back
    // to 0. With an array, the current key stays 0, yet each press notifies.
    for (uint8_t expected : {0, 1, 0}) {
        Press(piano, MPoint(25, UpperRow));
        EXPECT_EQ(keys[2], expected);
    }
    Deliver();
    EXPECT_EQ(notify->count, 3);
    EXPECT_EQ(changes->count, 3);
    EXPECT_EQ(piano->GetCurrentKey(), 0);
}

TEST_F(MPianoTest, WheelAndOffsetsScrollWithinTheKeyboard)
{
    // At offset 0 a negative wheel stays at 0; 120 moves to 20, 240 moves 40 more, and -120 goes
    // back 20.
    Wheel(-120);
    EXPECT_EQ(piano->GetScrollOffset(), 0);
    Wheel(120);
    EXPECT_EQ(piano->GetScrollOffset(), 20);
    Wheel(240);
    EXPECT_EQ(piano->GetScrollOffset(), 60);
    Wheel(-120);
    EXPECT_EQ(piano->GetScrollOffset(), 40);

    piano->SetScrollable(false);
    EXPECT_FALSE(piano->GetScrollBar()->IsVisible());
    struct Case {
        int32_t wanted, offset;
    };
    // Without the bar, offsets are clamped to 0..660 (1100 minus 440), and the wheel at 660 stays
    // there.
    for (const Case& c : {Case {-50, 0}, Case {300, 300}, Case {660, 660}, Case {5000, 660}}) {
        piano->SetScrollOffset(c.wanted);
        EXPECT_EQ(piano->GetScrollOffset(), c.offset) << c.wanted;
    }
    Wheel(120);
    EXPECT_EQ(piano->GetScrollOffset(), 660);
}

TEST_F(MPianoTest, TheCurrentKeyIsCentredOnlyWhenOutOfView)
{
    piano->SetCurrentKey(MValueBinding<int32_t>(60));
    // Key 60 opens octave 5 at 550; it is centred by subtracting half the 440 view.
    EXPECT_EQ(piano->GetScrollOffset(), 550 - 220);
    piano->SetCurrentKey(MValueBinding<int32_t>(62));
    // Key 62 is already in view at 330, so the offset stays. Key 5 would need a negative offset,
    // which is clamped to 0.
    EXPECT_EQ(piano->GetScrollOffset(), 330);
    piano->SetCurrentKey(MValueBinding<int32_t>(5));
    EXPECT_EQ(piano->GetScrollOffset(), 0);
    Deliver();
    EXPECT_EQ(notify->count, 0);

    int32_t owners = 100;
    // Bound by pointer: a press writes the new current key into the caller's variable.
    piano->SetCurrentKey(MValueBinding<int32_t>(&owners));
    EXPECT_EQ(piano->GetCurrentKey(), 100);
    Press(piano, MPoint(5, UpperRow));
    EXPECT_NE(owners, 100);
}

TEST_F(MPianoTest, OctaveLabelsRunFromMinusTwo)
{
    std::vector<std::string> labels;
    for (const std::string& call : PaintRecorded(piano))
        if (call.rfind("AlignedTextOut", 0) == 0) {
            const std::string text = call.substr(call.find(')') + 2);
            const std::string label = text.substr(0, text.find(' '));
            // A label can be drawn by several calls in a row; repeats are collapsed, leaving ten
            // octave labels.
            if (labels.empty() || labels.back() != label)
                labels.push_back(label);
        }
    EXPECT_THAT(labels, ElementsAre("-2", "-1", "0", "1", "2", "3", "4", "5", "6", "7"));
}

TEST_F(MPianoTest, KeysPaintTheirStateInTwoGradients)
{
    // Upper band from the brightened colour to the colour, lower band on to the darkened one.
    EXPECT_THAT(Gradients("(0,0,9,37)"), ElementsAre("DC0000FF C80000FF 2 1")) << "current C";
    EXPECT_THAT(Gradients("(0,38,13,56)"), ElementsAre("C80000FF A00000FF 2 1"));
    EXPECT_THAT(Gradients("(20,0,28,37)"), ElementsAre("FFFFFFFF F0F0F0FF 2 1")) << "plain white D";
    EXPECT_THAT(Gradients("(16,38,29,56)"), ElementsAre("F0F0F0FF C8C8C8FF 2 1"));
    EXPECT_THAT(Gradients("(10,0,19,37)"), ElementsAre("282828FF 141414FF 2 1")) << "plain black C sharp";
    EXPECT_THAT(Gradients("(14,38,15,56)"), ElementsAre("141414FF 000000FF 2 1"));
    // E leaves a gap before F.
    EXPECT_THAT(Gradients("(39,0,45,37)"), ElementsAre("FFFFFFFF F0F0F0FF 2 1"));

    auto* selected = new uint8_t[120]();
    auto* marked = new uint8_t[120]();
    selected[3] = 1;
    marked[1] = 1;
    marked[3] = 1;
    // Key 3 is both selected and marked and paints in the selected colour. With an array set, key
    // 0 no longer paints as the current key.
    ASSERT_TRUE(piano->SetSelectedKeys(selected, 120, true));
    ASSERT_TRUE(piano->SetMarkedKeys(marked, 120, true));
    Move(piano, MPoint(25, UpperRow));
    EXPECT_EQ(piano->GetHoveredKey(), 2);

    EXPECT_THAT(Gradients("(0,0,9,37)"), ElementsAre("FFFFFFFF F0F0F0FF 2 1")) << "not selected in the array";
    EXPECT_THAT(Gradients("(29,0,38,37)"), ElementsAre("B40000FF A00000FF 2 1")) << "selected black D sharp";
    EXPECT_THAT(Gradients("(30,38,31,56)"), ElementsAre("A00000FF 000000FF 2 1"));
    EXPECT_THAT(Gradients("(10,0,19,37)"), ElementsAre("000064FF 000050FF 2 1")) << "marked C sharp";
    EXPECT_THAT(Gradients("(14,38,15,56)"), ElementsAre("000050FF 000028FF 2 1"));
    EXPECT_THAT(Gradients("(20,0,28,37)"), ElementsAre("FFFFFFFF FFFFFFFF 2 1")) << "hovered D";
    EXPECT_THAT(Gradients("(16,38,29,56)"), ElementsAre("FFFFFFFF D7D7D7FF 2 1"));

    // Leaving the control clears the hovered key.
    piano->DispatchSystemEvent(MSystemEvent(MSystemEvent::MouseLeave));
    EXPECT_EQ(piano->GetHoveredKey(), -1);
}

TEST_F(MPianoTest, DocumentsItself)
{
    MXMLItem doc(MString("doc"));
    // Fills the doc item; the controlname attribute is checked against the translated "Piano".
    piano->GenerateDoc(doc);
    EXPECT_TRUE(piano->HasUsageHelp());
    EXPECT_EQ(doc.GetAttribute(MString("controlname")).ToUTF8(), Translated("Piano"));
}

} // namespace
