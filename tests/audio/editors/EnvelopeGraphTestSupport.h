#pragma once

#include "audio/editors/MEnvelopeGraph.h"
#include "graphics/bitmap/MBitmap.h"
#include "tests/audio/graphs/GraphTestSupport.h"
#include "ui/style/MDrawerUsingStyle.h"

#include <memory>
#include <vector>

namespace test {

// The graph with its gesture state open to the tests.
class OpenEnvelopeGraph : public MEnvelopeGraph {
public:
    using MEnvelopeGraph::dragMode_;
    using MEnvelopeGraph::segmentEnd_;
    using MEnvelopeGraph::segmentStart_;
    using MEnvelopeGraph::selection_;
    using MEnvelopeGraph::targetIndex_;

    // Marks a gesture in progress over the present point list.
    void StartGesture()
    {
        SetFlag(FlagDragging, true);
        TakeGestureSnapshot();
    }
};

// The flat style's bitmap drawer, logging poly-line points and the shapes drawn.
class EnvelopeLoggingDrawer : public MDrawerUsingStyle<MDrawerToMBitmap> {
public:
    using MDrawerUsingStyle::MDrawerUsingStyle;
    using MDrawer::PolyLineAddPoint;

    // One list per poly-line, with the width it was drawn with.
    std::vector<std::vector<MPointDouble>> lines;
    std::vector<int32_t> widths;
    int32_t shapes = 0; // rectangles, circles and selection rectangles

    void PolyLineAddPoint(const MPointDouble& point, const MLineStyle& style) override
    {
        if (open_.empty())
            widths.push_back(style.width);
        open_.push_back(point);
        MDrawerUsingStyle::PolyLineAddPoint(point, style);
    }
    void PolyLineEnd() override
    {
        lines.push_back(std::move(open_));
        open_.clear();
        MDrawerUsingStyle::PolyLineEnd();
    }
    void FillRectangle(MRect r, MColor color, MColorOp op) override
    {
        ++shapes;
        MDrawerUsingStyle::FillRectangle(r, color, op);
    }
    void FillCircle(MPoint centre, int32_t radius, MColor color, MColorOp op) override
    {
        ++shapes;
        MDrawerUsingStyle::FillCircle(centre, radius, color, op);
    }
    void Circle(MPoint centre, int32_t radius, MColor color, MColorOp op) override
    {
        ++shapes;
        MDrawerUsingStyle::Circle(centre, radius, color, op);
    }

private:
    std::vector<MPointDouble> open_;
};

// An editor (GraphEditorScene) with one envelope graph whose envelope has one
// unit per pixel: x = column - plot left, y = plot bottom - row.
class EnvelopeGraphScene : public GraphEditorScene {
protected:
    EnvelopeGraphScene()
    {
        Env().SetMaxX(Plot().x2 - Plot().x1);
        Env().SetMaxY(Plot().y2 - Plot().y1);
        editor->AddGraph(&graph);
    }
    MEnvelope& Env() { return *graph.GetEnvelope(); }
    double X(int32_t column) const { return column - Plot().x1; }
    double Y(int32_t row) const { return Plot().y2 - row; }
    // Appends a point at a pixel, with defaults and the type.
    MEnvelope::Point& Add(int32_t column, int32_t row, int type = MEnvelope::Mode2)
    {
        auto* point = new MEnvelope::Point(X(column), Y(row), 0);
        point->SetType(type);
        Env().GetPoints().Add(point);
        return *point;
    }
    // The graph alone on a white bitmap of the editor's size.
    void PaintGraph() { Paint(false); }
    // The whole editor (axes, grid and graph): fills the editor's snap positions.
    void PaintEditor() { Paint(true); }
    void Paint(bool wholeEditor)
    {
        bitmap.SetSize(editor->GetWidth(), editor->GetHeight());
        bitmap.Fill(MColor(255, 255, 255, 255));
        drawer = std::make_unique<EnvelopeLoggingDrawer>(editor, style);
        drawer->SetTarget(&bitmap);
        drawer->ResetClipRect();
        if (wholeEditor)
            editor->Paint(*drawer);
        else
            graph.Paint(editor, drawer.get());
    }
    MColor At(int32_t column, int32_t row) const { return bitmap.GetPixel(column, row); }

    OpenEnvelopeGraph graph;
    MBitmap bitmap;
    std::unique_ptr<EnvelopeLoggingDrawer> drawer;
};

} // namespace test
