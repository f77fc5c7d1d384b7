/*
 * Builds and runs the right-click window of an envelope graph. The constructor counts the locked
 * points among the concerned ones, then CreateContents adds the envelope-wide switches, one snap
 * row per axis and the action buttons. When points are given, AddPointSection adds the point
 * operations, the segment-type selector with its drawn previews, and the smoothing switches. Most
 * handlers write at once, either to the envelope or to every concerned point through ChangePoints,
 * and then PostChange notifies the graph. "Insert point" and "Clear points" instead end the window
 * with ModalInsert or ModalClear, and ExecuteMenu acts on that result after the window has closed.
 */
#include "audio/editors/MEnvelopeGraphMenu.h"

#include "audio/editors/MStepSequencerEditor.h"
#include "audio/envelope/MEnvelopeItems.h"
#include "audio/graphs/MGraphEditor.h"
#include "controls/basic/MButtonWithInfo.h"
#include "controls/basic/MCheckBox.h"
#include "controls/basic/MPanel.h"
#include "controls/editors/MSelector.h"
#include "controls/lists/MMenu.h"
#include "foundation/system/MRandom.h"
#include "foundation/text/MStringFormatter.h"
#include "foundation/text/MTranslation.h"
#include "graphics/color/MPixelFunctors.h"
#include "ui/layout/MLayoutOccupyBorder.h"
#include "ui/layout/MLayoutSide.h"
#include "ui/window/MDocumentationContext.h"
#include "ui/window/MWindows.h"

#include <algorithm>
#include <memory>

namespace {

const char* const MenuHelp
    = "<name>Envelope graph menu</name> provides additional features to edit the graph. Open it using right "
      "mouse "
      "button in the graph. Note that if you select some points in the graph, or click on a point for "
      "example, the "
      "menu will be different and will cover features related to the selected set of points only.";
// Both snap checkboxes share this description.
const char* const SnapDescription = "In snap to grid mode most operations are moved to the nearest grid.";

// The slot tag under which a snap button keeps its axis (0 x, 1 y).
constexpr uint32_t AxisTag = 0;
// The grid divisions the popup offers besides "Disable".
constexpr int32_t FirstDivision = 3;
// The popup therefore lists 3 through 16 inclusive, fourteen values, below the "Disable" entry.
constexpr int32_t LastDivision = 16;

// Any nonzero check state counts as on.
bool IsOn(const MCheckBox* box) { return box->GetCheckState() != 0; }

// The initial state goes in as a 0/1 value link, and the caption and description are translated.
// The box is returned so the caller can hook its change event.
MCheckBoxWithInfo* AddCheckBox(MControl* parent, MLayout* layout, const char* name, bool on,
                               const char* caption, const char* description)
{
    auto* box = new MCheckBoxWithInfo(parent, MString(name), MValueLink(uint8_t(on ? 1 : 0)),
                                      TranslateText(caption), TranslateText(description));
    layout->AddControl(box);
    return box;
}

// Like AddCheckBox, but for an icon button; callers hook ClickedEvent or give it a modal value.
MButtonWithInfo* AddButton(MControl* parent, MLayout* layout, const char* name, MStdIcon icon,
                           const char* caption, const char* description)
{
    auto* button = new MButtonWithInfo(parent, MString(name), icon, TranslateText(caption),
                                       TranslateText(description));
    layout->AddControl(button);
    return button;
}

// The drawing frame of every preview: the unit square from (3, 45) up to (45, 3).
constexpr double FrameX = 3, FrameY = 45, FrameWidth = 42, FrameHeight = 42;

// Maps unit coordinates into the frame with v growing upwards: (0, 0) gives (3, 45), (1, 1) gives
// (45, 3) and (0.25, 0.33) gives (13.5, 31.14).
MPointDouble FramePoint(double u, double v)
{
    return MPointDouble(FrameX + FrameWidth * u, FrameY - FrameHeight * v);
}

// Columns 1 .. 41 of f from the frame's start; with a dot on column 21.
template <typename Curve>
void DrawSampledCurve(MAlphaMask& mask, Curve f, bool dotInTheMiddle)
{
    // The polyline continues from the mask's current point, which DrawPreviews sets to (3, 45), so
    // the first segment rises from the frame's corner.
    const MAlphaMaskFunctor pen(255);
    constexpr auto width = int32_t(FrameWidth);
    // Column x samples f at t = x / 42 and plots it at FrameX + x. For t * t at x = 21, t = 0.5
    // gives 0.25, so the point is (24, 34.5) and the dot lands on (24, 34). Column 42 is never
    // sampled, so the curve ends at pixel column 44.
    for (int32_t x = 1; x < width; ++x) {
        const MPointDouble p(FrameX + x, FrameY - f(x * (1.0 / FrameWidth)) * FrameHeight);
        mask.PolyLineAddPoint(p, pen);
        if (dotInTheMiddle && x == width / 2)
            mask.FillDot(MPoint(int32_t(p.x), int32_t(p.y)), pen);
    }
}

// Appends to the polyline already started in the mask; nothing is ended here.
void DrawPolyLine(MAlphaMask& mask, std::initializer_list<MPointDouble> points)
{
    for (const MPointDouble& p : points)
        mask.PolyLineAddPoint(p, MAlphaMaskFunctor(255));
}

} // namespace

