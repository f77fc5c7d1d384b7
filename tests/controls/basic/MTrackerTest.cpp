/*
 * Tests MTracker, a tracker over an integer value 0 … 1000 with an optional maximum value. Mouse,
 * wheel and key events are sent through the window at points given as fractions of a 101-pixel
 * track. The main test is a table: each case builds a fresh tracker with Make, sends its inputs
 * and delivers posted events. It then checks the value and maximum texts, the fine-drag and
 * position-drag flags, the notification count, any editor dialog opened through
 * ScriptedTextDialogs, the cursor and, for fine drags, where the pointer was put back. Expected
 * stepped texts come from Stepped, so no case hard-codes the value's step size.
 */
#include "controls/basic/MTracker.h"

#include "foundation/xml/MXMLItem.h"
#include "platform/window/VirtualKeys.h"
#include "tests/controls/NotifyCounter.h"
#include "tests/controls/basic/BasicControlsTestSupport.h"
#include "tests/controls/basic/ValueControlsTestSupport.h"
#include "tests/ui/control/ValueControlTestSupport.h"

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

using namespace test;

namespace {

namespace pw = platform::window;

// Short names for the modifier bits the input table combines.
constexpr uint8_t LB = MKeyModifiers::LeftButton;
constexpr uint8_t MB = MKeyModifiers::MiddleButton;
constexpr uint8_t RB = MKeyModifiers::RightButton;
constexpr uint8_t Ctrl = MKeyModifiers::Control;
constexpr uint8_t Alt = MKeyModifiers::Alt;
constexpr uint8_t Shift = MKeyModifiers::Shift;

// Where an input lands: a fraction of the track (off the text, 0 … 0.8), or on the value's text;
// dy moves it up (negative) or down from the row of the press.
struct At {
    double track = 0.25;
    bool onText = false;
    int32_t dy = 0;
};
// The track fraction is unused here, because Point puts every onText input at x1 + 90, inside the
// text column.
const At Text {0, true, 0};

struct Input {
    int32_t kind;
    At at;
    uint8_t modifiers = 0;
    int32_t key = 0; // key events
    int32_t wheel = 0; // wheel events: the delta
};

// The value's text after steps from 500 in a value of 0 … 1000, as the value itself steps.
std::string Stepped(int32_t start, std::initializer_list<int32_t> steps)
{
    // Uses the same range as the tracker's value, so a step count produces the same text the
    // tracker shows.
    std::unique_ptr<IntValue> value(MakeInt(start, 0, 1000));
    for (int32_t s : steps)
        value->Step(s);
    return value->GetText().ToUTF8();
}

int32_t WheelSteps(int32_t delta)
{
    // Converts a raw wheel delta into steps the same way the sent event does.
    return MSystemEvent::Wheel(MSystemEvent::MouseWheel, MPoint(), 0, delta).GetWheelSteps();
}

// A tracker with a client area 101 pixels wide (positions 0 … 1 over x1 … x1 + 100) over a value
// 0 … 1000 at 500 (its default), with a maximum value at 800 when asked; the value's text stands in
// the right 20 columns.
class MTrackerTest : public BasicControlTest {
protected:
    MTracker* Make(bool maximum)
    {
        tracker
            = Add<MTracker>(MPoint(40, 30), MPoint(120, 24), MString("tracker"), MakeInt(500, 0, 1000), true);
        if (maximum)
            tracker->SetMaxValue(MakeInt(800, 0, 1000), true);
        Show();
        // The outer width minus the client width; adding it back makes the client area exactly 101
        // pixels wide for any border.
        const int32_t border = tracker->GetWidth() - tracker->GetClientRect().GetWidth();
        PlaceOverlayAt(tracker, MPoint(40, 30), MPoint(101 + border, 24));
        client = tracker->GetClientRect();
        // The text occupies client columns 81 to x2, so track fractions up to 0.8 stay off the
        // text and x1 + 90 lands on it.
        style->trackerTextRect = MRect(client.x1 + 81, client.y1, client.x2, client.y2);
        tracker->SetFocus();
        notes = std::make_unique<NotifyCounter>(tracker);
        return tracker;
    }
    MPoint Point(const At& at) const
    {
        // Rounds to the nearest pixel: 0.25 gives x1 + 25, which is the value 250 the first case
        // expects.
        const int32_t x = at.onText ? client.x1 + 90 : client.x1 + int32_t(at.track * 100 + 0.5);
        return MPoint(x, client.y1 + 10 + at.dy);
    }
    void Send(const Input& in)
    {
        const MPoint p = tracker->ControlToWindow(Point(in.at));
        if (in.kind == MSystemEvent::KeyDown || in.kind == MSystemEvent::KeyUp)
            window->DispatchSystemEvent(MSystemEvent::Key(in.kind, p, in.modifiers, in.key));
        else if (in.kind == MSystemEvent::MouseWheel)
            window->DispatchSystemEvent(MSystemEvent::Wheel(in.kind, p, in.modifiers, in.wheel));
        else
            window->DispatchSystemEvent(MSystemEvent(in.kind, p, in.modifiers));
    }
    std::string MaxText() const
    {
        // Empty without a maximum value, matching the table's "".
        return tracker->GetMaxValue() ? tracker->GetMaxValue()->GetText().ToUTF8() : "";
    }

