/*
 * Checks the preset randomizer. Randomize picks from the "Randomizer" folder, the "Randomizer
 * Multi" folder, or the whole file when neither exists, and chooses a category by its Probability
 * weight. It breeds picks over a number of passes given by MCountBreedingPasses and hands one
 * result to the owner. Each test seeds the global generator for repeatable draws and reads results
 * from the owner's log of loaded trees. The Randomizing helper's destructor checks that the preset
 * file's bytes never change. The return value follows the number of presets in the chosen source,
 * squared for the multi folder, and is 0 when nothing can be loaded.
 */
#include "presets/randomizer/MPresetRandomizer.h"
#include "foundation/system/MRandom.h"
#include "tests/presets/PresetManagerFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using test::ButtonLog;
using test::EventLog;
using test::FileBytes;
using test::NamedOwner;

// A named owner over a preset file that every call must leave as it was,
// with its events and button recorded.
struct Randomizing {
    // Writes the file and records its bytes before anything runs, and connects the button and both
    // events so every call is recorded.
    explicit Randomizing(const std::string& body)
    {
        test::WritePresetFile(owner.manager, body);
        bytes = FileBytes(test::PresetFileOf(owner.manager));
        owner.manager.SetPresetsButton(&button);
        owner.manager.PresetAppliedEvent.AddHandler(&applied, &EventLog::On);
        owner.manager.RandomizedEvent.AddHandler(&randomized, &EventLog::On);
    }
    // Runs when the helper leaves scope, which is why several tests wrap a helper in its own
    // block.
    ~Randomizing()
    {
        EXPECT_EQ(FileBytes(test::PresetFileOf(owner.manager)), bytes) << "the file was written";
    }

    int32_t Run(uint32_t seed)
    {
        // Seeding the global generator right before each call makes the same seed give the same
        // picks.
        MRandom::GetGlobal().Seed(seed);
        return owner.manager.Randomize();
    }
    // The last loaded result's attribute, "" when absent.
    std::string Last(const char* attribute) const
    {
        // Needs at least one load in the log. Calling it before any load reads past an empty
        // vector.
        const std::string& tree = owner.loaded.back();
        // The attribute is matched after "(" or a blank, so a name that only ends in the
        // attribute's name is not taken for it.
        const std::string key = std::string("(") + attribute + "=";
        size_t at = tree.find(key);
        if (at == std::string::npos)
            at = tree.find(std::string(" ") + attribute + "=");
        if (at == std::string::npos)
            return "";
        const size_t start = tree.find('=', at) + 1;
        // The value runs to the next blank or ')', so these trees' values must not contain blanks.
        return tree.substr(start, tree.find_first_of(" )", start) - start);
    }

    NamedOwner owner;
    ButtonLog button;
    EventLog applied, randomized;
    std::string bytes;
};

// Builds a category folder with the given attributes whose presets, name0, name1 and so on, each
// carry from="name", so a result shows which category supplied it.
std::string Category(const char* name, const char* attributes, int presets)
{
    std::string out = std::string("<Directory Name=\"") + name + "\" " + attributes + ">";
    for (int i = 0; i < presets; ++i)
        out += std::string("<preset name=\"") + name + std::to_string(i) + "\" from=\"" + name + "\"/>";
    return out + "</Directory>";
}

TEST(PresetRandomizer, CategoryOfWeightZeroAfterAnotherIsNeverChosen)
{
    Randomizing r("<Directory Name=\"Randomizer\">" + Category("First", "Probability=\"100\" Merge=\"0\"", 2)
                  + Category("Second", "Probability=\"0\" Merge=\"0\"", 2) + "</Directory>");
    for (uint32_t seed = 0; seed < 300; ++seed) {
        // Weights 100 and 0 give First on every one of 300 seeds, with 2 presets in the chosen
        // category.
        ASSERT_EQ(r.Run(seed), 2);
        ASSERT_EQ(r.Last("from"), "First") << "seed " << seed;
    }
}

