/*
 * Checks MergePresets and RenumberExchangeIndex on XML preset trees. Each merge case loads or
 * parses a target and a source tree, then merges the source into the target with an exchange index
 * and a replace flag. It then compares the returned count and the target's canonical text against
 * an expected tree. Fixture files cover name matching that ignores case and accents. Inline
 * documents cover duplicate names, nameless elements that throw part-way, renumbering of exchange
 * indexes, and trees nested to the parser's depth bound that must still reload once saved.
 */
#include "foundation/xml/MXMLParser.h"
#include "presets/files/MPresetManagerBase.h"
#include "presets/files/MPresetMerge.h"
#include "tests/presets/files/PresetTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using test::Canonical;
using test::MessageOf;

// The case-insensitive hash cut to its low three bits (0 to 7), so two names can be shown to share
// or not share a bucket.
uint32_t Bucket(const char* utf8) { return MString::FromUTF8(utf8).GetHashNoCase() & 7; }

TEST(PresetMerge, FixtureNamesDifferingInAccentsFallWhereTheTableNeeds)
{
    // The index hashes accents but compares without them: "Café" shares the
    // bucket of "Cafe" and matches it, "Étude" lands elsewhere and does not.
    EXPECT_TRUE(MString::FromUTF8("Café") == "Cafe");
    EXPECT_TRUE(MString::FromUTF8("Étude") == "Etude");
    // "Café" and "Cafe" compare equal and have equal low bits. The next line shows "Étude" and
    // "Etude" compare equal yet differ in these bits, so an equal comparison does not imply an
    // equal bucket.
    EXPECT_EQ(Bucket("Café"), Bucket("Cafe"));
    EXPECT_NE(Bucket("Étude"), Bucket("Etude"));
}

TEST(PresetMerge, TableOfFixtureMerges)
{
    // exchangeIndex is stamped on each preset written into the target, replace decides whether a
    // matching target preset is overwritten, count is what MergePresets returns, and expected
    // names the fixture the merged target must equal.
    struct Case {
        const char* what;
        const char* target;
        const char* source;
        int32_t exchangeIndex;
        bool replace;
        int32_t count;
        const char* expected;
    };
    // merge_source.xml holds: a case-only match ("PAD"), an accent-only pair
    // in one bucket ("Café") and one across buckets ("Étude"), two new presets
    // of one name, a folder present in the target ("bass", written in lower
    // case, with a sub-folder) and a missing folder with a sub-folder.
    const std::vector<Case> cases = {
        {"keep existing", "merge_target.xml", "merge_source.xml", 7, false, 6, "merged_keep.xml"},
        {"replace existing", "merge_target.xml", "merge_source.xml", 0, true, 10, "merged_replace.xml"},
        {"own copy, keep", "merge_target.xml", "merge_target.xml", 5, false, 0, "merge_target.xml"},
        {"own copy, replace", "merge_target.xml", "merge_target.xml", 5, true, 7, "target_all_indexed.xml"},
    };
    // Every case loads fresh trees, so no merge sees what an earlier case left in the target.
    for (const Case& c : cases) {
        MXMLItem target, source, expected;
        test::LoadPresetFixture(target, c.target);
        test::LoadPresetFixture(source, c.source);
        test::LoadPresetFixture(expected, c.expected);
        // Merging the target into itself while keeping existing presets writes nothing (count 0,
        // target unchanged). With replace, the same merge returns 7 and stamps index 5 on every
        // preset, giving target_all_indexed.xml.
        EXPECT_EQ(MergePresets(target, source, c.exchangeIndex, c.replace), c.count) << c.what;
        EXPECT_EQ(Canonical(target), Canonical(expected)) << c.what;
    }
}

TEST(PresetMerge, SeveralTargetPresetsOfOneNameMatchTheFirst)
{
    MXMLItem target, source;
    test::ParseXml(target,
                   "<p><preset name=\"a\" n=\"1\"/><preset name=\"A\" n=\"2\"/><preset name=\"a\" n=\"3\"/>"
                   "<Directory Name=\"f\" n=\"1\"/><Directory Name=\"F\" n=\"2\"/></p>");
    test::ParseXml(
        source, "<p><preset name=\"a\" n=\"9\"/><Directory Name=\"f\"><preset name=\"x\"/></Directory></p>");
    // Only the first target preset matching "a" (n=1) is overwritten, by the source's n=9, while
    // "A" and the later "a" stay. The source folder "f" merges into the first folder "f", where
    // the new "x" is added. Count 2 is the one replaced preset plus the one added.
    EXPECT_EQ(MergePresets(target, source, 4, true), 2);
    EXPECT_EQ(test::Tree(target),
              "p{preset(ExchangeIndex=4 n=9 name=a) preset(n=2 name=A) preset(n=3 name=a) "
              "Directory(n=1 Name=f){preset(ExchangeIndex=4 name=x)} Directory(n=2 Name=F)}");
}

