/*
 * Drives a graph editor inside the shared test scene, which supplies the editor, its style, window
 * and plot area, event sending and view setting. The tests check how the editor lays out its
 * margins, zooms and scrolls its view, picks cursors, offers input to its graphs, writes
 * documentation and saves and loads state. The view is read as four fractions, start and end on X
 * and then on Y, and compared within 1e-12. RecordingGraph instances append "name:Action" lines to
 * the fixture's log, so the order in which the editor calls its graphs can be matched exactly.
 */
#include "audio/graphs/MGraphEditor.h"

#include "audio/MAudioXmlLoader.h"
#include "controls/scrolling/MZoomer.h"
#include "tests/audio/graphs/GraphTestSupport.h"
#include "ui/layout/MXmlLoader.h"

#include <gmock/gmock.h>

using namespace test;
using testing::ElementsAre;

namespace {

// Modifier bits as both the sent events and the window system's modifier state take them; tests
// join them with |, as Alt | Control for the scroll drag.
constexpr uint8_t Alt = MKeyModifiers::Alt;
constexpr uint8_t Control = MKeyModifiers::Control;

// Adds pixel-to-fraction helpers, a view reader, a whole-drag helper and a call log to the shared
// scene.
class MGraphEditorTest : public GraphEditorScene {
protected:
    // The axis fractions of a point by the editor's formulas, at the whole view.
    double FractionX(int32_t x) const { return double(x - Plot().x1) / (Plot().x2 - Plot().x1); }
    // Pixel y grows downward, so the top edge y1 gives 1 and the bottom edge y2 gives 0.
    double FractionY(int32_t y) const { return double(Plot().y2 - y) / (Plot().y2 - Plot().y1); }
    // The order startX, endX, startY, endY is the one ExpectView and every expected list use.
    std::vector<double> View() const
    {
        return {editor->ViewStartX(), editor->ViewEndX(), editor->ViewStartY(), editor->ViewEndY()};
    }
    // Each of the three events carries the same modifiers, so a check made at press, move or
    // release time sees them.
    void Drag(MPoint from, MPoint to, uint8_t modifiers)
    {
        Send(MSystemEvent::LeftDown, from, modifiers);
        Send(MSystemEvent::MouseMove, to, modifiers);
        Send(MSystemEvent::LeftUp, to, modifiers);
    }
    // Collects the "controlitem" sub-items in document order and returns their texts as UTF-8.
    std::vector<std::string> ItemTexts(MXMLItem& doc)
    {
        MXMLItem::ItemList items;
        doc.CollectSubItems(MString("controlitem"), items);
        std::vector<std::string> texts;
        for (int32_t i = 0; i < items.GetCount(); ++i)
            texts.push_back(items.GetItem(i)->GetText().ToUTF8());
        return texts;
    }

