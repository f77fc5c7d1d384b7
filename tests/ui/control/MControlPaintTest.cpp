/*
 * Tests the invalidation and painting pipeline. Dirty rectangles from InvalidateRect collect per
 * control, and the windows timer flushes them as one native invalidation. Hidden or not-yet-shown
 * controls record nothing, a parent's paint area is handed to overlapping children, and the bitmap
 * renderer keeps a per-control layer in the control's slots under LayerTag. The fixture builds a
 * window with overlay children. ShowAndSettle does the first show, flush and paint, then clears
 * the fake window system and the style's paint log so each test sees only its own effects.
 */
#include "tests/ui/control/ControlTestSupport.h"

#include "graphics/bitmap/MBitmap.h"
#include "graphics/drawer/MDrawer.h"
#include "ui/window/MRenderer.h"

#include <random>

using namespace test;

namespace {

// Paints only its left half (in red) and leaves the rest to what lies below.
class HalfPainter : public MControl {
public:
    using MControl::MControl;
    // Rectangles are inclusive. For width 40 the red fill covers x 0..19, and returning false
    // leaves the right half to what lies below.
    bool PaintBackground(MDrawer& drawer) override
    {
        drawer.FillRectangle(MRect(0, 0, GetWidth() / 2 - 1, GetHeight() - 1), MColor(255, 0, 0, 255),
                             MColorOp::Copy);
        return false;
    }
};

// A control that paints nothing at all.
class Transparent : public MControl {
public:
    using MControl::MControl;
    bool PaintBackground(MDrawer&) override { return false; }
};

class MControlPaint : public UiTest {
protected:
    // A shown window with a first paint done and nothing pending.
    void SetUpWindow(MPoint size) { window = MakeWindow("w", size); }
    // T lets the same helper create test painters such as HalfPainter or Transparent as overlay
    // children.
    template <typename T = MControl>
    T* Overlay(MControl* parent, const char* id, MPoint position, MPoint size)
    {
        auto* control = new T(parent, MString(id));
        control->SetOverlayControl(true);
        PlaceAt(control, position, size);
        return control;
    }
    // Order matters: show, flush pending invalidations on the timer, paint, and only then clear
    // the records.
    void ShowAndSettle()
    {
        window->Show();
        windows.OnTimer();
        window->PerformPaintDispatch();
        windowSystem->Clear();
        style->paints.clear();
    }
    // Reads the window's back buffer held by the fake window system.
    MColor Pixel(int32_t x, int32_t y) { return windowSystem->BackBuffer(window.get()).GetPixel(x, y); }

    std::unique_ptr<MControl> window;
};

// Key under which the renderer stores a control's layer bitmap in its slots.
const uint32_t LayerTag = MRenderer_MBitmap::LayerTag;

} // namespace

TEST_F(MControlPaint, InvalidationsMergeIntoOneExclusiveRectanglePerTick)
{
    SetUpWindow(MPoint(300, 200));
    MControl* a = Overlay(window.get(), "a", MPoint(10, 10), MPoint(10, 10));
    MControl* b = Overlay(window.get(), "b", MPoint(100, 50), MPoint(10, 10));
    ShowAndSettle();

    // a covers window 10..19 and b starts at (100,50). The single expected rectangle runs from
    // (10,10) to (105,55).
    a->InvalidateRect(MRect(0, 0, 9, 9));
    b->InvalidateRect(MRect(0, 0, 4, 4));
    EXPECT_TRUE(windowSystem->invalidations.empty()) << "nothing reaches the native window before the tick";
    windows.OnTimer();
    ASSERT_EQ(windowSystem->invalidations.size(), 1u);
    EXPECT_EQ(Text(windowSystem->invalidations[0]), Text(MRect(10, 10, 105, 55)));
    // Nothing is pending after the first flush, so no second native call is made.
    windows.OnTimer();
    EXPECT_EQ(windowSystem->invalidations.size(), 1u) << "a second flush makes no call";
}

TEST_F(MControlPaint, ManyInvalidationsCostOneNativeCall)
{
    SetUpWindow(MPoint(300, 200));
    MControl* a = Overlay(window.get(), "a", MPoint(10, 10), MPoint(100, 100));
    ShowAndSettle();
    // The fixed seed keeps the run repeatable. Coordinates below 95 keep each 5×5 rectangle inside
    // the 100×100 control.
    std::mt19937 random(7);
    for (int i = 0; i < 10000; ++i) {
        const int32_t x = int32_t(random() % 95), y = int32_t(random() % 95);
        a->InvalidateRect(MRect(x, y, x + 4, y + 4));
    }
    windows.OnTimer();
    EXPECT_EQ(windowSystem->invalidations.size(), 1u);
}

