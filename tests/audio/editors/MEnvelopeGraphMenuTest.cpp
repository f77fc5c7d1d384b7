/*
 * Tests the envelope graph's properties menu and its point-type previews. The fixture puts a graph
 * editor in a shown window, puts the graph on an envelope the fixture owns, and logs the senders
 * of the graph's OnChange and OnEdit. Menus are either built directly with Menu() over a list of
 * concerned points or opened by a right release on the graph. Their modal runs are driven by
 * queued answers (AnswerEnd, AnswerKey, AnswerClick) and watched through MSetModalAnswerObserver,
 * which the destructor resets. Controls are looked up by id in the menu's tree. The last tests
 * check the 48 × 48 alpha masks DrawPreviews draws for each point type, and one poly-line rule of
 * the mask.
 */
#include "audio/editors/MEnvelopeGraphMenu.h"

#include "audio/editors/MEnvelopeEditor.h"
#include "audio/editors/MStepSequencerEditor.h"
#include "audio/graphs/MGraphEditor.h"
#include "controls/basic/MButton.h"
#include "controls/basic/MCheckBox.h"
#include "controls/editors/MSelector.h"
#include "controls/lists/MMenu.h"
#include "foundation/system/MRandom.h"
#include "graphics/bitmap/MBitmap.h"
#include "graphics/color/MPixelFunctors.h"
#include "graphics/drawer/MDrawerToMBitmap.h"
#include "graphics/stml/MSTML.h"
#include "graphics/stml/MSTMLTable.h"
#include "platform/window/VirtualKeys.h"
#include "tests/presets/PresetManagerFixture.h"
#include "tests/support/ui/ControlWindowTest.h"
#include "ui/style/MDrawerUsingStyle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace pw = platform::window;

using test::EventLog;
using Point = MEnvelope::Point;
namespace fs = std::filesystem;

// Depth-first search by id: a child is checked before its own children, and the first match wins;
// nullptr if none matches.
MControl* FindMenuControl(MControl* control, const char* id)
{
    for (MControl* child : control->GetChildren()) {
        if (child->GetId() == MString(id))
            return child;
        if (MControl* found = FindMenuControl(child, id))
            return found;
    }
    return nullptr;
}

// The standard icons of an STML tree, in document order.
void CollectIcons(const MSTMLItem* item, std::vector<int32_t>& icons)
{
    // Only images whose source is a standard icon are collected; any other item adds nothing.
    if (auto* image = dynamic_cast<const MSTMLImage*>(item)) {
        if (image->source == MSTMLImage::StdIcon)
            icons.push_back(image->number);
    } else if (auto* paragraph = dynamic_cast<const MSTMLParagraph*>(item)) {
        for (int32_t i = 0; i < paragraph->runs.GetCount(); ++i)
            CollectIcons(paragraph->runs.GetItem(i)->object, icons);
    } else if (auto* row = dynamic_cast<const MSTMLTableRow*>(item)) {
        for (int32_t i = 0; i < row->cells.GetCount(); ++i)
            CollectIcons(row->cells.GetItem(i), icons);
    } else if (auto* container = dynamic_cast<const MSTMLContainer*>(item)) {
        for (int32_t i = 0; i < container->children.GetCount(); ++i)
            CollectIcons(container->children.GetItem(i), icons);
    }
}

// A graph editor filling a shown window, its graph on an envelope of the
// range 0 .. 1 on both axes; the graph's notifications counted.
class EnvelopeMenuTest : public test::ControlWindowTest {
protected:
    // The window is built in the initialiser list because the editor inside it needs it as parent.
    EnvelopeMenuTest() : window(MakeWindow("host", MPoint(420, 320)))
    {
        editor = new MGraphEditor(window.get(), MString("editor"));
        window->SetLayout(editor);
        graph.SetEnvelope(&envelope);
        editor->AddGraph(&graph);
        ShowWindow(window.get());
        // From here on, each OnChange and OnEdit appends its sender to these logs, and the tests
        // compare them.
        graph.OnChange.AddHandler(&changes, &EventLog::On);
        graph.OnEdit.AddHandler(&edits, &EventLog::On);
    }
    // Members are destroyed in reverse order, so graph dies before window and its editor; the
    // graph is removed from the editor first. Observer lambdas that capture test locals are
    // dropped too.
    ~EnvelopeMenuTest() override
    {
        MSetModalAnswerObserver(nullptr);
        editor->RemoveGraph(&graph);
    }

