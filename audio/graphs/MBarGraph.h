#pragma once

#include "audio/graphs/MGraph.h"
#include "audio/graphs/MGraphEditor.h"
#include "foundation/events/MEvent.h"
#include "graphics/drawer/MDrawer.h"
#include "graphics/drawer/MDrawerClipScope.h"

#include <cstdint>

class MSignalGenerator;

// The common base of bar data.
class MBarGraphBaseClass : public MGraph {};

// Bars from an array and a count that belong to the owner.
template <typename T, int MaxCount>
class MBarGraphArrayWithCountBase : public MBarGraphBaseClass {
public:
    static constexpr int Capacity = MaxCount;

    void SetValues(T* values) { values_ = values; }
    void SetCountPointer(int* count) { count_ = count; }
    int GetCount() const { return count_ ? *count_ : 0; }
    double GetValue(int i) const { return double(values_[i]); }
    void SetValue(int i, double v) { values_[i] = T(v); }
    bool IsHighlighted(int) const { return false; }

protected:
    T* values_ = nullptr;
    int* count_ = nullptr;
};

// Harmonic bars: every bar whose number is a power of two (indices 0, 1, 3, 7 ...) is highlighted.
class MOctaveBarGraphArrayBase : public MBarGraphArrayWithCountBase<float, 256> {
public:
    bool IsHighlighted(int i) const { return i >= 0 && ((i + 1) & i) == 0; }
};

// Step sequencer bars. Drawing a step also stamps the paint type into the
// generator's step types (a negative type stamps nothing) and posts the
// owner's step event with the step index.
class MStepSequencerGraphBase : public MBarGraphBaseClass {
public:
    using StepEvent = MEvent<MOnItemParams<int>, MHandlerNoAdditionals>;

    int GetCount() const { return count ? *count : 0; }
    double GetValue(int i) const { return double(values[i]); }
    void SetValue(int i, double v);
    bool IsHighlighted(int) const { return false; }

    float* values = nullptr;
    int* count = nullptr;
    MSignalGenerator* generator = nullptr;
    // The owner's step event; borrowed.
    StepEvent* owner = nullptr;
    int paintType = -1;
};

// Bar geometry of one paint or event, from the editor's plot area and view.
struct MBarGraphGeometry {
    // False when nothing may be painted or edited: no bars, bars narrower
    // than one pixel, or an empty value range.
    bool Compute(MGraphEditor* editor, int count, double minimum, double maximum);
    int32_t BarLeft(int i) const;
    int32_t BarRight(int i) const { return BarLeft(i + 1) - 1; }
    int32_t ValueToY(double v) const;
    // The bar under control x; may lie outside 0 .. count - 1.
    int32_t BarAt(int32_t x) const;
    // The value at control y, clamped to the range and quantised to steps levels when steps > 1.
    double ValueAt(int32_t y, int steps) const;

    MRect plot;
    double px = 0, py = 0, barWidth = 0, scale = 0;
    double zx0 = 0, zy0 = 0, zy1 = 1;
    double minimum = 0, maximum = 1;
};

// Bars over the data of T (GetCount, GetValue, SetValue, IsHighlighted),
// drawn upward or downward from the base value. The left button sets the
// bar under the pointer to the pointer's height, the right button resets it
// to the base; each event changes at most that one bar.
template <typename T>
class MBarGraph : public T {
public:
    MBarGraph() { this->SetFlag(MGraph::FlagInput, true); }
    ~MBarGraph() override = default;

    void SetMinimum(const double& v) { minimum_ = v; }
    void SetMaximum(const double& v) { maximum_ = v; }
    void SetBase(const double& v) { base_ = v; }
    void SetSteps(const int& steps) { steps_ = steps; }
    double* GetBase() { return &base_; }
    double GetMinimum() const { return minimum_; }
    double GetMaximum() const { return maximum_; }
    int GetSteps() const { return steps_; }

    void Paint(MGraphEditor* editor, MDrawer* drawer) override;
    bool OnSystemEvent(MGraphEditor* editor, const MSystemEvent& event) override;

    // Posted with the index of every bar the mouse changes.
    MEvent<MOnItemParams<int>, MHandlerNoAdditionals> ChangeEvent;

private:
    double minimum_ = 0.0;
    double maximum_ = 1.0;
    double base_ = 0.0;
    int steps_ = 1;
};

// The colours of bar i: the fill colour, the outline (or thin bar) colour F.
struct MBarGraphColors {
    MBarGraphColors(MColor full, MColor highlight);
    MColor Fill(int i, bool highlighted) const;

    MColor full, highlight, even, odd, evenHighlighted, oddHighlighted;
};

// Paints one bar {left, y(value) .. y(base), right} clipped to the plot rows.
void MPaintBar(MDrawer* drawer, const MBarGraphGeometry& g, int i, double value, double base,
               bool highlighted, bool outline, const MBarGraphColors& colors);
// The editor-side part of an edit: the event kinds a bar graph takes and
// whether it sets (true) or resets. False in handled when the event is not its.
bool MBarGraphEditKind(MGraphEditor* editor, const MSystemEvent& event, bool& set);

template <typename T>
void MBarGraph<T>::Paint(MGraphEditor* editor, MDrawer* drawer)
{
    MBarGraphGeometry g;
    const int n = this->GetCount();
    if (!g.Compute(editor, n, minimum_, maximum_))
        return;
    MDrawerClipScope clip(drawer, g.plot, true);
    if (clip.IsEmpty())
        return;
    const MBarGraphColors colors(this->GetColor(editor, drawer),
                                 drawer->GetColor(MStdColor::Blue).WithScaledAlpha(50));
    const bool outline = this->GetFlag(MGraph::FlagInput);
    for (int i = 0; i < n; ++i)
        MPaintBar(drawer, g, i, this->GetValue(i), base_, this->IsHighlighted(i), outline, colors);
}

template <typename T>
bool MBarGraph<T>::OnSystemEvent(MGraphEditor* editor, const MSystemEvent& event)
{
    const int n = this->GetCount();
    bool set = false;
    if (n <= 0 || !MBarGraphEditKind(editor, event, set))
        return false;
    MBarGraphGeometry g;
    if (!g.Compute(editor, n, minimum_, maximum_))
        return false;
    const MPoint p = editor->WindowToControl(event.GetPosition());
    const int32_t i = g.BarAt(p.x);
    if (i < 0 || i >= n)
        return true;
    this->SetValue(i, set ? g.ValueAt(p.y, steps_) : base_);
    ChangeEvent.Post(nullptr, MOnItemParams<int>(this, i));
    editor->Invalidate();
    return true;
}
