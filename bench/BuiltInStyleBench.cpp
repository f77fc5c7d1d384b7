// The built-in style "Minimalistic". Start-up: opening the program's "mstyle"
// resource, loading it as the style's library and parsing it as the textured
// style (fonts, icons, bitmaps, cursors and every element), against inflating
// the same style's directory and items with zlib alone.

#include "foundation/app/MModule.h"
#include "foundation/resources/MResourceLibrary.h"
#include "graphics/drawer/MDrawerToMBitmap.h"
#include "graphics/font/MFontEngine.h"
#include "platform/window/WindowSystem.h"
#include "tests/support/ui/StyleComposite.h"
#include "ui/style/MDrawerUsingStyle.h"
#include "ui/style/MTexturedStyle.h"
#include "ui/value/MGuiNames.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

namespace pw = platform::window;

MModule& ProgramModule()
{
    static MModule* module = [] {
        auto* m = new MModule;
        MLoadGlobalResources(*m);
        MSetGlobalModule(m);
        return m;
    }();
    return *module;
}

void BM_LoadAndParseBuiltInStyle(benchmark::State& state)
{
    MInitFontEngine();
    ProgramModule();
    for (auto _ : state) {
        MTexturedStyle style;
        style.LoadDefaultResources();
        style.ParseStyle(nullptr);
        benchmark::DoNotOptimize(style.GetIcon(MStdIcon(0), nullptr, MDrawState()));
    }
}
BENCHMARK(BM_LoadAndParseBuiltInStyle)->Unit(benchmark::kMillisecond);