// Draws one picture per segment type, each indexed by its MEnvelope type constant, so the selector
// can show masks[type] beside type's name.
void MEnvelopeGraphMenu::DrawPreviews(MAlphaMask (&masks)[PreviewCount])
{
    using C = MEnvelopeComputer;
    const MPointDouble low(0, 0), high(1, 1);
    const C::ItemExponencial exponential(low, high, 0.9);
    const C::ItemBezier bezier(low, high, 1.0, 0.2);
    const C::ItemDouble twoSided(low, high, 0.9);
    const C::ItemCubic cubic(low, high, 2, 3);
    const C::ItemSaw saw(low, high, 0.2);
    const C::ItemTriangles triangles(low, high, 0.2);
    const C::ItemSines sines(low, high, 0.2);
    // Wraps an envelope item as a t -> value callable. It captures the item by reference, which
    // holds because the items are locals that outlive every DrawSampledCurve call below.
    const auto item = [](const C::Item& i) { return [&i](double t) { return i.GetValue(t); }; };

    // Every mask becomes 48 x 48 with a full clip and a pen at the frame's bottom-left, so each
    // picture starts from (3, 45).
    for (MAlphaMask& mask : masks) {
        mask.SetSize(PreviewSize, PreviewSize);
        mask.ResetClipRect();
        mask.SetCurrentPoint(MPointDouble(FrameX, FrameY));
    }
    DrawSampledCurve(
        masks[MEnvelope::Mode1], [](double t) { return t * t; }, true);
    DrawSampledCurve(
        masks[MEnvelope::Mode2], [](double t) { return t * t * t * t; }, true);
    DrawSampledCurve(masks[MEnvelope::Mode3], item(exponential), true);
    // This closes the sampled curve at the frame's top-right corner (45, 3).
    DrawPolyLine(masks[MEnvelope::Mode3], {FramePoint(1, 1)});
    DrawSampledCurve(masks[MEnvelope::Free1], item(bezier), false);
    // This marks the control point: x = 3 + 42 = 45 and y = 45 - int(8.4) = 37, giving the dot
    // (45, 37).
    masks[MEnvelope::Free1].FillDot(
        MPoint(int32_t(FrameX + int32_t(FrameWidth * 1.0)), int32_t(FrameY - int32_t(FrameHeight * 0.2))),
        MAlphaMaskFunctor(255));
    DrawSampledCurve(masks[MEnvelope::Double1], item(twoSided), true);
    // Smooth1 and Smooth2 share the same cubic picture.
    DrawSampledCurve(masks[MEnvelope::Smooth1], item(cubic), false);
    DrawSampledCurve(masks[MEnvelope::Smooth2], item(cubic), false);
    // Starting from (3, 45), this draws three equal steps up to the top-right corner.
    DrawPolyLine(masks[MEnvelope::Stairs],
                 {FramePoint(0.25, 0), FramePoint(0.25, 0.33), FramePoint(0.5, 0.33), FramePoint(0.5, 0.66),
                  FramePoint(0.75, 0.66), FramePoint(0.75, 1), FramePoint(1, 1)});
    // The frame's top edge: FrameY - FrameHeight = 3.
    const double top = 3.0;
    DrawPolyLine(masks[MEnvelope::Pulses],
                 {MPointDouble(FrameX, top), MPointDouble(13.5, top), MPointDouble(13.5, FrameY),
                  MPointDouble(24, FrameY), MPointDouble(24, top), MPointDouble(34.5, top),
                  MPointDouble(34.5, FrameY), MPointDouble(45, FrameY), MPointDouble(45, top)});
    DrawSampledCurve(masks[MEnvelope::Saw], item(saw), false);
    DrawSampledCurve(masks[MEnvelope::Triangles], item(triangles), false);
    DrawSampledCurve(masks[MEnvelope::Sines], item(sines), false);
}