TEST(PresetMerge, MissingNameStopsTheMerge)
{
    struct Case {
        const char* what;
        const char* target;
        const char* source;
        const char* message;
        const char* targetAfter; // what was merged before the failure stays
    };
    // The expected trees show the order of work. A nameless target preset stops the merge before
    // anything is added. In the source, "a" is added before the nameless preset throws, and "b" is
    // never reached. With a nameless target folder, the preset "a" is already appended when the
    // folder's missing Name is hit.
    const std::vector<Case> cases = {
        {"target preset", "<p><preset/></p>", "<p><preset name=\"a\"/></p>",
         "Could not find required attribute (name).", "p{preset}"},
        {"source preset", "<p/>", "<p><preset name=\"a\"/><preset info=\"x\"/><preset name=\"b\"/></p>",
         "Could not find required attribute (name).", "p{preset(ExchangeIndex=0 name=a)}"},
        {"target folder", "<p><Directory/></p>", "<p><preset name=\"a\"/></p>",
         "Could not find required attribute (Name).", "p{Directory preset(ExchangeIndex=0 name=a)}"},
        {"source folder", "<p/>", "<p><Directory Name=\"d\"/><Directory/></p>",
         "Could not find required attribute (Name).", "p{Directory(Name=d)}"},
    };
    for (const Case& c : cases) {
        MXMLItem target, source;
        test::ParseXml(target, c.target);
        test::ParseXml(source, c.source);
        // The captured message must name the missing attribute, "name" for presets and "Name" for
        // folders, and the partly merged target is compared afterwards.
        EXPECT_EQ(MessageOf([&] { MergePresets(target, source, 0, false); }), c.message) << c.what;
        EXPECT_EQ(test::Tree(target), c.targetAfter) << c.what;
    }
}

TEST(PresetMerge, RenumberSetsMissingIndexesOrAll)
{
    const char* text = "<p><preset name=\"a\" ExchangeIndex=\"1\"/><preset name=\"b\"/><Other/>"
                       "<Directory Name=\"d\"><preset name=\"c\"/><Directory Name=\"e\">"
                       "<preset name=\"f\" ExchangeIndex=\"2\"/></Directory></Directory></p>";
    MXMLItem tree;
    test::ParseXml(tree, text);
    // Only "b" and "c" lack an ExchangeIndex, so 2 are set to "9". "a" and "f" keep theirs, the
    // non-preset "Other" is left alone, and nested folders are searched too.
    EXPECT_EQ(RenumberExchangeIndex(tree, false, "9"), 2);
    EXPECT_EQ(test::Tree(tree),
              "p{preset(ExchangeIndex=1 name=a) preset(ExchangeIndex=9 name=b) Other "
              "Directory(Name=d){preset(ExchangeIndex=9 name=c) "
              "Directory(Name=e){preset(ExchangeIndex=2 name=f)}}}");
    // With the overwrite flag, all four presets a, b, c and f get "3", so the count is 4.
    EXPECT_EQ(RenumberExchangeIndex(tree, true, "3"), 4);
    EXPECT_EQ(test::U8(tree.GetChild(0)->GetAttribute("ExchangeIndex")), "3");
}

TEST(PresetMerge, TreesAtTheNestingBoundMergeToTreesThatStillLoad)
{
    // Folders as deep as a loaded document may be, in both trees; the source
    // has one more preset at the bottom and a new folder half-way down.
    const auto nested = [](int32_t depth, const std::string& bottom, const std::string& middle) {
        // Wraps the bottom text in depth - 1 nested "d" folders inside "p", and inserts the middle
        // text right after the opening tag at level depth / 2.
        std::string text = "<p>";
        for (int32_t level = 1; level < depth; ++level)
            text += "<Directory Name=\"d\">" + (level == depth / 2 ? middle : "");
        text += bottom;
        for (int32_t level = 1; level < depth; ++level)
            text += "</Directory>";
        return text + "</p>";
    };
    // The root p, the depth - 1 folders and the bottom preset together make depth + 1 = MaxDepth
    // levels of elements, so both trees sit at the bound a loaded document may reach.
    const int32_t depth = MLibraryInternals::MXMLParser::MaxDepth - 1;
    MXMLItem target, source;
    test::ParseXml(target, nested(depth, "<preset name=\"a\"/>", "").c_str());
    test::ParseXml(
        source,
        nested(depth, "<preset name=\"a\"/><preset name=\"b\"/>",
               "<Directory Name=\"n\"><Directory Name=\"m\"><preset name=\"c\"/></Directory></Directory>")
            .c_str());
    // Keeping existing presets, the count 2 is the two source presets the target lacks: "b" at the
    // bottom and "c" in the new folder half-way down.
    EXPECT_EQ(MergePresets(target, source, 1, false), 2);
    MMemoryStream saved;
    target.SaveToStream(saved, true, "utf-8");
    // The stream must be rewound to its start before it is read back.
    saved.Seek(0, MSeekBegin);
    MXMLItem reloaded;
    // An empty message means the reload threw nothing. The equal canonical text then shows the
    // merge put nothing beyond the depth a load accepts.
    EXPECT_EQ(MessageOf([&] { reloaded.LoadFromStream(saved); }), "");
    EXPECT_EQ(Canonical(reloaded), Canonical(target));
}

} // namespace
