/*
 * Saves and restores a signal generator's settings as XML, with most helpers serving both
 * directions according to the serializer's IsStoring flag. Exchange is the single entry for
 * presets and callers: storing goes through StoreXML, loading through LoadXML, and both hold the
 * generator's lock. Only the active mode's settings are written, either the harmonics record under
 * a "Harmonics" element or the shape position, smoothness, envelope, steps and operations. A load
 * first copies everything it may change into an MLoadBackup and then reads through ReadXML. On any
 * exception it puts the copy back and rethrows, and only after a successful read are the harmonics
 * sample buffers freed, the preset state read and Regenerate called.
 */
#include "audio/generator/MSignalGenerator.h"

#include "audio/generator/MSignalShapes.h"
#include "foundation/core/MBasicMath.h"
#include "foundation/system/MSynchronizer.h"
#include "foundation/xml/MXMLItem.h"
#include "foundation/xml/MXMLSerializer.h"
#include "presets/dialogs/MAskNewPresetName.h"
#include "presets/manager/MPresetManagerT.h"

#include <algorithm>
#include <iterator>

namespace {

// Byte size of the whole custom sample: PeriodLength float values of four bytes each, written and
// read as one compressed block.
constexpr int CustomSampleBytes = MSignalGenerator::PeriodLength * 4;
const char* const postProcessNames[] = {"PostProcess.Sharpen", "PostProcess.Noise", "PostProcess.Clean",
                                        "PostProcess.Compress", "PostProcess.Harmonize"};

// The mode as its name; loaded only when present.
void ExchangeDetectionMode(MXMLSerializer& s, const MString& name, int& mode)
{
    // Storing bounds the mode to 0 .. 2 before naming it, so an out-of-range value still writes a
    // valid name.
    if (s.IsStoring())
        s.SetAttribute(name, MGetHarmonicDetectionModeName(MMaxOfMin(mode, 0, 2)));
    else if (s.HasAttribute(name))
        mode = MParseHarmonicDetectionMode(s.GetAttribute());
}

// An envelope into its sub-item: stored over a cleared sub-item (so storing
// twice never doubles the points), loaded only when the sub-item is there.
void ExchangeEnvelope(MXMLSerializer& s, const MString& name, MEnvelope& envelope)
{
    // Storing creates the sub-item when it is missing; loading only looks it up, so an absent
    // envelope leaves the current one untouched.
    MXMLItem* item = s.IsStoring() ? s.GetOrAddSubItem(name) : s.GetItem()->FindSubItem(name);
    if (!item)
        return;
    if (s.IsStoring())
        item->DeleteChildren();
    // A nested serializer on the sub-item, in the same direction, so the envelope's own Exchange
    // sees only its element.
    MXMLSerializer serializer(item, s.IsStoring());
    envelope.Exchange(serializer);
}

} // namespace

// Everything a load may change, so that a failed load can take nothing over.
struct MSignalGenerator::MLoadBackup {
    // Each plain field is copied by value; the fixed arrays and the harmonics record need the
    // copies in the body because C arrays cannot be assigned.
    explicit MLoadBackup(const MSignalGenerator& g)
        : output(g.output_),
          shapeFraction(g.shapeFraction_),
          ratioBA(g.ratioBA_),
          scaledRatioAB(g.scaledRatioAB_),
          mode(g.mode_),
          normalize(g.normalize_),
          shapePosition(g.shapePosition_),
          smoothness(g.smoothness_),
          customShape(g.customShape_),
          envelopeDepth(g.envelopeDepth_),
          hasCustomSample(g.hasCustomSample_),
          customSample(g.customSample_),
          customSampleDepth(g.customSampleDepth_),
          stepItemCount(g.stepItemCount_),
          stepBaseLowest(g.stepBaseLowest_),
          stepQuantization(g.stepQuantization_),
          stepDepth(g.stepDepth_),
          operations(g.operations_)
    {
        std::copy(std::begin(g.stepItems_), std::end(g.stepItems_), stepItems);
        std::copy(std::begin(g.stepTypes_), std::end(g.stepTypes_), stepTypes);
        CopyHarmonicSettings(harmonics, g.harmonics_);
    }