// The envelope is taken from the graph once, here. points_ only refers to the caller's list, so
// that list must outlive the window.
MEnvelopeGraphMenu::MEnvelopeGraphMenu(MGraphEditor* editor, MEnvelopeGraph* graph, const MPoint& position,
                                       MList<MEnvelope::Point*>& points, bool allowInsert)
    : MWindowMenu(MString("EnvelopeMenu")),
      editor_(editor),
      envelope_(graph->GetEnvelope()),
      graph_(graph),
      points_(points),
      position_(position)
{
    // A menu that fails half-way still opens with what it has.
    try {
        CreateContents(allowInsert);
    } catch (...) {
    }
}

MEnvelopeGraphMenu::~MEnvelopeGraphMenu() = default;

// The window's caption depends on how many points are concerned.
void MEnvelopeGraphMenu::CreateContents(bool allowInsert)
{
    SetHelp(TranslateText(MenuHelp));
    const int32_t n = points_.GetCount();
    for (int32_t i = 0; i < n; ++i)
        lockedCount_ += points_.GetItem(i)->IsLocked();
    MString caption;
    // The whole-envelope test comes first. A one-point envelope with its point concerned gets
    // "Properties of all points", and three of five points get "Properties of 3 points".
    if (n == envelope_->GetCount())
        caption = TranslateText("Properties of all points");
    else if (n == 1)
        caption = TranslateText("Point properties");
    else
        caption = MStringFormatter(TranslateText("Properties of {0} points")).Arg(n).ToString();
    SetCaption(caption, int32_t(MCaptionType::Normal));
    SetControlType(int32_t(MControlType::Window));
    buttons_.Create(this, false);
    SetFlag(FlagPressHandled, false);

    auto* global = new MLayoutTop(this);
    drawingMode_ = AddCheckBox(this, global, "DrawingMode", envelope_->GetDrawingMode(), "Drawing mode",
                               "Drawing mode hides smoothing and curvatures and lets you draw the shape.");
    drawingMode_->NotifyEvents[NotifyChange].AddHandler(this, &MEnvelopeGraphMenu::OnGlobalChange);
    // The box is checked only when every concerned point is locked. With no concerned points, 0 ==
    // 0 leaves it checked.
    locked_ = AddCheckBox(this, global, "Locked", lockedCount_ == n, "Locked",
                          "Locked points cannot be moved or changed.");
    locked_->NotifyEvents[NotifyChange].AddHandler(this, &MEnvelopeGraphMenu::OnLockChange);

    // Each axis gets its row layout, but a checkbox only where the editor offers snap positions on
    // that axis.
    AddSnapRow(0, editor_->HasSnapPositionsX());
    AddSnapRow(1, editor_->HasSnapPositionsY());

    auto* actions = new MLayoutTop(this);
    if (allowInsert) {
        auto* insert = AddButton(this, actions, "Insert", MStdIcon::Pencil, "Insert point",
                                 "Creates a point at mouse position.");
        // The button ends the window with ModalInsert, and ExecuteMenu inserts at position_
        // afterwards. It is enabled only while the envelope is below the graph's maximum point
        // count.
        insert->SetModalValue(MModalValue(ModalInsert));
        insert->SetEnabled(envelope_->GetCount() < graph_->GetMaxPointCount());
    }
    AddButton(this, actions, "StepSequencer", MStdIcon::Analyse, "Step sequencer",
              "Generates the envelope from step sequencer.")
        ->ClickedEvent.AddHandler(this, &MEnvelopeGraphMenu::OnStepSequencer);

    // Without concerned points the point section is skipped, which also keeps AddPointSection from
    // reading a first point that does not exist.
    if (n == 0) {
        new MLayoutOccupyBorder(this, 0, 2, 0, 0);
        return;
    }
    AddPointSection();
}