    // Filled by the RecordingGraph instances that are given a pointer to it; tests clear it
    // between phases.
    std::vector<std::string> log;
};

// Tags each failure with the label and the index, so a mismatch names both the case and the axis
// end.
void ExpectView(const std::vector<double>& view, const std::vector<double>& expected, const char* what)
{
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(view[i], expected[i], 1e-12) << what << " [" << i << "]";
}

// At scale 1 the plot sits 41 px from the left and 17 px from the bottom; at 2.0 by 1.5 those grow
// to 59 and 29 while top and right stay 5. The content size grows by the same 18 and 12 (106 to
// 124, 52 to 64), and the minimal size stays 96 larger than the content on both axes.
TEST_F(MGraphEditorTest, MarginsAndSizesFollowTheScale)
{
    struct Case {
        double scaleX, scaleY;
        MRect margins; // left, top, right, bottom
        MPoint content, minimal;
    };
    const Case cases[] = {
        {1.0, 1.0, MRect(41, 5, 5, 17), MPoint(106, 52), MPoint(202, 148)},
        {2.0, 1.5, MRect(59, 5, 5, 29), MPoint(124, 64), MPoint(220, 160)},
    };
    for (const Case& c : cases) {
        style->resizeX = c.scaleX;
        style->resizeY = c.scaleY;
        editor->Relayout();
        const MRect client = editor->GetClientRect();
        // Builds a rect of distances from the client edges to the plot edges rather than of
        // coordinates.
        const MRect m(Plot().x1 - client.x1, Plot().y1 - client.y1, client.x2 - Plot().x2, client.y2 - Plot().y2);
        EXPECT_EQ(m, c.margins) << c.scaleX;
        EXPECT_EQ(editor->GetContentSize(), c.content) << c.scaleX;
        EXPECT_EQ(editor->ComputeMinimalSize(), c.minimal) << c.scaleX;
        // The frame lies 2 px outside the plot on every side.
        EXPECT_EQ(editor->GetFrameRect(), MRect(Plot().x1 - 2, Plot().y1 - 2, Plot().x2 + 2, Plot().y2 + 2));
        // The overlay reaches from 2 px left of the plot to the client's right edge and from the
        // client's top to 2 px below the plot.
        EXPECT_EQ(editor->GetOverlayRect(), MRect(Plot().x1 - 2, client.y1, client.x2, Plot().y2 + 2));
    }
    style->resizeX = style->resizeY = 1.0;
}

// Only the first added graph supplies the ranges, so the second's 10..40 values never show while
// the first is present.
TEST_F(MGraphEditorTest, TheFirstGraphGivesTheRanges)
{
    RecordingGraph first(&log, "a", -1, 2, 3, 7);
    RecordingGraph second(&log, "b", 10, 20, 30, 40);
    RecordingGraph third(&log, "c", 5, 6, 7, 8);
    editor->AddGraph(&first);
    editor->AddGraph(&second);
    const auto ranges = [&] {
        return std::vector<double> {editor->GetRangeMinX(), editor->GetRangeMaxX(), editor->GetRangeMinY(),
                                    editor->GetRangeMaxY()};
    };
    EXPECT_EQ(ranges(), (std::vector<double> {-1, 2, 3, 7}));
    // A graph that does not supply the ranges is still attached to the editor.
    EXPECT_EQ(second.GetEditor(), editor);

    // Removing a graph that was never added changes neither the list nor that graph's editor
    // pointer.
    editor->RemoveGraph(&third);
    EXPECT_EQ(editor->GetGraphs().size(), 2u) << "an absent graph is not removed";
    EXPECT_EQ(third.GetEditor(), nullptr);

    editor->RemoveGraph(&first);
    editor->RemoveGraph(&second);
    EXPECT_EQ(first.GetEditor(), nullptr);
    // Once the first two are gone, the third becomes the first and its 5..8 ranges apply.
    editor->AddGraph(&third);
    EXPECT_EQ(ranges(), (std::vector<double> {5, 6, 7, 8}));
    // SetRangeY replaces only Y; X still comes from the graph.
    editor->SetRangeY(-3, 3);
    EXPECT_EQ(ranges(), (std::vector<double> {5, 6, -3, 3}));
}

TEST_F(MGraphEditorTest, RubberBandZoomsTheSameInBothDirections)
{
    const MRect& p = Plot();
    const MPoint a(p.x1 + 30, p.y1 + 20), b(p.x1 + 130, p.y1 + 90);
    // Y is taken from b for the start and from a for the end because b lies lower on screen and so
    // has the smaller fraction.
    const std::vector<double> expected {FractionX(a.x), FractionX(b.x), FractionY(b.y), FractionY(a.y)};

    Drag(a, b, Alt);
    // The release ends the selection state as well as applying the zoom.
    EXPECT_FALSE(editor->GetFlag(MGraphEditor::FlagSelecting));
    ExpectView(View(), expected, "left to right");

    // Resetting to the whole view makes each direction zoom from the same start, so all three must
    // reach the same expected view.
    SetView(0, 1, 0, 1);
    Drag(b, a, Alt);
    ExpectView(View(), expected, "right to left");

    SetView(0, 1, 0, 1);
    // The opposite diagonal of the same rectangle must normalise to the same corners.
    Drag(MPoint(a.x, b.y), MPoint(b.x, a.y), Alt);
    ExpectView(View(), expected, "bottom to top");
}

// The cases run one after another without a reset, which is valid only because none of them may
// change the whole view.
TEST_F(MGraphEditorTest, BandsWithoutExtentAndPlainDragsDoNotZoom)
{
    const MPoint a(Plot().x1 + 30, Plot().y1 + 20);
    struct Case {
        const char* what;
        MPoint to;
        uint8_t modifiers;
    };
    const Case cases[] = {
        {"Alt click", a, Alt},
        {"zero height", MPoint(a.x + 50, a.y), Alt},
        {"zero width", MPoint(a.x, a.y + 50), Alt},
        {"no Alt", MPoint(a.x + 50, a.y + 50), 0},
    };
    for (const Case& c : cases) {
        Drag(a, c.to, c.modifiers);
        ExpectView(View(), {0, 1, 0, 1}, c.what);
    }
    // Outside the plot area the Alt press starts nothing.
    Drag(MPoint(Plot().x1 - 10, a.y), MPoint(a.x + 50, a.y + 50), Alt);
    ExpectView(View(), {0, 1, 0, 1}, "outside");
}

// At the whole view there is nowhere to scroll, so the drag is clamped to 0..1 and the view stays
// whole.
TEST_F(MGraphEditorTest, ScrollDragMovesTheViewByTheDraggedFraction)
{
    const MPoint a(Plot().x1 + 100, Plot().y1 + 100), b(Plot().x1 + 60, Plot().y1 + 130);
    Drag(a, b, Alt | Control);
    EXPECT_FALSE(editor->GetFlag(MGraphEditor::FlagScrolling));
    ExpectView(View(), {0, 1, 0, 1}, "whole view: clamped");

    // With a view length of 0.5 the view moves by half the dragged plot fraction. For a 40 px
    // leftward and 30 px downward drag, dx is 40 / width * 0.5 and dy is 30 / height * 0.5, both
    // positive.
    SetView(0.25, 0.75, 0.25, 0.75);
    const double dx = (FractionX(a.x) - FractionX(b.x)) * 0.5;
    const double dy = (FractionY(a.y) - FractionY(b.y)) * 0.5;
    Send(MSystemEvent::LeftDown, a, Alt | Control);
    EXPECT_TRUE(editor->GetFlag(MGraphEditor::FlagScrolling));
    Send(MSystemEvent::MouseMove, b, Alt | Control);
    ExpectView(View(), {0.25 + dx, 0.75 + dx, 0.25 + dy, 0.75 + dy}, "zoomed in");
    // The grab point follows: moving back restores the view.
    Send(MSystemEvent::MouseMove, a, Alt | Control);
    ExpectView(View(), {0.25, 0.75, 0.25, 0.75}, "moved back");
    // A right release and a left release without modifiers are sent to show that ending the drag
    // depends on the button, not on the keys.
    Send(MSystemEvent::RightUp, a, 0);
    EXPECT_TRUE(editor->GetFlag(MGraphEditor::FlagScrolling)) << "only the left release ends the drag";
    Send(MSystemEvent::LeftUp, a, 0);
    EXPECT_FALSE(editor->GetFlag(MGraphEditor::FlagScrolling));
}

// One notch of 120 scales the view length by 0.8 around the fraction under the mouse, so that
// fraction's pixel stays where it was.
TEST_F(MGraphEditorTest, WheelKeepsTheFractionUnderTheMouse)
{
    const MPoint at(Plot().x1 + 70, Plot().y1 + 40);
    const double fx = editor->PixelToFractionX(at.x), fy = editor->PixelToFractionY(at.y);
    const auto wheel = [&](int32_t delta) {
        return editor->OnSystemEvent(MSystemEvent::Wheel(MSystemEvent::MouseWheel, editor->ControlToWindow(at), 0, delta));
    };
    // A nonzero return means the editor handled the wheel.
    EXPECT_NE(wheel(120), 0);
    EXPECT_NEAR(editor->ViewEndX() - editor->ViewStartX(), 0.8, 1e-12);
    EXPECT_NEAR(editor->ViewEndY() - editor->ViewStartY(), 0.8, 1e-12);
    EXPECT_NEAR(editor->PixelToFractionX(at.x), fx, 1e-12);
    EXPECT_NEAR(editor->PixelToFractionY(at.y), fy, 1e-12);
    // In once more to 0.64 and out once gives back 0.8, so a notch out undoes a notch in.
    wheel(120);
    wheel(-120);
    EXPECT_NEAR(editor->ViewEndX() - editor->ViewStartX(), 0.8, 1e-12);
    EXPECT_NEAR(editor->PixelToFractionX(at.x), fx, 1e-12);
    // Alt double clicks zoom the same way: right in, left out.
    Send(MSystemEvent::RightDoubleClick, at, Alt);
    EXPECT_NEAR(editor->ViewEndX() - editor->ViewStartX(), 0.64, 1e-12);
    Send(MSystemEvent::LeftDoubleClick, at, Alt);
    EXPECT_NEAR(editor->ViewEndX() - editor->ViewStartX(), 0.8, 1e-12);
}

TEST_F(MGraphEditorTest, ArrowKeysStepTheZoomers)
{
    SetView(0.25, 0.75, 0.25, 0.75);
    struct Case {
        int32_t key;
        // Expected sign of the change of the view start on each axis for a key: -1, 0 or 1.
        int32_t dx, dy; // direction of the view's start
    };
    const Case cases[] = {{39, 1, 0}, {37, -1, 0}, {40, 0, -1}, {38, 0, 1}};
    for (const Case& c : cases) {
        const std::vector<double> before = View();
        // Both the down and the up event report 1, meaning handled.
        EXPECT_EQ(SendKey(MSystemEvent::KeyDown, c.key), 1);
        EXPECT_EQ(SendKey(MSystemEvent::KeyUp, c.key), 1);
        // The view is read only after Deliver has run what the key events posted.
        Deliver();
        const std::vector<double> after = View();
        // (after > before) - (after < before) yields -1, 0 or 1, the sign of the start's change.
        EXPECT_EQ((after[0] > before[0]) - (after[0] < before[0]), c.dx) << c.key;
        EXPECT_EQ((after[2] > before[2]) - (after[2] < before[2]), c.dy) << c.key;
        // The length stays 0.5, so the keys scroll and do not zoom.
        EXPECT_NEAR(after[1] - after[0], 0.5, 1e-9);
        EXPECT_NEAR(after[3] - after[2], 0.5, 1e-9);
    }
}

// With both zoomers hidden, none of the drag, wheel or key gestures may move the view from 0..1.
TEST_F(MGraphEditorTest, HiddenZoomersTurnTheGesturesOff)
{
    editor->HideZoomerX();
    editor->HideZoomerY();
    EXPECT_FALSE(editor->GetZoomerX()->IsVisible());
    const MPoint a(Plot().x1 + 30, Plot().y1 + 20), b(Plot().x1 + 130, Plot().y1 + 90);
    Drag(a, b, Alt);
    Drag(a, b, Alt | Control);
    EXPECT_FALSE(editor->GetFlag(MGraphEditor::FlagSelecting));
    editor->OnSystemEvent(MSystemEvent::Wheel(MSystemEvent::MouseWheel, editor->ControlToWindow(a), 0, 120));
    for (int32_t key : {37, 38, 39, 40})
        SendKey(MSystemEvent::KeyDown, key);
    Deliver();
    ExpectView(View(), {0, 1, 0, 1}, "hidden zoomers");

    MCursor* cursor = nullptr;
    windowSystem->modifiers.bits = Alt;
    // Alt held no longer yields the cross cursor, because there is no zoom to start.
    EXPECT_EQ(editor->GetCursor(a, cursor), MStdCursor::Arrow);
    RecordingGraph graph;
    graph.cursor = int32_t(MStdCursor::Pen);
    editor->AddGraph(&graph);
    // A graph's own cursor still applies with the zoomers hidden.
    EXPECT_EQ(editor->GetCursor(a, cursor), MStdCursor::Pen);
    windowSystem->modifiers.bits = 0;
}

TEST_F(MGraphEditorTest, CursorsOfDragsAltAndGraphs)
{
    const MPoint a(Plot().x1 + 30, Plot().y1 + 20);
    MCursor* cursor = nullptr;
    RecordingGraph silent;
    RecordingGraph pen;
    pen.cursor = int32_t(MStdCursor::Pen);
    editor->AddGraph(&silent);

    // Only pen is given a cursor; the silent graph leaves the editor's choice in place.
    EXPECT_EQ(editor->GetCursor(a, cursor), MStdCursor::Arrow);
    windowSystem->modifiers.bits = Alt;
    EXPECT_EQ(editor->GetCursor(a, cursor), MStdCursor::Cross);
    windowSystem->modifiers.bits = Alt | Control;
    EXPECT_EQ(editor->GetCursor(a, cursor), MStdCursor::Move);
    windowSystem->modifiers.bits = 0;

    editor->AddGraph(&pen);
    // pen is second, so this shows the editor keeps asking past a graph that gives no cursor.
    EXPECT_EQ(editor->GetCursor(a, cursor), MStdCursor::Pen) << "the first answer other than -1";
    // A graph that takes no input is not asked for a cursor.
    pen.SetInput(false);
    EXPECT_EQ(editor->GetCursor(a, cursor), MStdCursor::Arrow);

    Send(MSystemEvent::LeftDown, a, Alt);
    // The window's modifiers are 0 here, so the cross comes from the active selection, not from
    // the keys.
    EXPECT_EQ(editor->GetCursor(a, cursor), MStdCursor::Cross) << "selecting";
    Send(MSystemEvent::LeftUp, a, Alt);
    Send(MSystemEvent::LeftDown, a, Alt | Control);
    // Likewise the move cursor comes from the active scroll drag alone.
    EXPECT_EQ(editor->GetCursor(a, cursor), MStdCursor::Move) << "scroll drag";
    Send(MSystemEvent::LeftUp, a, 0);
}

TEST_F(MGraphEditorTest, GraphsAreOfferedInputInOrderUntilOneTakesIt)
{
    // hidden must be skipped, taker takes the event and so last is never offered it.
    RecordingGraph first(&log, "a"), hidden(&log, "h"), taker(&log, "t"), last(&log, "l");
    hidden.SetVisible(false);
    taker.handles = true;
    for (RecordingGraph* g : {&first, &hidden, &taker, &last})
        editor->AddGraph(g);
    const MPoint at(Plot().x1 + 10, Plot().y1 + 10);
    // Send returns 1 because a graph took the move; first appears in the log only as having been
    // offered it.
    EXPECT_EQ(Send(MSystemEvent::MouseMove, at), 1);
    EXPECT_THAT(log, ElementsAre("a:Event 9", "t:Event 9"));

    // A key a graph takes does not reach the editor's own handling.
    log.clear();
    // taker takes key events too, so the arrow key never scrolls the view.
    EXPECT_EQ(SendKey(MSystemEvent::KeyDown, 39), 1);
    Deliver();
    ExpectView(View(), {0, 1, 0, 1}, "key taken by a graph");

    // Without a plot area no graph is asked.
    log.clear();
    // 30 by 20 is narrower than the 41 + 5 px horizontal margins at scale 1, so no plot area is
    // left.
    editor->SetSize(MPoint(30, 20));
    editor->Relayout();
    ASSERT_TRUE(Plot().IsEmpty());
    Send(MSystemEvent::MouseMove, at);
    EXPECT_TRUE(log.empty());
}

// GenerateDoc keeps the existing "info" text and appends, per visible graph with a doc name, a
// header and that graph's text; the unnamed graph and the hidden one add nothing. The four items
// cover the zoomers, the wheel, the rubber band and the scroll drag.
TEST_F(MGraphEditorTest, DocumentationWithZoomersGraphSectionsAndForwarding)
{
    RecordingGraph line(&log, "line"), unnamed(&log, "u"), hidden(&log, "h");
    line.docName = "Line";
    hidden.docName = "Hidden";
    hidden.SetVisible(false);
    for (RecordingGraph* g : {&line, &unnamed, &hidden})
        editor->AddGraph(g);

    MXMLItem doc(MString("doc"));
    doc.SetAttribute(MString("info"), MString("Before."));
    editor->GenerateDoc(doc);
    EXPECT_EQ(doc.GetAttribute(MString("controlname")).ToUTF8(), "Graph editor");
    EXPECT_EQ(doc.GetAttribute(MString("control")).ToUTF8(), "Graph editor will show and edit one or more graphs.");
    const std::vector<std::string> items = ItemTexts(doc);
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].rfind("<control>Zoomers</control>", 0), 0u);
    EXPECT_EQ(items[1].rfind("<control>Mouse wheel</control>", 0), 0u);
    EXPECT_EQ(items[2].rfind("<control>Drag a rectangle", 0), 0u);
    EXPECT_EQ(items[3].rfind("<control>Drag using the left mouse button while holding Alt and Ctrl", 0), 0u);
    EXPECT_EQ(doc.GetAttribute(MString("info")).ToUTF8(),
              "Before.<header1>Line</header1>About it.<li>first</li><li>second</li>");
    EXPECT_TRUE(editor->HasUsageHelp());

    // Hiding both zoomers removes two of the four items.
    editor->HideZoomerX();
    editor->HideZoomerY();
    MXMLItem without(MString("doc"));
    editor->GenerateDoc(without);
    EXPECT_EQ(ItemTexts(without).size(), 2u);

    int32_t resets = 0, documented = 0;
    // Counts each call of the event it is attached to through the pointer it is given.
    struct Counter : MEventTarget {
        int32_t* count;
        bool On(MOnNotifyParams*) { return ++*count, true; }
        bool OnDoc(MOnItemParams<MDocumentationContext*>*) { return ++*count, true; }
    } resetCounter, docCounter;
    resetCounter.count = &resets;
    docCounter.count = &documented;
    editor->ResetEvent.AddHandler(&resetCounter, &Counter::On);
    editor->DocumentationEvent.AddHandler(&docCounter, &Counter::OnDoc);
    log.clear();
    // ResetState passes Reset to every graph, hidden ones included, and fires ResetEvent once.
    editor->ResetState();
    MDocumentationContext context(nullptr);
    context.depth = 2;
    // Each graph is called with depth 3, one more than the context's 2, and the depth is 2 again
    // afterwards; DocumentationEvent fires once.
    editor->GenerateDocCallback(&context);
    EXPECT_THAT(log, ElementsAre("line:Reset", "u:Reset", "h:Reset", "line:DocCallback 3", "u:DocCallback 3",
                                 "h:DocCallback 3"));
    EXPECT_EQ(context.depth, 2);
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(documented, 1);
}

