/*
 * Checks the colour editor: an HSV field with a bar, seven channel sliders, a hex edit, a grid of
 * swatch buttons, clipboard, presets and saved state. The fixture fills a large shown window with
 * the editor and counts its notifications. Helpers render every slider position and the field's
 * HSV as space-separated text, so each case compares one string. Most tests set a colour by code
 * first, which posts nothing, then drive one part by mouse or keys and check that the other parts
 * followed and that exactly one notification was posted.
 */
#include "controls/editors/MColorEditor.h"

#include "controls/basic/MSpacer.h"
#include "controls/basic/MTracker.h"
#include "controls/edit/MEdit.h"
#include "controls/lists/MListBoxItem.h"
#include "foundation/system/MClipboard.h"
#include "foundation/xml/MXMLItem.h"
#include "platform/window/VirtualKeys.h"
#include "tests/controls/NotifyCounter.h"
#include "tests/support/graphics/RecordingDrawer.h"
#include "tests/support/ui/ControlWindowTest.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace test;

namespace {

namespace pw = platform::window;

// Alpha is fixed at construction and SetHSV then sets the colour channels, so the result keeps the
// given alpha, 255 by default.
MColor Hsv(uint8_t h, uint8_t s, uint8_t v, uint8_t a = 255)
{
    MColor c(0, 0, 0, a);
    c.SetHSV(h, s, v);
    return c;
}

std::string Hex(MColor c) { return c.ToString().ToUTF8(); }

// Depth-first search through the children; returns the first control with the id, or nullptr.
MControl* FindById(MControl* control, const char* id)
{
    for (MControl* child : control->GetChildren()) {
        if (child->GetId() == MString(id))
            return child;
        if (MControl* found = FindById(child, id))
            return found;
    }
    return nullptr;
}

// An editor filling a shown window; its notifications counted.
class ColorEditorTest : public ControlWindowTest {
protected:
    // The counter is attached after the window is shown, so notifications from building and
    // showing are not counted.
    ColorEditorTest() : window(MakeWindow("w", MPoint(1000, 900)))
    {
        editor = new MColorEditor(window.get(), MString("editor"));
        window->SetLayout(editor);
        window->SetAutoDetectMinimalSize(true);
        ShowWindow(window.get());
        notes = std::make_unique<NotifyCounter>(editor);
    }
    // Channel order is R G B A H S V, the order the cases' strings use.
    std::string Sliders() const
    {
        std::string s;
        for (int32_t c = 0; c < MColorEditor::ChannelCount; ++c)
            s += (c ? " " : "") + std::to_string(editor->GetChannel(MColorEditor::Channel(c)));
        return s;
    }
    std::string FieldHsv() const
    {
        MColorEditorField* f = editor->GetField();
        return std::to_string(f->GetHue()) + " " + std::to_string(f->GetSaturation()) + " "
            + std::to_string(f->GetValue());
    }
    // Presses in the field at a point of the control with the left button, then releases.
    void Drag(MPoint at)
    {
        // Press and release at the same point make one click at field-control coordinates; Deliver
        // then runs what it posted.
        Press(editor->GetField(), at);
        Release(editor->GetField(), at);
        Deliver();
    }