    // Puts every captured value back, including the vectors and the envelope, so a throwing
    // ReadXML leaves the generator exactly as it was before the load.
    void Restore(MSignalGenerator& g) const
    {
        g.output_ = output;
        g.shapeFraction_ = shapeFraction;
        g.ratioBA_ = ratioBA;
        g.scaledRatioAB_ = scaledRatioAB;
        g.mode_ = mode;
        g.normalize_ = normalize;
        g.shapePosition_ = shapePosition;
        g.smoothness_ = smoothness;
        g.customShape_ = customShape;
        g.envelopeDepth_ = envelopeDepth;
        g.hasCustomSample_ = hasCustomSample;
        g.customSample_ = customSample;
        g.customSampleDepth_ = customSampleDepth;
        g.stepItemCount_ = stepItemCount;
        std::copy(std::begin(stepItems), std::end(stepItems), g.stepItems_);
        std::copy(std::begin(stepTypes), std::end(stepTypes), g.stepTypes_);
        g.stepBaseLowest_ = stepBaseLowest;
        g.stepQuantization_ = stepQuantization;
        g.stepDepth_ = stepDepth;
        g.operations_ = operations;
        // Goes through CopyHarmonicSettings, so LoadedSample and PeriodSample stay as they are;
        // the load never touched them before failing.
        CopyHarmonicSettings(g.harmonics_, harmonics);
    }

    // The harmonics record without its sample buffers, which a load only frees at its end.
    static void CopyHarmonicSettings(MHarmonics& to, const MHarmonics& from)
    {
        to.Count = from.Count;
        std::copy(std::begin(from.Magnitudes), std::end(from.Magnitudes), to.Magnitudes);
        std::copy(std::begin(from.Phases), std::end(from.Phases), to.Phases);
        to.Harmonicity = from.Harmonicity;
        to.Slope = from.Slope;
        to.Fullness = from.Fullness;
        to.FundamentalMinimum = from.FundamentalMinimum;
        to.Seed = from.Seed;
        to.SampleRatio = from.SampleRatio;
        to.SamplePosition = from.SamplePosition;
        to.SampleAveraging = from.SampleAveraging;
        to.DetectionMode = from.DetectionMode;
        to.SampleFilePath = from.SampleFilePath;
        to.AnalysisMessage = from.AnalysisMessage;
        std::copy(std::begin(from.PostProcess), std::end(from.PostProcess), to.PostProcess);
    }

    // The generator's current output buffer, kept so a failed load does not leave an output of
    // half-read settings.
    std::vector<float> output;
    double shapeFraction, ratioBA, scaledRatioAB;
    int mode;
    bool normalize;
    double shapePosition, smoothness;
    MEnvelope customShape;
    double envelopeDepth;
    bool hasCustomSample;
    std::vector<float> customSample;
    double customSampleDepth;
    int stepItemCount;
    float stepItems[MaxStepItems];
    int8_t stepTypes[MaxStepItems];
    bool stepBaseLowest;
    int stepQuantization;
    double stepDepth;
    MOperations operations;
    MHarmonics harmonics;
};

// One entry for both directions; StorePreset and LoadPreset reach the XML only through here.
void MSignalGenerator::Exchange(MXMLSerializer& serializer)
{
    if (serializer.IsStoring())
        StoreXML(*serializer.GetItem());
    else
        LoadXML(*serializer.GetItem());
}

