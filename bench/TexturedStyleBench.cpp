// The textured style's painting of a 1920 x 1080 window body with its caption
// strip, 50 buttons and 20 check boxes (nine-piece textures under gradient
// shapes), against the same drawer calls recorded once and replayed straight
// on the target: the difference is the style's element lookup and state choice.
#include "controls/basic/MCheckBox.h"
#include "foundation/streams/MStdFileStream.h"
#include "graphics/bitmap/MBitmap.h"
#include "graphics/drawer/MDrawerToMBitmap.h"
#include "graphics/font/MFontEngine.h"
#include "tests/support/TempDir.h"
#include "tests/ui/style/TexturedStyleFixture.h"
#include "ui/control/MControl.h"
#include "ui/value/MContent.h"
#include "ui/window/MWindows.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace {

// The fixture style writes fonts into the system folders: keep them in a temporary root.
const bool systemRootSet = [] {
    // The folder is static, so it lasts for the whole program. setenv overwrites any existing
    // value, and this runs during static initialisation, before any scene exists.
    static test::TempDir root;
    setenv("TARNWICK_SYSTEM_ROOT", root.Path().c_str(), 1);
    return true;
}();

// Element definitions for the window, its caption sizes, buttons and check boxes, from which the
// fixture makes a complete style file. Each element paints the image with id nine over a colour or
// gradient, and check boxes also paint the image with id mark.
const char* const elements = R"(<window><image rectanglecolor="203040" gradient="24">
    <normal color="5070A0"><image id="nine" hcorner="3" vcorner="3" fill="Stretch" hfill="Pattern" vfill="Pattern"/>
    </normal></image>
  <smallcaption captionheight="10"/><largecaption captionheight="20"/>
  <normalcaption captionheight="24" painthighcaption="0"><normal color="80A0C080" gradient="40">
    <image id="nine" hcorner="3" vcorner="3"/></normal></normalcaption></window>
  <button><image rectanglecolor="000000" gradient="30"><normal color="C0C0C0">
    <image id="nine" hcorner="3" vcorner="3" hfill="Pattern"/></normal><hl color="D0D0FF"/></image></button>
  <checkbox><image borderx="2"><normal><image id="nine" hcorner="3" vcorner="3"/></normal></image>
    <on><normal><image id="mark"/></normal></on><off><normal><image id="mark"/></normal></off></checkbox>)";

// Paints at a shifted origin and, while recording, keeps each drawing call for a replay.
class ShiftingDrawer : public MDrawerToMBitmap {
public:
    using Call = std::function<void(MDrawerToMBitmap&)>;
    // Offset that At adds to every painted rectangle; clip rectangles are kept as given.
    MPoint shift;
    // When set, each call is appended here as it is painted; it stays null outside recording.
    std::vector<Call>* record = nullptr;

    MRect At(MRect r) const { return MRect(r.x1 + shift.x, r.y1 + shift.y, r.x2 + shift.x, r.y2 + shift.y); }
    void Keep(Call call)
    {
        if (record)
            record->push_back(call);
        // The call runs at once whether or not it is kept, so a recording paint produces the same
        // pixels as an ordinary one.
        call(*this);
    }
    void SetClipRect(const MRect& c) override
    {
        // The clip rectangle is captured unshifted.
        Keep([r = c](MDrawerToMBitmap& d) { d.MDrawerToMBitmap::SetClipRect(r); });
    }
    void BitBlt(MRect d, MBitmap* s, MPoint p, uint8_t a, MColorOp op) override
    {
        // Each lambda names the base class's method, so the call goes straight to the bitmap
        // drawer rather than back into these overrides, which would shift and record it a second
        // time. The rectangle is shifted when captured, so a replay needs no shift.
        Keep([=, r = At(d)](MDrawerToMBitmap& x) { x.MDrawerToMBitmap::BitBlt(r, s, p, a, op); });
    }
    void StretchBlt(MRect d, MBitmap* s, MRect sr, uint8_t a, MColorOp op) override
    {
        Keep([=, r = At(d)](MDrawerToMBitmap& x) { x.MDrawerToMBitmap::StretchBlt(r, s, sr, a, op); });
    }
    void StretchBltH(MRect d, MBitmap* s, MRect sr, uint8_t a, MColorOp op) override
    {
        Keep([=, r = At(d)](MDrawerToMBitmap& x) { x.MDrawerToMBitmap::StretchBltH(r, s, sr, a, op); });
    }
    void StretchBltV(MRect d, MBitmap* s, MRect sr, uint8_t a, MColorOp op) override
    {
        Keep([=, r = At(d)](MDrawerToMBitmap& x) { x.MDrawerToMBitmap::StretchBltV(r, s, sr, a, op); });
    }
    void PatBlt(MRect d, MBitmap* s, MRect sr, uint8_t a, MColorOp op) override
    {
        Keep([=, r = At(d)](MDrawerToMBitmap& x) { x.MDrawerToMBitmap::PatBlt(r, s, sr, a, op); });
    }
    void FillRectangle(MRect d, MColor c, MColorOp op) override
    {
        Keep([=, r = At(d)](MDrawerToMBitmap& x) { x.MDrawerToMBitmap::FillRectangle(r, c, op); });
    }
    void Rectangle(MRect d, MColor c, MColorOp op) override
    {
        Keep([=, r = At(d)](MDrawerToMBitmap& x) { x.MDrawerToMBitmap::Rectangle(r, c, op); });
    }
    void FillRectangleGradient(MRect d, MColor from, MColor to, int32_t direction, MColorOp op) override
    {
        Keep([=, r = At(d)](MDrawerToMBitmap& x) {
            x.MDrawerToMBitmap::FillRectangleGradient(r, from, to, direction, op);
        });
    }
    // Fixed answers: one opaque black for every standard colour, and an enabled draw state.
    MColor GetColor(MStdColor) override { return MColor(0, 0, 0, 255); }
    MDrawState GetDrawState() override { return MDrawState(MDrawState::Enabled); }
};