    std::unique_ptr<MControl> window;
    MColorEditor* editor = nullptr;
    std::unique_ptr<NotifyCounter> notes;
};

TEST_F(ColorEditorTest, BuiltWithoutAColourAndWithItsParts)
{
    EXPECT_EQ(Sliders(), "255 255 255 255 255 255 255") << "no colour is set while building";
    EXPECT_EQ(FieldHsv(), "0 128 128");
    EXPECT_EQ(editor->GetField()->GetMode(), 2);
    EXPECT_EQ(editor->GetHexEdit()->GetText().ToUTF8(), "");
    // Off by default; the state test below depends on this.
    EXPECT_FALSE(editor->GetFlag(MControl::FlagSaveSubControlState));
    EXPECT_EQ(editor->GetField()->GetContentSize(), MPoint(312, 256));
    EXPECT_EQ(editor->GetPresetManager().GetId().ToUTF8(), "mcolor");
    for (const char* id : {"field", "hex", "Red", "Alpha", "Huelabel", "Valuelabel", "Redlabel"})
        EXPECT_TRUE(FindById(editor, id)) << id;
    std::vector<std::string> captions;
    for (MCaptionButton* button : editor->GetOwnCaptionButtons())
        captions.push_back(button->GetName().ToUTF8());
    EXPECT_EQ(captions, (std::vector<std::string> {"copy", "paste", "Random", "PresetsButton", "PresetPrevious",
                                                   "PresetNext", "PresetRandom", "Copy", "Paste"}));
}

TEST_F(ColorEditorTest, HsvKeepsHueAndSaturationThroughBlackAndGreys)
{
    struct Case {
        MColor color;
        const char* sliders; // R G B A H S V
        const char* field; // H S V
    };
    // Each case starts from this colour, so the hue and saturation kept through black and grey
    // come from it and not from the previous case. Black keeps H 14 and S 191 with V 0. A grey
    // keeps H 14 with S 0. Pure red replaces the hue with 0.
    const MColor start(200, 100, 50, 77); // H 14, S 191, V 200
    const Case cases[] = {
        {MColor(0, 0, 0, 255), "0 0 0 255 14 191 0", "14 191 0"},
        {MColor(128, 128, 128, 255), "128 128 128 255 14 0 128", "14 0 128"},
        {MColor(255, 255, 255, 10), "255 255 255 10 14 0 255", "14 0 255"},
        {MColor(255, 0, 0, 255), "255 0 0 255 0 255 255", "0 255 255"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Hex(c.color));
        editor->SetColor(MColorLink(start));
        editor->SetColor(MColorLink(c.color));
        EXPECT_EQ(Sliders(), c.sliders);
        EXPECT_EQ(FieldHsv(), c.field);
        EXPECT_EQ(editor->GetColor(), c.color);
        EXPECT_EQ(editor->GetHexEdit()->GetText().ToUTF8(), Hex(c.color));
    }
    Deliver();
    EXPECT_EQ(notes->count, 0) << "setting the colour by code posts nothing";
}

TEST_F(ColorEditorTest, SwatchesAreTheGreysAndTheHsvGrid)
{
    const std::vector<MColorButton*>& swatches = editor->GetSwatches();
    ASSERT_EQ(swatches.size(), 9u + 80u);
    // Grey levels are 0 followed by 32k-1 for k = 1..8.
    const int greys[] = {0, 31, 63, 95, 127, 159, 191, 223, 255};
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(swatches[k]->GetColor(), MColor(greys[k], greys[k], greys[k], 255)) << k;
    // Hues are 255*k/10 truncated: for example k = 3 gives 76.5, which becomes 76.
    const int hues[] = {0, 25, 51, 76, 102, 127, 153, 178, 204, 229};
    size_t i = 9;
    // Value is the outer loop, then the two saturations, then ten hues: 4*2*10 = 80 swatches after
    // the nine greys.
    for (const int v : {255, 191, 127, 63})
        for (const int s : {255, 127})
            for (const int h : hues) {
                const MColor expected = Hsv(h, s, v);
                EXPECT_EQ(swatches[i]->GetColor(), expected) << i;
                // The byte conversions round: the HSV read back stays next to the one set.
                uint8_t hh = 0, ss = 0, vv = 0;
                expected.GetHSV(hh, ss, vv);
                EXPECT_EQ(vv, v) << i;
                EXPECT_LE(std::abs(ss - s), 2) << i;
                // Hue is compared on a circle: read back 254 against 0 gives uint8 254, which is
                // int8 -2, a distance of 2.
                EXPECT_LE(std::abs(int8_t(uint8_t(hh - h))), 3) << i;
                ++i;
            }
    // Each grid row: ten swatches of saturation 255, the spacer, ten of saturation 127.
    const std::vector<MControl*>& children = editor->GetChildren();
    // In the child list, each grid row takes 21 entries: ten swatches, the spacer at offset 10,
    // then ten more.
    const auto first = std::find(children.begin(), children.end(), swatches[9]);
    ASSERT_NE(first, children.end());
    for (int row = 0; row < 4; ++row) {
        auto* spacer = dynamic_cast<MSpacer*>(first[row * 21 + 10]);
        ASSERT_NE(spacer, nullptr) << row;
        EXPECT_EQ(spacer->GetId().ToUTF8(), "s");
        // Child offset 9 is the last saturation-255 swatch of the row, and offset 11 is the first
        // saturation-127 one.
        EXPECT_EQ(first[row * 21 + 9], swatches[9 + row * 20 + 9]);
        EXPECT_EQ(first[row * 21 + 11], swatches[9 + row * 20 + 10]);
    }

    // Swatch 30 is grid index 21: value row 1 (V 191), saturation 255, hue index 1, so the colour
    // is Hsv(25, 255, 191).
    Click(swatches[30]);
    Deliver();
    EXPECT_EQ(editor->GetColor(), swatches[30]->GetColor());
    EXPECT_EQ(notes->count, 1);
}

TEST_F(ColorEditorTest, FieldAndBarRenderEachMode)
{
    MColorEditorField* field = editor->GetField();
    editor->SetColor(MColorLink(MColor(200, 100, 50, 255))); // H 14, S 191, V 200
    struct Case {
        int mode;
        MColor fieldPixel; // at (10, 20)
        MColor barTop, barRow100;
    };
    // Row r of the bar holds 255-r of the bar's component, and field pixel y holds 255-y. At (10,
    // 20): mode 0 gives S 10 and V 235 with H fixed; mode 1 gives H 10 and V 235; mode 2 gives H
    // 10 and S 235 with V 200.
    const Case cases[] = {
        {0, Hsv(14, 10, 235), Hsv(255, 255, 255), Hsv(155, 255, 255)},
        {1, Hsv(10, 191, 235), Hsv(14, 255, 200), Hsv(14, 155, 200)},
        {2, Hsv(10, 235, 200), Hsv(14, 191, 255), Hsv(14, 191, 155)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        field->SetMode(c.mode);
        EXPECT_EQ(Hex(field->GetFieldBitmap().GetPixelDirect(10, 20)), Hex(c.fieldPixel));
        EXPECT_EQ(Hex(field->GetBarBitmap().GetPixelDirect(0, 0)), Hex(c.barTop));
        EXPECT_EQ(Hex(field->GetBarBitmap().GetPixelDirect(23, 100)), Hex(c.barRow100));
    }
}

TEST_F(ColorEditorTest, DraggingInTheFieldAndTheBar)
{
    MColorEditorField* field = editor->GetField();
    editor->SetColor(MColorLink(MColor(200, 100, 50, 99))); // H 14, S 191, V 200
    ASSERT_EQ(field->GetMode(), 2);
    // The bar reads V as 255-55 = 200, so the HSV is unchanged, yet one notification is still
    // posted.
    Drag(MPoint(300, 55));
    EXPECT_EQ(FieldHsv(), "14 191 200") << "x = 300 is the bar: V from y";
    EXPECT_EQ(editor->GetChannel(MColorEditor::Value), 200);
    EXPECT_EQ(notes->count, 1);
    EXPECT_EQ(editor->GetColor().a, 99) << "the alpha stays";

    // Hue 263 is clamped to 255, and saturation is 255-55 = 200. The hue slider shows 0 because
    // hue 255 read back from the RGB colour comes out as 0.
    Drag(MPoint(263, 55));
    EXPECT_EQ(FieldHsv(), "255 200 200") << "x = 263 is still the field, clamped to 255";
    EXPECT_EQ(Hex(editor->GetColor()), Hex(Hsv(255, 200, 200, 99)));
    EXPECT_EQ(editor->GetHexEdit()->GetText().ToUTF8(), Hex(Hsv(255, 200, 200, 99)));
    EXPECT_EQ(editor->GetChannel(MColorEditor::Hue), 0) << "the slider reads the hue back from the colour";
    EXPECT_EQ(notes->count, 2);

    Move(field, MPoint(10, 10));
    Deliver();
    EXPECT_EQ(FieldHsv(), "255 200 200") << "a move without the button held does nothing";
    EXPECT_EQ(notes->count, 2);
}

TEST_F(ColorEditorTest, MarkerColourFollowsTheLumaUnderIt)
{
    MColorEditorField* field = editor->GetField();
    // Returns the first recorded Circle line, or an empty string when none is drawn.
    auto circle = [&] {
        for (const std::string& line : PaintRecorded(field))
            if (line.rfind("Circle", 0) == 0)
                return line;
        return std::string();
    };
    // In mode 2 the marker sits at x = hue and y = 255-S: yellow is hue 42 with S 255, dark blue
    // is hue 170 with S 255.
    editor->SetColor(MColorLink(MColor(255, 255, 0, 255)));
    EXPECT_EQ(circle(), "Circle (42,0) 4 000000FF 1") << "black on light";
    editor->SetColor(MColorLink(MColor(0, 0, 60, 255)));
    EXPECT_EQ(circle(), "Circle (170,0) 4 FFFFFFFF 1") << "white on dark";
}

TEST_F(ColorEditorTest, HueRadioSwitchesTheFieldToTheHueBar)
{
    // The hue option is a check box. Clicking it changes only the display mode, so the bar now
    // runs from hue 255 at the top to 0 at row 255 and nothing is posted.
    auto* hue = dynamic_cast<MCheckBox*>(FindById(editor, "Huelabel"));
    ASSERT_NE(hue, nullptr);
    Click(hue);
    Deliver();
    MColorEditorField* field = editor->GetField();
    EXPECT_EQ(field->GetMode(), 0);
    EXPECT_EQ(Hex(field->GetBarBitmap().GetPixelDirect(0, 0)), Hex(Hsv(255, 255, 255)));
    EXPECT_EQ(Hex(field->GetBarBitmap().GetPixelDirect(0, 255)), Hex(Hsv(0, 255, 255)));
    EXPECT_EQ(notes->count, 0);
}

TEST_F(ColorEditorTest, EverySliderUpdatesTheOthersAndPostsOnce)
{
    struct Case {
        MColorEditor::Channel channel;
        const char* sliders;
    };
    // From (200, 100, 50, 255): H 14, S 191, V 200; the Left key steps a slider down by 2. An HSV
    // slider's step goes through the colour, which gives the HSV sliders back their rounded values.
    const Case cases[] = {
        {MColorEditor::Red, "198 100 50 255 14 190 198"},
        {MColorEditor::Green, "200 98 50 255 13 191 200"},
        {MColorEditor::Blue, "200 100 48 255 14 193 200"},
        {MColorEditor::Alpha, "200 100 50 253 14 191 200"},
        {MColorEditor::Hue, "200 92 50 255 11 191 200"},
        {MColorEditor::Saturation, "200 101 51 255 14 189 200"},
        {MColorEditor::Value, "198 98 49 255 13 191 198"},
    };
    // The counter is never reset, so the expected count grows by one per case.
    int expectedNotes = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.channel));
        // Each case restarts from the same colour. For example, Red 200 to 198 makes S =
        // 255*(198-50)/198, about 190.6, shown as 190.
        editor->SetColor(MColorLink(MColor(200, 100, 50, 255)));
        MTracker* slider = editor->GetSlider(c.channel);
        slider->SetFocus();
        KeyDown(slider, pw::VK_LEFT);
        KeyUp(slider, pw::VK_LEFT);
        Deliver();
        EXPECT_EQ(notes->count, ++expectedNotes);
        EXPECT_EQ(Sliders(), c.sliders);
        EXPECT_EQ(editor->GetHexEdit()->GetText().ToUTF8(), Hex(editor->GetColor()));
        // The field's colour matches the three HSV sliders, so it stays in step with them.
        EXPECT_EQ(Hex(editor->GetField()->GetColor()),
                  Hex(Hsv(editor->GetChannel(MColorEditor::Hue), editor->GetChannel(MColorEditor::Saturation),
                          editor->GetChannel(MColorEditor::Value))));
    }
}

