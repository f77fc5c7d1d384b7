/*
 * Tests the 2D vector editor, whose value is kept at unit length (a zero vector stays zero)
 * whether it comes from XML, a click, state or a linked point. A click points the vector from the
 * client centre toward the mouse, and a Y-upwards flag flips the vertical sign. Painting draws a
 * line from the centre to centre plus radius times the vector, truncated to integer pixels. A
 * NotifyCounter counts change notifications after Deliver.
 */
#include "controls/editors/MVector2DEditor.h"

#include "foundation/xml/MXMLItem.h"
#include "tests/controls/NotifyCounter.h"
#include "tests/support/ui/ControlWindowTest.h"
#include "tests/ui/control/ControlTestSupport.h"

#include <gmock/gmock.h>

using namespace test;

namespace {

// An editor of 101 x 81 pixels at (20, 10) in a shown window: centre (50, 40), radius 40.
class MVector2DEditorTest : public ControlWindowTest {
protected:
    // A size of 101 x 81 gives the client rectangle (0, 0, 100, 80), so the centre is (50, 40) and
    // the radius is 40.
    MVector2DEditorTest() : window(MakeWindow("w", MPoint(300, 200)))
    {
        editor = new MVector2DEditor(window.get(), MString("vector"));
        editor->SetOverlayControl(true);
        PlaceAt(editor, MPoint(20, 10), MPoint(101, 81));
        ShowWindow(window.get());
        counter = std::make_unique<NotifyCounter>(editor);
    }
    // Reads through the editor's pointer, so it also shows a linked owner's point.
    MPointDouble Value() const { return *editor->GetValuePointer(); }
    // Returns the first recorded call starting with "Line", or an empty string when none was
    // drawn.
    std::string PaintedLine()
    {
        for (const std::string& call : PaintRecorded(editor))
            if (call.rfind("Line", 0) == 0)
                return call;
        return "";
    }

