#pragma once

#include "audio/envelope/MEnvelope.h"
#include "audio/files/MSampleBuffer.h"
#include "audio/generator/MPeriodSmoother.h"
#include "audio/math/MFFT.h"
#include "foundation/containers/MEnumNameTable.h"
#include "foundation/core/MObject.h"
#include "foundation/system/MRandom.h"
#include "foundation/system/MSynchronizer.h"
#include "foundation/text/MString.h"

#include <cstdint>
#include <memory>
#include <vector>

class MControl;
class MXMLItem;
class MXMLSerializer;
template <typename Owner>
class MPresetManagerT;

// The settings of one generated waveform and one period of it, 8192 samples
// in Output. Every change of a setting is followed by Regenerate. The
// accessors give the fields themselves (editors bind to their addresses);
// values outside a field's range are bounded when used, never trusted.
class MSignalGenerator : public MObject {
public:
    static constexpr int PeriodLength = 8192;
    static constexpr int MaxStepItems = 32;
    static constexpr int MaxHarmonics = 256;
    static constexpr int AddedHarmonics = 7; // harmonics 2 .. 8

    enum MGeneratorMode { Normal, Harmonics };
    enum MHarmonicDetectionMode { Quick, AccurateByDetection, AccurateByPitch };
    static const MEnumNameTable GeneratorModeNames;
    static const MEnumNameTable HarmonicDetectionModeNames;
    static MString GetGeneratorModeName(int mode);
    // An unknown name gives Normal.
    static int ParseGeneratorMode(const MString& name);

    struct MOperations {
        MOperations();
        // Values and enables to 0; the envelopes stay.
        void Reset();

        double Phase = 0;
        double Skew = 0;
        double FullSkew = 0;
        double Halve = 0;
        double Harmonic[AddedHarmonics] = {};
        double HarmonicPhase[AddedHarmonics] = {};
        bool TransformEnable = false;
        bool AmplitudeTransformEnable = false;
        MEnvelope Transform;
        MEnvelope AmplitudeTransform;
    };

    struct MHarmonics {
        int Count = 32;
        float Magnitudes[MaxHarmonics] = {1.0f};
        float Phases[MaxHarmonics] = {};
        double Harmonicity = 0.5;
        double Slope = -0.5;
        double Fullness = 0.5;
        double FundamentalMinimum = 0.75;
        uint64_t Seed = 0;
        double SampleRatio = 1.0;
        double SamplePosition = 0.2;
        double SampleAveraging = 1.0;
        int DetectionMode = AccurateByPitch;
        MString SampleFilePath;
        MSampleBuffer LoadedSample;
        MSampleBuffer PeriodSample;
        MString AnalysisMessage;
        // Sharpen, Noise, Clean, Compress, Harmonize.
        double PostProcess[5] = {};
    };

    MSignalGenerator();

    // Builds the shape catalogues once.
    static void InitializeShapeTables();
    // position clamped to 0 .. 15; returns the fraction, index the integer part (15 gives 14 and 1.0).
    static double SplitShapePosition(double position, int& index);

    // Settings to their defaults except the shape position, normalisation, the
    // custom shape, the transform envelopes, the steps, the custom sample, the
    // sample path and buffers and the factors; then regenerates.
    void Reset();
    void SetShape(double position, double factorA, double factorB);
    // Rebuilds Output from the settings under the generator's lock.
    void Regenerate();
    // The step sequence at the given depth into 8192 samples of dst; zeros
    // for an empty sequence (a count of 0 or less).
    void RenderSteps(float* dst, double depth) const;

    // The generator's element: the active mode's settings only. Loading takes
    // the whole element or nothing: an element that fails to load throws and
    // leaves every setting and Output as they were.
    void Exchange(MXMLSerializer& serializer);
    void StoreXML(MXMLItem& item);
    void LoadXML(MXMLItem& item);
    // "Operations" under the serializer's item and the custom sample beside it.
    void ExchangeOperations(MXMLSerializer& s);

    // The 256 harmonics of an 8192-sample period; switches to Harmonics mode and regenerates.
    void ConvertToHarmonics(const float* period);
    void ConvertOutputToHarmonics();
    // One period of channel 0, nearest lower sample, scaled to peak 1; no regeneration.
    void SetCustomSample(const MSampleBuffer& sample);
    // Analyses LoadedSample, mixes its harmonics with a seeded random series
    // and post-processes them; the outcome is told only by AnalysisMessage.
    void GenerateHarmonics();
    // Below 1 nudges the harmonics generator's settings by that much, else draws them anew.
    void RandomizeHarmonicsSettings(double amount);
    // The harmonics generator's settings as attributes of the item, without the harmonics.
    void ExchangeHarmonicsGenerator(MXMLSerializer& s);