TEST(PresetRandomizer, FirstCategoryOfWeightZeroOnlyOnADrawOfZero)
{
    // The draws: the bit that may switch to "Randomizer Multi", then the category's.
    auto categoryDraw = [](uint32_t seed) {
        // Replays the randomizer's first two draws from a private generator with the same seed: a
        // bit, then a category index in 0 to 99.
        MRandom random(seed);
        random.Bit();
        return random.Index(100);
    };
    uint32_t zero = 0, other = 0;
    // Finds the lowest seed whose category draw is 0, and the lowest whose draw is not.
    while (categoryDraw(zero) != 0)
        ++zero;
    while (categoryDraw(other) == 0)
        ++other;
    {
        Randomizing r("<Directory Name=\"Randomizer\">"
                      + Category("First", "Probability=\"0\" Merge=\"0\"", 2)
                      + Category("Second", "Merge=\"0\"", 2) + "</Directory>");
        r.Run(zero);
        // Weight 0 on the first category still selects it when the draw is 0, and the next line
        // shows any other draw goes to Second.
        EXPECT_EQ(r.Last("from"), "First") << "seed " << zero;
        r.Run(other);
        EXPECT_EQ(r.Last("from"), "Second") << "seed " << other;
    }
    // Negative weights count as 0.
    Randomizing negative("<Directory Name=\"Randomizer\">"
                         + Category("First", "Probability=\"-50\" Merge=\"0\"", 2)
                         + Category("Second", "Merge=\"0\"", 2) + "</Directory>");
    // A negative weight behaves as 0, so a non-zero draw skips First.
    negative.Run(other);
    EXPECT_EQ(negative.Last("from"), "Second");
}

// folder holds the attributes read, left is the number of presets still available, multi selects
// the multi folder, and passes is the expected count.
struct PassCase {
    const char* folder;
    int32_t left;
    bool multi;
    int32_t passes;
};

TEST(PresetRandomizer, BreedingPasses)
{
    // Without attributes, the count depends on left and multi, e.g. 10 presets give 5 passes with
    // multi and 2 without. Iterations replaces that count even when negative, and Merge="0" gives
    // 0 passes whatever Iterations says.
    const PassCase cases[] = {
        {"<d/>", 10, true, 5},
        {"<d/>", 2, true, 2},
        {"<d/>", 5, true, 3},
        {"<d/>", 20, true, 8},
        {"<d/>", 10, false, 2},
        {"<d/>", 200, false, 7},
        {"<d/>", 1, false, 1},
        {"<d Iterations=\"4\"/>", 200, false, 4},
        {"<d Iterations=\"0\"/>", 10, true, 0},
        {"<d Iterations=\"-3\"/>", 10, false, -3},
        {"<d Merge=\"0\" Iterations=\"5\"/>", 10, false, 0},
    };
    for (const PassCase& c : cases) {
        MXMLItem folder;
        test::ParseXml(folder, c.folder);
        EXPECT_EQ(MCountBreedingPasses(folder, c.left, c.multi), c.passes) << c.folder << " " << c.left;
    }
}

// Presets that each carry a mark of their own, so a result shows how many took part.
std::string MarkedPresets(int count)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += "<preset name=\"P" + std::to_string(i) + "\" mark" + std::to_string(i) + "=\"1\"><Part v=\""
            + std::to_string(i) + "\"/></preset>";
    return out;
}

// Counts 'k' characters. In these trees only the "mark" attributes contain one, so the result is
// the number of presets that contributed.
int Marks(const std::string& tree) { return int(std::count(tree.begin(), tree.end(), 'k')); }

TEST(PresetRandomizer, WithoutPassesTheResultIsTheFirstPickAlone)
{
    // Merge="0", Iterations="0" and a negative Iterations all give no breeding passes.
    const char* const folders[] = {"Merge=\"0\" Iterations=\"5\"", "Iterations=\"0\"", "Iterations=\"-3\""};
    for (const char* attributes : folders) {
        Randomizing r(std::string("<Directory Name=\"Randomizer\" ") + attributes
                      + " SharedAttribute0=\"folder\">" + MarkedPresets(6) + "</Directory>");
        for (uint32_t seed = 0; seed < 30; ++seed) {
            ASSERT_EQ(r.Run(seed), 6);
            const std::string& result = r.owner.loaded.back();
            EXPECT_EQ(Marks(result), 1) << attributes << ": " << result;
            // The single digit after "mark" names the one preset picked.
            const std::string n = result.substr(result.find("mark") + 4, 1);
            EXPECT_EQ(result,
                      "preset(mark" + n + "=1 name=P" + n + " SharedAttribute0=folder){Part(v=" + n
                          + ") ActivePreset(Edit=1)}");
        }
    }
    // With passes some results take from more than one preset.
    Randomizing bred("<Directory Name=\"Randomizer\">" + MarkedPresets(6) + "</Directory>");
    int most = 0;
    for (uint32_t seed = 0; seed < 30; ++seed) {
        bred.Run(seed);
        most = std::max(most, Marks(bred.owner.loaded.back()));
    }
    // Across 30 seeds, at least one bred result carries marks from two or more presets.
    EXPECT_GT(most, 1);
}