    std::unique_ptr<MControl> window;
    MVector2DEditor* editor = nullptr;
    std::unique_ptr<NotifyCounter> counter;
};

TEST_F(MVector2DEditorTest, XmlValueIsNormalised)
{
    struct Case {
        const char* text;
        double x, y;
    };
    // "3,4" has length 5, giving (0.6, 0.8); ';' also separates; a missing y counts as 0, so "-5"
    // gives (-1, 0) and "2;" gives (1, 0).
    const Case cases[] = {{"3,4", 0.6, 0.8}, {"3;4", 0.6, 0.8}, {"0,0", 0, 0}, {"-5", -1, 0}, {"2;", 1, 0}};
    for (const Case& c : cases) {
        MXMLItem item(MString("vector"));
        item.SetAttribute(MString("value"), MString(c.text));
        editor->LoadXmlAttributes(item);
        EXPECT_DOUBLE_EQ(Value().x, c.x) << c.text;
        EXPECT_DOUBLE_EQ(Value().y, c.y) << c.text;
    }
    EXPECT_TRUE(editor->HasValue());
}

TEST_F(MVector2DEditorTest, ClicksPointTheVectorAtTheMouse)
{
    ASSERT_EQ(editor->GetClientRect(), MRect(0, 0, 100, 80));
    EXPECT_FALSE(editor->HasValue());
    EXPECT_EQ(Value(), MPointDouble(0, 0));

    // (50, 10) is 30 pixels above the centre, so with y downwards the vector is (0, -1), and the
    // value is set on the press itself.
    Press(editor, MPoint(50, 10));
    EXPECT_EQ(Value(), MPointDouble(0, -1));
    Release(editor, MPoint(50, 10));
    EXPECT_TRUE(editor->HasValue());

    editor->SetYUpwards(true);
    Press(editor, MPoint(50, 10));
    EXPECT_EQ(Value(), MPointDouble(0, 1));
    Release(editor, MPoint(50, 10));
    // With y upwards, (80, 0) lies at (30, 40) from the centre; its length is 50, giving (0.6,
    // 0.8).
    Press(editor, MPoint(80, 0));
    EXPECT_DOUBLE_EQ(Value().x, 0.6);
    EXPECT_DOUBLE_EQ(Value().y, 0.8);
    Release(editor, MPoint(80, 0));
    // The centre itself gives no direction.
    Press(editor, MPoint(50, 40));
    EXPECT_EQ(Value(), MPointDouble(0, 0));
    Release(editor, MPoint(50, 40));
    Deliver();
    // Each of the four presses changed the value, so each posted one notification.
    EXPECT_EQ(counter->count, 4);

    // Moving without the button only repaints.
    Move(editor, MPoint(90, 40));
    Deliver();
    EXPECT_EQ(Value(), MPointDouble(0, 0));
    EXPECT_EQ(counter->count, 4);
}

TEST_F(MVector2DEditorTest, AnOwnersPointIsEditedInPlace)
{
    MPointDouble owned(0, 2);
    // The linked (0, 2) is normalised to (0, 1) in the owner's own variable.
    editor->SetValue(MPointDoubleLink(&owned));
    EXPECT_EQ(editor->GetValuePointer(), &owned);
    EXPECT_EQ(owned, MPointDouble(0, 1));
    // (90, 40) lies 40 pixels right of the centre, giving (1, 0).
    Press(editor, MPoint(90, 40));
    EXPECT_EQ(owned, MPointDouble(1, 0));
    // A link without a value returns the editor to its own point.
    editor->SetValue(MPointDoubleLink());
    EXPECT_NE(editor->GetValuePointer(), &owned);
}

TEST_F(MVector2DEditorTest, StateLoadsNormalisedAndAnEqualStateChangesNothing)
{
    MXMLItem state(MString("state"));
    // (2, 0) loads as (1, 0).
    state.SetAttribute(MString("x"), 2.0);
    state.SetAttribute(MString("y"), 0.0);
    editor->LoadState(state);
    EXPECT_EQ(Value(), MPointDouble(1, 0));

    MXMLItem saved(MString("saved"));
    ASSERT_TRUE(editor->SaveState(saved));
    EXPECT_EQ(saved.GetAttribute(MString("x")).ToUTF8(), "1");
    // Clearing both dirty rectangles lets the test see that reloading an equal state neither
    // repaints nor notifies.
    window->ClearDirtyRect();
    editor->ClearDirtyRect();
    editor->LoadState(saved);
    EXPECT_FALSE(editor->IsDirty());
    EXPECT_FALSE(window->IsDirty());
    Deliver();
    EXPECT_EQ(counter->count, 0);
}

TEST_F(MVector2DEditorTest, TheLineEndIsTruncatedTowardZero)
{
    // Radius 40: (0.6, 0.8) reaches (74, 72); with y upwards (74, 8).
    editor->SetValue(MPointDoubleLink(MPointDouble(3, 4)));
    // Truncation toward zero matters here: a negative component such as -0.707 * 40 = -28.3 moves
    // the end by only 28 pixels.
    EXPECT_EQ(PaintedLine(), "Line (50,40) (74,72)");
    editor->SetYUpwards(true);
    EXPECT_EQ(PaintedLine(), "Line (50,40) (74,8)");
    // the ends 21.7 and 68.3 truncate to 21 and 68.
    editor->SetValue(MPointDoubleLink(MPointDouble(-1, -1)));
    EXPECT_EQ(PaintedLine(), "Line (50,40) (21,68)");
    const auto calls = PaintRecorded(editor);
    // A centre dot of radius 3 and the outline circle of radius 40 are drawn along with the line.
    EXPECT_THAT(calls, testing::Contains(testing::StartsWith("FillCircle (50,40) 3 ")));
    EXPECT_THAT(calls, testing::Contains(testing::StartsWith("Circle (50,40) 40 ")));
}

TEST_F(MVector2DEditorTest, DocumentsItself)
{
    MXMLItem doc(MString("doc"));
    editor->GenerateDoc(doc);
    EXPECT_TRUE(editor->HasUsageHelp());
    EXPECT_EQ(doc.GetAttribute(MString("controlname")).ToUTF8(), Translated("Vector editor"));
    ASSERT_TRUE(doc.HasSubItem(MString("controlitem")));
    // The preferred content size is 64 x 64, scaled by the control's scale on each axis.
    EXPECT_EQ(editor->GetContentSize(), MPoint(editor->ScaleX(64), editor->ScaleY(64)));
}

} // namespace
