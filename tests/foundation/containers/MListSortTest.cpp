/*
 * Checks MListSort, MList::Sort and MListBubbleSort on lists of tagged keys and on plain ints.
 * SortedTags loads keys into an MList and tags each element with a letter for its input position,
 * starting with 'a' for index 0. It sorts the whole range with CompareKeys and returns the tags in
 * their new order, so a test can pin exactly where equal keys land. The other tests compare
 * results with std::sort, or check that a sort limited to a sub-range leaves the elements outside
 * it in place.
 */
#include "foundation/containers/MList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// A key with a tag that shows where equal keys end up.
struct Tagged {
    int key;
    char tag;
};

// Returns -1, 0 or 1 from two comparisons instead of a.key - b.key, so the sign stays right even
// where the difference would overflow int.
int CompareKeys(const Tagged& a, const Tagged& b) { return (a.key > b.key) - (a.key < b.key); }

// For keys {1, 1, 0}, 'a' and 'b' carry key 1 and 'c' carries key 0; a result of "cba" then shows
// that the two equal keys changed their relative order.
std::string SortedTags(const std::vector<int>& keys)
{
    MList<Tagged> list;
    for (size_t i = 0; i < keys.size(); ++i)
        list.Add(Tagged {keys[i], char('a' + i)});
    // The range is inclusive at both ends, so the last index passed is count - 1.
    MListSort(list, 0, list.GetCount() - 1, CompareKeys);
    std::string tags;
    for (int i = 0; i < list.GetCount(); ++i) {
        tags += list.GetItem(i).tag;
        // Each adjacent pair is checked from the second element on, so a wrong key order is
        // reported apart from a wrong tag order.
        if (i > 0) {
            EXPECT_LE(list.GetItem(i - 1).key, list.GetItem(i).key) << "keys out of order at " << i;
        }
    }
    return tags;
}

} // namespace

TEST(MListSort, EqualKeysEndUpInTheOrderTheStepsDefine)
{
    struct Case {
        std::vector<int> keys;
        const char* tags;
    };
    // The expected strings record what the algorithm's steps produce, not an input-preserving
    // order: {2, 2, 2} gives "bca", so callers must not treat MListSort as stable.
    const Case cases[] = {
        // Short sort: the first of the greatest goes to the end.
        {{1, 1, 0}, "cba"},
        {{2, 2, 2}, "bca"},
        // Partition around the median of three; the run equal to the pivot stays between the parts.
        {{2, 1, 2, 1, 2, 1, 2, 1}, "hbfdcgae"},
        {{3, 1, 2, 1, 3, 1, 2, 3, 1, 2}, "bfdijcgeha"},
        {{5, 5, 5, 5, 5, 5, 5, 5, 5}, "abcdefghi"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SortedTags(c.keys), c.tags);
}

TEST(MListSort, SortsLikeAnyCorrectSortForDistinctKeys)
{
    // A fixed seed makes every shuffle the same from run to run, so a failure reproduces.
    std::mt19937 random(12345);
    // 7 takes only the short sort; 2000 and 5000 go through the work list.
    for (int n : {0, 1, 2, 7, 8, 9, 100, 1023, 1025, 2000, 5000}) {
        std::vector<int> keys(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            keys[size_t(i)] = i * 3 - n;
        std::shuffle(keys.begin(), keys.end(), random);
        MList<int> list;
        for (int k : keys)
            list.Add(k);
        // Sort takes the same kind of three-way comparator as CompareKeys: negative, zero or
        // positive.
        list.Sort([](int a, int b) { return (a > b) - (a < b); });
        std::sort(keys.begin(), keys.end());
        ASSERT_EQ(list.GetCount(), n);
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(list.GetItem(i), keys[size_t(i)]) << "n = " << n << ", index " << i;
    }
}

TEST(MListSort, ManyDuplicatesAndPresortedInputs)
{
    std::mt19937 random(99);
    std::vector<std::vector<int>> inputs;
    std::vector<int> few(20000);
    for (int& k : few)
        k = int(random() % 5);
    inputs.push_back(few);
    std::vector<int> ascending(10000), descending(10000), constant(10000, 4);
    for (int i = 0; i < 10000; ++i) {
        ascending[size_t(i)] = i;
        descending[size_t(i)] = 10000 - i;
    }
    inputs.push_back(ascending);
    inputs.push_back(descending);
    inputs.push_back(constant);
    for (const std::vector<int>& keys : inputs) {
        MList<int> list;
        for (int k : keys)
            list.Add(k);
        list.Sort([](int a, int b) { return (a > b) - (a < b); });
        // keys is const and is also the input, so the expected order is sorted in a copy.
        std::vector<int> expected = keys;
        std::sort(expected.begin(), expected.end());
        for (int i = 0; i < list.GetCount(); ++i)
            ASSERT_EQ(list.GetItem(i), expected[size_t(i)]) << "index " << i;
    }
}

TEST(MListSort, SubRangeLeavesTheRestAlone)
{
    MList<int> list;
    for (int k : {9, 8, 7, 6, 5, 4, 3, 2, 1, 0})
        list.Add(k);
    // Sorts indices 2 to 6 inclusive: the original 7, 6, 5, 4, 3 become 3, 4, 5, 6, 7, and both
    // ends stay reversed.
    MListSort(list, 2, 6, [](int a, int b) { return a - b; });
    const int expected[] = {9, 8, 3, 4, 5, 6, 7, 2, 1, 0};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(list.GetItem(i), expected[i]) << i;
    // After clamping, both ends reach past the list, so the result must equal a full sort of all
    // ten elements.
    MListSort(list, -4, 40, [](int a, int b) { return a - b; });
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(list.GetItem(i), i) << "a range beyond the list is clamped";
}

TEST(MListBubbleSort, StableForEqualKeys)
{
    struct Case {
        std::vector<int> keys;
        const char* tags;
    };
    // Unlike MListSort, equal keys keep their input order here: in {2, 1, 2, 1, 2, 1} the ones
    // 'b', 'd', 'f' come first in that order, followed by 'a', 'c', 'e'.
    const Case cases[] = {{{}, ""},
                          {{1}, "a"},
                          {{2, 1, 2, 1, 2, 1}, "bdface"},
                          {{3, 3, 1, 1, 2, 2}, "cdefab"},
                          {{1, 2, 3}, "abc"}};
    for (const Case& c : cases) {
        MList<Tagged> list;
        for (size_t i = 0; i < c.keys.size(); ++i)
            list.Add(Tagged {c.keys[i], char('a' + i)});
        MListBubbleSort(list, CompareKeys);
        std::string tags;
        for (int i = 0; i < list.GetCount(); ++i)
            tags += list.GetItem(i).tag;
        EXPECT_EQ(tags, c.tags);
    }
}