uint32_t ReadU32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Inflates the directory and then every deflated item of the style file.
void BM_InflateBuiltInStyleWithZlib(benchmark::State& state)
{
    MMemoryStream* stored = ProgramModule().GetResources().Find(MString("mstyle"))->GetMemoryStream();
    const uint8_t* file = stored->GetData();
    const uint32_t directorySize = ReadU32(file + 4);
    const uint8_t* data = file + 12 + directorySize;
    // The items' places, read once from the directory (the parse finds them the same way).
    MResourceLibrary library;
    stored->Seek(0, MSeekBegin);
    library.Load(*stored);
    std::vector<std::pair<int64_t, int64_t>> items;
    for (int32_t i = 0; i < library.GetResourceCount(); ++i) {
        MXMLItem* item = library.GetResource(i)->GetItem();
        items.emplace_back(item->GetAttribute(MString("offset"), int64_t(0)),
                           item->GetAttribute(MString("size"), int64_t(0)));
    }
    std::vector<uint8_t> out(1 << 20);
    for (auto _ : state) {
        uLongf size = uLongf(out.size());
        uncompress(out.data(), &size, file + 12, directorySize);
        for (const auto& [offset, length] : items) {
            size = uLongf(out.size());
            uncompress(out.data(), &size, data + offset, uLong(length));
        }
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_InflateBuiltInStyleWithZlib)->Unit(benchmark::kMillisecond);

// A full repaint of a typical dialog painted by the built-in style (the golden
// composite at factor 1.0: every control type in four draw states), control by
// control through the style as the renderer paints them, against the same
// drawer calls recorded once and replayed on the same target.

// The bottom drawer of a paint, recording every call it receives (then drawing it).
class RecordingBitmapDrawer : public MDrawerToMBitmap {
public:
    using Call = std::function<void(MDrawerToMBitmap&)>;
    using MDrawerToMBitmap::AlignedTextOut;
    using MDrawerToMBitmap::AlphaMask;
    using MDrawerToMBitmap::Line;

    std::vector<Call> calls;

    void SetClipRect(const MRect& clip) override
    {
        Record([=](MDrawerToMBitmap& d) { d.MDrawerToMBitmap::SetClipRect(clip); });
    }
    void PatBlt(MRect dst, MBitmap* src, MRect srcRect, uint8_t alpha, MColorOp op) override
    {
        Record([=](MDrawerToMBitmap& d) { d.MDrawerToMBitmap::PatBlt(dst, src, srcRect, alpha, op); });
    }
    void BitBlt(MRect dst, MBitmap* src, MPoint srcPos, uint8_t alpha, MColorOp op) override
    {
        Record([=](MDrawerToMBitmap& d) { d.MDrawerToMBitmap::BitBlt(dst, src, srcPos, alpha, op); });
    }
    void AlphaMask(MRect dst, MAlphaMask* mask, MPoint srcPos, MColor color, MColorOp op) override
    {
        Record([=](MDrawerToMBitmap& d) { d.MDrawerToMBitmap::AlphaMask(dst, mask, srcPos, color, op); });
    }
    void StretchBlt(MRect dst, MBitmap* src, MRect srcRect, uint8_t alpha, MColorOp op) override
    {
        Record([=](MDrawerToMBitmap& d) { d.MDrawerToMBitmap::StretchBlt(dst, src, srcRect, alpha, op); });
    }
    void StretchBltH(MRect dst, MBitmap* src, MRect srcRect, uint8_t alpha, MColorOp op) override
    {
        Record([=](MDrawerToMBitmap& d) { d.MDrawerToMBitmap::StretchBltH(dst, src, srcRect, alpha, op); });
    }
    void StretchBltV(MRect dst, MBitmap* src, MRect srcRect, uint8_t alpha, MColorOp op) override
    {
        Record([=](MDrawerToMBitmap& d) { d.MDrawerToMBitmap::StretchBltV(dst, src, srcRect, alpha, op); });
    }
    void AlignedTextOut(MFont* font, MRect rect, const MString& text, int32_t flags, MColor color,
                        MColorOp op) override
    {
        Record([=](MDrawerToMBitmap& d) {
            d.MDrawerToMBitmap::AlignedTextOut(font, rect, text, flags, color, op);
        });
    }
    void Line(const MPoint& from, const MPoint& to, const MLineStyle& style) override
    {
        Record([=](MDrawerToMBitmap& d) { d.MDrawerToMBitmap::Line(from, to, style); });
    }
    void Line(const MPointDouble& from, const MPointDouble& to, const MLineStyle& style) override
    {
        Record([=](MDrawerToMBitmap& d) { d.MDrawerToMBitmap::Line(from, to, style); });
    }
    void FillTriangle(MPoint a, MPoint b, MPoint c, MColor color, MColorOp op) override
    {
        Record([=](MDrawerToMBitmap& d) { d.MDrawerToMBitmap::FillTriangle(a, b, c, color, op); });
    }
    void Rectangle(MRect r, MColor color, MColorOp op) override
    {
        Record([=](MDrawerToMBitmap& d) { d.MDrawerToMBitmap::Rectangle(r, color, op); });
    }
    void FillRectangle(MRect r, MColor color, MColorOp op) override
    {
        Record([=](MDrawerToMBitmap& d) { d.MDrawerToMBitmap::FillRectangle(r, color, op); });
    }
    void FillRectangleGradient(MRect r, MColor from, MColor to, int32_t direction, MColorOp op) override
    {
        Record([=](MDrawerToMBitmap& d) {
            d.MDrawerToMBitmap::FillRectangleGradient(r, from, to, direction, op);
        });
    }
    void RoundRectangle(MRect r, int32_t radius, MColor color, MColorOp op) override
    {
        Record([=](MDrawerToMBitmap& d) { d.MDrawerToMBitmap::RoundRectangle(r, radius, color, op); });
    }
    void FillRoundRectangle(MRect r, int32_t radius, MColor color, MColorOp op) override
    {
        Record([=](MDrawerToMBitmap& d) { d.MDrawerToMBitmap::FillRoundRectangle(r, radius, color, op); });
    }
    void Circle(MPoint centre, int32_t radius, MColor color, MColorOp op) override
    {
        Record([=](MDrawerToMBitmap& d) { d.MDrawerToMBitmap::Circle(centre, radius, color, op); });
    }
    void FillCircle(MPoint centre, int32_t radius, MColor color, MColorOp op) override
    {
        Record([=](MDrawerToMBitmap& d) { d.MDrawerToMBitmap::FillCircle(centre, radius, color, op); });
    }
    void SetPixel(const MPoint& point, MColor color) override
    {
        Record([=](MDrawerToMBitmap& d) { d.MDrawerToMBitmap::SetPixel(point, color); });
    }

private:
    void Record(Call call)
    {
        call(*this);
        calls.push_back(std::move(call));
    }
};

// Every control of the tree that is not of type "empty" through a drawer that
// asks its style, placed at the control in the window, as the renderer does.
void PaintTree(MControl* control, MDrawer& target)
{
    if (control->GetControlType() != int32_t(MControlType::Empty)) {
        MDrawerUsingStyle<MDrawer> drawer(control, control->GetStyle());
        drawer.SetInner(&target);
        const MPoint origin = control->GetOriginInWindow();
        drawer.SetOrigin(origin.x, origin.y);
        drawer.SetSize(control->GetWidth(), control->GetHeight());
        drawer.SetClipRect(MRect(0, 0, control->GetWidth() - 1, control->GetHeight() - 1));
        if (control->PaintBackground(drawer) && !control->IsCollapsed())
            control->Paint(drawer);
    }
    for (MControl* child : control->GetChildren())
        PaintTree(child, target);
}

struct Composite {
    Composite()
    {
        pw::Initialize(pw::BackendKind::Headless);
        composite = std::make_unique<test::StyleComposite>(1.0);
        composite->Show();
        target.SetSize(composite->Size());
        recorder.SetTarget(&target);
        PaintTree(composite->Window(), recorder);
        MBitmap replayed(composite->Size().x, composite->Size().y);
        MDrawerToMBitmap drawer;
        drawer.SetTarget(&replayed);
        for (const auto& call : recorder.calls)
            call(drawer);
        complete = replayed.GetSize() == target.GetSize();
        for (int32_t y = 0; complete && y < target.GetHeight(); ++y)
            complete = std::memcmp(replayed.GetPixelAddress(0, y), target.GetPixelAddress(0, y),
                                   size_t(target.GetWidth()) * 4)
                == 0;
    }
    std::unique_ptr<test::StyleComposite> composite;
    MBitmap target;
    RecordingBitmapDrawer recorder;
    bool complete = false;
};

Composite& TheComposite()
{
    static Composite* composite = new Composite;
    return *composite;
}

void BM_RepaintCompositeThroughTheStyle(benchmark::State& state)
{
    Composite& c = TheComposite();
    MDrawerToMBitmap drawer;
    drawer.SetTarget(&c.target);
    for (auto _ : state) {
        PaintTree(c.composite->Window(), drawer);
        benchmark::DoNotOptimize(c.target.GetPixelAddress(0, 0));
    }
}
BENCHMARK(BM_RepaintCompositeThroughTheStyle)->Unit(benchmark::kMicrosecond);

void BM_ReplayRecordedDrawerCalls(benchmark::State& state)
{
    Composite& c = TheComposite();
    if (!c.complete) {
        state.SkipWithError("the recorded calls do not repaint the composite");
        return;
    }
    MDrawerToMBitmap drawer;
    drawer.SetTarget(&c.target);
    for (auto _ : state) {
        for (const auto& call : c.recorder.calls)
            call(drawer);
        benchmark::DoNotOptimize(c.target.GetPixelAddress(0, 0));
    }
    state.counters["calls"] = double(c.recorder.calls.size());
}
BENCHMARK(BM_ReplayRecordedDrawerCalls)->Unit(benchmark::kMicrosecond);

} // namespace
