/*
 * Exercises an MSignalGeneratorViewer placed in a headless window, over a generator owned by the
 * fixture. The fixture counts the viewer's notify, change and right-click events and has helpers
 * that dispatch mouse and wheel events in control coordinates. Other helpers paint the viewer into
 * a white bitmap and list the rows that hold painted pixels. The tests check painting against a
 * Python oracle and against row scans, and check the wrap of the waveform lookup. They also check
 * phase editing by drag, wheel and double click, which happens only once SetPhase has given a
 * viewer that has a generator a phase to edit. Events posted by the viewer reach the counters only
 * after Deliver runs the global queue.
 */
#include "audio/editors/MSignalGeneratorViewer.h"
#include "audio/generator/MSignalGenerator.h"
#include "graphics/bitmap/MBitmap.h"
#include "tests/support/PythonOracle.h"
#include "tests/ui/control/ControlTestSupport.h"
#include "ui/style/MDrawerUsingStyle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

using namespace test;

namespace {

const MColor White(255, 255, 255, 255);

class ViewerTest : public UiTest {
protected:
    // The window is built in the initializer list because Make parents the viewer to it. The
    // handlers are attached before any test body runs, so every posted event is counted.
    ViewerTest() : window(MakeWindow("w", MPoint(400, 300)))
    {
        viewer = Make(&generator);
        viewer->NotifyEvents[MControl::NotifyChange].AddHandler(&notifies, &Counter::On);
        viewer->ChangeEvent.AddHandler(&changes, &Counter::On);
        viewer->ClickEvents[MControl::ClickRight].AddHandler(&rightClicks, &Counter::OnClick);
        window->Show();
    }
    // Every viewer made here sits at (50, 40) in the window with size 200 x 92. g may be null,
    // which gives a viewer without a generator.
    MSignalGeneratorViewer* Make(MSignalGenerator* g)
    {
        auto* made = new MSignalGeneratorViewer(window.get(), MString(), g);
        PlaceAt(made, MPoint(50, 40), MPoint(200, 92));
        return made;
    }
    // Converts a control-relative point to window coordinates, so tests address the viewer's own
    // pixels whatever its position.
    int32_t Dispatch(int32_t kind, MPoint at, uint8_t modifiers = 0)
    {
        return window->DispatchSystemEvent(MSystemEvent(kind, viewer->ControlToWindow(at), modifiers));
    }
    // One notch is 120 wheel units, so Wheel(5) sends a delta of 600 at (20, 20) inside the
    // viewer.
    void Wheel(int32_t notches)
    {
        window->DispatchSystemEvent(MSystemEvent::Wheel(
            MSystemEvent::MouseWheel, viewer->ControlToWindow(MPoint(20, 20)), 0, 120 * notches));
    }
    // Notify and change events are queued, so the counters move only after this call.
    void Deliver() { MEventProcessor::GetGlobal()->ProcessEvents(); }
    MStdCursor Cursor(MPoint at)
    {
        // The cursor out-parameter is discarded; only the returned standard cursor is compared.
        MCursor* cursor = nullptr;
        return viewer->GetCursor(at, cursor);
    }
    void PaintViewer(MPoint size)
    {
        // Resizing and relayouting before painting makes the viewer work from the new size. The
        // bitmap starts white, so PaintedRows sees only what Paint drew.
        viewer->SetSize(size);
        viewer->Relayout();
        bitmap.SetSize(size.x, size.y);
        bitmap.Fill(White);
        MDrawerUsingStyle<MDrawerToMBitmap> drawer(viewer, style);
        drawer.SetTarget(&bitmap);
        drawer.ResetClipRect();
        viewer->Paint(drawer);
    }
    // Rows holding painted pixels.
    std::vector<int32_t> PaintedRows() const
    {
        std::vector<int32_t> rows;
        for (int32_t y = 0; y < bitmap.GetHeight(); ++y)
            for (int32_t x = 0; x < bitmap.GetWidth(); ++x)
                if (bitmap.GetPixel(x, y) != White) {
                    rows.push_back(y);
                    break;
                }
        return rows;
    }