    // Takes envelope values rather than pixels, with Mode2 as the default type.
    Point& Add(double x, double y, int type = MEnvelope::Mode2)
    {
        auto* point = new Point(x, y, 0);
        point->SetType(type);
        envelope.GetPoints().Add(point);
        return *point;
    }
    // The concerned list of the given point indexes.
    MList<Point*>& Concern(std::initializer_list<int> indexes)
    {
        // Each call refills the same member list, so it holds only the latest call's points.
        concerned.SetCount(0);
        for (int i : indexes)
            concerned.Add(&envelope.GetPoint(i));
        return concerned;
    }
    std::unique_ptr<MEnvelopeGraphMenu> Menu(MList<Point*>& points, bool insert = true)
    {
        // Every menu opens at (40, 50); insert decides whether an Insert row is offered at all.
        return std::make_unique<MEnvelopeGraphMenu>(editor, &graph, MPoint(40, 50), points, insert);
    }
    // Paints the editor with the graph, which gives the graph its curve and the editor its snap positions.
    void PaintEditor()
    {
        // The bitmap only receives the drawing; painting is what gives the graph its pixel mapping
        // and the editor its snap positions.
        MBitmap bitmap(editor->GetWidth(), editor->GetHeight());
        MDrawerUsingStyle<MDrawerToMBitmap> drawer(editor, editor->GetStyle());
        drawer.SetTarget(&bitmap);
        drawer.ResetClipRect();
        editor->Paint(drawer);
    }
    template <typename T>
    static T* Find(MControl* menu, const char* id)
    {
        return dynamic_cast<T*>(FindMenuControl(menu, id));
    }
    std::vector<double> Ys() const
    {
        std::vector<double> ys;
        for (int i = 0; i < envelope.GetCount(); ++i)
            ys.push_back(envelope.GetPoint(i).GetY());
        return ys;
    }

    std::unique_ptr<MControl> window;
    MGraphEditor* editor = nullptr;
    MEnvelope envelope;
    MEnvelopeGraph graph;
    MList<Point*> concerned;
    EventLog changes, edits;
};

