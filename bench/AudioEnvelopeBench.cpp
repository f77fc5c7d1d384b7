#include "audio/envelope/MEnvelope.h"
#include "audio/envelope/MEnvelopeComputer.h"
#include "audio/envelope/MEnvelopeItems.h"
#include "audio/math/MVectorMath.h"
#include "foundation/core/MNumeric.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

// Fills of 8192 samples over one segment: each polynomial kind's SSE variant
// (one kernel loop) against the plain kind (one value call per sample), the
// stairs' runs against one vector set of the whole run, and the kinds that
// call the maths library per sample. The plain fills step x by adding dx, one
// dependent addition per sample; the SSE kernels compute x + k·dx two samples
// at a time.
//
// The computer: the table render of a 32-point envelope of mixed types with
// smoothing (runs handed to the items) against one GetValueAt call per
// sample on the same computer, and Compute of a 100-point envelope. The
// argument "mix": 0 the polynomial kinds and stairs with cubic smoothing, 1
// adds the Bezier kinds and Bezier smoothing (a square root per sample in
// their fills), 2 adds the exponential and double curves (maths library
// calls per sample, so the render saves only the walk there).

namespace {

using C = MEnvelopeComputer;
using ItemPointer = std::unique_ptr<C::Item>;

constexpr int Samples = 8192;
const MPointDouble First(0.125, 0.2), Second(0.875, 0.9);

enum Kind { Quadratic, FourthOrder, Bezier, Cubic, Stairs, Exponencial, Sines };

ItemPointer Make(Kind kind, bool sse)
{
    switch (kind) {
    case Quadratic:
        return sse ? ItemPointer(new C::ItemQuadraticSSE(First, Second, 0.6))
                   : ItemPointer(new C::ItemQuadratic(First, Second, 0.6));
    case FourthOrder:
        return sse ? ItemPointer(new C::ItemFourthOrderSSE(First, Second, -0.6))
                   : ItemPointer(new C::ItemFourthOrder(First, Second, -0.6));
    case Bezier:
        return sse ? ItemPointer(new C::ItemBezierSSE(First, Second, 0.4, 0.6))
                   : ItemPointer(new C::ItemBezier(First, Second, 0.4, 0.6));
    case Cubic:
        return sse ? ItemPointer(new C::ItemCubicSSE(First, Second, 1.5, -0.5))
                   : ItemPointer(new C::ItemCubic(First, Second, 1.5, -0.5));
    case Stairs:
        return ItemPointer(new C::ItemStairs(First, Second, 1.0));
    case Exponencial:
        return ItemPointer(new C::ItemExponencial(First, Second, 0.6));
    case Sines:
        return ItemPointer(new C::ItemSines(First, Second, 0.6));
    }
    return nullptr;
}

// Arguments: the kind, then 1 for the SSE variant.
template <typename T>
void BM_Fill(benchmark::State& state)
{
    const ItemPointer item = Make(Kind(state.range(0)), state.range(1) != 0);
    std::vector<T> dst(Samples);
    const double dx = (Second.x - First.x) / Samples;
    for (auto _ : state) {
        item->Fill(dst.data(), First.x, dx, Samples);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * Samples);
}

// For scale: the same samples by one GetValue call each from outside the
// item, which the compiler cannot inline.
void BM_ValueCalls(benchmark::State& state)
{
    const ItemPointer item = Make(Kind(state.range(0)), state.range(1) != 0);
    std::vector<double> dst(Samples);
    const double dx = (Second.x - First.x) / Samples;
    for (auto _ : state) {
        double x = First.x;
        for (double& v : dst) {
            v = item->GetValue(x);
            x += dx;
        }
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * Samples);
}

// The stairs' peer: one vector set of the same count.
template <typename T>
void BM_VectorSet(benchmark::State& state)
{
    std::vector<T> dst(Samples);
    const T value = T(0.5);
    for (auto _ : state) {
        if constexpr (sizeof(T) == 4)
            MVectorSet32(dst.data(), Samples, value);
        else
            MVectorSet64(dst.data(), Samples, value);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * Samples);
}

void PolynomialKinds(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"kind", "sse"});
    for (int kind : {Quadratic, FourthOrder, Bezier, Cubic})
        for (int sse : {0, 1})
            b->Args({kind, sse});
}

// Points of every type but the periodic ones (whose step counts would decide
// the cost), spread evenly over [0, 1], every other one smoothed.
MEnvelope MixedEnvelope(int count, int mix)
{
    const std::vector<int> types[] = {{0, 1, 5, 6, 7}, {0, 1, 3, 5, 6, 7}, {0, 1, 2, 3, 4, 5, 6, 7}};
    const std::vector<int>& mixTypes = types[mix];
    MEnvelope envelope;
    for (int i = 0; i < count; ++i) {
        auto* point = new MEnvelope::Point(double(i) / (count - 1), 0.5 + 0.4 * ((i * 7) % 5 - 2) / 2.0, 0.5);
        point->SetType(mixTypes[size_t(i) % mixTypes.size()]);
        point->SetCX(-0.3);
        point->SetSmoothX1(i % 2 ? 0.6 : 0);
        point->SetSmoothingType(mix == 0 || i % 4 == 1);
        envelope.GetPoints().Add(point);
    }
    return envelope;
}

void BM_RenderTable(benchmark::State& state)
{
    MDetectSimdFeatures();
    MEnvelopeComputer computer(MixedEnvelope(32, int(state.range(0))));
    std::vector<float> table(MEnvelopeComputer::TableLength);
    for (auto _ : state) {
        computer.Seek(0);
        computer.RenderTable(table.data(), 0, 1.0 / Samples);
        benchmark::DoNotOptimize(table.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * Samples);
}

void BM_GetValueAtCalls(benchmark::State& state)
{
    MDetectSimdFeatures();
    MEnvelopeComputer computer(MixedEnvelope(32, int(state.range(0))));
    std::vector<float> table(MEnvelopeComputer::TableLength);
    for (auto _ : state) {
        for (int k = 0; k < Samples; ++k)
            table[size_t(k)] = float(computer.GetValueAt(k * (1.0 / Samples)));
        benchmark::DoNotOptimize(table.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * Samples);
}

void BM_Compute(benchmark::State& state)
{
    MDetectSimdFeatures();
    const MEnvelope envelope = MixedEnvelope(int(state.range(0)), 2);
    MEnvelopeComputer computer;
    for (auto _ : state) {
        computer.Compute(envelope);
        benchmark::DoNotOptimize(&computer);
    }
}

} // namespace

BENCHMARK(BM_RenderTable)->ArgName("mix")->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GetValueAtCalls)->ArgName("mix")->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Compute)->Arg(100)->Unit(benchmark::kMicrosecond);

BENCHMARK_TEMPLATE(BM_Fill, double)->Apply(PolynomialKinds);
BENCHMARK_TEMPLATE(BM_Fill, float)->Apply(PolynomialKinds);
BENCHMARK(BM_ValueCalls)->Apply(PolynomialKinds);
BENCHMARK_TEMPLATE(BM_Fill, double)->ArgNames({"kind", "sse"})->Args({Stairs, 0});
BENCHMARK_TEMPLATE(BM_VectorSet, double);
BENCHMARK_TEMPLATE(BM_Fill, float)->ArgNames({"kind", "sse"})->Args({Stairs, 0});
BENCHMARK_TEMPLATE(BM_VectorSet, float);
BENCHMARK_TEMPLATE(BM_Fill, double)->ArgNames({"kind", "sse"})->Args({Exponencial, 0})->Args({Sines, 0});