void MEnvelopeGraphMenu::AddSnapRow(int32_t axis, bool shown)
{
    // The row layout is created even when the axis is hidden, before the early return.
    auto* row = new MLayoutTop(this);
    if (!shown)
        return;
    const bool y = axis != 0;
    MCheckBoxWithInfo* box = AddCheckBox(this, row, y ? "SnaptogridY" : "SnaptogridX",
                                         y ? envelope_->GetSnapToGridY() : envelope_->GetSnapToGridX(),
                                         y ? "Snap to grid Y" : "Snap to grid X", SnapDescription);
    box->NotifyEvents[NotifyChange].AddHandler(this, &MEnvelopeGraphMenu::OnGlobalChange);
    (y ? snapY_ : snapX_) = box;
    auto* button = new MButton(box, MString(y ? "SnapY" : "SnapX"),
                               MContent(y ? MStdIcon::Snapvertical : MStdIcon::Snaphorizontal, uint8_t(0)));
    // The axis number travels in the button's slot, and OnSnapGrid reads it back from the click's
    // sender.
    button->GetSlots().Set(AxisTag, MTaggedHolder::Plain(uintptr_t(axis)));
    button->ClickedEvent.AddHandler(this, &MEnvelopeGraphMenu::OnSnapGrid);
    (new MLayoutRight(box))->AddControl(button);
}