    MTracker* tracker = nullptr;
    MRect client;
    std::unique_ptr<NotifyCounter> notes;
};

TEST_F(MTrackerTest, InputTable)
{
    using E = MSystemEvent;
    // 8 pixels above the press row. The fine-drag cases expect this to step by +8, and down3 to
    // step by -3.
    const At up8 {0.25, false, -8};
    const At down3 {0.25, false, 3};
    // The editor cases end at 700 because the scripted dialog answers 700. The
    // End-then-right-press case counts two notifications: one for 1000 and one for the reset to
    // 500.
    const struct Case {
        const char* name;
        bool maximum;
        std::vector<Input> inputs;
        std::string value;
        std::string max; // "" without a maximum value
        bool fine;
        bool position;
        int32_t notifications;
        std::string dialog; // the text editor's title, "" when none opened
        std::optional<MStdCursor> cursor = std::nullopt; // at the last input's point
    } cases[] = {
        // clang-format off
        {"left press sets the value under the pointer", false, {{E::LeftDown, {0.25}, LB}}, "250", "", false, true,
         1, "", MStdCursor::Arrow},
        {"left drag follows the pointer", false, {{E::LeftDown, {0.25}, LB}, {E::MouseMove, {0.6}, LB}}, "600", "",
         false, true, 2, ""},
        {"left release ends the position drag", false, {{E::LeftDown, {0.25}, LB}, {E::LeftUp, {0.25}}}, "250", "",
         false, false, 1, ""},
        {"a press on the text waits for the release", false, {{E::LeftDown, Text, LB}}, "500", "", false, false, 0, "",
         MStdCursor::Link},
        {"the release on the text edits the value", false, {{E::LeftDown, Text, LB}, {E::LeftUp, Text}}, "700", "",
         false, false, 1, "Enter new value"},
        {"Shift-click off the text edits the value", false,
         {{E::LeftDown, {0.25}, LB | Shift}, {E::LeftUp, {0.25}, Shift}}, "700", "", false, false, 1,
         "Enter new value"},
        {"left double click edits the value", false, {{E::LeftDoubleClick, {0.25}, LB}}, "700", "", false, false, 1,
         "Enter new value"},
        {"a release whose press was not delivered here does nothing", false, {{E::LeftUp, Text, Shift}}, "500", "",
         false, false, 0, ""},
        {"right press without a maximum value resets to the default", false,
         {{E::KeyDown, {}, 0, pw::VK_END}, {E::RightDown, {0.25}, RB}}, "500", "", false, false, 2, ""},
        {"right press with a maximum value sets the top limit", true, {{E::RightDown, {0.7}, RB}}, "500", "700", false,
         true, 1, ""},
        {"right drag moves the top limit", true, {{E::RightDown, {0.7}, RB}, {E::MouseMove, {0.75}, RB}}, "500", "750",
         false, true, 2, ""},
        {"right release on the text edits the top limit", true, {{E::RightDown, Text, RB}, {E::RightUp, Text}}, "500",
         "700", false, false, 1, "Enter new maximum value"},
        {"right double click without a maximum value does nothing", false, {{E::RightDoubleClick, {0.25}, RB}}, "500",
         "", false, false, 0, ""},
        {"right double click edits the top limit", true, {{E::RightDoubleClick, {0.25}, RB}}, "500", "700", false,
         false, 1, "Enter new maximum value"},
        {"middle drag steps by the vertical distance", false, {{E::MiddleDown, {0.25}, MB}, {E::MouseMove, up8, MB}},
         Stepped(500, {8}), "", true, false, 1, "", MStdCursor::Hollow},
        {"middle release ends the fine drag", false,
         {{E::MiddleDown, {0.25}, MB}, {E::MouseMove, up8, MB}, {E::MiddleUp, up8}}, Stepped(500, {8}), "", false,
         false, 1, ""},
        {"Ctrl left drag steps from the anchor each move", false,
         {{E::LeftDown, {0.25}, LB | Ctrl}, {E::MouseMove, up8, LB | Ctrl}, {E::MouseMove, down3, LB | Ctrl}},
         Stepped(500, {8, -3}), "", true, false, 2, ""},
        {"Ctrl right drag without a maximum value ends with its release", false,
         {{E::RightDown, {0.25}, RB | Ctrl}, {E::MouseMove, up8, RB | Ctrl}, {E::RightUp, up8, Ctrl}},
         Stepped(500, {8}), "", false, false, 1, ""},
        {"Alt fine drag moves the top limit", true, {{E::MiddleDown, {0.25}, MB | Alt}, {E::MouseMove, up8, MB | Alt}},
         "500", Stepped(800, {8}), true, false, 1, ""},
        {"Alt without a maximum value works on the value", false,
         {{E::MiddleDown, {0.25}, MB | Alt}, {E::MouseMove, up8, MB | Alt}}, Stepped(500, {8}), "", true, false, 1,
         ""},
        {"wheel", false, {{E::MouseWheel, {0.25}, 0, 0, 240}}, Stepped(500, {WheelSteps(240)}), "", false, false, 1,
         ""},
        {"Alt wheel moves the top limit", true, {{E::MouseWheel, {0.25}, Alt, 0, -240}}, "500",
         Stepped(800, {WheelSteps(-240)}), false, false, 1, ""},
        {"Home", false, {{E::KeyDown, {}, 0, pw::VK_HOME}}, "0", "", false, false, 1, ""},
        {"End", false, {{E::KeyDown, {}, 0, pw::VK_END}}, "1000", "", false, false, 1, ""},
        {"Alt End moves the top limit", true, {{E::KeyDown, {}, Alt, pw::VK_END}}, "500", "1000", false, false, 1, ""},
        {"Up steps ten increments", false, {{E::KeyDown, {}, 0, pw::VK_UP}}, Stepped(500, {10}), "", false, false, 1, ""},
        {"Ctrl+Up steps one", false, {{E::KeyDown, {}, Ctrl, pw::VK_UP}}, Stepped(500, {1}), "", false, false, 1, ""},
        {"Right steps up like Up", false, {{E::KeyDown, {}, 0, pw::VK_RIGHT}}, Stepped(500, {10}), "", false, false, 1, ""},
        {"Left steps down like Down", false, {{E::KeyDown, {}, 0, pw::VK_LEFT}}, Stepped(500, {-10}), "", false, false, 1,
         ""},
        {"Ctrl+Down steps one down", false, {{E::KeyDown, {}, Ctrl, pw::VK_DOWN}}, Stepped(500, {-1}), "", false, false, 1,
         ""},
        {"Esc restores the start position and the drag goes on", false,
         {{E::LeftDown, {0.25}, LB}, {E::KeyDown, {}, 0, pw::VK_ESCAPE}, {E::MouseMove, {0.6}, LB}}, "600", "", false,
         true, 3, ""},
        {"Backspace restores during a fine drag", false,
         {{E::MiddleDown, {0.25}, MB}, {E::MouseMove, up8, MB}, {E::KeyDown, {}, 0, pw::VK_BACK}}, "500", "", true,
         false, 2, ""},
        {"Alt Esc restores the top limit", true,
         {{E::MiddleDown, {0.25}, MB | Alt}, {E::MouseMove, up8, MB | Alt}, {E::KeyDown, {}, Alt, pw::VK_ESCAPE}}, "500",
         "800", true, false, 2, ""},
        {"Esc without a drag changes nothing", false, {{E::KeyDown, {}, 0, pw::VK_ESCAPE}}, "500", "", false, false, 0, ""},
        // clang-format on
    };
    // A fresh dialog script per case, so requests from one case never count in another.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedTextDialogs dialogs;
        dialogs.answer = "700";
        Make(c.maximum);
        for (const Input& in : c.inputs)
            Send(in);
        // Flushes posted notifications before they are counted.
        Deliver();
        EXPECT_EQ(tracker->GetValue()->GetText().ToUTF8(), c.value);
        EXPECT_EQ(MaxText(), c.max);
        EXPECT_EQ(tracker->GetFlag(MTracker::FlagFineDrag), c.fine);
        EXPECT_EQ(tracker->GetFlag(MTracker::FlagPositionDrag), c.position);
        EXPECT_EQ(notes->count, c.notifications);
        if (c.dialog.empty()) {
            EXPECT_TRUE(dialogs.requests.empty());
        } else {
            ASSERT_EQ(dialogs.requests.size(), 1u);
            EXPECT_EQ(dialogs.requests[0].title, Translated(c.dialog));
        }
        if (c.cursor) {
            MCursor* cursor = nullptr;
            EXPECT_EQ(tracker->GetCursor(Point(c.inputs.back().at), cursor), *c.cursor);
        }
        if (c.fine) {
            // A fine drag puts the screen pointer back at the press point, so it is compared with
            // the first input's point in screen coordinates.
            EXPECT_EQ(system->GetScreenCursorPos(), tracker->ControlToScreen(Point(c.inputs.front().at)))
                << "the pointer is back at the anchor";
        }
        // The counter is released before the tracker it watches is deleted.
        notes.reset();
        delete tracker;
    }
}

