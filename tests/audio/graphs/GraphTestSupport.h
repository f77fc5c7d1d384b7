#pragma once

#include "audio/graphs/MGraphEditor.h"
#include "controls/scrolling/MZoomer.h"
#include "foundation/xml/MXMLItem.h"
#include "graphics/bitmap/MBitmap.h"
#include "graphics/drawer/MDrawerToMBitmap.h"
#include "tests/ui/control/ControlTestSupport.h"
#include "ui/window/MDocumentationContext.h"
#include "ui/window/MWindows.h"

#include <string>
#include <vector>

namespace test {

// The background the graph scenes paint on.
inline const MColor White(255, 255, 255, 255);

// A colour blended onto a background by the software drawer: what a one-pixel
// fill (or a rectangle outline, whose kernel blends even opaque colours) leaves.
inline MColor GraphBlendedPixel(MColor color, MColor background, bool outline = false)
{
    MBitmap pixel(1, 1);
    pixel.Fill(background);
    MDrawerToMBitmap drawer;
    drawer.SetTarget(&pixel);
    drawer.ResetClipRect();
    if (outline)
        drawer.Rectangle(MRect(0, 0, 0, 0), color, MColorOp::Alphablend);
    else
        drawer.FillRectangle(MRect(0, 0, 0, 0), color, MColorOp::Alphablend);
    return pixel.GetPixel(0, 0);
}

// A graph base whose range the test sets.
class RangeGraphBase : public MGraph {
public:
    double range[4] = {0, 1, 0, 1};
    double GetMinX() const { return range[0]; }
    double GetMaxX() const { return range[1]; }
    double GetMinY() const { return range[2]; }
    double GetMaxY() const { return range[3]; }
    void GetRange(double& minX, double& maxX, double& minY, double& maxY) override
    {
        minX = range[0], maxX = range[1], minY = range[2], maxY = range[3];
    }
};

// A graph with a transform that logs what the editor hands it ("name:call")
// and answers as told.
class RecordingGraph : public MGraphWithRanges<RangeGraphBase> {
public:
    explicit RecordingGraph(std::vector<std::string>* log = nullptr, const char* name = "g")
        : log_(log),
          name_(name)
    {
    }
    RecordingGraph(std::vector<std::string>* log, const char* name, double minX, double maxX, double minY,
                   double maxY)
        : RecordingGraph(log, name)
    {
        range[0] = minX, range[1] = maxX, range[2] = minY, range[3] = maxY;
    }

    bool handles = false;
    int32_t cursor = -1;
    bool saves = false;
    // Written into the documentation node when not empty.
    std::string docName;
    int32_t events = 0;

    void Paint(MGraphEditor*, MDrawer*) override { Log("Paint"); }
    bool OnSystemEvent(MGraphEditor*, const MSystemEvent& event) override
    {
        ++events;
        Log("Event " + std::to_string(event.kind));
        return handles;
    }
    int32_t GetCursor(MGraphEditor*, const MPoint&, MCursor*&) override { return cursor; }
    void GenerateDoc(MXMLItem& doc) override
    {
        if (docName.empty())
            return;
        doc.SetAttribute(MString("controlname"), MString::FromUTF8(docName));
        doc.SetAttribute(MString("control"), MString("About it."));
        for (const char* line : {"first", "second"})
            (new MXMLItem(&doc, MString("controlitem")))->SetText(MString(line));
    }
    void ResetState(MGraphEditor*) override { Log("Reset"); }
    void GenerateDocCallback(MGraphEditor*, MDocumentationContext* context) override
    {
        Log("DocCallback " + std::to_string(context ? context->depth : -1));
    }
    bool SaveState(MXMLItem& state) override
    {
        Log("Save " + state.GetName().ToUTF8());
        if (saves)
            state.SetAttribute(MString("saved"), 1);
        return saves;
    }
    void LoadState(MXMLItem& state) override { Log("Load " + state.GetName().ToUTF8()); }

private:
    void Log(const std::string& call)
    {
        if (log_)
            log_->push_back(name_ + ":" + call);
    }

    std::vector<std::string>* log_;
    std::string name_;
};

// Sets the global OpenGL switch for a block.
class OpenGLSwitchScope {
public:
    explicit OpenGLSwitchScope(bool on) : saved_(MGetWindowsSwitches().openGL) { MGetWindowsSwitches().openGL = on; }
    ~OpenGLSwitchScope() { MGetWindowsSwitches().openGL = saved_; }
    OpenGLSwitchScope(const OpenGLSwitchScope&) = delete;
    OpenGLSwitchScope& operator=(const OpenGLSwitchScope&) = delete;

private:
    bool saved_;
};

// A shown window on the flat style with an editor of 300 x 200 pixels at (10, 20).
class GraphEditorScene : public UiTest {
protected:
    GraphEditorScene() : window(MakeWindow("w", MPoint(500, 400)))
    {
        editor = new MGraphEditor(window.get(), MString("editor"));
        editor->SetOverlayControl(true);
        PlaceAt(editor, MPoint(10, 20), MPoint(300, 200));
        window->Show();
    }
    const MRect& Plot() const { return editor->GetPlotArea(); }
    // An event at a point of the editor, in window coordinates as the editor gets it.
    int32_t Send(int32_t kind, MPoint at, uint8_t modifiers = 0)
    {
        return editor->OnSystemEvent(MSystemEvent(kind, editor->ControlToWindow(at), modifiers));
    }
    int32_t SendKey(int32_t kind, int32_t key)
    {
        return editor->OnSystemEvent(MSystemEvent::Key(kind, editor->ControlToWindow(Plot().GetTopLeft()), 0, key));
    }
    void Deliver() { MEventProcessor::GetGlobal()->ProcessEvents(); }
    // Sets a view through the zoomers, as the user's zoom would.
    void SetView(double x0, double x1, double y0, double y1)
    {
        editor->GetZoomerX()->SetViewLength(x1 - x0);
        editor->GetZoomerX()->SetViewStart(x0);
        editor->GetZoomerY()->SetViewLength(y1 - y0);
        editor->GetZoomerY()->SetViewStart(1 - y1);
        editor->OnZoomerChanged();
    }

    std::unique_ptr<MControl> window;
    MGraphEditor* editor = nullptr;
};

} // namespace test
