/*
 * Checks how the signal generator works with its preset manager. Each generator owns a manager
 * bound to itself under the id "MSignalGenerator", and a copy or an assignment never takes over
 * the source's manager. Storing a preset goes through a scripted text prompt, and the current
 * preset id is carried through StoreXML and LoadXML. RandomizeHarmonics only changes anything in
 * Harmonics mode. GeneratorSettings flattens the harmonic settings so that two generators can be
 * compared in one step, and ScriptedName scripts the prompt for the length of one case.
 */
#include "audio/generator/MSignalGenerator.h"
#include "foundation/system/MRandom.h"
#include "foundation/xml/MXMLItem.h"
#include "presets/dialogs/MAskNewPresetName.h"
#include "presets/manager/MPresetManagerT.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Puts the five scalar harmonic fields, the seed converted to double, and then every PostProcess
// and Magnitudes entry into one vector, so a single EXPECT_EQ compares all of them in a fixed
// order.
std::vector<double> GeneratorSettings(MSignalGenerator& g)
{
    const MSignalGenerator::MHarmonics& h = g.GetHarmonics();
    std::vector<double> v {h.Harmonicity,        h.Slope,       h.Fullness,
                           h.FundamentalMinimum, h.SampleRatio, double(h.Seed)};
    v.insert(v.end(), std::begin(h.PostProcess), std::end(h.PostProcess));
    v.insert(v.end(), std::begin(h.Magnitudes), std::end(h.Magnitudes));
    return v;
}

// While this object lives, every text prompt fills in the name "Bright" and the information "a
// saw" and returns ok. So true acts as the user confirming and false acts as cancelling.
struct ScriptedName {
    explicit ScriptedName(bool ok)
    {
        MSetAskForTextAndInformation([ok](const MContent&, MString& text, MControl*,
                                          const MCharFilter::Interface&, const MString&, MString& info) {
            text = MString("Bright");
            info = MString("a saw");
            return ok;
        });
    }
    // Clearing the hook on destruction keeps the scripted answers from reaching later cases or
    // tests.
    ~ScriptedName() { MSetAskForTextAndInformation(nullptr); }
};

// A copy gets a manager object of its own whose owner is the copy. Assignment keeps the target's
// own manager and owner rather than taking the source's.
TEST(MSignalGeneratorPresets, ManagerIsBoundToEachGeneratorUnderItsId)
{
    MSignalGenerator a;
    EXPECT_EQ(a.GetPresetManager().GetOwner(), &a);
    EXPECT_EQ(a.GetPresetManager().GetId().ToUTF8(), "MSignalGenerator");
    MSignalGenerator copy(a);
    EXPECT_EQ(copy.GetPresetManager().GetOwner(), &copy);
    EXPECT_NE(&copy.GetPresetManager(), &a.GetPresetManager());
    MSignalGenerator assigned;
    MPresetManagerT<MSignalGenerator>* own = &assigned.GetPresetManager();
    assigned = a;
    EXPECT_EQ(&assigned.GetPresetManager(), own);
    EXPECT_EQ(assigned.GetPresetManager().GetOwner(), &assigned);
}

TEST(MSignalGeneratorPresets, StoreAsksForTheNameUnlessSkipped)
{
    MSignalGenerator g;
    g.SetShape(12, 1, 1);
    struct Case {
        const char* name;
        bool skip, answer, stored;
        const char* presetName;
    };
    // With skip set, the prompt is bypassed and the preset is stored with an empty name. An
    // answered prompt stores the preset under "Bright". A cancelled prompt stores nothing, so
    // neither a value attribute nor a name attribute appears.
    const Case cases[] = {
        {"skipped", true, false, true, ""},
        {"named", false, true, true, "Bright"},
        {"cancelled", false, false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedName answers(c.answer);
        MXMLItem preset(MString("preset"));
        EXPECT_EQ(g.StorePreset(&preset, 3, nullptr, c.skip), c.stored);
        EXPECT_EQ(preset.HasAttribute(MString("value")), c.stored);
        EXPECT_EQ(preset.GetAttribute(MString("name"), MString()).ToUTF8(), c.presetName);
        // Only a stored preset can be loaded back, and the loaded generator must show the position
        // 12 set before the loop.
        if (!c.stored)
            continue;
        MSignalGenerator loaded;
        EXPECT_TRUE(loaded.LoadPreset(&preset));
        EXPECT_EQ(loaded.GetShapePosition(), 12.0);
    }
}

// A fresh generator writes no CurrentPresetID. Once LoadXML reads "Basses~Deep", the manager's
// current preset has that id and the name "Deep", the part after '~'. StoreXML then writes the id
// back unchanged.
TEST(MSignalGeneratorPresets, CurrentPresetTravelsWithTheSettings)
{
    MSignalGenerator g;
    MXMLItem stored(MString("g"));
    g.StoreXML(stored);
    EXPECT_FALSE(stored.HasAttribute(MString("CurrentPresetID")));

    MXMLItem element(MString("g"));
    element.SetAttribute(MString("Mode"), MString("Harmonics"));
    element.SetAttribute(MString("CurrentPresetID"), MString("Basses~Deep"));
    g.LoadXML(element);
    EXPECT_EQ(g.GetPresetManager().GetCurrentPreset().id.ToUTF8(), "Basses~Deep");
    EXPECT_EQ(g.GetPresetManager().GetCurrentPreset().name.ToUTF8(), "Deep");
    MXMLItem again(MString("g"));
    g.StoreXML(again);
    EXPECT_EQ(again.GetAttribute(MString("CurrentPresetID"), MString()).ToUTF8(), "Basses~Deep");
}

TEST(MSignalGeneratorPresets, RandomizeHarmonicsOnlyInHarmonicsMode)
{
    // In each mode the generator's actual run is compared with a copy built by the expected steps.
    // In Harmonics mode those steps are RandomizeHarmonicsSettings(1.0), GenerateHarmonics and
    // Regenerate. In Normal mode the copy is left untouched, so RandomizeHarmonics must change
    // nothing.
    for (const int mode : {MSignalGenerator::Normal, MSignalGenerator::Harmonics}) {
        SCOPED_TRACE(mode);
        MSignalGenerator g;
        g.GetMode() = mode;
        g.Regenerate();
        MSignalGenerator expected(g);
        // Both global random generators are seeded the same way before each path, so the expected
        // and actual runs draw identical numbers.
        MRandom::GetGlobal().Seed(5);
        MRandom64::GetGlobal().Seed(6);
        if (mode == MSignalGenerator::Harmonics) {
            expected.RandomizeHarmonicsSettings(1.0);
            expected.GenerateHarmonics();
            expected.Regenerate();
        }
        MRandom::GetGlobal().Seed(5);
        MRandom64::GetGlobal().Seed(6);
        g.RandomizeHarmonics();
        EXPECT_EQ(GeneratorSettings(g), GeneratorSettings(expected));
        // Beyond the settings, every sample of the period must match exactly.
        for (int i = 0; i < MSignalGenerator::PeriodLength; ++i)
            ASSERT_EQ(g.GetOutput()[i], expected.GetOutput()[i]) << i;
    }
}

} // namespace