// This needs at least one concerned point. Its initial states come from the first point only, even
// when the others differ.
void MEnvelopeGraphMenu::AddPointSection()
{
    const int32_t n = points_.GetCount();
    const MEnvelope::Point& first = *points_.GetItem(0);

    auto* operations = new MLayoutTop(this);
    // Distribute is offered only from three points, since the two ends stay fixed.
    if (n >= 3)
        AddButton(this, operations, "Distribute", MStdIcon::Process, "Distribute points",
                  "Makes all points equally spaced.")
            ->ClickedEvent.AddHandler(this, &MEnvelopeGraphMenu::OnDistribute);
    AddButton(this, operations, "Randomize", MStdIcon::Randomize, "Randomize",
              "Modifies Y coordinates slightly.")
        ->ClickedEvent.AddHandler(this, &MEnvelopeGraphMenu::OnRandomize);
    auto* clear
        = AddButton(this, operations, "Clear", MStdIcon::Delete, "Clear points", "Deletes all points.");
    // Clear ends the window with ModalClear. It is enabled only while the envelope has more points
    // than the graph's minimum.
    clear->SetModalValue(MModalValue(ModalClear));
    clear->SetEnabled(envelope_->GetCount() > graph_->GetMinPointCount());

    auto* curvature = new MPanel(this, MString("Curvature"), true);
    curvature->SetCaption(TranslateText("Curvature"), int32_t(MCaptionType::Normal));
    (new MLayoutTop(this))->AddControl(curvature);
    // A zero width means the previews have not been drawn yet, so they are drawn on first use and
    // kept in previews_.
    if (previews_[0].GetWidth() == 0)
        DrawPreviews(previews_);
    typeSelector_ = new MSelector(curvature, MString("Value"));
    // Items are added in type order, so a selector index equals a point type; OnCurvatureChange
    // depends on this.
    for (int32_t type = 0; type < PreviewCount; ++type) {
        MContent item(MEnvelope::GetPointTypeName(type), &previews_[type]);
        item.SetTextFlags(1 | 8);
        item.SetImageSide(MContentData::ImageAbove);
        item.SetMaskColorKind(int32_t(MStdColor::Shape));
        typeSelector_->AddItem(item);
    }
    // With the twelve types DrawPreviews draws, this gives six columns in two rows.
    typeSelector_->SetColumnCount(PreviewCount / 2);
    typeSelector_->SetSelectedIndex(first.GetType(), false);
    typeSelector_->NotifyEvents[NotifyChange].AddHandler(this, &MEnvelopeGraphMenu::OnCurvatureChange);
    (new MLayoutTop(curvature))->AddControl(typeSelector_);
    AddButton(curvature, new MLayoutTop(curvature), "Clear", MStdIcon::Reset, "Clear curvature",
              "Makes the curvature default value, thus straight line.")
        ->ClickedEvent.AddHandler(this, &MEnvelopeGraphMenu::OnClearCurvature);

    auto* smoothing = new MPanel(this, MString("Smoothing"), true);
    smoothing->SetCaption(TranslateText("Smoothing"), int32_t(MCaptionType::Normal));
    (new MLayoutTop(this))->AddControl(smoothing);
    auto* sides = new MLayoutTop(smoothing);
    lockSides_ = AddCheckBox(smoothing, sides, "LockSides", first.IsLockSides(), "Lock sides",
                             "If enabled smoothing factor will be equal on both sides.");
    lockSides_->NotifyEvents[NotifyChange].AddHandler(this, &MEnvelopeGraphMenu::OnLockSidesChange);
    proportional_ = AddCheckBox(smoothing, sides, "Proportional", first.IsProportional(), "Proportional",
                                "If enabled the smoothing area size will be defined by the smaller side.");
    proportional_->NotifyEvents[NotifyChange].AddHandler(this, &MEnvelopeGraphMenu::OnProportionalChange);
    // The box is on when the first point's smoothing type is nonzero, and OnSmoothnessCheckChange
    // writes back 1 or 0.
    fasterSmoothing_ = AddCheckBox(
        smoothing, new MLayoutTop(smoothing), "FasterSmoothness", first.GetSmoothingType() != 0,
        "Faster smoothing",
        "Enables slightly faster algorithm, which can however often cause unnecessary curving.");
    fasterSmoothing_->NotifyEvents[NotifyChange].AddHandler(this,
                                                            &MEnvelopeGraphMenu::OnSmoothnessCheckChange);
    AddButton(smoothing, new MLayoutTop(smoothing), "Clear", MStdIcon::Reset, "Clear smoothing",
              "Makes the smoothing length zero, thus disabled.")
        ->ClickedEvent.AddHandler(this, &MEnvelopeGraphMenu::OnClearSmoothing);
}

void MEnvelopeGraphMenu::ExecuteMenu()
{
    try {
        // The result is the modal value of the control that ended the window, so ModalInsert or
        // ModalClear when those buttons were used.
        const int32_t result = ShowAtMouse(editor_);
        if (result == ModalInsert) {
            graph_->InsertPoint(editor_, position_.x, position_.y, 0);
        } else if (result == ModalClear) {
            MEnvelope::PointList& list = envelope_->GetPoints();
            // Only removable concerned points are deleted from the envelope's own list; the others
            // stay.
            for (int32_t i = 0; i < points_.GetCount(); ++i) {
                MEnvelope::Point* point = points_.GetItem(i);
                if (point->IsRemovable())
                    list.DeleteItem(point);
            }
            PostChange();
        }
    } catch (...) {
    }
}

// Every point edit made from this window ends here.
void MEnvelopeGraphMenu::PostChange()
{
    graph_->OnChange.Post(nullptr, MOnNotifyParams(static_cast<MGraph*>(graph_)));
    graph_->OnEdit.Post(nullptr, MOnNotifyParams(this));
    editor_->Invalidate();
}

template <typename Change>
bool MEnvelopeGraphMenu::ChangePoints(Change change)
{
    try {
        for (int32_t i = 0; i < points_.GetCount(); ++i)
            change(*points_.GetItem(i));
        PostChange();
    } catch (...) {
    }
    // The handler reports true whether or not the change went through.
    return true;
}

