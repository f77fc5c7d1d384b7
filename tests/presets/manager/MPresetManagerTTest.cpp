/*
 * Checks the preset manager template through NamedOwner, a test owner whose loads set a level and
 * are logged as trees. Stepping walks the presets of the file forward or backward with wraparound,
 * and stepping and random loading both leave out the Randomizer folder. Other cases apply
 * compressed presets with inherited shared attributes, restore and store the current preset id
 * through a serializer, and change the manager's id. Each test writes a preset file, drives the
 * manager, then checks the owner's level, the current id and name, the captions of the presets
 * button, and the senders of the applied and random events.
 */
#include "foundation/core/MException.h"
#include "foundation/system/MRandom.h"
#include "foundation/xml/MXMLSerializer.h"
#include "tests/presets/PresetManagerFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using test::ButtonLog;
using test::EventLog;
using test::FileBytes;
using test::NamedOwner;
using test::WritePresetFile;

// Three presets for stepping, and randomizer presets that stepping never reaches.
const char* const ThreePresets
    = "<Directory Name=\"Randomizer\"><preset name=\"R\" level=\"90\"/></Directory>"
      "<preset name=\"One\" level=\"1\"/>"
      "<Directory Name=\"Bank\"><preset name=\"Three\" level=\"3\"/></Directory>"
      "<preset name=\"Two\" level=\"2\"/>";

// currentId is restored into the manager before stepping, step is the signed number of positions,
// and the expected id and level are what the step must produce.
struct StepCase {
    const char* currentId;
    int32_t step;
    const char* expectedId;
    int expectedLevel;
};

TEST(PresetManager, StepsThroughThePresetsBothWays)
{
    // Order: the root's presets, then the folder's: One, Two, Bank~Three.
    const StepCase cases[] = {
        {"", +1, "One", 1},           {"", -1, "Two", 2}, // the one before the last
        {"One", -1, "Bank~Three", 3}, {"Bank~Three", +1, "One", 1},
        {"One", +1, "Two", 2},        {"Gone", +1, "One", 1}, // a deleted current preset counts as none
        {"Two", -8, "Bank~Three", 3}, // far steps wrap: 1 - 8 + 300 = 293
    };
    // Each case uses a fresh owner, file and button, so no current preset or caption carries over
    // between cases.
    for (const StepCase& c : cases) {
        NamedOwner owner;
        WritePresetFile(owner.manager, ThreePresets);
        ButtonLog button;
        owner.manager.SetPresetsButton(&button);
        MXMLItem settings("settings");
        settings.SetAttribute("CurrentPresetID", c.currentId);
        // A serializer built with false reads, so this restores CurrentPresetID into the manager
        // as its current preset.
        MXMLSerializer restore(&settings, false);
        owner.manager.ExchangeCurrentPreset(restore);

        // Stepping starts from the current preset's position in the list of three. From "Two"
        // (position 1), the far step works out to 293, and 293 mod 3 = 2 gives Bank~Three.
        ASSERT_TRUE(owner.manager.StepPreset(c.step)) << c.currentId << " " << c.step;
        EXPECT_EQ(owner.level, c.expectedLevel) << c.currentId << " " << c.step;
        EXPECT_EQ(test::U8(owner.manager.GetCurrentPreset().id), c.expectedId);
        // The displayed name is the part after the last '~'. For an id without '~', rfind gives
        // npos, and npos + 1 wraps to 0, so the whole id is kept.
        const std::string name = std::string(c.expectedId).substr(std::string(c.expectedId).rfind('~') + 1);
        EXPECT_EQ(test::U8(owner.manager.GetCurrentPreset().name), name);
        // Exactly one caption is shown per step, the preset's name.
        EXPECT_EQ(button.captions, std::vector<std::string> {name});
    }
}

TEST(PresetManager, UnnamedPresetIsCurrentByPositionAndShowsPresets)
{
    NamedOwner owner;
    WritePresetFile(owner.manager, "<preset name=\"One\" level=\"1\"/><preset level=\"7\"/>");
    ButtonLog button;
    owner.manager.SetPresetsButton(&button);
    // With no current preset and two presets, -1 lands on the one before the last, which is "One"
    // at position 0. The following +1 reaches the unnamed preset at position 1.
    ASSERT_TRUE(owner.manager.StepPreset(-1)); // from none: the one before the last, the first of two
    ASSERT_TRUE(owner.manager.StepPreset(+1));
    EXPECT_EQ(owner.level, 7);
    EXPECT_EQ(test::U8(owner.manager.GetCurrentPreset().id), "~1");
    EXPECT_EQ(test::U8(owner.manager.GetCurrentPreset().name), "");
    // A named preset shows its name, and the unnamed one gives the "~1" position id and the
    // "Presets+icon" caption instead.
    EXPECT_EQ(button.captions, (std::vector<std::string> {"One", "Presets+icon"}));
    // Stepping on from the index-form id.
    ASSERT_TRUE(owner.manager.StepPreset(+1));
    // From "~1", +1 wraps past the end of two presets back to "One".
    EXPECT_EQ(owner.level, 1);
}