void MSignalGenerator::StoreXML(MXMLItem& item)
{
    MLocker locker(&lock_);
    MXMLSerializer s(&item, true);
    // Every mode other than Harmonics is written as Normal.
    s.SetAttribute("Mode", GetGeneratorModeName(mode_ == Harmonics ? Harmonics : Normal));
    s.SetAttribute("Normalize", int(normalize_));
    if (mode_ == Harmonics) {
        MXMLSerializer harmonics(s, "Harmonics");
        ExchangeHarmonicData(harmonics);
        ExchangeHarmonicsGenerator(harmonics);
    } else {
        s.Exchange("value", shapePosition_);
        s.Exchange("Smoothness", smoothness_);
        s.Exchange("EnvelopeDepth", envelopeDepth_);
        ExchangeEnvelope(s, "Envelope", customShape_);
        MXMLSerializer steps(s, "Step");
        // The Step element's old children are removed before the items are written, so repeated
        // stores into one element never accumulate items.
        steps.GetItem()->DeleteChildren();
        ExchangeSteps(steps);
        ExchangeOperations(s);
    }
    // The preset manager's current-preset state is written last, into the same element as the
    // settings.
    GetPresetManager().ExchangeCurrentPreset(s);
}

void MSignalGenerator::LoadXML(MXMLItem& item)
{
    MLocker locker(&lock_);
    // Taken before anything is read, while all fields still hold their pre-load values.
    const MLoadBackup backup(*this);
    try {
        ReadXML(item);
    } catch (...) {
        // Restore then rethrow: the caller still sees the failure, but with the old settings in
        // place.
        backup.Restore(*this);
        throw;
    }
    // The sample buffers are freed only after a successful read; the backup leaves them alone, so
    // a failed load keeps them usable.
    harmonics_.LoadedSample.Free();
    harmonics_.PeriodSample.Free();
    MXMLSerializer s(&item, false);
    GetPresetManager().ExchangeCurrentPreset(s);
    // Runs only after every field and the preset state are read.
    Regenerate();
}

// Each slot owns its own manager; the copy constructor also makes a fresh one, so a copied
// generator never shares the original's manager.
MSignalGenerator::PresetSlot::PresetSlot() : manager(std::make_unique<MPresetManagerT<MSignalGenerator>>()) {}
MSignalGenerator::PresetSlot::PresetSlot(const PresetSlot&) : PresetSlot() {}
// Defaulted here, where MPresetManagerT is a complete type, as the unique_ptr's deleter requires.
MSignalGenerator::PresetSlot::~PresetSlot() = default;

MPresetManagerT<MSignalGenerator>& MSignalGenerator::GetPresetManager()
{
    MPresetManagerT<MSignalGenerator>& manager = *presets_.manager;
    // The owner is bound lazily: a slot made by copying starts with a manager not yet tied to this
    // generator, and the first call binds it.
    if (manager.GetOwner() != this)
        manager.SetOwnerAndId(this, MString("MSignalGenerator"));
    return manager;
}

bool MSignalGenerator::StorePreset(MXMLItem* preset, int32_t presetCount, MControl* parent, bool skipDialog)
{
    // When the name dialog is declined nothing is written and false is returned.
    if (!MAskNewPresetName(preset, presetCount, parent, skipDialog))
        return false;
    MXMLSerializer s(preset, true);
    Exchange(s);
    return true;
}

bool MSignalGenerator::LoadPreset(MXMLItem* preset, int32_t)
{
    // The preset count is ignored; an exception thrown by the load still propagates through here.
    MXMLSerializer s(preset, false);
    Exchange(s);
    return true;
}