// Shared by the drawing-mode box and both snap boxes. It rewrites all three flags from the boxes'
// current states, whichever one changed, and only repaints the editor without posting a change.
bool MEnvelopeGraphMenu::OnGlobalChange(MOnNotifyParams*)
{
    try {
        envelope_->SetDrawingMode(IsOn(drawingMode_));
        if (snapX_)
            envelope_->SetSnapToGridX(IsOn(snapX_));
        if (snapY_)
            envelope_->SetSnapToGridY(IsOn(snapY_));
        editor_->Invalidate();
    } catch (...) {
    }
    return true;
}

bool MEnvelopeGraphMenu::OnLockChange(MOnNotifyParams*)
{
    const bool on = IsOn(locked_);
    return ChangePoints([on](MEnvelope::Point& p) { p.SetLocked(on); });
}

bool MEnvelopeGraphMenu::OnSnapGrid(MOnClickParams* params)
{
    try {
        // The sender is the snap button made in AddSnapRow.
        auto* button = dynamic_cast<MControl*>(params->sender);
        if (!button)
            return true;
        const bool y = button->GetSlots().Get(AxisTag).GetValue() != 0;
        // A value of 0 means no override, so "Disable" is marked; otherwise the entry equal to the
        // stored division is marked.
        const int32_t division = y ? envelope_->GetOverrideUnitsY() : envelope_->GetOverrideUnitsX();
        const auto mark = [division](int32_t value) {
            return value == division ? MStdIcon::Checkboxon : MStdIcon::Checkboxoff;
        };
        MMenu popup(this, MString("SnapGridMenu"));
        popup.AddItem(new MMenuItem(TranslateText("Disable"), mark(0), 0));
        for (int32_t v = FirstDivision; v <= LastDivision; ++v)
            popup.AddItem(new MMenuItem(MString::FromInt64(v), mark(v), v));
        // The popup returns the chosen item's value, or a negative number when dismissed.
        const int32_t chosen = popup.Execute(this);
        if (chosen < 0)
            return true;
        // "Disable" returns 0, so 0 is stored. Choosing 4 on X stores 4 through SetOverrideUnitsX.
        const int32_t stored = chosen < FirstDivision ? 0 : chosen;
        if (y)
            envelope_->SetOverrideUnitsY(stored);
        else
            envelope_->SetOverrideUnitsX(stored);
        // The units are recomputed before the graph repaints so the new grid shows at once.
        graph_->UpdateUnits(editor_);
        graph_->Invalidate(editor_);
    } catch (...) {
    }
    return true;
}

bool MEnvelopeGraphMenu::OnStepSequencer(MOnClickParams*)
{
    try {
        // count is a reference into the graph, so the sequencer editor edits the graph's own step
        // count and values.
        int& count = graph_->GetStepCount();
        float* values = graph_->GetStepValues();
        // A negative count means no steps yet. It starts with 8 steps, and every one of the
        // MaxSteps values is set to the graph's base value.
        if (count < 0) {
            count = 8;
            std::fill(values, values + MStepSequencerEditor::MaxSteps, float(graph_->GetBaseValue()));
        }
        MStepSequencerEditor steps(MString("EnvelopeStepSequencerEditor"), TranslateText("Step sequencer"),
                                   &count, values, MGetWindowsSwitches().editorMode, nullptr, nullptr);
        steps.SetMinimum(envelope_->GetMinY());
        steps.SetMaximum(envelope_->GetMaxY());
        steps.SetBase(graph_->GetBaseValue());
        if (steps.ShowModal(this) != int32_t(MModalValue::Ok))
            return true;
        MEnvelope::PointList& list = envelope_->GetPoints();
        // On OK the envelope is replaced entirely by one stair point per step.
        list.DeleteAll();
        const double minX = envelope_->GetMinX(), spanX = envelope_->GetMaxX() - minX;
        for (int32_t i = 0; i < count; ++i) {
            // Points are spaced by span / count from minX. With X from 0 to 1 and 8 steps they sit
            // at 0, 0.125, …, 0.875, so the last step ends at maxX. The unique_ptr frees a point
            // if anything throws before the list takes it.
            auto point = std::make_unique<MEnvelope::Point>(minX + spanX * i / count, double(values[i]), 0.0);
            point->SetType(MEnvelope::Stairs);
            list.Add(point.release());
        }
        PostChange();
        // Closing the menu too, since the envelope has already changed.
        EndModal(int32_t(MModalValue::Ok));
    } catch (...) {
    }
    return true;
}