TEST_F(MControlPaint, NothingIsRecordedBeforeTheWindowIsShownOrForHiddenControls)
{
    SetUpWindow(MPoint(300, 200));
    MControl* a = Overlay(window.get(), "a", MPoint(10, 10), MPoint(10, 10));
    a->Invalidate();
    // Before the window is shown, Invalidate leaves no invalid rectangle on the window.
    EXPECT_FALSE(window->HasInvalidRect()) << "the window's layout is not enabled yet";
    ShowAndSettle();
    // The flush and Clear drop whatever hiding caused, so the later check sees only what the
    // hidden control's own InvalidateRect recorded.
    a->SetVisible(false);
    windows.OnTimer();
    windowSystem->Clear();
    a->InvalidateRect(MRect(0, 0, 5, 5));
    windows.OnTimer();
    EXPECT_TRUE(windowSystem->invalidations.empty());
}

TEST_F(MControlPaint, DirtyThenHiddenIsNeverPainted)
{
    SetUpWindow(MPoint(300, 200));
    MControl* a = Overlay(window.get(), "a", MPoint(10, 10), MPoint(10, 10));
    ShowAndSettle();
    // The control is dirty but hidden before the paint: it is not painted and its dirty state is
    // cleared.
    a->Invalidate();
    a->SetVisible(false);
    window->PerformPaintDispatch();
    EXPECT_EQ(std::count(style->paints.begin(), style->paints.end(), "a"), 0);
    EXPECT_FALSE(a->IsDirty());
    EXPECT_TRUE(a->GetDirtyRect().IsEmpty());
}

TEST_F(MControlPaint, ParentPaintAreaReachesOverlappingChildren)
{
    SetUpWindow(MPoint(300, 200));
    MControl* panel = Overlay(window.get(), "panel", MPoint(0, 0), MPoint(100, 100));
    MControl* child = Overlay(panel, "child", MPoint(20, 20), MPoint(30, 30));
    MControl* apart = Overlay(panel, "apart", MPoint(60, 60), MPoint(10, 10));
    ShowAndSettle();
    // Rectangle 10..29 overlaps child (20..49 in panel) at 20..29, which is 0..9 in child
    // coordinates. apart, from 60, is not touched.
    panel->InvalidateRect(MRect(10, 10, 29, 29));
    window->PrepareRepaint(nullptr);
    EXPECT_EQ(Text(child->GetPaintRect()), Text(MRect(0, 0, 9, 9)));
    EXPECT_TRUE(child->HasPaintRect());
    EXPECT_FALSE(apart->HasPaintRect());
    EXPECT_FALSE(panel->IsDirty()) << "the dirty rectangle became the paint rectangle";
}

TEST_F(MControlPaint, LayersShowTheParentsPixels)
{
    SetUpWindow(MPoint(200, 200));
    MControl* panel = Overlay(window.get(), "panel", MPoint(0, 0), MPoint(100, 100));
    // The panel type sets the background colour the test later reads through FlatStyle::TypeColor.
    panel->SetControlType(int32_t(MControlType::Panel));
    Overlay<HalfPainter>(panel, "half", MPoint(20, 20), MPoint(40, 20));
    ShowAndSettle();
    // A full redraw is forced because ShowAndSettle left nothing pending.
    window->InvalidateAndRedraw();
    window->PerformPaintDispatch();
    const MColor panelColor = FlatStyle::TypeColor(int32_t(MControlType::Panel));
    // half spans x 20..59: x 25 falls in its red part and x 55 in its unpainted part. (5,5) lies
    // outside half.
    EXPECT_EQ(Pixel(25, 25).ToString().ToUTF8(), MColor(255, 0, 0, 255).ToString().ToUTF8()) << "own half";
    EXPECT_EQ(Pixel(55, 25).ToString().ToUTF8(), panelColor.ToString().ToUTF8())
        << "the parent shows through";
    EXPECT_EQ(Pixel(5, 5).ToString().ToUTF8(), panelColor.ToString().ToUTF8());
}