void MSignalGenerator::ReadXML(MXMLItem& item)
{
    MXMLSerializer s(&item, false);
    // The path is cleared first, so a normal-mode file, or a harmonics file without the attribute,
    // does not keep the previous sample's path.
    harmonics_.SampleFilePath = MString();
    // A file without "Mode" loads as Normal.
    mode_ = s.HasAttribute("Mode") ? ParseGeneratorMode(s.GetAttribute()) : Normal;
    // Starts at 1, so a file without the attribute reads as normalizing; only the low byte of the
    // read value decides.
    int normalize = 1;
    s.Exchange("Normalize", normalize);
    normalize_ = uint8_t(normalize) != 0;
    if (mode_ == Harmonics) {
        MXMLSerializer harmonics(s, "Harmonics");
        ExchangeHarmonicData(harmonics);
        ExchangeHarmonicsGenerator(harmonics);
        // Harmonics files return early: the shape, envelope, steps and operations keep their
        // current values.
        return;
    }
    // Smoothness keeps its current value when absent and is bounded to 0 .. 1.
    s.Exchange("Smoothness", smoothness_, smoothness_, 0.0, 1.0);
    if (s.HasAttribute("value")) {
        double position = shapePosition_;
        s.Exchange("value", position);
        // The position goes through SetShape with the current factorA_ and factorB_ rather than
        // being assigned directly.
        SetShape(position, factorA_, factorB_);
    }
    s.Exchange("EnvelopeDepth", envelopeDepth_, 0.0);
    ExchangeEnvelope(s, "Envelope", customShape_);
    // Without a "Step" element the step settings stay as they were.
    if (MXMLItem* steps = item.FindSubItem("Step")) {
        MXMLSerializer serializer(steps, false);
        ExchangeSteps(serializer);
    }
    ExchangeOperations(s);
}

// The attributes of the "Step" element; loading bounds the count and the types.
void MSignalGenerator::ExchangeSteps(MXMLSerializer& s)
{
    // The raw count is exchanged first; only the bounded copy is used to size the arrays.
    s.Exchange("StepItemCount", stepItemCount_);
    // Bounded to 1 .. MaxStepItems so the item and type arrays are never read or written past
    // their ends; a stored count of 0 loads as 1.
    const int count = MMaxOfMin(stepItemCount_, 1, int(MaxStepItems));
    s.Exchange("StepDepth", stepDepth_);
    s.Exchange("StepBaseLowest", stepBaseLowest_, true);
    s.Exchange("StepQuantization", stepQuantization_, 1);
    s.ExchangeArray("Item", stepItems_, count);
    // The int8_t types travel as raw bytes.
    s.Exchange(reinterpret_cast<uint8_t*>(stepTypes_), count, "Types");
    if (s.IsStoring())
        return;
    // Loading replaces the count with its bounded value; storing leaves the field untouched.
    stepItemCount_ = count;
    // Every type in the array, not only the first count, is clamped to 0 .. StepCount - 1 (0 ..
    // 36); a byte read as -1 becomes 0.
    for (int8_t& type : stepTypes_)
        type = int8_t(MMaxOfMin(int(type), 0, MSignalShapes::StepCount - 1));
}

// "Operations" and the custom sample beside it; loaded values are bounded to their ranges.
void MSignalGenerator::ExchangeOperations(MXMLSerializer& parent)
{
    MOperations& op = operations_;
    MXMLSerializer s(parent, "Operations");
    // Each of these has default 0 and is bounded to -1 .. 1 when loaded.
    s.Exchange("Phase", op.Phase, 0.0, -1.0, 1.0);
    s.Exchange("Skew", op.Skew, 0.0, -1.0, 1.0);
    s.Exchange("FullSkew", op.FullSkew, 0.0, -1.0, 1.0);
    s.Exchange("Halve", op.Halve, 0.0, -1.0, 1.0);
    s.Exchange("TransformEnable", op.TransformEnable, false);
    s.Exchange("AmplitudeTransformEnable", op.AmplitudeTransformEnable, false);
    // Harmonics 2 .. 8 are stored under "Harmonic2" … "Harmonic8" and kept at indices 0 .. 6;
    // their phases have no bounds.
    for (int k = 2; k <= 8; ++k) {
        const MString number = MString::FromInt64(k);
        s.Exchange("Harmonic" + number, op.Harmonic[k - 2], 0.0, -1.0, 1.0);
        s.Exchange("HarmonicPhase" + number, op.HarmonicPhase[k - 2], 0.0);
    }

    // The custom sample is a sub-item of the parent element, beside "Operations" rather than
    // inside it.
    MXMLItem& item = *parent.GetItem();
    if (parent.IsStoring()) {
        // A sample left from an earlier store would load as this generator's.
        item.RemoveSubItems("CustomSample");
        if (hasCustomSample_) {
            MXMLSerializer sample(parent, "CustomSample");
            sample.Exchange("Depth", customSampleDepth_);
            // The whole period is written, whatever part of it is used.
            sample.GetItem()->SetCompressedData(customSample_.data(), CustomSampleBytes);
        }
    } else if (MXMLItem* sampleItem = item.FindSubItem("CustomSample")) {
        MXMLSerializer sample(sampleItem, false);
        sample.Exchange("Depth", customSampleDepth_);
        sampleItem->GetCompressedData(customSample_.data(), CustomSampleBytes, MXMLItem::CompressedExact);
        // Presence of the sub-item alone marks the generator as having a custom sample.
        hasCustomSample_ = true;
    } else {
        // Without the sub-item, the flag and depth are cleared so an earlier sample does not carry
        // over into this load.
        hasCustomSample_ = false;
        customSampleDepth_ = 0;
    }
    // Both transform envelopes live inside "Operations".
    ExchangeEnvelope(s, "Transform", op.Transform);
    ExchangeEnvelope(s, "AmplitudeTransform", op.AmplitudeTransform);
}

