#pragma once

#include "graphics/bitmap/MAlphaMask.h"
#include "graphics/bitmap/MBitmap.h"
#include "graphics/font/MFont.h"
#include "tests/graphics/font/FontTestSupport.h"
#include "tests/support/graphics/RecordingDrawer.h"

#include <string>

namespace test {

// A recording drawer that answers the style queries itself: the box font at
// 10 pixels, an icon of 8 x 6, a standard bitmap of 12 x 7, the content
// metrics x space 3, y space 4, x border 1, y border 2, a text colour
// (1, 2, 3, 255) and a shape colour (10, 20, 30, 200). Colours are logged
// as r,g,b,a.
class ContentDrawer : public RecordingDrawer {
public:
    ContentDrawer() : RecordingDrawer(200, 100)
    {
        OpenBoxFont(font, 10);
        icon.SetSize(8, 6);
        bitmap.SetSize(12, 7);
        colorText = [](MColor c) {
            return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ","
                + std::to_string(c.a);
        };
    }

    int32_t metrics[4] = {3, 4, 1, 2};
    MFont font;
    MAlphaMask icon;
    MBitmap bitmap;
    MDrawState state = MDrawState(MDrawState::Enabled);
    // The draw state seen by the last colour query.
    MDrawState stateAtColor;

    MAlphaMask* GetIcon(MStdIcon) override { return &icon; }
    MBitmap* GetBitmap(MStdBitmap) override { return &bitmap; }
    MFont* GetFont(MStdFont) override { return &font; }
    MColor GetColor(MStdColor kind) override
    {
        stateAtColor = state;
        return kind == MStdColor::Text ? MColor(1, 2, 3, 255) : MColor(10, 20, 30, 200);
    }
    int32_t GetMetric(int32_t id) override { return id >= 0 && id < 4 ? metrics[id] : 0; }
    MDrawState GetDrawState() override { return state; }
    void SetDrawState(MDrawState s) override { state = s; }

    // The logged lines that start with the prefix.
    std::vector<std::string> Lines(const std::string& prefix) const
    {
        std::vector<std::string> lines;
        for (const std::string& line : log)
            if (line.rfind(prefix, 0) == 0)
                lines.push_back(line);
        return lines;
    }
};

} // namespace test