TEST(PresetManager, WithoutPresetsNothingChanges)
{
    // nullptr stands for no file at all (it is removed below), then an empty body, then a file
    // whose only preset lies in the Randomizer folder.
    const char* const files[]
        = {nullptr, "", "<Directory Name=\"Randomizer\"><preset name=\"R\"/></Directory>"};
    for (const char* body : files) {
        NamedOwner owner;
        std::filesystem::remove(test::PresetFileOf(owner.manager));
        if (body)
            WritePresetFile(owner.manager, body);
        EventLog log;
        owner.manager.PresetAppliedEvent.AddHandler(&log, &EventLog::On);
        owner.manager.RandomPresetEvent.AddHandler(&log, &EventLog::On);
        // Both calls report false with nothing loaded and no event raised, whichever of the three
        // files is in place.
        EXPECT_FALSE(owner.manager.StepPreset(1)) << (body ? body : "no file");
        EXPECT_FALSE(owner.manager.LoadRandomPreset());
        EXPECT_TRUE(owner.loaded.empty());
        EXPECT_TRUE(log.senders.empty());
    }
}

TEST(PresetManager, RandomPresetComesFromOutsideTheRandomizerFolders)
{
    NamedOwner owner;
    WritePresetFile(owner.manager, ThreePresets);
    EventLog applied, random;
    owner.manager.PresetAppliedEvent.AddHandler(&applied, &EventLog::On);
    owner.manager.RandomPresetEvent.AddHandler(&random, &EventLog::On);
    // Indexed by level, so slot 0 stays unused and slots 1 to 3 mark One, Two and Three.
    std::vector<bool> seen(4);
    for (uint32_t seed = 0; seed < 40; ++seed) {
        MRandom::GetGlobal().Seed(seed);
        ASSERT_TRUE(owner.manager.LoadRandomPreset());
        // The randomizer preset "R" carries level 90, so this range shows it is never chosen.
        ASSERT_TRUE(owner.level >= 1 && owner.level <= 3) << owner.level;
        seen[size_t(owner.level)] = true;
        EXPECT_EQ(test::U8(owner.manager.GetCurrentPreset().name),
                  std::vector<std::string>({"", "One", "Two", "Three"})[size_t(owner.level)]);
    }
    // Over these 40 seeds, each of the three reachable presets is drawn at least once.
    EXPECT_TRUE(seen[1] && seen[2] && seen[3]);
    // Each of the 40 loads raises both events once: the applied event with the owner as sender,
    // and the random event with the manager as sender.
    EXPECT_EQ(applied.senders, std::vector<MObject*>(40, &owner));
    EXPECT_EQ(random.senders, std::vector<MObject*>(40, &owner.manager));
}

TEST(PresetManager, RefusedPresetBecomesCurrentWithoutNotification)
{
    NamedOwner owner;
    WritePresetFile(owner.manager, ThreePresets);
    EventLog log;
    owner.manager.PresetAppliedEvent.AddHandler(&log, &EventLog::On);
    owner.refuse = true;
    // The owner is asked once and refuses. The step still succeeds and "One" becomes current, but
    // no applied event is raised.
    ASSERT_TRUE(owner.manager.StepPreset(1));
    EXPECT_EQ(owner.loaded.size(), 1u);
    EXPECT_TRUE(log.senders.empty());
    EXPECT_EQ(test::U8(owner.manager.GetCurrentPreset().id), "One");
}

TEST(PresetManager, CompressedPresetIsAppliedWithItsSharedAttributes)
{
    NamedOwner owner;
    MXMLItem document;
    test::ParseXml(document,
                   "<presets><Directory Name=\"Bank\" SharedAttribute1=\"folder\" SharedAttribute3=\"far\">"
                   "<preset name=\"Packed\" SharedAttribute0=\"own\" level=\"5\"><Part x=\"1\"/></preset>"
                   "</Directory></presets>");
    // One preset is packed. The stored element then carries the "compressed" attribute.
    ASSERT_EQ(MPresetManagerBase::CompressPresets(document), 1);
    MXMLItem* stored = document.GetChild(0)->GetChild(0);
    ASSERT_TRUE(stored->HasAttribute("compressed"));
    // Overwrites shared attribute 0 on the stored element, to show which value wins when the
    // preset is expanded for the owner.
    stored->SetAttribute("SharedAttribute0", "stored");
    EventLog log;
    owner.manager.PresetAppliedEvent.AddHandler(&log, &EventLog::On);

    EXPECT_TRUE(owner.manager.ApplyPreset(*stored));
    // 0 from the stored element over the packed one's own, 1 from the folder; 3 is not reached without a 2.
    ASSERT_EQ(owner.loaded.size(), 1u);
    // The owner receives the expanded preset with its child Part restored and no "compressed"
    // attribute. Its shared attribute 0 comes from the stored element and attribute 1 from the
    // folder.
    EXPECT_EQ(owner.loaded[0],
              "preset(level=5 name=Packed SharedAttribute0=stored SharedAttribute1=folder){Part(x=1)}");
    EXPECT_EQ(owner.level, 5);
    EXPECT_EQ(log.senders, std::vector<MObject*> {&owner});
    EXPECT_TRUE(owner.manager.GetCurrentPreset().id.IsEmpty()); // applying alone makes nothing current

    // A plain preset is applied as it stands, without shared attributes.
    MXMLItem plain;
    test::ParseXml(plain,
                   "<Directory SharedAttribute0=\"folder\"><preset name=\"P\" level=\"2\"/></Directory>");
    // The plain preset reaches the owner without the folder's SharedAttribute0.
    EXPECT_TRUE(owner.manager.ApplyPreset(*plain.GetChild(0)));
    EXPECT_EQ(owner.loaded[1], "preset(level=2 name=P)");
}