// Count, magnitudes and phases; the older form kept them as "X" and "Y" arrays.
void MSignalGenerator::ExchangeHarmonicData(MXMLSerializer& s)
{
    MHarmonics& h = harmonics_;
    s.Exchange("Count", h.Count);
    // Bounded to 1 .. MaxHarmonics at four bytes per value: a stored Count of 0 reads and writes
    // one magnitude and one phase, four bytes each.
    const int count = MMaxOfMin(h.Count, 1, int(MaxHarmonics));
    const int bytes = count * 4;
    if (s.IsStoring()) {
        // Store always uses the compressed sub-items, never the "X" and "Y" arrays.
        s.GetOrAddSubItem("Magnitudes")->SetCompressedData(h.Magnitudes, bytes);
        s.GetOrAddSubItem("Phases")->SetCompressedData(h.Phases, bytes);
    } else if (MXMLItem* magnitudes = s.GetItem()->FindSubItem("Magnitudes")) {
        magnitudes->GetCompressedData(h.Magnitudes, bytes, MXMLItem::CompressedZeroFill);
        // Phases are read through GetOrAddSubItem, so a file missing them gets an empty element,
        // which zero-fill mode reads as zeros.
        s.GetOrAddSubItem("Phases")->GetCompressedData(h.Phases, bytes, MXMLItem::CompressedZeroFill);
    } else {
        s.ExchangeArray("X", h.Magnitudes, count);
        s.ExchangeArray("Y", h.Phases, count);
    }
    // Only loading writes the bounded count back.
    if (!s.IsStoring())
        h.Count = count;
}

void MSignalGenerator::ExchangeHarmonicsGenerator(MXMLSerializer& s)
{
    MHarmonics& h = harmonics_;
    s.Exchange("Harmonicity", h.Harmonicity);
    s.Exchange("Slope", h.Slope);
    s.Exchange("Fullness", h.Fullness);
    s.Exchange("FundamentalMinimum", h.FundamentalMinimum);
    s.Exchange("Seed", h.Seed);
    s.Exchange("SampleRatio", h.SampleRatio);
    s.Exchange("SamplePosition", h.SamplePosition);
    // Averaging defaults to 1 when absent; the other fields keep their current values.
    s.Exchange("SampleAveraging", h.SampleAveraging, 1.0);
    ExchangeDetectionMode(s, "DetectionMode", h.DetectionMode);
    s.Exchange("SampleFilePath", h.SampleFilePath);
    // The bound 5 must match the size of postProcessNames and the number of PostProcess slots read
    // here.
    for (int i = 0; i < 5; ++i)
        s.Exchange(postProcessNames[i], h.PostProcess[i], 0.0);
}
