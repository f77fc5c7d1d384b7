#pragma once

#include "audio/graphs/MGraph.h"
#include "audio/graphs/MGraphEditor.h"
#include "foundation/core/MBasicMath.h"
#include "foundation/core/MNumeric.h"
#include "foundation/events/MEvent.h"
#include "graphics/drawer/MDrawer.h"

#include <cstdint>
#include <cstdlib>
#include <limits>

// A number owned elsewhere, shown as a marker line in a graph editor. Without
// a bound value it paints nothing, takes no input and asks for no cursor.
template <typename Base = MGraphWithRangesBase<0, 1, 0, 1>>
class MLineGraphBase : public MGraphWithRanges<Base> {
public:
    // Borrowed; null unbinds.
    void SetValue(double* value) { value_ = value; }
    double* GetValue() const { return value_; }

    // Posted after every drag step, sender = the graph.
    MEvent<MOnNotifyParams, MHandlerNoAdditionals> ChangeEvent;

protected:
    double* value_ = nullptr;
};

// A vertical line at the bound value's x position, dragged left and right.
template <typename Base = MGraphWithRangesBase<0, 1, 0, 1>>
class MLineGraphVertical : public MLineGraphBase<Base> {
public:
    enum : int32_t { FlagDragging = 4 };

    MLineGraphVertical()
    {
        this->SetFlag(FlagDragging, false);
        this->SetFlag(FlagDragging + 1, false);
    }

    // Conversion between the stored value and its x position: identity here,
    // for subclasses that store other units.
    virtual double ValueToPosition(const double& value) { return value; }
    virtual double PositionToValue(const double& position) { return position; }

    bool IsDragging() const { return this->GetFlag(FlagDragging); }

    // The line lies less than 4 pixels from x.
    bool HitTest(int32_t x)
    {
        if (!this->value_)
            return false;
        const int32_t px = MGraphPixel(this->ValueToPixelX(ValueToPosition(*this->value_)),
                                       std::numeric_limits<int32_t>::min());
        return std::abs(int64_t(px) - x) < 4;
    }

    void Paint(MGraphEditor* editor, MDrawer* drawer) override
    {
        if (!this->value_)
            return;
        MColor color = this->GetColor(editor, drawer);
        color.ScaleAlpha(120);
        const double x = MRoundToInt(this->ValueToPixelX(ValueToPosition(*this->value_)));
        const MRect& plot = editor->GetPlotArea();
        drawer->Line(MPointDouble(x, plot.y1), MPointDouble(x, plot.y2), MLineStyle(color));
        if (IsDragging())
            editor->SetInfoText(editor->FormatValueX(*this->value_), MColor(0, 0, 0, 0));
    }

    bool OnSystemEvent(MGraphEditor* editor, const MSystemEvent& event) override
    {
        if (!this->value_)
            return false;
        const MPoint p = editor->WindowToControl(event.GetPosition());
        switch (event.kind) {
        case MSystemEvent::LeftDown:
            if (!HitTest(p.x))
                return false;
            this->SetFlag(FlagDragging, true);
            return true;
        case MSystemEvent::LeftUp:
            if (!IsDragging())
                return false;
            this->SetFlag(FlagDragging, false);
            return true;
        case MSystemEvent::MouseMove: {
            if (!IsDragging())
                return false;
            const double v = MMaxOfMin(this->PixelToValueX(p.x), this->GetMinX(), this->GetMaxX());
            *this->value_ = PositionToValue(v);
            editor->Invalidate();
            this->ChangeEvent.Post(nullptr, MOnNotifyParams(this));
            return true;
        }
        default:
            return false;
        }
    }

    int32_t GetCursor(MGraphEditor*, const MPoint& position, MCursor*&) override
    {
        if (this->value_ && (IsDragging() || HitTest(position.x)))
            return int32_t(MStdCursor::ArrowLR);
        return -1;
    }
};
