/*
 * Builds one 8192-sample waveform period in output_. Normal mode blends the shape tables, custom
 * shape, step pattern and custom sample by their depths, then applies the operations. Harmonics
 * mode takes an inverse FFT of the harmonic magnitudes and phases instead. Regenerate holds lock_
 * for the whole rebuild, runs the mode's path, copies the first two samples past the end so
 * readers can index N + 1 without wrapping, and derives the two factor ratios. work1_, work2_ and
 * work3_ are scratch shared by the steps, so their contents never carry over from one step to the
 * next.
 */
#include "audio/generator/MSignalGenerator.h"

#include "audio/envelope/MEnvelopeComputer.h"
#include "audio/generator/MSignalShapes.h"
#include "audio/math/MVectorMath.h"
#include "foundation/core/MBasicMath.h"
#include "foundation/core/MNumeric.h"
#include "foundation/system/MRandom.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr int N = MSignalGenerator::PeriodLength;
// N is 8192, a power of two, so i & Mask equals i mod N for any non-negative i.
constexpr int Mask = N - 1;

const char* const generatorModeNames[] = {"Normal", "Harmonics"};
const char* const detectionModeNames[] = {"Quick", "Accurate by detection", "Accurate by pitch"};

bool IsActive(double depth) { return depth >= 0.00001; }
bool IsFull(double depth) { return depth >= 0.99999; }
bool IsZero(double v) { return MIsEqual(v, 0.0); }
double Finite(double v) { return std::isfinite(v) ? v : 0.0; }

double Lerp(double a, double b, double u) { return a * (1 - u) + b * u; }

// The period t read at pos, both neighbours taken modulo the period.
float Interpolate(const float* t, double pos)
{
    // A NaN or infinite position reads as 0, and both neighbours wrap through Mask.
    pos = std::fmod(Finite(pos), double(N));
    const int ip = int(pos);
    return float(Lerp(t[ip & Mask], t[(ip + 1) & Mask], pos - ip));
}

// The 4096 samples of src stretched onto m targets, both ends pinned.
void MStretchHalfPeriod(float* dst, int m, const float* src)
{
    constexpr int Half = N / 2;
    dst[0] = src[0];
    if (m == 1)
        return;
    for (int t = 1; t < m - 1; ++t) {
        // Example: m = 3 gives pos = 4095 / 2 = 2047.5 at t = 1, halfway between src[2047] and
        // src[2048].
        const double pos = t * double(Half - 1) / (m - 1);
        const int ip = int(pos);
        dst[t] = float(Lerp(src[ip], src[ip + 1], pos - ip));
    }
    dst[m - 1] = src[Half - 1];
}

} // namespace

const MEnumNameTable MSignalGenerator::GeneratorModeNames(generatorModeNames);
const MEnumNameTable MSignalGenerator::HarmonicDetectionModeNames(detectionModeNames);

MString MSignalGenerator::GetGeneratorModeName(int mode) { return GeneratorModeNames.GetName(mode); }
int MSignalGenerator::ParseGeneratorMode(const MString& name)
{
    // An unknown name falls back to mode 0, Normal.
    return std::max(GeneratorModeNames.Find(name), 0);
}

MString MGetHarmonicDetectionModeName(int mode)
{
    return MSignalGenerator::HarmonicDetectionModeNames.GetName(mode);
}

int MParseHarmonicDetectionMode(const MString& name)
{
    const int mode = MSignalGenerator::HarmonicDetectionModeNames.Find(name);
    // An unknown name selects AccurateByPitch.
    return mode < 0 ? MSignalGenerator::AccurateByPitch : mode;
}

MSignalGenerator::MOperations::MOperations()
{
    Transform.InitEnds(0.0, 1.0);
    AmplitudeTransform.SetMinX(-1);
    AmplitudeTransform.SetMinY(-1);
    AmplitudeTransform.InitEnds(-1.0, 1.0);
}

void MSignalGenerator::MOperations::Reset()
{
    // Only the amounts and enables are reset; the Transform and AmplitudeTransform envelopes keep
    // their points.
    Phase = Skew = FullSkew = Halve = 0;
    std::fill(std::begin(Harmonic), std::end(Harmonic), 0.0);
    std::fill(std::begin(HarmonicPhase), std::end(HarmonicPhase), 0.0);
    TransformEnable = AmplitudeTransformEnable = false;
}