bool MEnvelopeGraphMenu::OnDistribute(MOnClickParams*)
{
    const int32_t n = points_.GetCount();
    // The row exists only from three points; a shorter list has nothing to space.
    if (n < 3)
        return true;
    const double first = points_.GetItem(0)->GetX();
    // For X values 0, 0.1, 0.7 and 1, the step is 1/3. Points are moved in list order, so the
    // middle two become 0.333 and 0.667, and the first and last stay.
    const double step = (points_.GetItem(n - 1)->GetX() - first) / (n - 1);
    int32_t i = 0;
    return ChangePoints([&](MEnvelope::Point& p) {
        if (i > 0 && i < n - 1)
            p.SetX(first + i * step);
        ++i;
    });
}

bool MEnvelopeGraphMenu::OnRandomize(MOnClickParams*)
{
    // This does not use ChangePoints because Normalize must run once, after all moves and before
    // the single notification. Each Y moves by MRandomBipolar() times a tenth of the Y range, so
    // for a range of 0 to 2 the factor is 0.2.
    const double amplitude = 0.1 * (envelope_->GetMaxY() - envelope_->GetMinY());
    try {
        for (int32_t i = 0; i < points_.GetCount(); ++i) {
            MEnvelope::Point& p = *points_.GetItem(i);
            p.SetY(p.GetY() + MRandomBipolar() * amplitude);
        }
        envelope_->Normalize();
        PostChange();
    } catch (...) {
    }
    return true;
}

bool MEnvelopeGraphMenu::OnCurvatureChange(MOnNotifyParams*)
{
    const int32_t type = typeSelector_->GetSelectedIndex();
    return ChangePoints([type](MEnvelope::Point& p) { p.SetType(type); });
}

bool MEnvelopeGraphMenu::OnClearCurvature(MOnClickParams*)
{
    return ChangePoints([](MEnvelope::Point& p) {
        p.SetCX(0);
        p.SetC(0);
    });
}

bool MEnvelopeGraphMenu::OnLockSidesChange(MOnNotifyParams*)
{
    const bool on = IsOn(lockSides_);
    return ChangePoints([on](MEnvelope::Point& p) { p.SetLockSides(on); });
}

bool MEnvelopeGraphMenu::OnProportionalChange(MOnNotifyParams*)
{
    const bool on = IsOn(proportional_);
    return ChangePoints([on](MEnvelope::Point& p) { p.SetProportional(on); });
}

bool MEnvelopeGraphMenu::OnSmoothnessCheckChange(MOnNotifyParams*)
{
    const int32_t type = IsOn(fasterSmoothing_) ? 1 : 0;
    return ChangePoints([type](MEnvelope::Point& p) { p.SetSmoothingType(type); });
}

bool MEnvelopeGraphMenu::OnClearSmoothing(MOnClickParams*)
{
    return ChangePoints([](MEnvelope::Point& p) {
        p.SetSmoothX1(0);
        p.SetSmoothX2(0);
    });
}

void MEnvelopeGraph::ShowContextMenu(MGraphEditor* editor, const MPoint& position,
                                     MList<MEnvelope::Point*>& points, bool insertAllowed)
{
    MEnvelopeGraphMenu menu(editor, this, position, points, insertAllowed);
    menu.ExecuteMenu();
}

void MEnvelopeGraph::GenerateDocCallback(MGraphEditor* editor, MDocumentationContext* context)
{
    // Without a context there is nothing to document into.
    if (!context)
        return;
    MList<MEnvelope::Point*> points;
    GetTargetPoints(points);
    // Insert is allowed so its button is documented too. The menu is never executed, so the zero
    // position is never used.
    MEnvelopeGraphMenu menu(editor, this, MPoint(0, 0), points, true);
    MControl::DocumentSubWindow(&menu, *context, MString(), -1);
}
