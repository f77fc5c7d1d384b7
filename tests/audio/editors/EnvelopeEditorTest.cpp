/*
 * Tests the envelope editor's preset handling and its editor controls and windows. Each test
 * builds an MEnvelope and attaches it to an MEnvelopeGraph with SetEnvelope, then stores, loads,
 * previews, copies or pastes an XML preset through the graph or a preset manager. Stored presets
 * are checked twice: read back through MEnvelope::Exchange, and parsed by an external Python XML
 * reader. Previews are drawn against the style of the fixture's 400x400 window. Notification
 * counts are only checked after Deliver has run the global event processor.
 */
#include "audio/editors/MEnvelopeEditor.h"
#include "audio/graphs/MGraphEditor.h"
#include "foundation/events/MEvent.h"
#include "foundation/system/MClipboard.h"
#include "tests/presets/PresetManagerFixture.h"
#include "tests/presets/files/PresetTestSupport.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using test::EventLog;

// A ramp from (MinX, y0) to (MaxX, y1).
void MakeRamp(MEnvelope& envelope, double y0, double y1)
{
    // Clearing first means the envelope holds only the two end points InitEnds makes, so later
    // checks can count exactly 2 points.
    envelope.GetPoints().DeleteAll();
    envelope.InitEnds(y0, y1);
}

// Collects each entry's text as UTF-8 in axis order, so one EXPECT_EQ can compare a whole label
// sequence.
std::vector<std::string> Labels(const MAxisRendererList& axis)
{
    std::vector<std::string> labels;
    for (int32_t i = 0; i < axis.GetEntryCount(); ++i)
        labels.push_back(axis.GetEntry(i).text.GetText().ToUTF8());
    return labels;
}

// Every test gets a fresh 400x400 window. It is the parent of the controls under test and the
// control whose style colours the previews.
class EnvelopeEditorTest : public test::UiTest {
protected:
    EnvelopeEditorTest() : window(MakeWindow("w", MPoint(400, 400))) {}
    // Posted notifications reach their handlers only when the global processor runs, so handler
    // counts are read after this call.
    void Deliver() { MEventProcessor::GetGlobal()->ProcessEvents(); }

    // A preview of the preset drawn by the control's graph.
    std::shared_ptr<MBitmap> Preview(MEnvelopeGraph& graph, MXMLItem& preset, MControl* control)
    {
        // Expects the graph to produce a preview and to fill the content with an owned bitmap. The
        // bitmap is returned as a shared pointer, so it outlives the local content.
        MContent content;
        EXPECT_TRUE(graph.GetPresetPreview(&preset, content, control));
        EXPECT_NE(content.GetData().ownedBitmap, nullptr);
        return content.GetData().ownedBitmap;
    }

    std::unique_ptr<MControl> window;
};