class Probe : public MControl {
public:
    // A bare control whose type picks the style element that paints it and whose draw state can be
    // set per instance.
    Probe(MControl* parent, MControlType type, MPoint position, MPoint size) : MControl(parent, MString("p"))
    {
        SetControlType(int32_t(type));
        SetPosition(position);
        SetSize(size);
    }
    MDrawState state = MDrawState(MDrawState::Enabled);
    MDrawState GetDrawState() override { return state; }
};

struct Scene {
    MWindows windows;
    // Allocated with new because the window manager takes ownership of it in SetStyle below; the
    // reference stays usable as long as windows lives.
    MTexturedStyle& style = *new MTexturedStyle;
    Probe window = Probe(nullptr, MControlType::Window, MPoint(), MPoint(1920, 1080));
    std::vector<MControl*> controls;
    MBitmap target = MBitmap(1920, 1080);
    ShiftingDrawer drawer;

    Scene()
    {
        (void)systemRootSet;
        MInitFontEngine();
        MStdFileStream file(MString::FromUTF8(test::CompleteStyleFile(elements).string()), MStdFileStream::ModeRead);
        style.LoadResources(file);
        style.ParseStyle(&windows);
        // Controls ask the global window manager's style for their sizes.
        windows.SetStyle(std::unique_ptr<MStyle>(&style));
        // Set before any control is created, so the check boxes built below already find this
        // manager and its style.
        MWindows::SetGlobal(&windows);
        window.SetCaptionType(2);
        window.SetFlag(MControl::FlagResizableX, false);
        window.SetFlag(MControl::FlagResizableY, false);
        for (int32_t i = 0; i < 50; ++i) {
            // Ten buttons per row, at 180-pixel steps and a 60-pixel row pitch: button 23 sits at
            // 40 + 3 * 180 = 580, 60 + 2 * 60 = 180. Every seventh button (0, 7, ... 49, eight in
            // all) is highlighted.
            auto* button = new Probe(&window, MControlType::Button, MPoint(40 + i % 10 * 180, 60 + i / 10 * 60),
                                     MPoint(160, 40));
            if (i % 7 == 0)
                button->state = MDrawState(MDrawState::Enabled | MDrawState::Highlighted);
            controls.push_back(button);
        }
        for (int32_t i = 0; i < 20; ++i) {
            // Twenty check boxes in two rows, at y 400 and 440, with values alternating 0 and 1 so
            // both the on and the off images are painted.
            auto* box = new MCheckBox(&window, MString("c"), MValueLink(uint8_t(i % 2)), MContent());
            box->SetPosition(MPoint(40 + i % 10 * 180, 400 + i / 10 * 40));
            box->SetSize(MPoint(150, 24));
            controls.push_back(box);
        }
        drawer.SetTarget(&target);
    }

    void Paint()
    {
        // The window paints with no shift and each control with its own position as the shift, so
        // the style paints every control at its local origin.
        drawer.shift = MPoint();
        style.PaintControl(&window, drawer);
        for (MControl* control : controls) {
            drawer.shift = control->GetPosition();
            style.PaintControl(control, drawer);
        }
    }
};

Scene& TheScene()
{
    // One static scene shared by both benchmarks, so the replay draws with the same loaded style
    // and target as the recording.
    static Scene scene;
    return scene;
}

void BM_TexturedStylePaint(benchmark::State& state)
{
    Scene& scene = TheScene();
    for (auto _ : state) {
        scene.Paint();
        benchmark::DoNotOptimize(scene.target.GetPixelAddress(0, 0));
    }
}
BENCHMARK(BM_TexturedStylePaint)->Unit(benchmark::kMillisecond);

void BM_RecordedCallsReplayed(benchmark::State& state)
{
    Scene& scene = TheScene();
    std::vector<ShiftingDrawer::Call> calls;
    // One untimed paint fills calls. The record pointer is cleared right after, so later paints do
    // not append to this vector once it is out of scope.
    scene.drawer.record = &calls;
    scene.Paint();
    scene.drawer.record = nullptr;
    // A plain bitmap drawer on the same target. The recorded rectangles are already shifted, so
    // replaying them paints the same pixels without any style lookups.
    MDrawerToMBitmap plain;
    plain.SetTarget(&scene.target);
    for (auto _ : state) {
        for (const auto& call : calls)
            call(plain);
        benchmark::DoNotOptimize(scene.target.GetPixelAddress(0, 0));
    }
    // The counter gives the number of drawer calls in one full paint.
    state.counters["calls"] = double(calls.size());
}
BENCHMARK(BM_RecordedCallsReplayed)->Unit(benchmark::kMillisecond);

} // namespace