TEST_F(ColorEditorTest, HexEntryAppliesOnlyOnEnter)
{
    MEdit* hex = editor->GetHexEdit();
    hex->SetFocus();
    // Setting the text posts nothing and leaves the colour at the white left from building; only
    // Return parses and applies it.
    hex->SetText(MString("00FF0080"));
    Deliver();
    EXPECT_EQ(editor->GetColor(), MColor(255, 255, 255, 255));
    KeyDown(hex, pw::VK_RETURN);
    KeyUp(hex, pw::VK_RETURN);
    Deliver();
    EXPECT_EQ(editor->GetColor(), MColor(0, 255, 0, 128));
    // 00FF0080 gives pure green with alpha 128; its hue 85 is a third of 255.
    EXPECT_EQ(Sliders(), "0 255 0 128 85 255 255");
    EXPECT_EQ(notes->count, 1);
}

TEST_F(ColorEditorTest, ClipboardCopyAndPaste)
{
    editor->SetColor(MColorLink(MColor(255, 0, 0, 128)));
    editor->Copy();
    MXMLItem copied;
    // Copy stores an XML item named MColor with the eight-digit text, under a format that
    // registering the same name again returns.
    MClipboard::GetXML(MColorEditor::GetClipboardFormat(), copied);
    EXPECT_EQ(copied.GetName().ToUTF8(), "MColor");
    EXPECT_EQ(copied.GetText().ToUTF8(), "FF000080");
    EXPECT_EQ(MClipboard::RegisterFormat(MString("TarnwickColor")), MColorEditor::GetClipboardFormat());

    editor->SetColor(MColorLink(MColor(1, 2, 3, 4)));
    editor->Paste();
    Deliver();
    EXPECT_EQ(editor->GetColor(), MColor(255, 0, 0, 128));
    EXPECT_EQ(notes->count, 1);

    // Plain text carries no data in the editor's format, so Paste changes nothing and posts
    // nothing.
    MClipboard::SetText(MString("no colour here"));
    editor->SetColor(MColorLink(MColor(1, 2, 3, 4)));
    editor->Paste();
    Deliver();
    EXPECT_EQ(editor->GetColor(), MColor(1, 2, 3, 4)) << "no such data: nothing changes";
    EXPECT_EQ(notes->count, 1) << "and nothing is posted";
}

