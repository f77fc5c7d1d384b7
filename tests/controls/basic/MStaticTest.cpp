/*
 * Tests the basic static controls: plain and multi-line statics, labels, info panels, colour
 * boxes, gradient panels, panels, containers and spacers. Each test builds controls on the
 * BasicControlTest window and then checks flags, layout ratios and content sizes. Some tests
 * instead paint through PaintRecorded and compare the drawing calls it records as strings. The
 * table-driven paint tests add and delete one control per case, so every case starts from default
 * state. Expected strings are assembled with Hex and Blend, so colours and the blend operation
 * appear in the same text form the recorder logs.
 */
#include "controls/basic/MStatic.h"
#include "controls/basic/MColorBox.h"
#include "controls/basic/MPanel.h"
#include "controls/basic/MPanelGradient.h"
#include "controls/basic/MSpacer.h"

#include "graphics/font/MTextLayout.h"
#include "tests/controls/basic/BasicControlsTestSupport.h"

#include <gmock/gmock.h>

using namespace test;
using testing::ElementsAreArray;

namespace {

// Text flags for one vertically centred line; the multi-line test checks that MStaticMultiLine
// removes the single-line bit from them.
constexpr int32_t SingleLine = MTextLayoutSingleLine | MTextLayoutVCenter;

// Colours are compared in their logged text form, so expected strings go through the same ToString
// conversion.
std::string Hex(MColor color) { return color.ToString().ToUTF8(); }
// The blend operation is logged as its integer value, last on each fill line.
std::string Blend() { return std::to_string(int(MColorOp::Alphablend)); }

// A colour box whose style gives it a shape colour of the alpha.
class ShapeAlphaBox : public MColorBox {
public:
    using MColorBox::MColorBox;
    // Lets each paint case pick the shape colour's alpha; every other kind gets a fully
    // transparent colour.
    MColor GetOwnColor(MStdColor kind) override
    {
        return kind == MStdColor::Shape ? MColor(1, 2, 3, shapeAlpha) : MColor(0, 0, 0, 0);
    }
    // The paint cases expect this alpha to scale the fill's alpha, the same way opacity does.
    uint8_t shapeAlpha = 255;
};

using MStaticTest = BasicControlTest;

TEST_F(MStaticTest, StaticsLeaveFocusAndMouseToTheParent)
{
    auto* fixed = new MStatic(window.get(), MString("fixed"), MContent("a", SingleLine), false);
    auto* stretched = new MStatic(window.get(), MString("wide"), MContent("a", SingleLine), true);
    // Only the stretched static takes spare width; both take spare height.
    EXPECT_EQ(fixed->GetLayoutRatio(), MPoint(0, 100)) << "no spare width without stretch";
    EXPECT_EQ(stretched->GetLayoutRatio(), MPoint(100, 100));
    for (MStatic* s : {fixed, stretched}) {
        EXPECT_EQ(s->GetControlType(), int32_t(MControlType::Static));
        EXPECT_FALSE(s->GetFlag(MControl::FlagTabStop));
        EXPECT_TRUE(s->GetFlag(MControl::FlagPassMouseToParent));
    }
}

TEST_F(MStaticTest, LabelIsWiderByTheLabelSpace)
{
    const MContent caption("Name", SingleLine);
    auto* label = new MLabel(window.get(), MString("l"), caption);
    auto* plain = new MStatic(window.get(), MString("s"), caption, false);
    // Cleared so that the GetMetric call checked below comes from GetContentSize and not from
    // construction.
    style->log.clear();
    // The label is exactly metric 7 wider than a plain static with the same caption, and no
    // taller.
    EXPECT_EQ(label->GetContentSize(), plain->GetContentSize() + MPoint(style->metrics[7], 0));
    EXPECT_THAT(style->Calls("GetMetric"), testing::Contains("GetMetric 7"));
    EXPECT_EQ(label->GetLayoutPlacement(), AlignLeft);
    EXPECT_EQ(label->GetLayoutRatio(), MPoint(0, 0));
}

TEST_F(MStaticTest, MultiLineStaticNeverKeepsTheSingleLineFlag)
{
    // SingleLine plus an extra bit 1: the control keeps VCenter and the extra bit but drops
    // MTextLayoutSingleLine.
    auto* text = new MStaticMultiLine(window.get(), MString("t"), MString("a b"), SingleLine | 1);
    EXPECT_EQ(text->GetContent().GetTextFlags(), MTextLayoutVCenter | 1);
    EXPECT_FALSE(text->GetFlag(MControl::FlagUpperCase));
    EXPECT_EQ(text->GetLayoutRatio(), MPoint(100, 100));
    // SetContent strips the single-line flag as well, not only the constructor.
    text->SetContent(MContent("c d", SingleLine));
    EXPECT_EQ(text->GetContent().GetTextFlags(), MTextLayoutVCenter);
    EXPECT_EQ(text->GetContent().GetText().ToUTF8(), "c d");

    // Even with upper-case text on for the window, the static does not set FlagUpperCase, and flag
    // value 8 passes through unchanged.
    window->SetUpperCaseText(true);
    auto* fromContent = new MStaticMultiLine(window.get(), MString("c"), MContent("e", 8));
    EXPECT_EQ(fromContent->GetLayoutRatio(), MPoint(100, 100));
    EXPECT_EQ(fromContent->GetContent().GetTextFlags(), 8);
}

TEST_F(MStaticTest, InfoPanelAdaptsItsShape)
{
    auto* info = new MStaticInfoPanel(window.get(), MString("i"), MContent("a", 0));
    EXPECT_TRUE(info->GetFlag(MControl::FlagPlasticAdaptSize));
    // An info panel adapts its size to keep this width-to-height ratio of 2.
    EXPECT_FLOAT_EQ(info->GetPlasticRatio(), 2.0f);
    EXPECT_EQ(info->GetLayoutPlacement(), 0);
    EXPECT_EQ(info->GetLayoutRatio(), MPoint(100, 100));
}

TEST_F(MStaticTest, ColorBoxPaint)
{
    // The fill colour expected whenever the case's own colour has alpha 0, even though the cases
    // set the Red kind.
    const MColor kind = FlatStyle::TypeColor(int32_t(MControlType::NoBackground));
    struct Case {
        const char* name;
        MColor color; // alpha 0: the kind's
        MStdColor kindId;
        uint8_t opacity;
        uint8_t shapeAlpha;
        int32_t inset;
        int32_t radius;
        std::string expected;
    };
    // The box is 40×20, so a full fill spans (0,0,39,19) with inclusive corners. An inset of 3
    // gives (3,3,36,16). A radius switches to FillRoundRectangle and logs the radius before the
    // colour. Opacity scales the colour's alpha: alpha 255 at opacity 128 gives 128, and at
    // opacity 0 gives 0.
    const std::vector<Case> cases = {
        {"kind colour", MColor(0, 0, 0, 0), MStdColor::Red, 255, 255, 0, 0,
         "FillRectangle (0,0,39,19) " + Hex(kind) + " " + Blend()},
        {"explicit colour", MColor(200, 0, 0, 128), MStdColor::Red, 255, 255, 0, 0,
         "FillRectangle (0,0,39,19) " + Hex(MColor(200, 0, 0, 128)) + " " + Blend()},
        {"opacity 0", MColor(200, 0, 0, 255), MStdColor::Red, 0, 255, 0, 0,
         "FillRectangle (0,0,39,19) " + Hex(MColor(200, 0, 0, 0)) + " " + Blend()},
        {"half opacity", MColor(200, 0, 0, 255), MStdColor::Red, 128, 255, 0, 0,
         "FillRectangle (0,0,39,19) " + Hex(MColor(200, 0, 0, 128)) + " " + Blend()},
        {"shape alpha", MColor(0, 0, 0, 0), MStdColor::Red, 255, 128, 0, 0,
         "FillRectangle (0,0,39,19) " + Hex(MColor(kind.r, kind.g, kind.b, 128)) + " " + Blend()},
        {"shape alpha and opacity", MColor(200, 0, 0, 255), MStdColor::Red, 100, 100, 0, 0,
         "FillRectangle (0,0,39,19) " + Hex(MColor(200, 0, 0, 39)) + " " + Blend()}, // (100 * 101) >> 8
        {"inset", MColor(0, 0, 0, 0), MStdColor::Red, 255, 255, 3, 0,
         "FillRectangle (3,3,36,16) " + Hex(kind) + " " + Blend()},
        {"radius", MColor(0, 0, 0, 0), MStdColor::Red, 255, 255, 2, 5,
         "FillRoundRectangle (2,2,37,17) 5 " + Hex(kind) + " " + Blend()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case adds a fresh box at (10,10) and deletes it at the end, so no setting carries
        // over to the next case.
        auto* box = Add<ShapeAlphaBox>(MPoint(10, 10), MPoint(40, 20), MString("box"));
        box->shapeAlpha = c.shapeAlpha;
        box->SetColorKind(c.kindId);
        box->SetColor(c.color);
        box->SetOpacity(c.opacity);
        box->SetInset(c.inset);
        box->SetCornerRadius(c.radius);
        // Set before painting so the test can check that painting clears FlagPaintInverted again.
        box->SetFlag(MControl::FlagPaintInverted, true);
        EXPECT_THAT(PaintRecorded(box), ElementsAreArray({c.expected})) << "an empty content paints nothing";
        EXPECT_FALSE(box->GetFlag(MControl::FlagPaintInverted));
        delete box;
    }
}

TEST_F(MStaticTest, ColorBoxSizeAndKind)
{
    auto* box = new MColorBox(window.get(), MString("box"));
    // With no content a colour box asks for 1×1; once given content it sizes exactly like a plain
    // static with that content.
    EXPECT_EQ(box->GetContentSize(), MPoint(1, 1));
    EXPECT_EQ(box->GetControlType(), int32_t(MControlType::NoBackground));
    const MContent text("abc", SingleLine);
    box->SetContent(text);
    auto* plain = new MStatic(window.get(), MString("s"), text, false);
    EXPECT_EQ(box->GetContentSize(), plain->GetContentSize());

    box->SetSize(MPoint(40, 20));
    // Client rects are refreshed after the resize so that the paint covers the whole 40×20 area.
    box->UpdateClientRects();
    box->SetColor(MColor(9, 9, 9, 255));
    // The explicit colour is set before the kind, and the kind set here is the one the box already
    // had.
    box->SetColorKind(MStdColor::Shape);
    EXPECT_THAT(PaintRecorded(box),
                testing::Contains("FillRectangle (0,0,39,19) " + Hex(MColor(9, 9, 9, 255)) + " " + Blend()))
        << "the kind it had already keeps the explicit colour";
    box->SetColorKind(MStdColor::Text);
    EXPECT_THAT(
        PaintRecorded(box),
        testing::Contains(testing::StartsWith("FillRectangle (0,0,39,19) " + Hex(FlatStyle::TypeColor(1)))))
        << "a new kind drops it";
}

TEST_F(MStaticTest, GradientEdgesAndColours)
{
    const MColor shape = FlatStyle::TypeColor(int32_t(MControlType::NoBackground));
    // Truncates each channel: a channel of 200 gives 160 at 0.8 and 40 at 0.2.
    const auto scaled = [&](float f) {
        return MColor(uint8_t(shape.r * f), uint8_t(shape.g * f), uint8_t(shape.b * f), 255);
    };
    // Without an explicit top colour, the gradient runs from the shape colour at 80% to 20%,
    // followed by the logged 2 and the blend operation.
    const std::string kindColours = Hex(scaled(0.8f)) + " " + Hex(scaled(0.2f)) + " 2 " + Blend();
    struct Case {
        const char* name;
        int32_t edges[4]; // left, right, top, bottom
        MColor top;
        std::vector<std::string> expected;
    };
    // A negative edge kind draws no line. Each drawn edge takes its pixel row or column from the
    // fill. With all four edges, the left line spans the full height at x 0, the top line starts
    // at x 1, and the fill shrinks to (1,1,38,18). An explicit top colour with nonzero alpha
    // replaces only the first gradient colour and is drawn opaque.
    const std::vector<Case> cases = {
        {"no edges",
         {-1, -1, -1, -1},
         MColor(0, 0, 0, 0),
         {"FillRectangleGradient (0,0,39,19) " + kindColours}},
        {"all edges",
         {1, 1, 1, 1},
         MColor(0, 0, 0, 0),
         {"Line (0,0) (0,19)", "Line (1,0) (39,0)", "Line (39,1) (39,19)", "Line (1,19) (38,19)",
          "FillRectangleGradient (1,1,38,18) " + kindColours}},
        {"left and bottom",
         {0, -1, -1, 0},
         MColor(0, 0, 0, 0),
         {"Line (0,0) (0,19)", "Line (1,19) (39,19)", "FillRectangleGradient (1,0,39,18) " + kindColours}},
        {"explicit colour of alpha 0 is ignored",
         {-1, -1, -1, -1},
         MColor(7, 8, 9, 0),
         {"FillRectangleGradient (0,0,39,19) " + kindColours}},
        {"explicit colour drawn opaque",
         {-1, -1, -1, -1},
         MColor(7, 8, 9, 100),
         {"FillRectangleGradient (0,0,39,19) " + Hex(MColor(7, 8, 9, 255)) + " " + Hex(scaled(0.2f)) + " 2 "
          + Blend()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* band = Add<MPanelGradient>(MPoint(10, 10), MPoint(40, 20), MString("band"), MContent());
        band->SetEdgeKinds(c.edges[0], c.edges[1], c.edges[2], c.edges[3]);
        band->SetTopColor(c.top);
        std::vector<std::string> log = PaintRecorded(band);
        // Clip changes are dropped so that the expectation lists only the drawing calls.
        std::erase_if(log, [](const std::string& line) { return line.starts_with("SetClipRect"); });
        EXPECT_EQ(log, c.expected);
        delete band;
    }
}

TEST_F(MStaticTest, GradientPressPostsNotifyAndStaysUnhandled)
{
    auto* band = Add<MPanelGradient>(MPoint(10, 10), MPoint(40, 20), MString("band"), MContent());
    EventRecorder recorder;
    band->NotifyEvents[MControl::NotifyChange].AddHandler(&recorder, &EventRecorder::OnNotify);
    // The press returns 0, leaving it unhandled for the parent. The notification is posted, so
    // nothing reaches the recorder until Deliver.
    EXPECT_EQ(band->OnSystemEvent(MSystemEvent(MSystemEvent::LeftDown, MPoint(15, 15), 0)), 0);
    EXPECT_TRUE(recorder.log.empty()) << "posted";
    Deliver();
    EXPECT_THAT(recorder.log, testing::ElementsAre("notify"));
    // A right press posts nothing, so the count stays at the one left press.
    band->OnSystemEvent(MSystemEvent(MSystemEvent::RightDown, MPoint(15, 15), 0));
    Deliver();
    EXPECT_EQ(recorder.log.size(), 1u) << "only the left press";

    MCursor* cursor = nullptr;
    MCursor* parentCursor = nullptr;
    // The band sits at (10,10), so its point (1,1) is the window's (11,11).
    EXPECT_EQ(band->GetCursor(MPoint(1, 1), cursor), window->GetCursor(MPoint(11, 11), parentCursor))
        << "the parent's while the mouse is its";
    band->SetFlag(MControl::FlagPassMouseToParent, false);
    // Once the band keeps mouse input itself, it shows the link cursor.
    EXPECT_EQ(band->GetCursor(MPoint(1, 1), cursor), MStdCursor::Link);
}

TEST_F(MStaticTest, BlackGradientIsTheDarkHeader)
{
    // The dark header fills from grey 64 to black, and its content carries white text, kind -1 and
    // an 8-pixel border on both axes.
    auto* header = Add<MPanelGradientBlack>(MPoint(0, 0), MPoint(40, 20), MString("h"), MContent());
    std::vector<std::string> log = PaintRecorded(header);
    std::erase_if(log, [](const std::string& line) { return line.starts_with("SetClipRect"); });
    EXPECT_EQ(log,
              std::vector<std::string> {"FillRectangleGradient (0,0,39,19) " + Hex(MColor(64, 64, 64, 255))
                                        + " " + Hex(MColor(0, 0, 0, 255)) + " 2 " + Blend()});
    const MContentData& look = header->GetContent().GetData();
    EXPECT_EQ(look.textColor, MColor(255, 255, 255, 255));
    EXPECT_EQ(look.textColorKind, -1);
    EXPECT_EQ(MPoint(look.borderX, look.borderY), MPoint(8, 8));
}

TEST_F(MStaticTest, PanelsContainersAndSpacers)
{
    auto* panel = new MPanel(window.get(), MString("p"), true);
    auto* container = new MContainer(window.get(), MString("c"));
    EXPECT_EQ(panel->GetControlType(), int32_t(MControlType::Panel));
    EXPECT_FALSE(panel->GetFlag(MControl::FlagHelpContainer));
    EXPECT_EQ(container->GetControlType(), int32_t(MControlType::Empty));
    EXPECT_TRUE(container->GetFlag(MControl::FlagHelpContainer));
    EXPECT_TRUE(container->GetFlag(MControl::FlagUseParentHelp));
    for (MControl* c : {static_cast<MControl*>(panel), static_cast<MControl*>(container)}) {
        EXPECT_FALSE(c->GetFlag(MControl::FlagTabStop));
        EXPECT_TRUE(c->GetFlag(MControl::FlagPassMouseToParent));
    }
    EventRecorder recorder;
    panel->NotifyEvents[MControl::NotifyChange].AddHandler(&recorder, &EventRecorder::OnNotify);
    // Collapsing posts a change notification, which arrives only after Deliver.
    panel->OnCollapsedChanged();
    Deliver();
    EXPECT_THAT(recorder.log, testing::ElementsAre("notify"));

    auto* spacer = new MSpacer(window.get(), MString("s"), MPoint(12, 7));
    EXPECT_EQ(spacer->GetControlType(), int32_t(MControlType::Empty));
    // A spacer asks for exactly the size it was given and takes no spare room in either direction.
    EXPECT_EQ(spacer->GetMinClientSize(), MPoint(12, 7));
    EXPECT_EQ(spacer->GetLayoutRatio(), MPoint(0, 0));
}

} // namespace