// output_ has two extra slots for the wrap copies that Regenerate writes.
MSignalGenerator::MSignalGenerator()
    : output_(N + 2, 0.0f),
      work1_(N, 0.0f),
      work2_(N, 0.0f),
      work3_(N, 0.0f),
      customSample_(N, 0.0f)
{
    InitializeShapeTables();
    // A triangle-like wave 0, 1, -1, 0 with fixed ends.
    customShape_.InitEnds(0.0, 0.0);
    customShape_.GetPoint(0).SetFixedY();
    customShape_.GetPoint(1).SetFixedY();
    customShape_.SetMinY(-1);
    customShape_.GetPoints().Insert(1, new MEnvelope::Point(0.25, 1.0, 0.0));
    customShape_.GetPoints().Insert(2, new MEnvelope::Point(0.75, -1.0, 0.0));
    for (int i = 0; i < MaxStepItems; ++i)
        stepItems_[i] = i % 2 ? -1.0f : 1.0f;
    Reset();
    GetPresetManager();
}

void MSignalGenerator::InitializeShapeTables() { MSignalShapes::Get(); }

double MSignalGenerator::SplitShapePosition(double position, int& index)
{
    // Example: 3.25 gives index 3 and fraction 0.25. At 15 or above, index 14 with fraction 1
    // makes the blend take table 15 in full.
    const double p = MMaxOfMin(position, 0.0, 15.0);
    if (p >= 15.0) {
        index = 14;
        return 1.0;
    }
    index = int(p);
    return p - index;
}

void MSignalGenerator::Reset()
{
    mode_ = Normal;
    envelopeDepth_ = stepDepth_ = customSampleDepth_ = smoothness_ = 0;
    stepBaseLowest_ = true;
    stepQuantization_ = 1;
    hasCustomSample_ = false;
    // Shape position, factors, normalization and the hard-rectangle flag are not touched here. The
    // seed comes from the global generator, so each Reset draws a new one.
    MHarmonics& h = harmonics_;
    h.Count = 32;
    std::fill(std::begin(h.Magnitudes), std::end(h.Magnitudes), 0.0f);
    h.Magnitudes[0] = 1.0f;
    std::fill(std::begin(h.Phases), std::end(h.Phases), 0.0f);
    h.Harmonicity = 0.5;
    h.Slope = -0.5;
    h.Fullness = 0.5;
    h.FundamentalMinimum = 0.75;
    h.Seed = MRandom64::GetGlobal().Next();
    h.SampleRatio = 1.0;
    h.SamplePosition = 0.2;
    h.SampleAveraging = 1.0;
    h.DetectionMode = AccurateByPitch;
    std::fill(std::begin(h.PostProcess), std::end(h.PostProcess), 0.0);
    operations_.Reset();
    Regenerate();
}

void MSignalGenerator::SetShape(double position, double factorA, double factorB)
{
    shapePosition_ = position;
    factorA_ = factorA;
    factorB_ = factorB;
    Regenerate();
}

void MSignalGenerator::Regenerate()
{
    MLocker locker(&lock_);
    if (mode_ == Harmonics)
        RegenerateHarmonics();
    else
        RegenerateNormal();
    // These copies let a reader interpolate from index N - 1 or N into N + 1 without masking.
    output_[N] = output_[0];
    output_[N + 1] = output_[1];
    ratioBA_ = factorB_ / factorA_;
    scaledRatioAB_ = N * factorA_ / factorB_;
}

void MSignalGenerator::RegenerateNormal()
{
    const MSignalShapes& shapes = MSignalShapes::Get();
    // The clamp is stored back, so the member keeps the bounded position.
    shapePosition_ = MMaxOfMin(shapePosition_, 0.0, 15.0);
    int n = 0;
    const double f = shapeFraction_ = SplitShapePosition(shapePosition_, n);
    const auto table = [&](int i) {
        // With the hard-rectangle flag set, the hard square replaces the rectangle slot on
        // whichever side of the blend it falls.
        return hardRectangle_ && i == int(MSignalShapes::RectanglePosition) ? shapes.HardSquare
                                                                            : shapes.Main[i];
    };
    float* w = work1_.data();
    LayerSources(w, table(n), table(n + 1), float(f));
    ApplyOperations(w);

    if (normalize_)
        MVectorScaledCopy(output_.data(), w, N, float(1 / std::max(double(MVectorMaxAbs(w, N)), 0.1)));
    else
        MVectorCopy(output_.data(), w, N);

    if (operations_.AmplitudeTransformEnable) {
        // The amplitude envelope is applied after normalization and works as a per-sample lookup
        // of its value.
        MEnvelopeComputer computer(operations_.AmplitudeTransform);
        for (int i = 0; i < N; ++i)
            output_[size_t(i)] = float(Finite(computer.GetValueAt(Finite(output_[size_t(i)]))));
    }
}