TEST_F(ColorEditorTest, PresetsStoreLoadAndPreview)
{
    editor->SetColor(MColorLink(MColor(10, 20, 30, 40)));
    MXMLItem preset(MString("preset"));
    EXPECT_TRUE(editor->StorePreset(&preset));
    // 10, 20, 30, 40 in eight-digit hex.
    EXPECT_EQ(preset.GetAttribute(MString("value")).ToUTF8(), "0A141E28");

    // A six-digit value loads with alpha 255.
    preset.SetAttribute(MString("value"), MString("112233"));
    EXPECT_TRUE(editor->LoadPreset(&preset, 0));
    EXPECT_EQ(editor->GetColor(), MColor(0x11, 0x22, 0x33, 255));

    // The preview outlives the content it was given to: a list keeps a copy.
    style->resizeX = 1.5;
    // The content lives only inside the inner block, so the bitmap check works only if the list
    // item holds its own copy.
    std::unique_ptr<MListBoxItem> row;
    {
        MContent content;
        ASSERT_TRUE(editor->GetPresetPreview(&preset, content));
        row = std::make_unique<MListBoxItem>(content);
    }
    auto* bitmap = dynamic_cast<MBitmap*>(row->GetContent(0).GetData().image);
    ASSERT_NE(bitmap, nullptr);
    // 48 by 16 scaled by resizeX 1.5 gives 72 by 24, and the corner pixel has the preset colour.
    EXPECT_EQ(bitmap->GetSize(), MPoint(72, 24));
    EXPECT_EQ(bitmap->GetPixelDirect(71, 23), MColor(0x11, 0x22, 0x33, 255));
}

