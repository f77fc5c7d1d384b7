/*
 * Checks knobs, rotators and value buttons: how a knob measures and paints its bold label above
 * its value, where a click starts a text edit, what documentation, type and grow axes each control
 * reports, how a rotator loads from XML, and that a value button paints its level bar before its
 * text. Painting is captured either by TextProbe, set as the inner drawer of a style drawer so
 * that only text output is logged, or by the recorded paint log. Expected sizes come from a
 * temporary MControlContent measured in the same font, so the test does not depend on actual font
 * metrics.
 */
#include "controls/basic/MKnob.h"
#include "controls/basic/MValueButton.h"

#include "foundation/streams/MMemoryStream.h"
#include "tests/controls/basic/BasicControlsTestSupport.h"
#include "tests/controls/basic/ValueControlsTestSupport.h"
#include "tests/support/graphics/RecordingDrawer.h"
#include "tests/ui/control/ValueControlTestSupport.h"
#include "ui/control/MControlContent.h"
#include "ui/style/MDrawerUsingStyle.h"

#include <algorithm>

using namespace test;

namespace {

// Logs each text with its rectangle, whether it was drawn bold and whether the
// knob's upper-case flag was on at that moment.
class TextProbe : public RecordingDrawer {
public:
    TextProbe(MControl* control, MFont* bold)
        : RecordingDrawer(control->GetWidth(), control->GetHeight()),
          control_(control),
          bold_(bold)
    {
    }
    // Bold is detected by comparing the font pointer with the bold font, and the upper-case flag
    // is read at draw time, so a flag changed only during painting is seen.
    void AlignedTextOut(MFont* font, MRect r, const MString& t, int32_t, MColor, MColorOp) override
    {
        texts.push_back({t.ToUTF8(), r, font == bold_, control_->GetFlag(MControl::FlagUpperCase)});
    }
    struct Drawn {
        std::string text;
        MRect rect;
        bool bold;
        bool upperCase;
    };
    std::vector<Drawn> texts;

private:
    MControl* control_;
    MFont* bold_;
};

class MKnobTest : public BasicControlTest {
protected:
    MKnob* MakeKnob(MValue* value, const char* label)
    {
        // A 90 x 40 knob at 20, 20, shown before it is returned.
        auto* knob = Add<MKnob>(MPoint(20, 20), MPoint(90, 40), MString("knob"), value, true);
        knob->SetLabel(MContent(MString(label), 0x18));
        Show();
        return knob;
    }
    // The size of a content measured as a control of the font shows it.
    MPoint Measured(const char* text, MStdFont font)
    {
        // A temporary control holding the text in the chosen font gives the reference size; it is
        // deleted before returning.
        auto* probe = new MControlContent(window.get(), MString("probe"), MContent(MString(text), 0x19));
        probe->SetFont(int32_t(font));
        const MPoint size = probe->GetContentSize();
        delete probe;
        return size;
    }
};

TEST_F(MKnobTest, ContentSizeIsTheLargerOfTheBoldLabelAndTheValue)
{
    // The value text is longer than the label, so this case checks that the value's width can win.
    const ListOfTexts longValue({"a value text longer than the label"});
    const struct {
        const char* label;
        MValue* value;
        const char* valueText;
    } cases[] = {
        {"A long label for a short value", MakeInt(5, 0, 9), "5"},
        {"Hz", longValue.Make(), "a value text longer than the label"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        MKnob* knob = MakeKnob(c.value, c.label);
        const MPoint label = Measured(c.label, MStdFont::Bold);
        const MPoint value = Measured(c.valueText, MStdFont::Normal);
        style->log.clear();
        // Width and height are each the larger of the two, taken separately: a wide label with a
        // tall value would give the label's width and the value's height.
        EXPECT_EQ(knob->GetContentSize(), MPoint(std::max(label.x, value.x), std::max(label.y, value.y)));
        EXPECT_FALSE(style->Calls("GetFont 1 knob").empty()) << "the label is measured bold";
        EXPECT_EQ(knob->GetFontId(), 0) << "and the font restored";
        EXPECT_EQ(knob->GetExtraContent().GetText().ToUTF8(), c.label);
        // The label was given text flags 0x18 but reads back as 0x19, one bit more than it was
        // given.
        EXPECT_EQ(knob->GetExtraContent().GetTextFlags(), 0x19);
        delete knob;
    }
}

TEST_F(MKnobTest, PaintsTheBoldLabelAboveAndTheValueBelowWithoutUpperCase)
{
    MKnob* knob = MakeKnob(MakeInt(42, 0, 100), "Gain");
    knob->SetFlag(MControl::FlagUpperCase, true);
    // The probe needs the bold font the style hands this knob, since bold is detected by pointer
    // equality.
    TextProbe probe(knob, style->GetFont(MStdFont::Bold, knob, MDrawState()));
    MDrawerUsingStyle<MDrawer> drawer(knob, knob->GetStyle());
    // The style drawer passes its text output on to the probe.
    drawer.SetInner(&probe);
    knob->Paint(drawer);
    EXPECT_TRUE(knob->GetFlag(MControl::FlagUpperCase)) << "restored after the paint";
    ASSERT_EQ(probe.texts.size(), 2u);
    const MRect client = knob->GetClientRect();
    // The vertical middle of the client area separates the label from the value.
    const int32_t middle = client.y1 + client.GetHeight() / 2;
    EXPECT_EQ(probe.texts[0].text, "Gain");
    EXPECT_TRUE(probe.texts[0].bold);
    EXPECT_LT(probe.texts[0].rect.y2, middle) << "the label in the upper half";
    EXPECT_EQ(probe.texts[1].text, "42");
    EXPECT_FALSE(probe.texts[1].bold);
    // Upper case is switched off around the value's drawing and restored afterwards.
    EXPECT_FALSE(probe.texts[1].upperCase) << "the value is painted with upper case off";
    EXPECT_GE(probe.texts[1].rect.y1, middle) << "the value in the lower half";
}

TEST_F(MKnobTest, TextPointsLieRightOfTheSquareKnob)
{
    // Supplies 7 as the answer to the text dialog that a click on the text opens.
    ScriptedTextDialogs dialogs;
    dialogs.answer = "7";
    MKnob* knob = MakeKnob(MakeInt(42, 0, 100), "Gain");
    const MRect client = knob->GetClientRect();
    const int32_t h = knob->GetHeight();
    const int32_t y = client.y1 + 2;
    // The knob is a square whose side is the height: x equal to h is still on it, and h + 1 is the
    // first text point.
    EXPECT_FALSE(knob->IsTextEditPoint(MPoint(h, y)));
    EXPECT_TRUE(knob->IsTextEditPoint(MPoint(h + 1, y)));
    EXPECT_FALSE(knob->IsTextEditPoint(MPoint(client.x2 + 1, y))) << "outside the client area";
    // Press and release at the same text point make a click, which edits the value through the
    // scripted dialog.
    Press(knob, MPoint(h + 5, y));
    Release(knob, MPoint(h + 5, y));
    EXPECT_EQ(knob->GetValue()->GetText().ToUTF8(), "7") << "a click on the text edits it";
}

TEST_F(MKnobTest, KnobRotatorAndValueButtonDocumentAndSize)
{
    MKnob* knob = MakeKnob(MakeInt(42, 0, 100), "Gain");
    EXPECT_EQ(knob->GetControlType(), int32_t(MControlType::Knob));
    EXPECT_EQ(knob->GetGrowAxes(), 1);
    EXPECT_TRUE(knob->HasUsageHelp());
    MXMLItem doc(MString("doc"));
    EXPECT_EQ(ValueControlDocRows(knob, doc).size(), 6u) << "the dragging rows";
    EXPECT_EQ(doc.GetAttribute(MString("controlname")).ToUTF8(), "Knob");

    auto* button
        = Add<MValueButton>(MPoint(20, 70), MPoint(60, 20), MString("button"), MakeInt(1, 0, 4), true);
    // A value button reports the Edit control type.
    EXPECT_EQ(button->GetControlType(), int32_t(MControlType::Edit));
    EXPECT_EQ(button->GetGrowAxes(), 1);
    MXMLItem buttonDoc(MString("doc"));
    // Turning text editing off before documenting removes the text-editing row, leaving 5 rows.
    button->SetFlag(MControlValue::FlagTextEdit, false);
    EXPECT_EQ(ValueControlDocRows(button, buttonDoc).size(), 5u) << "no text-editing row";
    EXPECT_EQ(buttonDoc.GetAttribute(MString("controlname")).ToUTF8(), "Value button");

    // Made without a value, so the rotator's value is null.
    auto* rotator = new MRotator(window.get(), MString("rotator"));
    EXPECT_EQ(rotator->GetControlType(), int32_t(MControlType::Rotator));
    EXPECT_EQ(rotator->GetFontId(), int32_t(MStdFont::Large2));
    EXPECT_EQ(rotator->GetValue(), nullptr);
}

TEST_F(MKnobTest, RotatorFromXmlHasNoValueUntilItsValueItem)
{
    // Single quotes are swapped for double quotes so XML can be written in C++ literals, and the
    // window's last child is taken as the control just loaded; the cast gives null if it is not a
    // rotator.
    const auto load = [&](std::string xml) {
        std::replace(xml.begin(), xml.end(), '\'', '"');
        MXMLItem doc(nullptr, MString("doc"));
        MMemoryStream stream(xml.data(), int32_t(xml.size()));
        doc.LoadFromStream(stream);
        window->LoadXmlChildren(doc, false);
        return dynamic_cast<MRotator*>(window->GetChildren().back());
    };
    // Only a label attribute, so no value is created.
    MRotator* bare = load("<doc><rotator id='bare' label='Pan'/></doc>");
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->GetValue(), nullptr);
    EXPECT_EQ(bare->GetExtraContent().GetText().ToUTF8(), "Pan");
    // The nested value item creates an int value of 25.
    MRotator* valued = load("<doc><rotator id='valued'><value type='int' value='25'/></rotator></doc>");
    ASSERT_NE(valued, nullptr);
    ASSERT_NE(valued->GetValue(), nullptr);
    EXPECT_EQ(valued->GetValue()->GetText().ToUTF8(), "25");
}

TEST_F(MKnobTest, ValueButtonPaintsItsLevelBarBehindTheText)
{
    auto* button
        = Add<MValueButton>(MPoint(20, 20), MPoint(101, 20), MString("button"), MakeInt(25, 0, 100), true);
    Show();
    // The fill alpha, 50, also scales the alpha of the bar colour below.
    EXPECT_EQ(button->GetFillAlpha(), 50);
    const std::vector<std::string> log = PaintRecorded(button);
    const MRect client = button->GetClientRect();
    // The bar ends at the value's share of the client width, rounded half up; a client 99 wide
    // gives 24.75 + 0.5, truncated to 25.
    const int32_t barEnd = client.x1 + int32_t(0.25 * (client.x2 - client.x1) + 0.5);
    const MColor bar
        = MDrawerUsingStyle<MDrawer>(button, button->GetStyle()).GetShapeColor().WithScaledAlpha(50);
    // A log line starts with the command, rectangle and colour, and rfind at 0 tests for that
    // prefix.
    const std::string fill = "FillRectangle " + Text(MRect(client.x1, client.y1, barEnd, client.y2)) + " "
        + bar.ToString().ToUTF8();
    const auto barAt
        = std::find_if(log.begin(), log.end(), [&](const std::string& l) { return l.rfind(fill, 0) == 0; });
    const auto textAt = std::find_if(log.begin(), log.end(),
                                     [](const std::string& l) { return l.rfind("AlignedTextOut", 0) == 0; });
    ASSERT_NE(barAt, log.end()) << fill;
    ASSERT_NE(textAt, log.end());
    // The log is in paint order, so a fill logged earlier lies beneath the text.
    EXPECT_LT(barAt - log.begin(), textAt - log.begin()) << "the bar lies behind the text";
}

} // namespace