    // One target counts notify and change events and the other counts clicks. Each handler counts
    // in a comma expression and returns true.
    struct Counter : MEventTarget {
        int32_t count = 0;
        bool On(MOnNotifyParams*) { return ++count, true; }
        bool OnClick(MOnClickParams*) { return ++count, true; }
    } notifies, changes, rightClicks;
    MSignalGenerator generator;
    // Edited through the pointer handed to SetPhase. It starts at 0, so the expected phases below
    // are absolute.
    double phase = 0;
    std::unique_ptr<MControl> window;
    MSignalGeneratorViewer* viewer = nullptr;
    MBitmap bitmap;
};

TEST_F(ViewerTest, SettingsAndContentSize)
{
    EXPECT_FALSE(viewer->GetFlag(MControl::FlagTabStop));
    EXPECT_FALSE(viewer->IsDragging());
    // Content width is 1 and the height is 92 passed through ScaleY.
    EXPECT_EQ(viewer->GetContentSize(), MPoint(1, viewer->ScaleY(92)));
}

TEST_F(ViewerTest, SmallViewersDrawOnlyTheZeroLine)
{
    const struct {
        MPoint size;
        bool curve;
    } cases[] = {{{10, 92}, false}, {{200, 11}, false}, {{11, 12}, true}, {{200, 92}, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.x << " x " << c.size.y);
        PaintViewer(c.size);
        // The middle row of the inner height: for height 92, (1 + 90) / 2 = 45; for height 11, (1
        // + 9) / 2 = 5.
        const int32_t cy = (1 + c.size.y - 2) / 2;
        const std::vector<int32_t> rows = PaintedRows();
        // The small cases come first: no curve has been computed before them.
        EXPECT_EQ(viewer->GetPoints().GetCount(), c.curve ? c.size.x - 10 : 0);
        if (c.curve)
            EXPECT_EQ(rows.size() > 1, c.size.y > 12) << "at 12 pixels the one point lies on the zero line";
        else
            EXPECT_EQ(rows, std::vector<int32_t> {cy});
    }
}

TEST_F(ViewerTest, CurveFollowsTheSineTable)
{
    PaintViewer(MPoint(200, 92));
    // The viewer's inner rectangle, also passed to the oracle so both use the same coordinates.
    const MRect r(1, 1, 198, 90);
    std::istringstream oracle(RunPythonScript("audio/editors/viewer_oracle.py", {"1", "1", "198", "90"}));
    int32_t x = 0, columns = 0;
    double expected = 0;
    // The oracle prints pairs of a column and its expected, possibly fractional, row.
    while (oracle >> x >> expected) {
        // The curve is the strongest colour in its column.
        int32_t darkest = -1, darkness = -1;
        for (int32_t y = r.y1; y <= r.y2; ++y) {
            const MColor c = bitmap.GetPixel(x, y);
            // Darkness is how far the three channels fall below white in total. White scores 0,
            // and the first row with the highest score wins ties.
            const int32_t d = 3 * 255 - c.r - c.g - c.b;
            if (d > darkness)
                darkest = y, darkness = d;
        }
        // The darkest row must be within one pixel of the rounded expected row.
        EXPECT_LE(std::abs(darkest - std::floor(expected + 0.5)), 1.0) << "column " << x << ": " << expected;
        ++columns;
    }
    // One curve point per column over the inner width less 7: 198 - 1 - 7 = 190 columns.
    EXPECT_EQ(columns, r.x2 - r.x1 - 7);
    ASSERT_EQ(viewer->GetPoints().GetCount(), columns);
    EXPECT_NEAR(viewer->GetPoints().GetItem(0).y, 90 - 4 - 41, 1e-9) << "sine 0 on the middle";

    // The capacity and the buffer address are taken before a repaint at the same size, so any
    // reallocation would show.
    const int32_t capacity = viewer->GetPoints().GetCapacity();
    const MPointDouble* array = viewer->GetPoints().GetAt(0);
    PaintViewer(MPoint(200, 92));
    EXPECT_EQ(viewer->GetPoints().GetCapacity(), capacity);
    EXPECT_EQ(viewer->GetPoints().GetAt(0), array) << "an unchanged size allocates nothing";
}

TEST_F(ViewerTest, WaveformWrapsIntoThePeriod)
{
    // Each value equals its index modulo the period, so the two extra entries repeat 0 and 1 and a
    // read past the period's end lands on the wrapped start.
    std::vector<float> output(MSignalGenerator::PeriodLength + 2);
    for (size_t i = 0; i < output.size(); ++i)
        output[i] = float(i % MSignalGenerator::PeriodLength);
    // Because values equal indices, the result is the read position: half the period reads 4096,
    // and 100.5 / 8192 reads halfway between 100 and 101.
    EXPECT_EQ(MSignalGeneratorViewer::WaveformAt(output.data(), 0.5), 4096.0f);
    EXPECT_EQ(MSignalGeneratorViewer::WaveformAt(output.data(), 100.5 / 8192), 100.5f);
    // A position just below 0 wraps to 8191.5, halfway between 8191 and the wrapped entry 0, which
    // gives 8191 * 0.5.
    EXPECT_EQ(MSignalGeneratorViewer::WaveformAt(output.data(), -0.5 / 8192), 8191.0f * 0.5f)
        << "just below 0 reads the period's end and its wrap";
}

TEST_F(ViewerTest, DragShiftsThePhaseWithThePointerHeld)
{
    viewer->SetPhase(&phase);
    // The expected phase steps below depend on this 200-pixel width.
    ASSERT_EQ(viewer->GetClientRect().GetWidth(), 200);
    const MPoint anchor(100, 40);
    // The pointer starts on the anchor, where the viewer puts it back after each move.
    windowSystem->SetWindowCursorPos(window.get(), viewer->ControlToWindow(anchor));
    Dispatch(MSystemEvent::LeftDown, anchor, MKeyModifiers::LeftButton);
    EXPECT_TRUE(viewer->IsDragging());
    EXPECT_EQ(Cursor(anchor), MStdCursor::Hollow);
    // Each move from x 100 to x 200 covers half the 200-pixel width and adds 0.5. The second move
    // reaches 1.0 and the third leaves it there, so the phase stops at 1.
    for (double expected : {0.5, 1.0, 1.0}) {
        Dispatch(MSystemEvent::MouseMove, MPoint(200, 40), MKeyModifiers::LeftButton);
        EXPECT_DOUBLE_EQ(phase, expected);
        EXPECT_EQ(windowSystem->GetScreenCursorPos(), viewer->ControlToScreen(anchor))
            << "the pointer is back";
    }
    Dispatch(MSystemEvent::LeftUp, anchor);
    EXPECT_FALSE(viewer->IsDragging());
    // The hollow cursor is shown only while dragging; afterwards the left-right arrow returns.
    EXPECT_EQ(Cursor(anchor), MStdCursor::ArrowLR);
    Dispatch(MSystemEvent::MouseMove, MPoint(10, 40));
    EXPECT_EQ(phase, 1.0) << "moves after the release change nothing";
    Deliver();
    // Exactly three notify and three change events are counted for the whole drag.
    EXPECT_EQ(notifies.count, 3);
    EXPECT_EQ(changes.count, 3);
}

TEST_F(ViewerTest, WheelAndDoubleClick)
{
    viewer->SetPhase(&phase);
    // Five notches add 0.05, which is 0.01 per notch.
    Wheel(5);
    EXPECT_NEAR(phase, 0.05, 1e-12);
    phase = -0.98;
    // -0.98 less 0.05 would be -1.03; the phase stops at -1.
    Wheel(-5);
    EXPECT_EQ(phase, -1.0);
    Deliver();
    // One change event per wheel action that moved the phase.
    EXPECT_EQ(changes.count, 2);
    notifies.count = changes.count = 0;

    // A double click resets the phase to 0 and posts one notify and one change.
    Dispatch(MSystemEvent::LeftDoubleClick, MPoint(30, 30), MKeyModifiers::LeftButton);
    EXPECT_EQ(phase, 0.0);
    Deliver();
    EXPECT_EQ(notifies.count, 1);
    EXPECT_EQ(changes.count, 1);
}

TEST_F(ViewerTest, WithoutAPhaseItIsAPlainControl)
{
    const MPoint at(100, 40);
    // No phase was set, so the press starts no drag, and the moves, release and wheel post
    // nothing.
    Dispatch(MSystemEvent::LeftDown, at, MKeyModifiers::LeftButton);
    EXPECT_FALSE(viewer->IsDragging());
    Dispatch(MSystemEvent::MouseMove, MPoint(150, 40), MKeyModifiers::LeftButton);
    Dispatch(MSystemEvent::LeftUp, MPoint(150, 40));
    Wheel(3);
    MCursor* cursor = nullptr;
    // The cursor is the one the MControl base gives.
    EXPECT_EQ(Cursor(at), viewer->MControl::GetCursor(at, cursor));
    Deliver();
    EXPECT_EQ(changes.count, 0);
    EXPECT_EQ(notifies.count, 0);

    // Without a generator nothing is painted and the phase is not edited.
    auto* plain = Make(nullptr);
    plain->SetPhase(&phase);
    // Placed at y 150, below the first viewer, which spans rows 40 to 132, so the press reaches
    // plain.
    plain->SetPosition(MPoint(50, 150));
    window->DispatchSystemEvent(
        MSystemEvent(MSystemEvent::LeftDown, plain->ControlToWindow(at), MKeyModifiers::LeftButton));
    EXPECT_FALSE(plain->IsDragging());
}

TEST_F(ViewerTest, RightClickPostsTheClickEvent)
{
    viewer->SetPhase(&phase);
    // A right press and release posts a right click and leaves the phase untouched.
    Dispatch(MSystemEvent::RightDown, MPoint(30, 30), MKeyModifiers::RightButton);
    Dispatch(MSystemEvent::RightUp, MPoint(30, 30));
    Deliver();
    EXPECT_EQ(rightClicks.count, 1);
    EXPECT_EQ(phase, 0.0);
}

} // namespace
