/*
 * Wraps the flat style with a call log. Each logged override appends a line made of the call name,
 * an optional number and the control's id, then returns the flat style's answer. Metrics come from
 * a table the test may edit, seeded from the flat style on construction. Check boxes, progress
 * bars and scroll bars are called back before the flat fill, while list, tree, tab and menu-bar
 * item paints only log their geometry, clip and draw state. Calls filters the log by prefix, and
 * recordCalls stops logging without clearing what is there.
 */
#include "tests/support/ui/RecordingStyle.h"

#include "controls/basic/MCheckBox.h"
#include "controls/basic/MProgressBar.h"
#include "controls/scrolling/MScrollBar.h"
#include "foundation/core/MNumeric.h"
#include "graphics/drawer/MDrawer.h"
#include "ui/control/MControl.h"

namespace test {

RecordingStyle::RecordingStyle()
{
    // The qualified call bypasses this class's own GetMetric, so seeding logs nothing; entries 24
    // and 25 become 3 and the rest 2.
    for (int32_t i = 0; i < 26; ++i)
        metrics[i] = FlatStyle::GetMetric(i);
    // Set to 6 so that a test can tell this entry from the surrounding 2s.
    metrics[7] = 6;
}

std::vector<std::string> RecordingStyle::Calls(const std::string& start) const
{
    std::vector<std::string> calls;
    // This is a plain prefix match in log order: "GetColor" selects "GetColor 1 ok" and also any
    // other line that begins with those letters.
    for (const std::string& line : log)
        if (line.starts_with(start))
            calls.push_back(line);
    return calls;
}

void RecordingStyle::Record(const std::string& call, int32_t argument, MControl* control)
{
    // With recording off, lines already logged are kept.
    if (!recordCalls)
        return;
    std::string line = call;
    // A negative argument means none, so GetDefaultSize logs "GetDefaultSize ok"; GetMetric passes
    // no control, so it logs "GetMetric 7" with no id.
    if (argument >= 0)
        line += " " + std::to_string(argument);
    if (control)
        line += " " + control->GetId().ToUTF8();
    log.push_back(line);
}

MFont* RecordingStyle::GetFont(MStdFont id, MControl* control, MDrawState state)
{
    Record("GetFont", int32_t(id), control);
    return FlatStyle::GetFont(id, control, state);
}

MAlphaMask* RecordingStyle::GetIcon(MStdIcon id, MControl* control, MDrawState state)
{
    Record("GetIcon", int32_t(id), control);
    // An icon handed in by the test takes precedence over the flat style's icon; the call is
    // logged either way.
    if (const auto found = icons.find(int32_t(id)); found != icons.end())
        return found->second;
    return FlatStyle::GetIcon(id, control, state);
}

MCursor* RecordingStyle::GetCursor(MStdCursor id, MControl* control, MDrawState state)
{
    Record("GetCursor", int32_t(id), control);
    return FlatStyle::GetCursor(id, control, state);
}

MColor RecordingStyle::GetColor(MStdColor kind, MControl* control, MDrawState state)
{
    Record("GetColor", int32_t(kind), control);
    return FlatStyle::GetColor(kind, control, state);
}

int32_t RecordingStyle::GetMetric(int32_t index)
{
    Record("GetMetric", index, nullptr);
    // Indices outside 0..25 give 0 rather than reading past the table; the flat style's 3 from
    // index 24 up holds only through the seeded entries.
    return index >= 0 && index < 26 ? metrics[index] : 0;
}

MPoint RecordingStyle::GetDefaultSize(MControl* control)
{
    Record("GetDefaultSize", -1, control);
    return FlatStyle::GetDefaultSize(control);
}

double RecordingStyle::GetTrackerPosition(MControl* control, int32_t position)
{
    const MRect client = control->GetClientRect();
    // The position runs linearly across the client width: with x1 2 and x2 102, position 52 gives
    // 0.5. A client one column wide or narrower gives 0.
    const int32_t last = client.x2 - client.x1;
    return last <= 0 ? 0.0 : double(position - client.x1) / double(last);
}

MRect RecordingStyle::GetTrackerValueButtonRect(MControl*) { return trackerTextRect; }

bool RecordingStyle::PaintControl(MControl* control, MDrawer& drawer)
{
    Record("PaintControl", -1, control);
    if (auto* box = dynamic_cast<MCheckBox*>(control)) {
        // The box's own image of the state, else the style's mark; a state outside 0..2 throws.
        const int32_t state = box->GetCheckState();
        // The returned image is not used.
        box->GetStateImage(state);
        Record(std::string(box->IsRadioButton() ? "PaintRadioButton " : "PaintCheckBox ")
                   + std::to_string(state),
               -1, control);
    } else if (auto* bar = dynamic_cast<MProgressBar*>(control)) {
        // The position is scaled to percent and rounded, so 0.424 logs "PaintProgressBar 42".
        Record("PaintProgressBar " + std::to_string(MRoundToInt(bar->GetPosition() * 100)), -1, control);
    } else if (auto* scrollBar = dynamic_cast<MScrollBar*>(control)) {
        // The thumb is placed with the test's arrow and minimum thumb lengths before the fill, so
        // a test can change those lengths and observe the result.
        scrollBar->ComputeThumb(scrollArrowLength, minimumThumbLength);
    }
    return FlatStyle::PaintControl(control, drawer);
}

void RecordingStyle::HandleScrollBarEvent(MControl* control, const MSystemEvent& event)
{
    // The cast presumes a scroll bar; mouse handling gets the same arrow length that PaintControl
    // uses to place the thumb.
    static_cast<MScrollBar*>(control)->HandleStyleMouse(scrollArrowLength, event);
}

MStdCursor RecordingStyle::GetScrollBarCursor(MControl* control, MPoint point, MCursor*&)
{
    return static_cast<MScrollBar*>(control)->GetStyleCursor(scrollArrowLength, point);
}

namespace {

std::string RectText(const MRect& r)
{
    // Inclusive corners, comma separated without spaces, e.g. "0,0,19,9".
    return std::to_string(r.x1) + "," + std::to_string(r.y1) + "," + std::to_string(r.x2) + ","
        + std::to_string(r.y2);
}

} // namespace

void RecordingStyle::PaintItemSelection(MControl* control, MDrawer& drawer, MRect rect, int32_t features,
                                        bool current)
{
    // The drawer's clip and draw-state byte are read at call time, so a test sees the clipping and
    // state the list painted the row under.
    Record("PaintItemSelection " + std::to_string(features) + " " + std::to_string(int(current)) + " "
               + RectText(rect) + " clip " + RectText(drawer.GetClipRect()) + " state "
               + std::to_string(drawer.GetDrawState().GetByte()),
           -1, control);
}

void RecordingStyle::PaintItemCheckBox(MControl* control, MDrawer& drawer, int32_t features, MRect rect)
{
    Record("PaintItemCheckBox " + std::to_string(features) + " " + RectText(rect) + " state "
               + std::to_string(drawer.GetDrawState().GetByte()),
           -1, control);
}

void RecordingStyle::PaintTreeLine(MControl* control, MDrawer&, int32_t x1, int32_t y1, int32_t x2,
                                   int32_t y2)
{
    // The endpoints are packed into a rectangle only for formatting; x2 may be less than x1.
    Record("PaintTreeLine " + RectText(MRect(x1, y1, x2, y2)), -1, control);
}

void RecordingStyle::PaintTreeExpander(MControl* control, MDrawer&, MRect rect, int32_t x, int32_t y,
                                       bool open)
{
    Record("PaintTreeExpander " + RectText(rect) + " " + std::to_string(x) + "," + std::to_string(y) + " "
               + std::to_string(int(open)),
           -1, control);
}

void RecordingStyle::PaintTabItem(MControl* control, MDrawer& drawer, MRect rect, bool selected)
{
    Record("PaintTabItem " + std::to_string(int(selected)) + " " + RectText(rect) + " clip "
               + RectText(drawer.GetClipRect()),
           -1, control);
}

void RecordingStyle::PaintMenuBarItem(MControl* control, MDrawer& drawer, MRect rect, bool selected, bool enabled)
{
    Record("PaintMenuBarItem " + std::to_string(int(selected)) + " " + std::to_string(int(enabled)) + " "
               + RectText(rect) + " clip " + RectText(drawer.GetClipRect()),
           -1, control);
}

} // namespace test