    // The generator's presets, id "MSignalGenerator". A copy has its own lock
    // and a preset manager of its own; everything else is duplicated.
    MPresetManagerT<MSignalGenerator>& GetPresetManager();
    // The preset manager's owner interface: the whole generator element. Unless
    // skipDialog, StorePreset asks for the name first and stores nothing on Cancel.
    bool StorePreset(MXMLItem* preset, int32_t presetCount = 0, MControl* parent = nullptr,
                     bool skipDialog = false);
    bool LoadPreset(MXMLItem* preset, int32_t unused = 0);
    // The step after a random preset: in Harmonics mode fresh harmonics-generator
    // settings, their harmonics and the period; nothing in Normal mode.
    void RandomizeHarmonics();
    // The name the preset manager calls that step by.
    void Randomize() { RandomizeHarmonics(); }

    MSynchronizer* GetSynchronizer() { return &lock_; }

    const float* GetOutput() const { return output_.data(); }
    double GetShapeFraction() const { return shapeFraction_; }
    double GetRatioBA() const { return ratioBA_; }
    double GetScaledRatioAB() const { return scaledRatioAB_; }

    int& GetMode() { return mode_; }
    bool& GetNormalize() { return normalize_; }
    double& GetShapePosition() { return shapePosition_; }
    double& GetFactorA() { return factorA_; }
    double& GetFactorB() { return factorB_; }
    bool& GetHardRectangle() { return hardRectangle_; }
    double& GetSmoothness() { return smoothness_; }
    MEnvelope& GetCustomShape() { return customShape_; }
    double& GetEnvelopeDepth() { return envelopeDepth_; }
    bool& GetHasCustomSample() { return hasCustomSample_; }
    float* GetCustomSample() { return customSample_.data(); }
    double& GetCustomSampleDepth() { return customSampleDepth_; }
    int& GetStepItemCount() { return stepItemCount_; }
    float* GetStepItems() { return stepItems_; }
    int8_t* GetStepTypes() { return stepTypes_; }
    bool& GetStepBaseLowest() { return stepBaseLowest_; }
    int& GetStepQuantization() { return stepQuantization_; }
    double& GetStepDepth() { return stepDepth_; }
    MOperations& GetOperations() { return operations_; }
    MHarmonics& GetHarmonics() { return harmonics_; }

private:
    struct MLoadBackup;
    // Holds the preset manager; a copy starts with a fresh one and assignment keeps its own.
    struct PresetSlot {
        PresetSlot();
        PresetSlot(const PresetSlot&);
        PresetSlot& operator=(const PresetSlot&) { return *this; }
        ~PresetSlot();
        std::unique_ptr<MPresetManagerT<MSignalGenerator>> manager;
    };

    void ReadXML(MXMLItem& item);
    void ExchangeSteps(MXMLSerializer& s);
    void ExchangeHarmonicData(MXMLSerializer& s);

    // The period of LoadedSample, averaged, into PeriodSample and the
    // harmonics; false (with the message set) when there is none to take.
    bool AnalyseSample();
    void GenerateSeries(MRandom64& random, double w);
    void PostProcess(MRandom64& random);

    void RegenerateNormal();
    void RegenerateHarmonics();
    void LayerSources(float* w, const float* a, const float* b, float f);
    void ApplyOperations(float* w);
    void RenderCustomShape(float* dst) const;

    std::vector<float> output_;
    std::vector<float> work1_, work2_, work3_;
    double shapeFraction_ = 0;
    double ratioBA_ = 1.0;
    double scaledRatioAB_ = PeriodLength;

    int mode_ = Normal;
    bool normalize_ = true;
    double shapePosition_ = 5.0;
    double factorA_ = 1.0;
    double factorB_ = 1.0;
    bool hardRectangle_ = false;
    double smoothness_ = 0;
    MEnvelope customShape_;
    double envelopeDepth_ = 0;
    bool hasCustomSample_ = false;
    std::vector<float> customSample_;
    double customSampleDepth_ = 0;

    int stepItemCount_ = 8;
    float stepItems_[MaxStepItems];
    int8_t stepTypes_[MaxStepItems] = {};
    bool stepBaseLowest_ = true;
    int stepQuantization_ = 1;
    double stepDepth_ = 0;

    MOperations operations_;
    MHarmonics harmonics_;

    MLock lock_;
    PresetSlot presets_;
    MPeriodSmoother smoother_;
    MFFT fft_;
};

// "Quick", "Accurate by detection", "Accurate by pitch"; an unknown name gives AccurateByPitch.
MString MGetHarmonicDetectionModeName(int mode);
int MParseHarmonicDetectionMode(const MString& name);