TEST_F(MGraphEditorTest, StateOfTheGraphsAndTheView)
{
    RecordingGraph first(&log, "a"), second(&log, "b");
    second.saves = true;
    editor->AddGraph(&first);
    editor->AddGraph(&second);
    MXMLItem state(MString("editor"));
    // Each graph gets a sub-item named "graph" plus its index and writes into it; b marks its item
    // with saved="1".
    EXPECT_TRUE(editor->SaveState(state));
    EXPECT_NE(state.FindSubItem(MString("graph0")), nullptr);
    ASSERT_NE(state.FindSubItem(MString("graph1")), nullptr);
    EXPECT_EQ(state.FindSubItem(MString("graph1"))->GetAttribute(MString("saved"), 0), 1);
    EXPECT_THAT(log, ElementsAre("a:Save graph0", "b:Save graph1"));

    log.clear();
    // LoadState gives each graph back the item saved under its own index.
    editor->LoadState(state);
    EXPECT_THAT(log, ElementsAre("a:Load graph0", "b:Load graph1"));

    // Without the graphs' items the graphs are left alone, but the zoomers are read again.
    log.clear();
    // The Y zoomer is set to start 0.5 and length 0.5. Its position is mirrored into the view, so
    // the view's Y runs from 1 - (0.5 + 0.5) = 0 to 1 - 0.5 = 0.5.
    editor->GetZoomerY()->SetViewLength(0.5);
    editor->GetZoomerY()->SetViewStart(0.5);
    MXMLItem empty(MString("editor"));
    editor->LoadState(empty);
    // No graph item means no graph call, yet the zoomers' positions are read again into the view.
    EXPECT_TRUE(log.empty());
    ExpectView(View(), {0, 1, 0, 0.5}, "vertical zoomer read again");
}