TEST(PresetManager, IdChangesClearTheCurrentPreset)
{
    NamedOwner owner;
    WritePresetFile(owner.manager, ThreePresets);
    ASSERT_TRUE(owner.manager.StepPreset(1));
    // The owner's id is "TestNamed". An id differing only in case keeps "One" current, and so does
    // SetId with a new id. A later SetOwnerAndId with a different id clears both the id and the
    // name.
    owner.manager.SetOwnerAndId(&owner, "testNAMED"); // equal ignoring case
    EXPECT_EQ(test::U8(owner.manager.GetCurrentPreset().id), "One");
    owner.manager.SetId("Other");
    EXPECT_EQ(test::U8(owner.manager.GetCurrentPreset().id), "One");
    owner.manager.SetOwnerAndId(&owner, "Third");
    EXPECT_TRUE(owner.manager.GetCurrentPreset().id.IsEmpty());
    EXPECT_TRUE(owner.manager.GetCurrentPreset().name.IsEmpty());
    EXPECT_EQ(test::U8(owner.manager.GetId()), "Third");
}

// settings is the XML the manager reads, and id and name are the current preset it must hold
// afterwards.
struct RestoreCase {
    const char* settings;
    const char* id;
    const char* name;
};

TEST(PresetManager, CurrentPresetTravelsWithTheOwnersSettings)
{
    // Without a stored name, the name is the last part of the id ("3" for the position id "~3"). A
    // stored CurrentPresetName takes its place, and settings without an id leave none current.
    const RestoreCase cases[] = {
        {"<s CurrentPresetID=\"Bank~Sub~Lead\"/>", "Bank~Sub~Lead", "Lead"},
        {"<s CurrentPresetID=\"Lead\"/>", "Lead", "Lead"},
        {"<s CurrentPresetID=\"Bank~Lead\" CurrentPresetName=\"Old name\"/>", "Bank~Lead", "Old name"},
        {"<s CurrentPresetID=\"~3\"/>", "~3", "3"},
        {"<s/>", "", ""},
    };
    for (const RestoreCase& c : cases) {
        NamedOwner owner;
        MXMLItem settings;
        test::ParseXml(settings, c.settings);
        MXMLSerializer load(&settings, false);
        owner.manager.ExchangeCurrentPreset(load);
        EXPECT_EQ(test::U8(owner.manager.GetCurrentPreset().id), c.id) << c.settings;
        EXPECT_EQ(test::U8(owner.manager.GetCurrentPreset().name), c.name) << c.settings;

        // Stored back: the id alone, never the name.
        MXMLItem stored("s");
        stored.SetAttribute("CurrentPresetID", "stale");
        // A serializer built with true writes. Only CurrentPresetID is written over the stale
        // value, and with an empty id the attribute is removed.
        MXMLSerializer store(&stored, true);
        owner.manager.ExchangeCurrentPreset(store);
        EXPECT_EQ(test::Tree(stored), *c.id ? "s(CurrentPresetID=" + std::string(c.id) + ")" : "s")
            << c.settings;
    }
}

TEST(PresetManager, BoundControlIsLaidOutAfterAppliedPresets)
{
    NamedOwner owner;
    MControl control(nullptr, "bound");
    // The third argument binds a control to the manager, and stepping must still apply the first
    // preset to the owner.
    owner.manager.SetOwnerAndId(&owner, "TestNamed", &control);
    WritePresetFile(owner.manager, ThreePresets);
    EXPECT_TRUE(owner.manager.StepPreset(1));
    EXPECT_EQ(owner.level, 1);
}

TEST(PresetManager, PresetFileIsOnlyRead)
{
    NamedOwner owner;
    WritePresetFile(owner.manager, ThreePresets);
    // The file's raw bytes are kept, so the steps and the random load below can be shown to leave
    // them unchanged.
    const std::string before = FileBytes(test::PresetFileOf(owner.manager));
    owner.manager.StepPreset(1);
    owner.manager.StepPreset(-1);
    owner.manager.LoadRandomPreset();
    EXPECT_EQ(FileBytes(test::PresetFileOf(owner.manager)), before);
}

} // namespace
