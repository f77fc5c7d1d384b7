/*
 * Checks that MDrawerUsingStyle forwards font, colour, metric and text-shadow queries to its
 * style, passing along its control and current draw state. It runs the drawer against a style that
 * logs each query and answers from fixed rules.
 */
#include "ui/style/MDrawerUsingStyle.h"
#include "tests/support/ui/UiTestSupport.h"

using namespace test;

namespace {

// Records what the drawer asks and answers from simple rules.
class AskedStyle : public FlatStyle {
public:
    // Each font or colour query is appended in the order asked, with its id and draw-state byte;
    // font queries also note whether a control came along.
    std::vector<std::string> asked;
    uint8_t shadow = 255;

    MFont* GetFont(MStdFont id, MControl* control, MDrawState state) override
    {
        asked.push_back("font " + std::to_string(int32_t(id)) + (control ? " control" : " none") + " state "
                        + std::to_string(state.GetByte()));
        return nullptr;
    }
    MColor GetColor(MStdColor kind, MControl*, MDrawState state) override
    {
        asked.push_back("color " + std::to_string(int32_t(kind)) + " state "
                        + std::to_string(state.GetByte()));
        return MColor();
    }
    // Metrics come back as 100 plus the index, so GetMetric(9) on the drawer yields 109 only if
    // the index is forwarded unchanged.
    int32_t GetMetric(int32_t index) override { return 100 + index; }
    uint8_t GetTextShadowAlpha(MControl*) override { return shadow; }
};

class MDrawerUsingStyleTest : public UiTest {
protected:
    AskedStyle asked;
};

} // namespace

TEST_F(MDrawerUsingStyleTest, ControlFontAndStates)
{
    MControl control(nullptr, MString("c"));
    control.SetFont(1);
    MDrawerUsingStyle<MDrawerToMBitmap> drawer(&control, &asked);
    // With the control's font set to 1, the ControlFont request reaches the style as id 1 with the
    // control and the default state byte 1.
    drawer.GetFont(MStdFont::ControlFont);
    drawer.SetDrawState(MDrawState(8));
    EXPECT_EQ(drawer.GetDrawState().GetByte(), 8);
    drawer.GetColor(MStdColor::Shape);
    EXPECT_EQ(drawer.GetMetric(9), 109);

    // Built without a control, ControlFont reaches the style as id 0 with no control, and the
    // shadow alpha is 0 even though the style would answer 255.
    MDrawerUsingStyle<MDrawerToMBitmap> alone(&asked);
    alone.GetFont(MStdFont::ControlFont);
    EXPECT_EQ(alone.GetDrawState().GetByte(), 1);
    EXPECT_EQ(alone.GetTextShadowAlpha(), 0);
    EXPECT_EQ(
        asked.asked,
        (std::vector<std::string> {"font 1 control state 1", "color 1 state 8", "font 0 none state 1"}));
}

TEST_F(MDrawerUsingStyleTest, TextShadowFollowsTheStyleAndTheControlsFlag)
{
    MControl control(nullptr, MString("c"));
    asked.shadow = 90;
    EXPECT_EQ(MDrawerUsingStyle<MDrawer>(&control, &asked).GetTextShadowAlpha(), 90);
    asked.shadow = 0;
    EXPECT_EQ(MDrawerUsingStyle<MDrawer>(&control, &asked).GetTextShadowAlpha(), 0);
    asked.shadow = 90;
    // Clearing this flag makes the alpha 0 even though the style still answers 90.
    control.SetFlag(MControl::FlagStyleTextOption, false);
    EXPECT_EQ(MDrawerUsingStyle<MDrawer>(&control, &asked).GetTextShadowAlpha(), 0);
}