// The shape blend, custom shape, steps and custom sample by their depths.
void MSignalGenerator::LayerSources(float* w, const float* a, const float* b, float f)
{
    const double e = envelopeDepth_, s = stepDepth_;
    const double cs = hasCustomSample_ ? customSampleDepth_ : 0.0;
    const auto mix = [w](const float* x, const float* y, double kx, double ky) {
        MVectorMix(w, x, y, N, float(kx), float(ky));
    };
    // A full custom sample replaces every other source.
    if (IsFull(cs)) {
        MVectorCopy(w, customSample_.data(), N);
        return;
    }
    // With full steps and no custom sample, the steps are rendered straight into w and nothing
    // else is mixed.
    const bool stepsOnly = IsFull(s) && !IsActive(cs);
    float* steps = stepsOnly ? w : work3_.data();
    if (IsActive(s))
        RenderSteps(steps, s);
    if (stepsOnly)
        return;
    if (IsFull(e) && !IsActive(s) && !IsActive(cs)) {
        RenderCustomShape(w);
    } else if (!IsActive(e) && !IsActive(s) && !IsActive(cs)) {
        mix(a, b, 1 - f, f);
    } else if (IsFull(e) && !IsActive(cs)) {
        RenderCustomShape(w);
        mix(steps, w, s, 1 - s);
    } else {
        // When the envelope or step depth is full, the shape blend is skipped. The mixes below
        // then give w a weight of 0, so its stale contents do not show. Example: e = 0.5 with s =
        // cs = 0 blends the shapes, then mixes them half and half with the custom shape.
        if (!IsFull(e) && !IsFull(s))
            mix(a, b, 1 - f, f);
        if (IsActive(e) && !IsFull(s)) {
            RenderCustomShape(work2_.data());
            mix(w, work2_.data(), 1 - e, e);
        }
        if (IsActive(s))
            mix(w, steps, 1 - s, s);
        if (IsActive(cs))
            mix(w, customSample_.data(), 1 - cs, cs);
    }
}

void MSignalGenerator::RenderCustomShape(float* dst) const
{
    // The shape is sampled at x = i / N, so x = 1 itself is never read.
    MEnvelopeComputer(customShape_).RenderTable(dst, 0.0, 1.0 / N);
}

// Phase, Skew, FullSkew, Halve, harmonics 2 to 8, Transform and Smoothness,
// each bounded to its range before it becomes an index.
void MSignalGenerator::ApplyOperations(float* w)
{
    const MOperations& op = operations_;
    float* v = work2_.data();
    // Each operation copies w into v and then rebuilds w from v, so the operations run in
    // sequence, each on the previous result.
    const auto keep = [&] { MVectorCopy(v, w, N); };

    const double phase = MMaxOfMin(op.Phase, -1.0, 1.0);
    if (!IsZero(phase)) {
        // Example: phase -0.25 gives k = -2048, which becomes 6144. The period is rotated so that
        // w[k + i] = v[i].
        int k = MRoundToInt(phase * N);
        if (k < 0)
            k += N;
        if (k >= 1 && k < N) {
            keep();
            MVectorCopy(w + k, v, N - k);
            MVectorCopy(w, v + N - k, k);
        }
    }
    const double skew = MMaxOfMin(op.Skew, -1.0, 1.0);
    if (!IsZero(skew)) {
        // The cubic keeps y(0) = 0 and y(1) = 1 and has slope p at both ends, with p between 1/3
        // and 3.
        const double p = std::pow(3.0, skew);
        keep();
        for (int i = 0; i < N; ++i) {
            const double x = i / double(N - 1);
            const float y = float(2 * (p - 1) * x * x * x - 3 * (p - 1) * x * x + p * x);
            w[i] = Interpolate(v, double(y) * (N - 1));
        }
    }
    const double fullSkew = MMaxOfMin(op.FullSkew, -1.0, 1.0);
    if (!IsZero(fullSkew)) {
        // q runs from 1 to 10. Positive values warp with x^q; negative values use the mirrored
        // curve.
        const double q = std::pow(10.0, std::abs(fullSkew));
        keep();
        for (int i = 0; i < N; ++i) {
            const double x = i / double(N - 1);
            const double y = fullSkew > 0 ? std::pow(x, q) : 1 - std::pow(1 - x, q);
            w[i] = Interpolate(v, y * (N - 1));
        }
    }
    const double halve = MMaxOfMin(op.Halve, -1.0, 1.0);
    if (!IsZero(halve)) {
        const int split = N / 2 + int(4094 * halve);
        if (split != N / 2) {
            keep();
            MStretchHalfPeriod(w, split, v);
            MStretchHalfPeriod(w + split, N - split, v + N / 2);
        }
    }
    if (std::any_of(std::begin(op.Harmonic), std::end(op.Harmonic), [](double a) { return !IsZero(a); })) {
        keep();
        for (int k = 2; k <= 8; ++k) {
            const double a = op.Harmonic[k - 2];
            if (IsZero(a))
                continue;
            const double phi = std::fmod(Finite(op.HarmonicPhase[k - 2]), 1.0);
            const double pos0 = phi * N;
            const int ip0 = int(pos0);
            const double u = pos0 - ip0;
            for (int i = 0; i < N; ++i) {
                // Harmonic k reads v at k times the speed, giving k cycles per period, offset by
                // the phase fraction. Every harmonic reads the unchanged copy v, so one harmonic's
                // output never feeds another.
                const int j = ip0 + i * k;
                const double x = IsZero(phi) ? v[(i * k) & Mask] : Lerp(v[j & Mask], v[(j + 1) & Mask], u);
                w[i] = float(w[i] + a * x);
            }
        }
    }
    if (op.TransformEnable) {
        keep();
        float* t = work3_.data();
        // t is sampled over N points from 0 to 1 inclusive, and each value times N is a read
        // position in v. For example, t = 0.5 reads position 4096.
        MEnvelopeComputer(op.Transform).RenderTable(t, 0.0, 1.0 / (N - 1));
        for (int i = 0; i < N; ++i)
            w[i] = Interpolate(v, double(float(Finite(t[i]) * N)));
    }
    const double smoothness = MMaxOfMin(smoothness_, 0.0, 1.0);
    if (!IsZero(smoothness)) {
        // The radius is ceil(256 * smoothness). Up to smoothness 30 / 256 ≈ 0.117 the direct sum
        // is used; above that, the FFT path runs.
        smoother_.SetWidth(256 * smoothness);
        smoother_.Process(w, w);
    }
}