TEST(PresetRandomizer, SharedAttributesOfBredPresetsAndTheFolder)
{
    // Breeding all into the first pick: every mate's shared value lands, then the folder's.
    Randomizing r(
        "<Directory Name=\"Bank\" SharedAttribute1=\"parent\"><Directory Name=\"Randomizer\">"
        "<preset name=\"A\" SharedAttribute0=\"a\"/><preset name=\"B\" SharedAttribute0=\"b\"/>"
        "</Directory></Directory><Directory Name=\"Randomizer\" Iterations=\"9\" SharedAttribute0=\"root\">"
        "<preset name=\"A\" SharedAttribute0=\"a\"/><preset name=\"B\" SharedAttribute0=\"b\"/></Directory>");
    for (uint32_t seed = 0; seed < 10; ++seed) {
        ASSERT_EQ(r.Run(seed), 2);
        // Whatever the mates carry, the root folder's value for shared attribute 0 is what the
        // result holds.
        EXPECT_EQ(r.Last("SharedAttribute0"), "root");
    }
}

TEST(PresetRandomizer, SourceOfOneOrNoPresetLoadsNothing)
{
    struct Case {
        std::string body;
        int32_t result;
    };
    const Case cases[] = {
        {"<Directory Name=\"Randomizer\"><preset name=\"Only\"/></Directory>", 1},
        {"<preset name=\"Outside\"/><Directory Name=\"Randomizer\"><Directory Name=\"Empty\"/></Directory>",
         0},
        {"<Directory Name=\"Randomizer Multi\"/>", 0},
    };
    for (const Case& c : cases) {
        Randomizing r(c.body);
        MXMLItem settings;
        // An old current id is restored first, to show that Randomize clears it even when nothing
        // is loaded.
        test::ParseXml(settings, "<s CurrentPresetID=\"Old\"/>");
        MXMLSerializer restore(&settings, false);
        r.owner.manager.ExchangeCurrentPreset(restore);
        // One randomizer preset returns 1, while an empty category or an empty multi folder
        // returns 0. In every case nothing is loaded.
        EXPECT_EQ(r.Run(1), c.result) << c.body;
        EXPECT_TRUE(r.owner.loaded.empty());
        EXPECT_TRUE(r.owner.manager.GetCurrentPreset().id.IsEmpty());
        // The button falls back to the "Presets+icon" caption, and both events are still raised
        // once each.
        EXPECT_EQ(r.button.captions, std::vector<std::string> {"Presets+icon"});
        EXPECT_EQ(r.randomized.senders, std::vector<MObject*> {&r.owner.manager});
        EXPECT_EQ(r.applied.senders, std::vector<MObject*> {&r.owner});
    }
}

TEST(PresetRandomizer, WithoutRandomizerFoldersTheWholeFileIsTheSource)
{
    Randomizing r(
        "<preset name=\"A\" from=\"root\"/><Directory Name=\"Bank\"><preset name=\"B\" from=\"bank\"/>"
        "</Directory>");
    // With no randomizer folder, the two presets of the whole file form the source, and one result
    // is loaded.
    EXPECT_EQ(r.Run(3), 2);
    EXPECT_EQ(r.owner.loaded.size(), 1u);
}