TEST_F(MGraphEditorTest, ViewThatIsNotFiniteInTheStateIsIgnored)
{
    // Both switches are needed for the zoomers' items, "ZoomerX" and "ZoomerY" with "pos" and
    // "pagesize", to appear in the state.
    editor->SetSaveSubControlState(true);
    for (MZoomer* zoomer : {editor->GetZoomerX(), editor->GetZoomerY()})
        zoomer->SetEnableSaveState(true);
    SetView(0.25, 0.75, 0.5, 1.0);
    MXMLItem state(MString("editor"));
    editor->SaveState(state);
    const auto corrupt = [&](const char* position, const char* page) {
        for (const char* name : {"ZoomerX", "ZoomerY"}) {
            MXMLItem* zoomer = state.FindSubItem(MString(name));
            ASSERT_NE(zoomer, nullptr) << name;
            zoomer->SetAttribute(MString("pos"), MString(position));
            zoomer->SetAttribute(MString("pagesize"), MString(page));
        }
    };
    // Position +infinity and page size -infinity are rejected, so the view set just before the
    // load stays.
    corrupt("1e999", "-1e999");
    SetView(0.1, 0.3, 0.1, 0.3);
    editor->LoadState(state);
    ExpectView(View(), {0.1, 0.3, 0.1, 0.3}, "infinities leave the view");

    // "nan" is no number to the number text: it reads as 0, the smallest page at the start.
    corrupt("nan", "nan");
    editor->LoadState(state);
    // pos and pagesize read as 0; the page is held at the smallest length 1e-8, so X becomes
    // 0..1e-8 and the mirrored Y becomes 1 - 1e-8..1.
    ExpectView(View(), {0, 1e-8, 1 - 1e-8, 1}, "nan reads as 0");
}

// The "grapheditor" element is unknown until the audio loaders are registered; registering twice
// must still lead to a single child per element.
TEST_F(MGraphEditorTest, LoaderKnowsTheElementOnceAudioRegistered)
{
    MXMLItem item(MString("grapheditor"));
    EXPECT_EQ(MControl::MXmlLoader::FindCreator(item), nullptr);
    MAudioRegisterXmlLoader();
    MAudioRegisterXmlLoader();
    ASSERT_NE(MControl::MXmlLoader::FindCreator(item), nullptr);

    MXMLItem root(MString("window"));
    (new MXMLItem(&root, MString("grapheditor")))->SetAttribute(MString("id"), MString("loaded"));
    const size_t before = window->GetChildren().size();
    // One editor is created from the element, keeps its "id" and names its X zoomer "ZoomerX".
    window->LoadXmlChildren(root, true);
    ASSERT_EQ(window->GetChildren().size(), before + 1);
    auto* loaded = dynamic_cast<MGraphEditor*>(window->GetChildren().back());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetId().ToUTF8(), "loaded");
    EXPECT_EQ(loaded->GetZoomerX()->GetId().ToUTF8(), "ZoomerX");
}

} // namespace
