#pragma once

#include "tests/support/ui/FlatStyle.h"

#include <map>
#include <string>
#include <vector>

namespace test {

// The flat style with a log of the style calls the standard controls make
// ("GetColor 1 ok", "GetMetric 7", "PaintControl ok", "GetCursor 4 ok"; the
// control's id last) and a table of metrics the test may change (the flat
// style's numbers, with "labelspace" 6 so that it stands out). It calls back
// into the controls whose look is the style's, as a real style does: check
// boxes ("PaintCheckBox 1 box", "PaintRadioButton 0 box": the state), progress
// bars ("PaintProgressBar 42 bar": the position in percent) and scroll bars
// (the thumb placed with a fixed arrow length and minimum thumb length, the
// mouse and the cursor handed back with that arrow length).
class RecordingStyle : public FlatStyle {
public:
    RecordingStyle();

    std::vector<std::string> log;
    bool recordCalls = true;
    int32_t metrics[26] = {};
    int32_t scrollArrowLength = 10;
    int32_t minimumThumbLength = 8;
    // Trackers: the position under x runs linearly over the client width (0 at
    // its first column, 1 at its last), and the value's text stands in this rectangle.
    MRect trackerTextRect = MRect(0, 0, 19, 9);
    // Icons the test hands out instead of the flat style's (none by default).
    std::map<int32_t, MAlphaMask*> icons;

    // The logged lines that start with the text.
    std::vector<std::string> Calls(const std::string& start) const;

    MFont* GetFont(MStdFont id, MControl* control, MDrawState state) override;
    MAlphaMask* GetIcon(MStdIcon id, MControl* control, MDrawState state) override;
    MCursor* GetCursor(MStdCursor id, MControl* control, MDrawState state) override;
    MColor GetColor(MStdColor kind, MControl* control, MDrawState state) override;
    int32_t GetMetric(int32_t index) override;
    MPoint GetDefaultSize(MControl* control) override;
    bool PaintControl(MControl* control, MDrawer& drawer) override;
    double GetTrackerPosition(MControl* control, int32_t position) override;
    MRect GetTrackerValueButtonRect(MControl* control) override;
    void HandleScrollBarEvent(MControl* control, const MSystemEvent& event) override;
    MStdCursor GetScrollBarCursor(MControl* control, MPoint point, MCursor*& cursor) override;
    // List rows: "PaintItemSelection <features> <current> <rect> clip <clip> state <draw state> <id>" and
    // "PaintItemCheckBox <features> <rect> state <draw state> <id>", rectangles as "x1,y1,x2,y2".
    void PaintItemSelection(MControl* control, MDrawer& drawer, MRect rect, int32_t features,
                            bool current) override;
    void PaintItemCheckBox(MControl* control, MDrawer& drawer, int32_t features, MRect rect) override;
    // Trees: "PaintTreeLine x1,y1,x2,y2 <id>" and "PaintTreeExpander <box> <x>,<y> <open> <id>".
    void PaintTreeLine(MControl* control, MDrawer& drawer, int32_t x1, int32_t y1, int32_t x2,
                       int32_t y2) override;
    void PaintTreeExpander(MControl* control, MDrawer& drawer, MRect rect, int32_t x, int32_t y,
                           bool open) override;

    // Bars: "PaintTabItem <selected> <rect> clip <clip> <id>" and
    // "PaintMenuBarItem <selected> <enabled> <rect> clip <clip> <id>".
    void PaintTabItem(MControl* control, MDrawer& drawer, MRect rect, bool selected) override;
    void PaintMenuBarItem(MControl* control, MDrawer& drawer, MRect rect, bool selected, bool enabled) override;

private:
    void Record(const std::string& call, int32_t argument, MControl* control);
};

} // namespace test