TEST(PresetRandomizer, MultiFolderSquaresTheResult)
{
    {
        Randomizing r("<Directory Name=\"Randomizer Multi\">" + MarkedPresets(3) + "</Directory>");
        // Three presets in the multi folder give 3 × 3 = 9.
        EXPECT_EQ(r.Run(0), 9);
    }
    // Both folders present: each is used for some seeds.
    Randomizing both("<Directory Name=\"Randomizer\">" + Category("Single", "Merge=\"0\"", 2)
                     + "</Directory><Directory Name=\"Randomizer Multi\">"
                     + Category("Multi", "Merge=\"0\"", 2) + "</Directory>");
    std::vector<int32_t> results;
    for (uint32_t seed = 0; seed < 20; ++seed)
        results.push_back(both.Run(seed));
    // Across 20 seeds, the single folder (2) and the multi folder (2 × 2 = 4) are each chosen at
    // least once.
    EXPECT_NE(std::find(results.begin(), results.end(), 2), results.end());
    EXPECT_NE(std::find(results.begin(), results.end(), 4), results.end());
}

TEST(PresetRandomizer, PostProcessingFollowsTheCategory)
{
    {
        Randomizing r("<Directory Name=\"Randomizer\">" + Category("Off", "AllowPostProcessing=\"0\"", 2)
                      + "</Directory>");
        r.Run(0);
        // AllowPostProcessing="0" on the category skips the owner's post-processing, while the
        // default on the next owner runs it once.
        EXPECT_EQ(r.owner.postProcessed, 0);
    }
    Randomizing on("<Directory Name=\"Randomizer\">" + Category("On", "", 2) + "</Directory>");
    on.Run(0);
    EXPECT_EQ(on.owner.postProcessed, 1);
}

TEST(PresetRandomizer, OwnerAnswers)
{
    const std::string body = "<Directory Name=\"Randomizer\">" + MarkedPresets(3) + "</Directory>";
    {
        Randomizing r(body);
        r.owner.throwOnLoad = true; // counts as accepted
        EXPECT_EQ(r.Run(0), 3);
        EXPECT_EQ(r.applied.senders.size(), 1u);
    }
    Randomizing r(body);
    r.owner.refuse = true;
    // A refused result gives 0 and no applied event, but the randomized event is still raised
    // once.
    EXPECT_EQ(r.Run(0), 0);
    EXPECT_TRUE(r.applied.senders.empty());
    EXPECT_EQ(r.randomized.senders.size(), 1u);
}

TEST(PresetRandomizer, UnreadableFileChangesNothing)
{
    NamedOwner owner;
    std::filesystem::remove(test::PresetFileOf(owner.manager));
    EventLog log;
    owner.manager.RandomizedEvent.AddHandler(&log, &EventLog::On);
    owner.manager.PresetAppliedEvent.AddHandler(&log, &EventLog::On);
    MXMLItem settings;
    test::ParseXml(settings, "<s CurrentPresetID=\"Kept\"/>");
    MXMLSerializer restore(&settings, false);
    owner.manager.ExchangeCurrentPreset(restore);
    // Without a file, Randomize returns 0, raises neither event and keeps the restored current id,
    // unlike an empty source, which clears it.
    EXPECT_EQ(owner.manager.Randomize(), 0);
    EXPECT_TRUE(log.senders.empty());
    EXPECT_EQ(test::U8(owner.manager.GetCurrentPreset().id), "Kept");
}

// An owner that is its own manager.
struct SelfOwner : MPresetManagerT<SelfOwner> {
    // Registers the object as its own owner under the id "TestSelf".
    SelfOwner() { SetOwnerAndId(this, "TestSelf"); }
    bool StorePreset(MXMLItem*, int32_t, MControl*, bool) { return true; }
    // Counts each load and always accepts it.
    bool LoadPreset(MXMLItem*, int32_t)
    {
        ++loads;
        return true;
    }
    int loads = 0;
};

TEST(PresetRandomizer, OwnerDerivedFromItsManager)
{
    SelfOwner owner;
    test::WritePresetFile(owner, "<Directory Name=\"Randomizer\">" + MarkedPresets(2) + "</Directory>");
    // Two marked presets give 2, and the result is loaded exactly once into the self-owning
    // manager.
    EXPECT_EQ(owner.Randomize(), 2);
    EXPECT_EQ(owner.loads, 1);
}

} // namespace