void MSignalGenerator::RegenerateHarmonics()
{
    MHarmonics& h = harmonics_;
    const int count = MMaxOfMin(h.Count, 0, MaxHarmonics);
    float* out = output_.data();
    MVectorZero32(out, N);
    // Phases, given as fractions of a cycle, become radians for the sine and cosine.
    for (int j = 0; j < count; ++j)
        work3_[size_t(j)] = h.Phases[j] * 6.2831855f;
    MVectorSinCos(work1_.data(), work2_.data(), work3_.data(), count);
    for (int j = 0; j < count; ++j) {
        const float a = h.Magnitudes[j] * h.Magnitudes[j];
        // Harmonic j is written as the pair at 2j + 2 and 2j + 3, leaving the first pair zero. Its
        // weight is the squared magnitude.
        out[2 * j + 2] = a * work1_[size_t(j)];
        out[2 * j + 3] = -(a * work2_[size_t(j)]);
    }
    MFFTCreate(fft_, N);
    MFFTInverse(fft_, out);
    const float peak = MVectorMaxAbs(out, N);
    // The peak threshold avoids dividing a silent period.
    if (normalize_ && peak > 1e-10f)
        MVectorScaleInPlace(out, N, 1 / peak);
}

void MSignalGenerator::RenderSteps(float* dst, double depth) const
{
    const int n = std::min(stepItemCount_, int(MaxStepItems));
    if (n <= 0) {
        // Written all the same: the blends read the table whatever the count.
        MVectorZero32(dst, N);
        return;
    }
    const MSignalShapes& shapes = MSignalShapes::Get();
    for (int k = 0, begin = 0; k < n; ++k) {
        // The segments are split by integer division, so they differ by at most one sample.
        // Example: n = 3 gives ends 2730, 5461 and 8192.
        const int end = N * (k + 1) / n;
        const int length = end - begin;
        const double v = stepItems_[k] * depth;
        // Type 0 is a flat level; higher types read a step shape table.
        const int type = MMaxOfMin(int(stepTypes_[k]), 0, MSignalShapes::StepCount - 1);
        float* d = dst + begin;
        if (type == 0) {
            MVectorSet32(d, length, float(v));
        } else {
            const float* shape = shapes.Step[type];
            for (int j = 0; j < length; ++j) {
                // Each segment sample reads the shape at the proportional index, stretching the
                // shape table over the segment length.
                const double x = shape[j * MSignalShapes::StepLength / length];
                // With the lowest base, x = 0 gives -1 and x = 1 gives v; for example, v = 0.5
                // spans -1 .. 0.5. Otherwise the step scales from 0 to v.
                d[j] = stepBaseLowest_ ? float(x * (v + 1)) - 1.0f : float(x * v);
            }
        }
        begin = end;
    }
}