TEST_F(MControlPaint, EmptyTypeHandsItsDirtyRectangleUp)
{
    SetUpWindow(MPoint(200, 200));
    MControl* panel = Overlay(window.get(), "panel", MPoint(0, 0), MPoint(100, 100));
    MControl* empty = Overlay(panel, "empty", MPoint(20, 30), MPoint(40, 20));
    empty->SetControlType(int32_t(MControlType::Empty));
    ShowAndSettle();
    // Local 0..4 at offset (20,30) becomes panel rectangle 20..24 by 30..34, now held by the
    // panel.
    empty->InvalidateRect(MRect(0, 0, 4, 4));
    EXPECT_EQ(Text(panel->GetDirtyRect()), Text(MRect(20, 30, 24, 34)));
    window->PerformPaintDispatch();
    EXPECT_EQ(std::count(style->paints.begin(), style->paints.end(), "empty"), 0)
        << "an empty control never paints";
    EXPECT_FALSE(empty->GetSlots().Contains(LayerTag));
}

TEST_F(MControlPaint, StyleChangeRebuildsLayersFromOpaqueBlack)
{
    SetUpWindow(MPoint(200, 200));
    auto* root = Overlay<Transparent>(window.get(), "t", MPoint(0, 0), MPoint(50, 50));
    ShowAndSettle();
    window->InvalidateAndRedraw();
    window->PerformPaintDispatch();
    ASSERT_TRUE(root->GetSlots().Contains(LayerTag));
    // The style change removes the layer from the slots.
    window->ReleaseStyleData();
    EXPECT_FALSE(root->GetSlots().Contains(LayerTag)) << "the style change dropped the layer";
    // Only a corner is painted: the rest of the new layer is what it was made of.
    root->InvalidateRect(MRect(0, 0, 4, 4));
    // A new layer is created. Pixel (30,30), outside the painted corner, is opaque black, the
    // colour a fresh layer starts with.
    window->PerformPaintDispatch();
    ASSERT_TRUE(root->GetSlots().Contains(LayerTag));
    const MBitmap* layer = root->GetSlots().Get(LayerTag).GetPointer<MBitmap>();
    EXPECT_EQ(layer->GetPixel(30, 30).ToString().ToUTF8(), MColor(0, 0, 0, 255).ToString().ToUTF8());
}

TEST_F(MControlPaint, OnlyARootOfAnotherTypeIsClearedToBlack)
{
    for (int32_t type : {int32_t(MControlType::Window), int32_t(MControlType::Panel)}) {
        auto root = std::make_unique<Transparent>(nullptr, MString("root"));
        root->SetFlag(MControl::FlagGrowToMinimal, false);
        root->SetSize(MPoint(20, 20));
        root->SetControlType(type);
        MRenderer_MBitmap renderer;
        // The first paint creates the layer, which is then filled white. Repainting 0..9 keeps
        // white for a Window root but clears a Panel root to black inside the rectangle; (15,15)
        // stays white either way.
        renderer.PaintControl(root.get(), MRect(0, 0, 19, 19));
        MBitmap* layer = root->GetSlots().Get(LayerTag).GetPointer<MBitmap>();
        layer->Fill(MColor(255, 255, 255, 255));
        renderer.PaintControl(root.get(), MRect(0, 0, 9, 9));
        const MColor expected
            = type == int32_t(MControlType::Window) ? MColor(255, 255, 255, 255) : MColor(0, 0, 0, 255);
        EXPECT_EQ(layer->GetPixel(5, 5).ToString().ToUTF8(), expected.ToString().ToUTF8()) << "type " << type;
        EXPECT_EQ(layer->GetPixel(15, 15).ToString().ToUTF8(), "FFFFFFFF") << "outside the rectangle";
    }
}

TEST_F(MControlPaint, MarkingACoveredRectangleChangesNothing)
{
    // The control has no parent, so only the renderer's bookkeeping on it is checked.
    MControl control(nullptr, MString("c"));
    MRenderer_MBitmap renderer;
    // MarkDirty returns true only when the dirty rectangle grows. The contained 2..5 returns
    // false, and the overlapping 5..12 extends it to 0..12.
    EXPECT_TRUE(renderer.MarkDirty(&control, MRect(0, 0, 9, 9)));
    EXPECT_FALSE(renderer.MarkDirty(&control, MRect(2, 2, 5, 5)));
    EXPECT_TRUE(renderer.MarkDirty(&control, MRect(5, 5, 12, 12)));
    EXPECT_EQ(Text(control.GetDirtyRect()), Text(MRect(0, 0, 12, 12)));
}