TEST_F(MTrackerTest, WithoutTextEditingTheTextIsTrackToo)
{
    ScriptedTextDialogs dialogs;
    dialogs.answer = "700";
    Make(false);
    tracker->SetFlag(MControlValue::FlagTextEdit, false);
    Send({MSystemEvent::LeftDown, Text, LB});
    // With text editing off, x1 + 90 is only a track position: 90 of 100 pixels gives 900.
    EXPECT_EQ(tracker->GetValue()->GetText().ToUTF8(), "900") << "the text's column sets the position";
    Send({MSystemEvent::LeftUp, Text});
    Send({MSystemEvent::LeftDoubleClick, {0.3}, LB});
    EXPECT_EQ(tracker->GetValue()->GetText().ToUTF8(), "300") << "a double click presses again";
    EXPECT_TRUE(dialogs.requests.empty());
    MCursor* cursor = nullptr;
    // Releases the double click's press before the cursor is checked over the text.
    Send({MSystemEvent::LeftUp, {0.3}});
    EXPECT_NE(tracker->GetCursor(Point(Text), cursor), MStdCursor::Link);
}

TEST_F(MTrackerTest, DocumentationRows)
{
    // Text editing adds rows: a plain tracker has 6 rows with it and 5 without, and an interval
    // tracker has 7 with it and 5 without.
    const struct {
        bool maximum;
        bool textEdit;
        const char* name;
        size_t rows;
        const char* textRow; // the row that only text editing adds, or none
    } cases[] = {
        {false, true, "Tracker", 6,
         "<control>Shift + left mouse button or double-click</control> lets you edit the value as text."},
        {false, false, "Tracker", 5, nullptr},
        {true, true, "Interval tracker", 7,
         "<control>Shift + right mouse button or double-click</control> lets you edit the top value as "
         "text."},
        {true, false, "Interval tracker", 5, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.textEdit ? " with" : " without") + " text editing");
        Make(c.maximum);
        tracker->SetFlag(MControlValue::FlagTextEdit, c.textEdit);
        EXPECT_TRUE(tracker->HasUsageHelp());
        MXMLItem doc(MString("doc"));
        const std::vector<std::string> rows = ValueControlDocRows(tracker, doc);
        EXPECT_EQ(doc.GetAttribute(MString("controlname")).ToUTF8(), c.name);
        EXPECT_EQ(doc.GetAttribute(MString("control")).ToUTF8().rfind("Tracker (also known an slider)", 0),
                  0u);
        ASSERT_EQ(rows.size(), c.rows);
        EXPECT_EQ(rows[0].rfind("<control>Click/drag using left mouse button</control> to change the", 0),
                  0u);
        if (c.textRow) {
            EXPECT_NE(std::find(rows.begin(), rows.end(), c.textRow), rows.end());
        }
        if (c.maximum) {
            // The last row of an interval tracker explains the Alt key that moves the top limit.
            EXPECT_NE(rows.back().find("Hold <control>Alt key</control>"), std::string::npos) << rows.back();
        }
        notes.reset();
        delete tracker;
    }
}

} // namespace