TEST_F(ColorEditorTest, StateRestoresTheColourOnlyWithSubControlState)
{
    editor->SetColor(MColorLink(MColor(1, 2, 3, 4)));
    MXMLItem state(MString("state"));
    EXPECT_TRUE(editor->SaveState(state));
    EXPECT_EQ(state.GetAttribute(MString("color")).ToUTF8(), "01020304");

    editor->SetColor(MColorLink(MColor(9, 9, 9, 9)));
    // With sub-control state off, LoadState leaves the colour alone.
    editor->LoadState(state);
    EXPECT_EQ(editor->GetColor(), MColor(9, 9, 9, 9));

    editor->SetSaveSubControlState(true);
    // Member 1 is selected before loading, and the field mode follows it to 1.
    editor->GetModelGroup().Select(editor->GetModelGroup().GetMembers()[1]);
    editor->LoadState(state);
    EXPECT_EQ(editor->GetColor(), MColor(1, 2, 3, 4));
    EXPECT_EQ(editor->GetField()->GetMode(), 1) << "the mode follows the selected radio button";
}

TEST_F(ColorEditorTest, XmlColourAttribute)
{
    // The same six- and eight-digit rule as the state and the presets.
    for (const auto& [text, color] : {std::pair {"102030", MColor(0x10, 0x20, 0x30, 255)},
                                      std::pair {"10203040", MColor(0x10, 0x20, 0x30, 0x40)}}) {
        MXMLItem item(MString("coloreditor"));
        item.SetAttribute(MString("color"), MString(text));
        editor->LoadXmlAttributes(item);
        EXPECT_EQ(editor->GetColor(), color) << text;
    }
}

} // namespace