TEST_F(EnvelopeEditorTest, StoredPresetsCarryTheRangesAndThePoints)
{
    struct Case {
        const char* name;
        double minX, maxX, minY, maxY;
        // Expected text is the four attributes joined by single spaces; 1.0 / 3 is written with
        // twelve significant digits as 0.333333333333.
        const char* ranges; // minx, maxx, miny, maxy as written
    };
    const Case cases[] = {
        {"default", 0, 1, 0, 1, "0 1 0 1"},
        {"wide", -0.5, 2, -1, 1, "-0.5 2 -1 1"},
        {"twelve digits", 0, 1.0 / 3, 0, 1, "0 0.333333333333 0 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MEnvelope envelope;
        envelope.SetMinX(c.minX), envelope.SetMaxX(c.maxX), envelope.SetMinY(c.minY), envelope.SetMaxY(c.maxY);
        MakeRamp(envelope, c.minY, c.maxY);
        MEnvelopeGraph graph;
        graph.SetEnvelope(&envelope);
        MXMLItem preset(MString("preset"));
        ASSERT_TRUE(graph.StorePreset(&preset));
        // A missing attribute falls back to an empty string, which would show up here as a doubled
        // space rather than a failed lookup.
        const std::string ranges = preset.GetAttribute(MString("minx"), MString()).ToUTF8() + " "
            + preset.GetAttribute(MString("maxx"), MString()).ToUTF8() + " "
            + preset.GetAttribute(MString("miny"), MString()).ToUTF8() + " "
            + preset.GetAttribute(MString("maxy"), MString()).ToUTF8();
        EXPECT_EQ(ranges, c.ranges);
        // The envelope's own exchange wrote its points.
        MEnvelope loaded;
        loaded.SetMinX(c.minX), loaded.SetMaxX(c.maxX), loaded.SetMinY(c.minY), loaded.SetMaxY(c.maxY);
        MXMLSerializer serializer(&preset, false);
        // Reading the stored item back must give the ramp's two ends, the second at the case's
        // maxY.
        loaded.Exchange(serializer);
        ASSERT_EQ(loaded.GetCount(), 2);
        EXPECT_EQ(loaded.GetPoint(1).GetY(), c.maxY);
        // The stored text as another XML reader sees it.
        const auto seen = test::RunPython("import sys, xml.etree.ElementTree as ET\n"
                                          "e = ET.fromstring(sys.stdin.buffer.read())\n"
                                          "print(' '.join(e.get(k) for k in ('minx', 'maxx', 'miny', 'maxy')),"
                                          " len(e.findall('Point')))\n",
                                          test::Canonical(preset));
        // An empty result means the external tool gave nothing back, so this case stops before
        // comparing.
        ASSERT_TRUE(seen.has_value());
        EXPECT_EQ(*seen, std::string(c.ranges) + " 2\n");
    }
}

TEST_F(EnvelopeEditorTest, LoadingKeepsTheRangesClampsThePointsAndNotifies)
{
    MEnvelope source;
    MakeRamp(source, 0, 1);
    // Three points in all: the ramp's two ends plus one at x 0.5, y 1.
    source.GetPoints().Add(new MEnvelope::Point(0.5, 1, 0));
    MEnvelopeGraph sourceGraph;
    sourceGraph.SetEnvelope(&source);
    MXMLItem preset(MString("preset"));
    sourceGraph.StorePreset(&preset);
    // A point outside the target's range.
    MXMLItem::ItemList points;
    preset.CollectSubItems(MString("Point"), points);
    ASSERT_EQ(points.GetCount(), 3);
    // Setting y 5 on the third stored Point puts it above the target's y range of up to 2.
    points.GetItem(2)->SetAttribute(MString("y"), 5.0);

    MEnvelope target;
    target.SetMaxX(2), target.SetMaxY(2);
    MEnvelopeGraph graph;
    graph.SetEnvelope(&target);
    EventLog changes, edits;
    graph.OnChange.AddHandler(&changes, &EventLog::On);
    graph.OnEdit.AddHandler(&edits, &EventLog::On);
    // The preset carries maxx 1, yet after loading the target keeps its own x range up to 2 and y
    // range up to 2. Every point, including the one stored at y 5, ends inside that range.
    ASSERT_TRUE(graph.LoadPreset(&preset, 0));
    Deliver();
    EXPECT_EQ(target.GetMinX(), 0);
    EXPECT_EQ(target.GetMaxX(), 2);
    EXPECT_EQ(target.GetMaxY(), 2);
    for (int i = 0; i < target.GetCount(); ++i) {
        EXPECT_LE(target.GetPoint(i).GetX(), 2);
        EXPECT_LE(target.GetPoint(i).GetY(), 2);
    }
    // One load gives exactly one OnChange and one OnEdit.
    EXPECT_EQ(changes.senders.size(), 1u);
    EXPECT_EQ(edits.senders.size(), 1u);
}

// Whether a pixel of the preview was painted by the curve (not the frame, not the clear fill).
bool IsCurve(const MBitmap& bitmap, int32_t x, int32_t y) { return bitmap.GetPixel(x, y).a > 32; }

// Counts curve pixels in the inclusive row range, skipping the first and last columns where the
// frame is drawn.
int32_t CurvePixelsInRows(const MBitmap& bitmap, int32_t fromRow, int32_t toRow)
{
    int32_t count = 0;
    for (int32_t y = fromRow; y <= toRow; ++y)
        for (int32_t x = 1; x < bitmap.GetWidth() - 1; ++x)
            count += IsCurve(bitmap, x, y);
    return count;
}

TEST_F(EnvelopeEditorTest, PreviewIsA48PixelFrameWithTheCurveFromColumn1To46)
{
    MEnvelope envelope;
    MakeRamp(envelope, 0, 1);
    MEnvelopeGraph graph;
    graph.SetEnvelope(&envelope);
    MXMLItem preset(MString("preset"));
    graph.StorePreset(&preset);

    const auto bitmap = Preview(graph, preset, window.get());
    ASSERT_EQ(bitmap->GetWidth(), 48);
    ASSERT_EQ(bitmap->GetHeight(), 48);
    MColor frame = window->GetStyleColor(MStdColor::Blue);
    // The frame's alpha is scaled to at most 32: for alpha 255, (256 * 32) / 256 = 32. IsCurve
    // needs alpha above 32, so frame pixels never count as curve.
    frame.a = uint8_t((frame.a + 1) * 32 / 256);
    for (const MPoint p : {MPoint(0, 0), MPoint(47, 0), MPoint(0, 20), MPoint(47, 47), MPoint(20, 47)})
        EXPECT_EQ(bitmap->GetPixel(p.x, p.y), frame) << p.x << "," << p.y;
    // Transparent away from the curve, which rises from the bottom left to the top right.
    EXPECT_EQ(bitmap->GetPixel(40, 40).a, 0);
    // The pixel at (5, 30) lies below the rising diagonal, so it must be clear or at least not
    // curve.
    EXPECT_EQ(bitmap->GetPixel(5, 30).a == 0 || !IsCurve(*bitmap, 5, 30), true);
    // The curve must cover every inner column from 1 to 46.
    for (int32_t x = 1; x <= 46; ++x) {
        bool painted = false;
        for (int32_t y = 1; y <= 46; ++y)
            painted = painted || IsCurve(*bitmap, x, y);
        EXPECT_TRUE(painted) << "column " << x;
    }
    // The ramp ends at the top right and starts at the bottom left, allowing one pixel of slack in
    // each corner.
    EXPECT_TRUE(IsCurve(*bitmap, 46, 1) || IsCurve(*bitmap, 46, 2));
    EXPECT_TRUE(IsCurve(*bitmap, 1, 46) || IsCurve(*bitmap, 1, 45));
}

// A preview is drawn in the range of the previewing graph's envelope, not in the range the preset
// was stored with.
TEST_F(EnvelopeEditorTest, PreviewIsDrawnInTheCurrentEnvelopesRange)
{
    MEnvelope stored;
    MakeRamp(stored, 0, 1);
    MEnvelopeGraph storing;
    storing.SetEnvelope(&stored);
    MXMLItem preset(MString("preset"));
    storing.StorePreset(&preset);

    // The same preset under a y range twice as high reaches only half way up.
    MEnvelope current;
    current.SetMaxY(2);
    MEnvelopeGraph graph;
    graph.SetEnvelope(&current);
    // Under its own 0..1 range the stored ramp reaches the top rows 1 to 20. Under a maxY of 2 it
    // stays in rows 21 to 46.
    EXPECT_GT(CurvePixelsInRows(*Preview(storing, preset, window.get()), 1, 20), 0);
    EXPECT_EQ(CurvePixelsInRows(*Preview(graph, preset, window.get()), 1, 20), 0);
    EXPECT_GT(CurvePixelsInRows(*Preview(graph, preset, window.get()), 21, 46), 0);
}

// A zero-height y range or a NaN bound must still give a preview. It shows the frame, with alpha
// at (0, 0), but no curve pixel.
TEST_F(EnvelopeEditorTest, UnusableRangesGiveTheFrameWithoutACurve)
{
    MEnvelope source;
    MakeRamp(source, 0, 1);
    MEnvelopeGraph storing;
    storing.SetEnvelope(&source);
    MXMLItem preset(MString("preset"));
    storing.StorePreset(&preset);

    struct Case {
        const char* name;
        double minX, maxX, minY, maxY;
    };
    const double nan = std::nan("");
    const Case cases[] = {
        {"empty y range", 0, 1, 0.5, 0.5},
        {"y range not a number", 0, 1, 0, nan},
        {"x range not a number", nan, 1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MEnvelope envelope;
        envelope.SetMinX(c.minX), envelope.SetMaxX(c.maxX), envelope.SetMinY(c.minY), envelope.SetMaxY(c.maxY);
        MEnvelopeGraph graph;
        graph.SetEnvelope(&envelope);
        const auto bitmap = Preview(graph, preset, window.get());
        EXPECT_EQ(CurvePixelsInRows(*bitmap, 1, 46), 0);
        EXPECT_GT(bitmap->GetPixel(0, 0).a, 0);
    }
    // No control, no style: no preview.
    MContent content;
    EXPECT_FALSE(storing.GetPresetPreview(&preset, content));
}

TEST_F(EnvelopeEditorTest, ControlWithoutEnvelopeIsDisabledAndEditsAPrivateOne)
{
    // Built without an envelope, the control is disabled and its graph owns a private envelope.
    // Both axes default to 0% to 100% in 20% steps, and the graph editor's X renderer is not the
    // control's axis.
    auto* control = new MEnvelopeEditorControl(window.get(), MString("env"), nullptr);
    EXPECT_FALSE(control->IsEnabled());
    ASSERT_NE(control->GetGraph().GetEnvelope(), nullptr);
    EXPECT_TRUE(control->GetGraph().GetFlag(MEnvelopeGraph::FlagOwnsEnvelope));
    const std::vector<std::string> percents {"0%", "20%", "40%", "60%", "80%", "100%"};
    EXPECT_EQ(Labels(control->GetAxisX()), percents);
    EXPECT_EQ(Labels(control->GetAxisY()), percents);
    EXPECT_NE(control->GetGraphEditor()->GetAxisRendererX(), &control->GetAxisX());
    EXPECT_EQ(control->GetGraphEditor()->GetId().ToUTF8(), "EnvelopeEditorGraph");

    MEnvelope envelope;
    // Giving the control an envelope enables it and points the graph at that envelope.
    control->SetEnvelope(&envelope);
    EXPECT_TRUE(control->IsEnabled());
    EXPECT_EQ(control->GetGraph().GetEnvelope(), &envelope);
}

// With minY -1 the y axis gets 11 labels from -100% to 100%. With maxX 0.995 the last x label is
// 99.5%, which rounds half up to "100%".
TEST_F(EnvelopeEditorTest, ControlAxesAreThePercentsOfTheRangesRoundedHalfUp)
{
    MEnvelope envelope;
    envelope.SetMinY(-1);
    envelope.SetMaxX(0.995);
    auto* control = new MEnvelopeEditorControl(window.get(), MString("env"), &envelope);
    EXPECT_TRUE(control->IsEnabled());
    const auto y = Labels(control->GetAxisY());
    ASSERT_EQ(y.size(), 11u);
    EXPECT_EQ(y.front(), "-100%");
    EXPECT_EQ(y.back(), "100%");
    EXPECT_EQ(Labels(control->GetAxisX()).back(), "100%");
    // Once an envelope is given, the graph editor renders with the control's own axes.
    EXPECT_EQ(control->GetGraphEditor()->GetAxisRendererX(), &control->GetAxisX());
    EXPECT_EQ(control->GetGraphEditor()->GetAxisRendererY(), &control->GetAxisY());
    EXPECT_EQ(control->GetPresetManager().GetId().ToUTF8(), "menvelope");

    // The control's notification forwards the graph's changes.
    EventLog log;
    // A change announced by the graph is forwarded as one NotifyChange of the control after
    // Deliver.
    control->NotifyEvents[MControl::NotifyChange].AddHandler(&log, &EventLog::On);
    control->GetGraph().NotifyChange();
    Deliver();
    EXPECT_EQ(log.senders.size(), 1u);
}

class EnvelopeEditorWindowTest : public EnvelopeEditorTest {
protected:
    // Each window test starts from a ramp from 0.25 to 0.75, made before any editor is constructed
    // on it.
    EnvelopeEditorWindowTest() { MakeRamp(envelope, 0.25, 0.75); }
    MEnvelope envelope;
};

TEST_F(EnvelopeEditorWindowTest, CancelRestoresTheEnvelopeAsOpenedAndNotifies)
{
    MEnvelopeEditor editor(MString("EnvelopeEditor"), MString("Envelope"), &envelope);
    EXPECT_EQ(editor.GetGraph().GetEnvelope(), &envelope);
    EXPECT_EQ(editor.GetPresetManager().GetId().ToUTF8(), "menvelope");

    // An edit, then a preset load.
    envelope.GetPoints().Add(new MEnvelope::Point(0.5, 1, 0));
    MEnvelope other;
    MakeRamp(other, 1, 0);
    MEnvelopeGraph otherGraph;
    otherGraph.SetEnvelope(&other);
    MXMLItem preset(MString("preset"));
    otherGraph.StorePreset(&preset);
    // Loading the reversed ramp sets point 0 to y 1, replacing both the added point and the
    // original ends.
    editor.GetGraph().LoadPreset(&preset);
    Deliver();
    ASSERT_EQ(envelope.GetPoint(0).GetY(), 1);

    EventLog log;
    editor.NotifyEvents[MControl::NotifyChange].AddHandler(&log, &EventLog::On);
    // Firing the cancel button's click restores the two original points at once, before any
    // Deliver, including point 0's fixed x. The change notification arrives only after Deliver,
    // with the editor as its only sender.
    editor.GetButtonRow().cancel->ClickedEvent.Fire(MOnClickParams(editor.GetButtonRow().cancel, 0, 0));
    ASSERT_EQ(envelope.GetCount(), 2);
    EXPECT_EQ(envelope.GetPoint(0).GetY(), 0.25);
    EXPECT_EQ(envelope.GetPoint(1).GetY(), 0.75);
    EXPECT_TRUE(envelope.GetPoint(0).IsFixedX());
    Deliver();
    EXPECT_EQ(log.senders, std::vector<MObject*> {&editor});
}

TEST_F(EnvelopeEditorWindowTest, CopyAndPasteGoThroughTheClipboardAsOneElement)
{
    MEnvelopeEditor editor(MString("EnvelopeEditor"), MString("Envelope"), &envelope);
    auto& presets = editor.GetPresetManager();
    // Copy puts one element named after the manager, "menvelope", on the system clipboard in the
    // manager's format. Its maxy is the default "1".
    presets.OnCopyClick(nullptr);
    MXMLItem copied;
    MClipboard::GetXML(presets.GetClipboardFormat(), copied);
    EXPECT_EQ(copied.GetName().ToUTF8(), "menvelope");
    EXPECT_EQ(copied.GetAttribute(MString("maxy"), MString()).ToUTF8(), "1");

    // Flattening the envelope makes the paste visible: afterwards the 0.25 and 0.75 values are
    // back, with one change and one edit.
    MakeRamp(envelope, 0, 0);
    EventLog changes, edits;
    editor.GetGraph().OnChange.AddHandler(&changes, &EventLog::On);
    editor.GetGraph().OnEdit.AddHandler(&edits, &EventLog::On);
    presets.OnPasteClick(nullptr);
    Deliver();
    ASSERT_EQ(envelope.GetCount(), 2);
    EXPECT_EQ(envelope.GetPoint(0).GetY(), 0.25);
    EXPECT_EQ(envelope.GetPoint(1).GetY(), 0.75);
    EXPECT_EQ(changes.senders.size(), 1u);
    EXPECT_EQ(edits.senders.size(), 1u);
}

TEST_F(EnvelopeEditorWindowTest, CustomShapeEditorHasItsOwnNameHelpAndPresets)
{
    MSignalGeneratorEnvelopeEditor editor(&envelope);
    EXPECT_EQ(editor.GetId().ToUTF8(), "SignalGenerator_EnvelopeEditor");
    EXPECT_EQ(editor.GetCaption().ToUTF8(), "Edit signal shape");
    EXPECT_NE(editor.GetHelp().ToUTF8().find("custom shape editor"), std::string::npos);
    EXPECT_EQ(editor.GetGraph().GetEnvelope(), &envelope);
    EXPECT_EQ(editor.GetPresetManager().GetId().ToUTF8(), "MSignalGeneratorCustomShape");

    // Only the custom shape presets reach its manager.
    MEnvelopeEditor plain(MString("EnvelopeEditor"), MString("Envelope"), &envelope);
    // Each manager gets one preset file, and the two file paths differ, so the custom shape editor
    // sees only its own "Shape" preset.
    test::WritePresetFile(plain.GetPresetManager(), "<preset name=\"Plain\"><Point x=\"0\" y=\"1\"/></preset>");
    test::WritePresetFile(editor.GetPresetManager(),
                          "<preset name=\"Shape\"><Point x=\"0\" y=\"0.5\"/><Point x=\"1\" y=\"0.5\"/></preset>");
    EXPECT_NE(plain.GetPresetManager().GetPresetFilePath(), editor.GetPresetManager().GetPresetFilePath());
    // Its preset window lists the custom shape presets alone, each with its preview.
    auto* presetWindow = editor.GetPresetManager().ShowPresetWindow(&editor);
    ASSERT_NE(presetWindow, nullptr);
    Deliver();
    EXPECT_EQ(presetWindow->GetId().ToUTF8(), "Presets_MSignalGeneratorCustomShape");
    EXPECT_EQ(presetWindow->GetList()->GetItemCount(), 1);
    ASSERT_TRUE(editor.GetPresetManager().StepPreset(1));
    EXPECT_EQ(editor.GetPresetManager().GetCurrentPreset().name.ToUTF8(), "Shape");
    EXPECT_EQ(envelope.GetPoint(0).GetY(), 0.5);
}

} // namespace
