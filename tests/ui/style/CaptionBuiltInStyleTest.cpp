// Captions in the built-in style: the caption panel placed by every built-in
// caption row, and the look of a captioned window against its golden image.
#include "platform/window/WindowSystem.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/ui/CaptionedWindow.h"
#include "ui/style/MControlCaptionInstance.h"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace pw = platform::window;
using Type = MControlType;
using Instance = MTexturedStyle::ControlCaptionInstance;

// Attaches a probe control for each row to the textured style and compares the panel of the
// caption instance found afterwards with the row's position and size; two caption heights are then
// asked of the style directly.
TEST(CaptionBuiltInStyle, PanelPlacedByEveryCaptionRow)
{
    struct Case {
        Type type;
        MCaptionType caption;
        MPoint position; // ("contentleftborder", "contenttopborder")
        MPoint size; // of a control 300 pixels wide
    };
    // Five control types, three caption sizes each; only the Edit rows start at x 0 and span the
    // whole 300 pixels.
    const Case cases[] = {
        {Type::Window, MCaptionType::Small, MPoint(8, 1), MPoint(290, 19)},
        {Type::Window, MCaptionType::Normal, MPoint(8, 2), MPoint(290, 19)},
        {Type::Window, MCaptionType::Large, MPoint(8, 2), MPoint(290, 23)},
        {Type::Panel, MCaptionType::Small, MPoint(7, 3), MPoint(278, 19)},
        {Type::Panel, MCaptionType::Normal, MPoint(7, 3), MPoint(278, 21)},
        {Type::Panel, MCaptionType::Large, MPoint(7, 3), MPoint(278, 24)},
        {Type::Control, MCaptionType::Small, MPoint(10, 6), MPoint(284, 17)},
        {Type::Control, MCaptionType::Normal, MPoint(10, 6), MPoint(284, 19)},
        {Type::Control, MCaptionType::Large, MPoint(10, 6), MPoint(284, 21)},
        {Type::Edit, MCaptionType::Small, MPoint(0, 2), MPoint(300, 17)},
        {Type::Edit, MCaptionType::Normal, MPoint(0, 2), MPoint(300, 17)},
        {Type::Edit, MCaptionType::Large, MPoint(0, 2), MPoint(300, 18)},
        {Type::Menu, MCaptionType::Small, MPoint(8, 2), MPoint(290, 17)},
        {Type::Menu, MCaptionType::Normal, MPoint(8, 2), MPoint(290, 20)},
        {Type::Menu, MCaptionType::Large, MPoint(8, 2), MPoint(290, 22)},
    };
    // The inner block ends the scene, and its window with it, before Shutdown tears down the
    // headless backend.
    ASSERT_TRUE(pw::Initialize(pw::BackendKind::Headless));
    {
        test::CaptionedWindow scene;
        // Cast to MTexturedStyle, the type through which AttachControl and GetCaptionHeight are
        // reached here.
        auto* style = static_cast<MTexturedStyle*>(scene.Window()->GetStyle());
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(int(c.type)) + "/" + std::to_string(int(c.caption)));
            // A new control for every row, destroyed at the end of its iteration, so each row
            // starts from a fresh control.
            MControl control(scene.Window(), MString("probe"));
            control.SetControlType(int32_t(c.type));
            control.SetCaption(MString("Probe"), int32_t(c.caption));
            control.SetSize(MPoint(300, 100));
            // Type, caption and the 300 x 100 size are all set before attaching, so the panel is
            // checked against the finished control.
            style->AttachControl(&control);
            Instance* instance = Instance::Find(&control);
            // ASSERT, because the lines below would dereference a null instance.
            ASSERT_NE(instance, nullptr);
            EXPECT_EQ(instance->GetPanel()->GetPosition(), c.position);
            EXPECT_EQ(instance->GetPanel()->GetSize(), c.size);
        }
        // A Switcher gets no caption height, while a small Edit caption is 25 pixels tall.
        EXPECT_EQ(style->GetCaptionHeight(int32_t(Type::Switcher), int32_t(MCaptionType::Small), false), 0);
        EXPECT_EQ(style->GetCaptionHeight(int32_t(Type::Edit), int32_t(MCaptionType::Small), false), 25);
    }
    pw::Shutdown();
}

TEST(CaptionBuiltInStyle, CaptionedWindowMatchesTheGolden)
{
    ASSERT_TRUE(pw::Initialize(pw::BackendKind::Headless));
    {
        test::CaptionedWindow scene;
        scene.Show();
        // The image is taken only after Show has presented the scene.
        EXPECT_TRUE(test::MatchesGolden(scene.Presented(), "style/captioned_window_1.0.png"));
    }
    pw::Shutdown();
}

} // namespace