TEST_F(EnvelopeMenuTest, CaptionAndRowsFollowTheConcernedPoints)
{
    // lockedOn is the expected state of the Locked box; present and absent are control ids that
    // must or must not exist in the menu.
    struct Case {
        const char* name;
        int envelopePoints;
        std::vector<int> concerned;
        const char* caption;
        bool lockedOn;
        std::vector<const char*> present, absent;
    };
    const std::vector<Case> cases = {
        {"no points",
         0,
         {},
         "Properties of all points",
         true,
         {"DrawingMode", "Locked", "StepSequencer"},
         {"Randomize", "Clear", "Curvature", "Smoothing", "Distribute"}},
        {"one point of one",
         1,
         {0},
         "Properties of all points",
         false,
         {"Randomize", "Curvature", "Smoothing"},
         {"Distribute"}},
        {"one point of three", 3, {1}, "Point properties", false, {"Randomize"}, {"Distribute"}},
        {"two points of five",
         5,
         {1, 2},
         "Properties of 2 points",
         false,
         {"Randomize", "Clear"},
         {"Distribute"}},
        {"three points of five", 5, {0, 2, 4}, "Properties of 3 points", false, {"Distribute", "Value"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        envelope.GetPoints().DeleteAll();
        for (int i = 0; i < c.envelopePoints; ++i)
            Add(i / 4.0, 0.5);
        concerned.SetCount(0);
        for (int i : c.concerned)
            concerned.Add(&envelope.GetPoint(i));
        auto menu = Menu(concerned);
        EXPECT_EQ(menu->GetId().ToUTF8(), "EnvelopeMenu");
        EXPECT_EQ(menu->GetCaption().ToUTF8(), c.caption);
        auto* locked = Find<MCheckBox>(menu.get(), "Locked");
        ASSERT_NE(locked, nullptr);
        EXPECT_EQ(locked->GetCheckState() != 0, c.lockedOn);
        for (const char* id : c.present)
            EXPECT_NE(FindMenuControl(menu.get(), id), nullptr) << id;
        for (const char* id : c.absent)
            EXPECT_EQ(FindMenuControl(menu.get(), id), nullptr) << id;
        // The menu has an OK button but no Cancel button.
        EXPECT_NE(Find<MButton>(menu.get(), "okbutton"), nullptr);
        EXPECT_EQ(Find<MButton>(menu.get(), "cancelbutton"), nullptr);
    }

    // Without points, toggling "Locked" changes nothing and tells nobody.
    envelope.GetPoints().DeleteAll();
    concerned.SetCount(0);
    auto menu = Menu(concerned);
    Find<MCheckBox>(menu.get(), "Locked")->Toggle();
    Deliver();
    EXPECT_EQ(envelope.GetCount(), 0);
    // The box was checked in the no-points case above, and the toggle leaves it unchecked; the
    // envelope stays empty.
    EXPECT_EQ(Find<MCheckBox>(menu.get(), "Locked")->GetCheckState(), 0);
}

TEST_F(EnvelopeMenuTest, InitialStatesComeFromTheFirstConcernedPointAndHandlersChangeEveryOne)
{
    Add(0, 0).SetSmoothingType(0);
    Add(0.3, 0.4, MEnvelope::Saw).SetSmoothingType(1);
    Add(0.6, 0.2).SetSmoothingType(0);
    envelope.GetPoint(0).SetLockSides(false);
    envelope.GetPoint(1).SetLockSides(true);
    envelope.GetPoint(2).SetLockSides(false);
    // Point 2 is fixed in x and locked, yet each handler below must change it too.
    envelope.GetPoint(2).SetFixedX();
    envelope.GetPoint(2).SetLocked(true);
    auto menu = Menu(Concern({0, 1, 2}));
    auto* faster = Find<MCheckBox>(menu.get(), "FasterSmoothness");
    auto* lockSides = Find<MCheckBox>(menu.get(), "LockSides");
    ASSERT_NE(faster, nullptr);
    // The menu's initial states come from point 0 alone: smoothing type 0, lock sides off, type
    // Mode2, Locked unchecked, even though point 1 differs.
    EXPECT_EQ(faster->GetCheckState(), 0) << "the first point's smoothing type";
    EXPECT_EQ(lockSides->GetCheckState(), 0);
    EXPECT_EQ(menu->GetTypeSelector()->GetSelectedIndex(), MEnvelope::Mode2);
    EXPECT_EQ(Find<MCheckBox>(menu.get(), "Locked")->GetCheckState(), 0);
    // The menu still counts the one locked point among the concerned.
    EXPECT_EQ(menu->GetLockedCount(), 1);
    Deliver();
    // Drops the notifications from opening the menu, so each case counts only its own.
    changes.senders.clear();

    struct Case {
        const char* name;
        std::function<void()> act;
        std::function<bool(const Point&)> holds;
    };
    const Case cases[] = {
        {"faster smoothing", [&] { faster->Toggle(); },
         [](const Point& p) { return p.GetSmoothingType() == 1; }},
        {"lock sides", [&] { lockSides->Toggle(); }, [](const Point& p) { return p.IsLockSides(); }},
        {"locked", [&] { Find<MCheckBox>(menu.get(), "Locked")->Toggle(); },
         [](const Point& p) { return p.IsLocked(); }},
        {"curvature type", [&] { menu->GetTypeSelector()->SetSelectedIndex(MEnvelope::Sines, true); },
         [](const Point& p) { return p.GetType() == MEnvelope::Sines; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        changes.senders.clear();
        edits.senders.clear();
        c.act();
        Deliver();
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(c.holds(envelope.GetPoint(i))) << i << " (locked and fixed points too)";
        // Each action gives one OnChange, sent by the graph (compared through its MGraph base),
        // and one OnEdit, sent by the menu.
        EXPECT_EQ(changes.senders, std::vector<MObject*> {static_cast<MGraph*>(&graph)});
        EXPECT_EQ(edits.senders, std::vector<MObject*> {menu.get()});
    }
}

TEST_F(EnvelopeMenuTest, DistributeSpacesTheMiddlePointsBetweenTheEnds)
{
    for (double x : {0.1, 0.2, 0.25, 0.7, 0.9})
        Add(x, 0.5);
    // With ends 0.1 and 0.9, the single middle point 3 goes to (0.1 + 0.9) / 2 = 0.5.
    auto menu = Menu(Concern({0, 3, 4}));
    auto* distribute = Find<MButton>(menu.get(), "Distribute");
    ASSERT_NE(distribute, nullptr);
    // The click is fired directly, and the positions are checked without Deliver.
    distribute->ClickedEvent.Fire(MOnClickParams(distribute, 0, 0));
    EXPECT_DOUBLE_EQ(envelope.GetPoint(3).GetX(), 0.5);
    EXPECT_EQ(envelope.GetPoint(0).GetX(), 0.1);
    EXPECT_EQ(envelope.GetPoint(4).GetX(), 0.9);
    EXPECT_EQ(envelope.GetPoint(1).GetX(), 0.2) << "not concerned";

    // Four concerned points: the two middle ones are spaced 0.8 / 3 apart from 0.1, giving about
    // 0.3667 and 0.6333.
    auto four = Menu(Concern({0, 1, 2, 4}));
    auto* button = Find<MButton>(four.get(), "Distribute");
    button->ClickedEvent.Fire(MOnClickParams(button, 0, 0));
    EXPECT_NEAR(envelope.GetPoint(1).GetX(), 0.1 + 0.8 / 3, 1e-12);
    EXPECT_NEAR(envelope.GetPoint(2).GetX(), 0.1 + 1.6 / 3, 1e-12);
}

TEST_F(EnvelopeMenuTest, RandomizeKeepsPointsAtTheTopInsideTheRange)
{
    for (int i = 0; i < 6; ++i)
        Add(i / 5.0, 1.0);
    // All six points start at y = 1.0, the top of the range.
    auto menu = Menu(Concern({0, 1, 2, 3, 4, 5}));
    // A fixed seed makes the randomized values repeatable.
    MRandom::GetGlobal().Seed(77);
    auto* randomize = Find<MButton>(menu.get(), "Randomize");
    randomize->ClickedEvent.Fire(MOnClickParams(randomize, 0, 0));
    Deliver();
    int moved = 0;
    for (double y : Ys()) {
        EXPECT_LE(y, 1.0);
        // Each value stays within 0.1 below the top, plus a small tolerance, and never above it.
        EXPECT_GE(y, 0.9 - 1e-4);
        moved += y < 1.0;
    }
    EXPECT_GT(moved, 0);
    // Randomizing every point sends a single OnChange.
    EXPECT_EQ(changes.senders.size(), 1u);
}

TEST_F(EnvelopeMenuTest, ClearDeletesRemovablePointsEvenBelowTheMinimum)
{
    Add(0, 0).SetFixedX();
    Add(0.4, 0.5);
    Add(0.6, 0.5).SetLocked(true);
    Add(1, 1).SetFixedY();
    // A minimum of four points with four present disables Clear.
    graph.SetMinPointCount(4);
    auto menu = Menu(Concern({0, 1, 2, 3}));
    EXPECT_FALSE(Find<MButton>(menu.get(), "Clear")->IsEnabled()) << "the minimum only disables the button";

    // Ending the menu with ModalClear clears even though the button is disabled.
    test::AnswerEnd("EnvelopeMenu", MModalValue(MEnvelopeGraphMenu::ModalClear));
    menu->ExecuteMenu();
    Deliver();
    // Only the points fixed in x or y, at 0 and 1, remain; the free point and the locked one at
    // 0.6 are deleted, leaving fewer than the minimum.
    ASSERT_EQ(envelope.GetCount(), 2);
    EXPECT_EQ(envelope.GetPoint(0).GetX(), 0);
    EXPECT_EQ(envelope.GetPoint(1).GetX(), 1);
    EXPECT_EQ(changes.senders.size(), 1u);

    // Insertion is offered, and disabled at the maximum.
    graph.SetMaxPointCount(2);
    auto full = Menu(Concern({0}));
    EXPECT_FALSE(Find<MButton>(full.get(), "Insert")->IsEnabled());
    // A menu built with insert false has no Insert row.
    EXPECT_EQ(FindMenuControl(Menu(Concern({0}), false).get(), "Insert"), nullptr);
}

TEST_F(EnvelopeMenuTest, GridPopupMarksTheDivisionAndDisableStoresZero)
{
    Add(0, 0);
    Add(1, 1);
    // Overridden grid divisions, 20 on x and 5 on y; UpdateUnits and the paint turn them into snap
    // positions.
    envelope.SetOverrideUnitsX(20);
    envelope.SetOverrideUnitsY(5);
    graph.UpdateUnits(editor);
    PaintEditor();
    ASSERT_TRUE(editor->HasSnapPositionsX());
    auto menu = Menu(Concern({0}));
    auto* snapX = Find<MButton>(menu.get(), "SnapX");
    auto* snapY = Find<MButton>(menu.get(), "SnapY");
    ASSERT_NE(snapX, nullptr);
    ASSERT_NE(snapY, nullptr);
    EXPECT_EQ(snapX->GetParent()->GetId().ToUTF8(), "SnaptogridX");

    // The popup as it takes its first answer: the values of its marked items and its item count.
    std::vector<int> marked;
    int items = -1;
    // Only the first popup answer is recorded; items >= 0 marks it as done. Each item must carry
    // exactly one standard icon, and the items with the checked icon are marked.
    MSetModalAnswerObserver([&](MControl* window, const MModalAnswer&) {
        auto* popup = dynamic_cast<MMenu*>(window);
        if (!popup || items >= 0)
            return;
        items = popup->GetItemCount();
        for (int32_t i = 0; i < items; ++i) {
            std::vector<int32_t> icons;
            CollectIcons(popup->GetItem(i)->caption.GetData().stml.get(), icons);
            EXPECT_EQ(icons.size(), 1u);
            if (icons == std::vector<int32_t> {int32_t(MStdIcon::Checkboxon)})
                marked.push_back(popup->GetItem(i)->GetId());
        }
    });
    const auto run = [&](MButton* button) {
        marked.clear();
        items = -1;
        button->ClickedEvent.Fire(MOnClickParams(button, 0, 0));
    };
    // "Disable" is the first item, selected as the popup opens; nothing is marked for 20.
    test::AnswerKey("SnapGridMenu", pw::VK_RETURN);
    run(snapX);
    // The x popup lists 15 items; none carries the checked icon, and Return on Disable stores 0.
    EXPECT_EQ(items, 15);
    EXPECT_TRUE(marked.empty());
    EXPECT_EQ(envelope.GetOverrideUnitsX(), 0);
    // On y the division 5 is marked; the third item is 4.
    for (int i = 0; i < 2; ++i)
        test::AnswerKey("SnapGridMenu", pw::VK_DOWN);
    test::AnswerKey("SnapGridMenu", pw::VK_RETURN);
    run(snapY);
    EXPECT_EQ(marked, std::vector<int> {5});
    EXPECT_EQ(envelope.GetOverrideUnitsY(), 4);
    // Closing without a choice changes nothing.
    test::AnswerEnd("SnapGridMenu", MModalValue::Cancel);
    run(snapY);
    // The popup now marks 4, the stored value, and the cancel leaves it unchanged.
    EXPECT_EQ(marked, std::vector<int> {4});
    EXPECT_EQ(envelope.GetOverrideUnitsY(), 4);
    // No queued answer is left over, so every expected popup really opened.
    EXPECT_EQ(MCountModalAnswers(), 0);
}

TEST_F(EnvelopeMenuTest, StepSequencerCancelledLeavesTheMenuOpenAcceptedRebuildsTheEnvelope)
{
    envelope.SetMinX(-1);
    envelope.SetMaxX(3);
    Add(-1, 0.5);
    Add(3, 0.5);
    graph.SetBaseValue(0.25);
    std::vector<std::string> answered;
    MStepSequencerEditor* steps = nullptr;
    double stepRange[3] = {};
    // Records the id of each window taking an answer; for the step sequencer it also edits value 0
    // and keeps the editor's range and base.
    MSetModalAnswerObserver([&](MControl* window, const MModalAnswer&) {
        answered.push_back(window->GetId().ToUTF8());
        if (auto* editor = dynamic_cast<MStepSequencerEditor*>(window)) {
            // An edit that the editor's Cancel takes back.
            editor->values[0] = -0.5f;
            steps = editor;
            stepRange[0] = editor->GetMinimum();
            stepRange[1] = editor->GetMaximum();
            stepRange[2] = *editor->GetBase();
        }
    });
    auto menu = Menu(Concern({}));
    // -1 before the step sequencer has ever run.
    ASSERT_EQ(graph.GetStepCount(), -1);

    // Cancelled: the envelope stays and the menu takes its next answer.
    test::AnswerClick("EnvelopeMenu", "StepSequencer");
    test::AnswerClick("EnvelopeStepSequencerEditor", "cancelbutton");
    test::AnswerEnd("EnvelopeMenu", MModalValue::Cancel);
    menu->ExecuteMenu();
    EXPECT_EQ(answered,
              (std::vector<std::string> {"EnvelopeMenu", "EnvelopeStepSequencerEditor", "EnvelopeMenu"}));
    ASSERT_NE(steps, nullptr);
    // The step editor gets the range 0 to 1 and the graph's base 0.25.
    EXPECT_EQ(stepRange[0], 0);
    EXPECT_EQ(stepRange[1], 1);
    EXPECT_EQ(stepRange[2], 0.25);
    EXPECT_EQ(envelope.GetCount(), 2);
    // Even a cancelled run leaves 8 steps, all at the base 0.25 up to index 31; the -0.5 edit is
    // not kept.
    EXPECT_EQ(graph.GetStepCount(), 8);
    EXPECT_EQ(graph.GetStepValues()[0], 0.25f);
    EXPECT_EQ(graph.GetStepValues()[31], 0.25f);

    // Accepted: count stairs from MinX, and the menu closes by itself.
    graph.GetStepValues()[2] = 0.75f;
    answered.clear();
    test::AnswerClick("EnvelopeMenu", "StepSequencer");
    test::AnswerClick("EnvelopeStepSequencerEditor", "okbutton");
    test::AnswerEnd("EnvelopeMenu", MModalValue::Cancel);
    auto second = Menu(Concern({}));
    second->ExecuteMenu();
    // The menu ended on its own, so its queued Cancel stays unused and is cleared before it can
    // reach a later modal.
    EXPECT_EQ(MCountModalAnswers(), 1) << "the menu ended without taking its last answer";
    MClearModalAnswers();
    Deliver();
    ASSERT_EQ(envelope.GetCount(), 8);
    for (int i = 0; i < 8; ++i) {
        const Point& p = envelope.GetPoint(i);
        // Eight stairs over x -1 to 3, one every 0.5, starting at MinX: -1, -0.5, 0, up to 2.5.
        EXPECT_DOUBLE_EQ(p.GetX(), -1 + 4.0 * i / 8);
        EXPECT_EQ(p.GetY(), i == 0 ? -0.5 : i == 2 ? 0.75 : 0.25) << "the edited steps";
        EXPECT_EQ(p.GetType(), MEnvelope::Stairs);
        EXPECT_EQ(p.GetC(), 0);
    }
    // Rebuilding the envelope sends a single OnChange.
    EXPECT_EQ(changes.senders.size(), 1u);
}

TEST_F(EnvelopeMenuTest, RightReleaseOffersTheConcernedPointsAndInsertsAtThePosition)
{
    Add(0, 0.5).SetFixedX();
    // Point 1 is Free1, so its segment has a curvature handle to hit.
    Add(0.25, 0.25, MEnvelope::Free1);
    Add(0.5, 0.75);
    Add(0.75, 0.25);
    Add(1, 0.5).SetFixedX();
    // The paint gives the graph the value-to-pixel mapping used below.
    PaintEditor();
    const auto pixel = [&](double x, double y) {
        return MPoint(int32_t(std::lround(graph.ValueToPixelX(x))),
                      int32_t(std::lround(graph.ValueToPixelY(y))));
    };
    // The first pixel from `from` by `step` that the hit test finds, away from every point.
    const auto scan = [&](MPoint from, MPoint step, const std::function<bool(MPoint)>& hit) {
        // Walks from from by step for fewer than 60 pixels, skipping pixels where a point is hit,
        // and returns the first pixel hit accepts.
        for (MPoint p = from; std::abs(p.x - from.x) < 60 && std::abs(p.y - from.y) < 60; p = p + step)
            if (graph.HitTestPoint(editor, p.x, p.y) < 0 && hit(p))
                return p;
        ADD_FAILURE() << "nothing found";
        return from;
    };
    double hx = 0, hy = 0;
    graph.GetCurvatureHandle(1, hx, hy);
    const MPoint handle = pixel(hx, hy);
    bool left = false;
    // The rod: scanning right from point 2 until the smoothing hit test reports point 2.
    const MPoint rod = scan(pixel(0.5, 0.75), MPoint(1, 0),
                            [&](MPoint p) { return graph.HitTestSmoothing(editor, p.x, p.y, left) == 2; });
    // Away from the middle of the segment, where its curvature handle lies.
    const MPoint segment
        = scan(pixel(0.7, envelope.GetValue(0.7)) - MPoint(0, 3), MPoint(0, 1), [&](MPoint p) {
              return graph.HitTestHandle(editor, p.x, p.y) < 0
                  && graph.HitTestSmoothing(editor, p.x, p.y, left) < 0
                  && graph.HitTestSegment(editor, p.x, p.y) == 2;
          });

    struct Case {
        const char* name;
        MPoint at;
        bool selectThree;
        const char* caption;
        bool insert;
    };
    // A point or a selected point is offered without insertion; a handle or rod concerns its
    // point, a segment its two ends, and empty space all points or the selection.
    const Case cases[] = {
        {"point", pixel(0.5, 0.75), false, "Point properties", false},
        {"selected point", pixel(0.5, 0.75), true, "Properties of 3 points", false},
        {"handle", handle, false, "Point properties", true},
        {"rod", rod, false, "Point properties", true},
        {"segment", segment, false, "Properties of 2 points", true},
        {"nothing", pixel(0.1, 0.95), false, "Properties of all points", true},
        {"nothing with a selection", pixel(0.1, 0.95), true, "Properties of 3 points", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < envelope.GetCount(); ++i)
            envelope.GetPoint(i).SetSelected(c.selectThree && i >= 1 && i <= 3);
        std::string caption;
        bool insert = false;
        MSetModalAnswerObserver([&](MControl* window, const MModalAnswer&) {
            caption = window->GetCaption().ToUTF8();
            insert = FindMenuControl(window, "Insert") != nullptr;
        });
        test::AnswerEnd("EnvelopeMenu", MModalValue::Cancel);
        EXPECT_TRUE(graph.OnSystemEvent(
            editor, MSystemEvent(MSystemEvent::RightUp, editor->ControlToWindow(c.at), 0)));
        EXPECT_EQ(caption, c.caption);
        EXPECT_EQ(insert, c.insert);
        EXPECT_EQ(envelope.GetCount(), 5);
    }

    // "Insert point" ends the menu; the point goes where the button was released.
    for (int i = 0; i < envelope.GetCount(); ++i)
        envelope.GetPoint(i).SetSelected(false);
    MSetModalAnswerObserver(nullptr);
    // Between the points at x 0.25 and 0.5, so the new point becomes index 2.
    const MPoint at = pixel(0.375, 0.9);
    test::AnswerEnd("EnvelopeMenu", MModalValue(MEnvelopeGraphMenu::ModalInsert));
    graph.OnSystemEvent(editor, MSystemEvent(MSystemEvent::RightUp, editor->ControlToWindow(at), 0));
    ASSERT_EQ(envelope.GetCount(), 6);
    // The inserted point matches the released pixel's values within 0.01.
    EXPECT_NEAR(envelope.GetPoint(2).GetX(), graph.PixelToValueX(at.x), 0.01);
    EXPECT_NEAR(envelope.GetPoint(2).GetY(), graph.PixelToValueY(at.y), 0.01);
}

TEST_F(EnvelopeMenuTest, DocumentationShowsTheMenuAsASubWindowOfTheEditor)
{
    auto host = MakeWindow("EnvelopeHost", MPoint(500, 420));
    host->SetHelp(MString("<name>Host</name> window."));
    auto* control = new MEnvelopeEditorControl(host.get(), MString("env"), &envelope);
    host->SetLayout(control);
    Add(0, 0);
    Add(1, 1);
    ShowWindow(host.get());
    MGetWindowsSwitches().documentation = true;
    const fs::path file = fs::path(MControl::GenerateHtmlDocumentation(host.get()).ToUTF8());
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    const std::string html = text.str();
    // The switch is global, so it is turned off right after the page is written.
    MGetWindowsSwitches().documentation = false;
    const size_t sub = html.find("<div class=\"subwindow\">");
    ASSERT_NE(sub, std::string::npos);
    EXPECT_NE(html.find("<h3>Envelope graph menu</h3>", sub), std::string::npos);
    EXPECT_NE(html.find("src=\"images/EnvelopeMenu.png\"", sub), std::string::npos);
    // The graph's own heading comes before the menu's subwindow, and no second subwindow follows
    // it.
    EXPECT_LT(html.find("<h3>Envelope graph</h3>"), sub) << "inside the graph's section";
    EXPECT_EQ(html.find("<div class=\"subwindow\">", sub + 1), std::string::npos) << "one menu";
}

// ---- Previews ----

int32_t Covered(const MAlphaMask& mask)
{
    // The number of pixels with any coverage.
    int32_t n = 0;
    for (int32_t y = 0; y < mask.GetHeight(); ++y)
        for (int32_t x = 0; x < mask.GetWidth(); ++x)
            n += mask.GetAt(x, y) != 0;
    return n;
}

// The rightmost covered column of the mask, -1 for none.
int32_t LastColumn(const MAlphaMask& mask)
{
    // Columns are scanned from the right, and the first column with a nonzero pixel is returned.
    for (int32_t x = mask.GetWidth() - 1; x >= 0; --x)
        for (int32_t y = 0; y < mask.GetHeight(); ++y)
            if (mask.GetAt(x, y) != 0)
                return x;
    return -1;
}

TEST(EnvelopeShapePreviews, MasksStayInTheFrameAndEndWhereTheirCurvesEnd)
{
    MAlphaMask masks[MEnvelopeGraphMenu::PreviewCount];
    // One mask per point type, indexed by the type's number.
    MEnvelopeGraphMenu::DrawPreviews(masks);
    for (int type = 0; type < MEnvelopeGraphMenu::PreviewCount; ++type) {
        SCOPED_TRACE(MEnvelope::GetPointTypeName(type).ToUTF8());
        const MAlphaMask& mask = masks[type];
        ASSERT_EQ(mask.GetSize(), MPoint(48, 48));
        // Every preview draws something: more than 40 covered pixels.
        EXPECT_GT(Covered(mask), 40);
        // The 3-pixel frame stays empty at the top and the left; at the right and the
        // bottom only the lines' anti-aliasing reaches row 46, and Free 1's dot, centred
        // on (45, 37), column 47.
        const int32_t lastColumn = type == MEnvelope::Free1 ? 47 : 45;
        for (int32_t y = 0; y < 48; ++y)
            for (int32_t x = 0; x < 48; ++x)
                if (x < 3 || y < 3 || x > lastColumn || y > 46) {
                    EXPECT_EQ(mask.GetAt(x, y), 0) << x << "," << y;
                }
        // Sampled curves stop at column 44; the drawn lines of the others reach 45.
        const bool toTheCorner
            = type == MEnvelope::Mode3 || type == MEnvelope::Stairs || type == MEnvelope::Pulses;
        EXPECT_EQ(LastColumn(mask), toTheCorner ? 45 : type == MEnvelope::Free1 ? 47 : 44);
        // These three types light the top-right pixel inside the frame, (45, 3).
        if (type == MEnvelope::Mode3 || type == MEnvelope::Stairs || type == MEnvelope::Pulses) {
            EXPECT_GT(mask.GetAt(45, 3), 0);
        }
    }
    // Smooth1 and Smooth2 draw the same preview, pixel for pixel.
    for (int32_t y = 0; y < 48; ++y)
        for (int32_t x = 0; x < 48; ++x)
            ASSERT_EQ(masks[MEnvelope::Smooth1].GetAt(x, y), masks[MEnvelope::Smooth2].GetAt(x, y));
    // The dot of Free 1 sits at (45, 37).
    EXPECT_EQ(masks[MEnvelope::Free1].GetAt(45, 37), 255);
    EXPECT_EQ(masks[MEnvelope::Free1].GetAt(47, 37), 255);
    // The dot of Free 1 is saturated at its centre and its right edge, and strongly covered below
    // it.
    EXPECT_GE(masks[MEnvelope::Free1].GetAt(46, 39), 194);
}

TEST(EnvelopeShapePreviews, DotsSitOnTheMiddleColumnAndSaturate)
{
    MAlphaMask masks[MEnvelopeGraphMenu::PreviewCount];
    MEnvelopeGraphMenu::DrawPreviews(masks);
    // Type 0 is t² at t = 21/42: (24, 45 - 10.5), truncated to (24, 34).
    for (int32_t dy = -1; dy <= 1; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx)
            EXPECT_EQ(masks[MEnvelope::Mode1].GetAt(24 + dx, 34 + dy), 255) << dx << "," << dy;
    // The dot reaches two columns right of its centre.
    EXPECT_GT(masks[MEnvelope::Mode1].GetAt(26, 34), 0);
    // Saw has no dot: the curve alone is thin there.
    int32_t row = 0;
    // Counts fully covered pixels in Saw's middle column; a dot would give more.
    for (int32_t y = 0; y < 48; ++y)
        row += masks[MEnvelope::Saw].GetAt(24, y) == 255;
    EXPECT_LT(row, 9);
}

TEST(EnvelopeShapePreviews, RepeatedPolyLinePointDrawsNothing)
{
    MAlphaMask mask;
    mask.SetSize(10, 10);
    mask.SetCurrentPoint(MPointDouble(2, 2));
    // A poly-line point equal to the current point adds a zero-length line, which covers nothing.
    mask.PolyLineAddPoint(MPointDouble(2, 2), MAlphaMaskFunctor(255));
    EXPECT_EQ(Covered(mask), 0);
    mask.PolyLineAddPoint(MPointDouble(6, 2), MAlphaMaskFunctor(255));
    EXPECT_EQ(mask.GetAt(4, 2), 255);
    // The line to (6, 2) covers the pixels between, and its end becomes the new current point.
    EXPECT_EQ(mask.GetCurrentPointDouble().x, 6.0);
}

} // namespace
