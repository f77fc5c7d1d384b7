/*
 * Tests for MFileFilter and its Entry: which paths an entry's extension list accepts, how
 * FindEntry picks among entries in the order they were added, and what the extension counts and
 * first-extension lookups report. The cases show that an entry with an empty extension list
 * accepts any path, that an empty filter accepts none, and that letter case never matters when
 * comparing extensions.
 */
#include "foundation/system/MFileFilter.h"

#include <gtest/gtest.h>

TEST(MFileFilter, MatchesTable)
{
    MFileFilter fonts;
    fonts.Add("Fonts", "ttf;otf");
    MFileFilter everything;
    everything.Add("All files", "");
    MFileFilter none;
    // Each case pairs a filter with a path, and the expected result depends only on the text after
    // the last dot of the final path component.
    const struct {
        const MFileFilter* filter;
        const char* path;
        bool matches;
    } cases[] = {
        {&fonts, "a.ttf", true},
        {&fonts, "/x/b.otf", true},
        {&fonts, "a.TTF", true}, // case does not matter
        {&fonts, "c.fnt", false},
        {&fonts, "ttf", false}, // no extension at all
        {&fonts, "dir.ttf/file", false}, // the dot of a directory is no extension
        {&fonts, "a.ttf.bak", false},
        {&everything, "a.xyz", true},
        {&everything, "no-extension", true},
        {&everything, "", true},
        {&none, "a.ttf", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.filter->Matches(c.path), c.matches) << c.path;
}

TEST(MFileFilter, FindEntryReturnsTheFirstMatchingEntryInListOrder)
{
    MFileFilter filter;
    filter.Add("Images", "png;jpg;tga");
    filter.Add("Everything", "");
    filter.Add("Pictures", "png");
    // "PNG" fits both Images and Pictures, and Images wins because it was added first; "txt" fits
    // only Everything, the catch-all added between them.
    ASSERT_NE(filter.FindEntry("PNG"), nullptr);
    EXPECT_EQ(filter.FindEntry("PNG")->GetDescription().ToUTF8(), "Images");
    EXPECT_EQ(filter.FindEntry("txt")->GetDescription().ToUTF8(), "Everything");
}

TEST(MFileFilter, CountsAndFirstExtensions)
{
    MFileFilter empty;
    EXPECT_EQ(empty.GetExtensionCount(), 0);
    EXPECT_EQ(empty.GetFirstExtension().ToUTF8(), "");

    MFileFilter filter;
    filter.Add("All", "");
    filter.Add("Fonts", "ttf;;otf"); // the empty part between the separators is dropped
    filter.AddEntry(new MFileFilter::Entry("Presets", ";mpresets;"));
    // "All" adds no extensions, "ttf;;otf" adds two and ";mpresets;" adds one, so the total is 3.
    EXPECT_EQ(filter.GetExtensionCount(), 3);
    EXPECT_EQ(filter.GetFirstExtension().ToUTF8(), "otf")
        << "first in sorted order of the first entry with any";

    // "otf" is asked for here, yet the catch-all "All" comes back because it was added before
    // "Fonts".
    const MFileFilter::Entry* first = filter.FindEntry("otf");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetDescription().ToUTF8(), "All") << "an entry without extensions matches first";
    const MFileFilter::Entry entry("Fonts", "ttf;;otf");
    EXPECT_EQ(entry.GetExtensionCount(), 2);
    EXPECT_EQ(entry.GetFirstExtension().ToUTF8(), "otf");
    EXPECT_EQ(MFileFilter::Entry("All", "").GetFirstExtension().ToUTF8(), "");
}

TEST(MFileFilter, BinarySearchFindsEveryExtensionOfALongList)
{
    // Fifteen unsorted extensions in mixed case: each must be found whatever its case, while the
    // empty string, prefixes and longer variants of listed extensions must not be.
    const MFileFilter::Entry entry("Many", "zz;b;Y;a;m;Q;c;x;k;d;p;E;f;w;g");
    for (const char* e : {"zz", "b", "y", "A", "M", "q", "c", "X", "k", "d", "P", "e", "F", "w", "G"})
        EXPECT_TRUE(entry.Matches(e)) << e;
    for (const char* e : {"", "z", "h", "zzz", "aa"})
        EXPECT_FALSE(entry.Matches(e)) << e;
}
