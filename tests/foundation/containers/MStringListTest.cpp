/*
 * Tests MStringList together with the MString calls that produce or consume it: Split by a
 * character or by a predicate, Join, Sort, InsertSorted and ReplaceList. Strings and ListOf
 * convert between an MStringList and plain UTF-8 strings, so that expectations can be written as
 * literals.
 */
#include "foundation/containers/MStringList.h"
#include "foundation/core/MException.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Strings(const MStringList& list)
{
    std::vector<std::string> out;
    for (int i = 0; i < list.GetCount(); ++i)
        out.push_back(list.GetItem(i).ToUTF8());
    return out;
}

MStringList ListOf(std::initializer_list<const char*> items)
{
    MStringList list;
    for (const char* s : items)
        list.Add(MString::FromUTF8(s));
    return list;
}

} // namespace

TEST(MStringList, SplitDropsEmptyRuns)
{
    struct Case {
        const char* text;
        char16_t separator;
        std::vector<std::string> parts;
    };
    // Empty pieces are dropped, so leading, trailing and doubled separators leave no empty
    // strings, and a text made only of separators gives an empty list.
    const Case cases[] = {
        {",a,,b,", u',', {"a", "b"}},
        {"", u',', {}},
        {",,,", u',', {}},
        {"abc", u',', {"abc"}},
        {"/usr/local//lib/", u'/', {"usr", "local", "lib"}},
        {"a;b", u',', {"a;b"}},
        {"x", u'x', {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Strings(MString::FromUTF8(c.text).Split(MChar(c.separator))), c.parts) << c.text;
}

TEST(MStringList, SplitWithACharacterTest)
{
    const MString text = MString::FromUTF8("  one\ttwo \n three ");
    // The predicate marks separator characters; a run of them counts as a single break.
    const MStringList words = text.Split([](MChar c) { return c.IsWhiteSpace(); });
    EXPECT_EQ(Strings(words), (std::vector<std::string> {"one", "two", "three"}));
    // Using !IsDigit as the separator keeps only the runs of digits.
    const MStringList digits = MString("a1b22c").Split([](MChar c) { return !c.IsDigit(); });
    EXPECT_EQ(Strings(digits), (std::vector<std::string> {"1", "22"}));
}

TEST(MStringList, JoinPutsTheSeparatorBetweenElements)
{
    struct Case {
        MStringList list;
        const char* separator;
        const char* joined;
    };
    // No separator goes before the first element or after the last, but an empty element still
    // gets one on each side: {"", "x", ""} joined with "/" gives "/x/".
    const Case cases[] = {
        {ListOf({}), ", ", ""},
        {ListOf({"alone"}), ", ", "alone"},
        {ListOf({"a", "b", "c"}), ", ", "a, b, c"},
        {ListOf({"", "x", ""}), "/", "/x/"},
        {ListOf({"a", "b"}), "", "ab"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.list.Join(MString::FromUTF8(c.separator)).ToUTF8(), c.joined) << c.joined;
    const MString path = MString::FromUTF8("/usr/local/lib");
    // Split drops the empty piece before the leading '/', so joining the parts back loses that
    // slash.
    EXPECT_EQ(path.Split(MChar(u'/')).Join(MString("/")).ToUTF8(), "usr/local/lib");
}

TEST(MStringList, SortComparesAsStringsDo)
{
    struct Case {
        MStringList list;
        std::vector<std::string> sorted;
    };
    // The orders show that comparison goes character by character, not by number ("x10" before
    // "x9"), and that a prefix sorts before longer strings.
    const Case cases[] = {
        {ListOf({"pear", "Apple", "banana", "apple2"}), {"Apple", "apple2", "banana", "pear"}},
        {ListOf({"b", "a"}), {"a", "b"}},
        {ListOf({}), {}},
        {ListOf({"x10", "x9", "x1"}), {"x1", "x10", "x9"}},
        {ListOf({"ab", "a", "abc", "", "b"}), {"", "a", "ab", "abc", "b"}},
        {ListOf({"\xC3\xA9t\xC3\xA9", "ete", "ez", "ea"}), {"ea", "\xC3\xA9t\xC3\xA9", "ete", "ez"}},
    };
    // Taken by value because Sort changes the list and cases is const.
    for (Case c : cases) {
        c.list.Sort();
        std::vector<std::string> got = Strings(c.list);
        if (got.size() == 4 && c.sorted[1] == "\xC3\xA9t\xC3\xA9") {
            // "été" and "ete" compare equal (accents fold); either may come first.
            EXPECT_EQ(got[0], "ea");
            EXPECT_EQ(got[3], "ez");
            continue;
        }
        EXPECT_EQ(got, c.sorted);
    }
}

TEST(MStringList, SortOfManyStrings)
{
    MStringList list;
    // Every number is padded to five characters, so string order can match numeric order, which
    // the check after Sort relies on.
    for (int i = 2999; i >= 0; --i)
        list.Add(MString::FromIntPadded(i, 5));
    list.Sort();
    for (int i = 0; i < 3000; ++i)
        ASSERT_EQ(list.GetItem(i).ToInt(), i);
    list.Clear();
    // Clear releases the array as well as the elements.
    EXPECT_EQ(list.GetCapacity(), 0);
}

TEST(MStringList, ReplaceListRepeatsPassesUntilNothingChanges)
{
    struct Case {
        const char* text;
        MStringList substrings, replacements;
        const char* result;
        int count;
    };
    // Passes repeat until one changes nothing, and the count totals every replacement. Second
    // case: pass one gives "{b}x" then "{a}x", pass two "{a}1" then "x1", pass three "11", five in
    // all. "ABab" shows that matching ignores case.
    const Case cases[] = {
        {"{a}", ListOf({"{a}", "x"}), ListOf({"x", "y"}), "y", 2},
        {"{b}{a}", ListOf({"x", "{a}", "{b}"}), ListOf({"1", "x", "{a}"}), "11", 5},
        {"nothing", ListOf({"q"}), ListOf({"r"}), "nothing", 0},
        {"ABab", ListOf({"ab"}), ListOf({"-"}), "--", 2},
        {"text", ListOf({}), ListOf({}), "text", 0},
    };
    for (const Case& c : cases) {
        MString s = MString::FromUTF8(c.text);
        EXPECT_EQ(s.ReplaceList(c.substrings, c.replacements), c.count) << c.text;
        EXPECT_EQ(s.ToUTF8(), c.result) << c.text;
    }
}

TEST(MStringList, ReplaceListRefusesPairsThatWouldNeverEnd)
{
    MString s = MString::FromUTF8("a");
    // Both refusals happen before any change, as the final check on s confirms.
    EXPECT_THROW(s.ReplaceList(ListOf({"a"}), ListOf({"bab"})), MException)
        << "a replacement holding its own substring";
    EXPECT_THROW(s.ReplaceList(ListOf({"a", "b"}), ListOf({"c"})), MException) << "a missing replacement";
    EXPECT_EQ(s.ToUTF8(), "a");
}

TEST(MStringList, InsertSortedGoesBeforeTheFirstGreaterOrEqual)
{
    struct Case {
        const char* text;
        int32_t index;
        const char* order;
    };
    // The list starts as b, d, f. "d" and "D" both go to index 1, ahead of the existing "d", and
    // "D" lands after "b", so upper case does not sort ahead of every lower-case string.
    const Case cases[] = {
        {"a", 0, "a,b,d,f"}, {"c", 1, "b,c,d,f"}, {"d", 1, "b,d,d,f"}, {"D", 1, "b,D,d,f"}, {"z", 3, "b,d,f,z"},
    };
    for (const Case& c : cases) {
        MStringList list;
        for (const char* text : {"b", "d", "f"})
            list.Add(MString(text));
        EXPECT_EQ(list.InsertSorted(MString(c.text)), c.index) << c.text;
        EXPECT_EQ(list.Join(MString(",")).ToUTF8(), c.order) << c.text;
    }
    MStringList empty;
    // An empty list puts the first string at 0.
    EXPECT_EQ(empty.InsertSorted(MString("x")), 0);
}
