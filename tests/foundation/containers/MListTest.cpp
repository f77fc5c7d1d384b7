/*
 * Exercises MList as a container of values and, with MListOwnsItems, as the owner of heap items.
 * The capacity tests pin the rule followed by Add and RemoveAt: capacity is the smallest power of
 * two at or above the count, and a count of zero frees the array. The OwningList fixture creates
 * Item objects that log their ids into a multiset when they are destroyed, so each test can see
 * which items were deleted and how many times. ExpectIndexError requires every failed index check
 * to throw the same MException; the tests then confirm that the list did not change.
 */
#include "foundation/containers/MList.h"
#include "foundation/core/MException.h"
#include "foundation/core/MPoint.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// An owned item that records its deletion; deleting one twice fails the test.
class Item : public MObject {
public:
    // Holds a reference to the test's multiset, so that multiset must outlive every Item that logs
    // into it.
    Item(int id, std::multiset<int>& deleted) : id_(id), deleted_(deleted) {}
    // A copy carries the same id, so in the copy tests an id logged twice means both an original
    // and its copy were destroyed.
    Item(const Item& other) = default;
    // Each destruction adds the id once; a double delete shows up as a repeated id.
    ~Item() override { deleted_.insert(id_); }
    int id() const { return id_; }
    // Lets a test rename a copy, so that its deletion can be told apart from the original's.
    void SetId(int id) { id_ = id; }

private:
    int id_;
    std::multiset<int>& deleted_;
};

class OwningList : public ::testing::Test {
protected:
    // The list takes ownership of an item once the item is added; a test must not delete it
    // itself.
    Item* Make(int id) { return new Item(id, deleted); }
    void Fill(int n)
    {
        for (int i = 0; i < n; ++i)
            list.Add(Make(i));
    }
    std::vector<int> Ids() const
    {
        std::vector<int> ids;
        for (int i = 0; i < list.GetCount(); ++i)
            ids.push_back(list.GetItem(i)->id());
        return ids;
    }

    std::multiset<int> deleted; // declared first: items record into it while the list dies
    MList<Item, MListOwnsItems> list;
};

// Runs the action and requires an MException; a normal return is recorded as a failure. The
// message, the general error code and the empty title are all checked, so a throw from any other
// site shows up.
void ExpectIndexError(const std::function<void()>& action, const char* what)
{
    try {
        action();
        ADD_FAILURE() << what << " did not throw";
    } catch (const MException& e) {
        EXPECT_EQ(e.GetMessage(), MString("Index out of range.")) << what;
        EXPECT_EQ(e.GetCode(), uint32_t(MErrorGeneral)) << what;
        EXPECT_TRUE(e.GetTitle().IsEmpty()) << what;
    }
}

} // namespace

TEST(MList, CapacityFollowsThePowerOfTwoRule)
{
    MList<int> list;
    EXPECT_EQ(list.GetCapacity(), 0);
    // GetAt(0) returns a raw pointer into the array; it is null while no array exists.
    EXPECT_EQ(list.GetAt(0), nullptr) << "an empty list holds no array";
    // Each pair is a count of Adds and the capacity expected afterwards; the fifth Add, for
    // example, moves the capacity from 4 to 8.
    const std::pair<int, int> growth[] = {{1, 1}, {2, 2}, {3, 4}, {4, 4}, {5, 8}, {8, 8}, {9, 16}, {17, 32}};
    int added = 0;
    for (auto [count, capacity] : growth) {
        while (added < count)
            list.Add(added++);
        EXPECT_EQ(list.GetCapacity(), capacity) << "after " << count << " additions";
    }
    // Shrinking waits until the count reaches the smaller power of two: 9 elements still keep 16,
    // and 8 elements drop the capacity to 8.
    const std::pair<int, int> shrink[] = {{16, 16}, {9, 16}, {8, 8}, {5, 8}, {3, 4}, {2, 2}, {1, 1}, {0, 0}};
    for (auto [count, capacity] : shrink) {
        while (list.GetCount() > count)
            list.RemoveAt(list.GetCount() - 1);
        EXPECT_EQ(list.GetCapacity(), capacity) << "after removing down to " << count;
    }
    EXPECT_EQ(list.GetAt(0), nullptr) << "removing the last element frees the array";
}

TEST(MList, ExplicitCapacityOperations)
{
    MList<int> list;
    for (int i = 0; i < 5; ++i)
        list.Add(i);
    // ReduceCapacity sets an exact capacity that need not be a power of two, here 6 for 5
    // elements.
    list.ReduceCapacity(6);
    EXPECT_EQ(list.GetCapacity(), 6);
    list.ReduceCapacity(2);
    EXPECT_EQ(list.GetCapacity(), 5) << "never below the count";
    // EnsureCapacity raises the capacity of 5 to 8, the rule's value for a count of 5.
    list.EnsureCapacity();
    EXPECT_EQ(list.GetCapacity(), 8);
    list.ReduceCapacity(5);
    // FitCapacity after reducing to 5 also lands on 8, so fitting means the rule's value for the
    // count, not the count itself.
    list.FitCapacity();
    EXPECT_EQ(list.GetCapacity(), 8);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(list.GetItem(i), i);
}

TEST(MList, SetCountGrowsPastTheRuleAndFitsWhenItShrinks)
{
    MList<int> list;
    for (int i = 0; i < 5; ++i)
        list.Add(i);
    list.ReduceCapacity(6);
    // Growing reallocates only when the rule's value exceeds the capacity;
    // shrinking (negative counts give 0) fits the capacity to the rule.
    const std::pair<int, int> steps[] = {{6, 8}, {7, 8}, {8, 8}, {9, 16}, {12, 16}, {16, 16}, {5, 8},
                                         {3, 4}, {4, 4}, {2, 2}, {1, 1},  {-3, 0},  {3, 4},   {0, 0}};
    for (auto [count, capacity] : steps) {
        list.SetCount(count);
        EXPECT_EQ(list.GetCount(), std::max(count, 0)) << "SetCount(" << count << ")";
        EXPECT_EQ(list.GetCapacity(), capacity) << "SetCount(" << count << ")";
        // Element 0 is the one original value still present at the count-1 step, which comes
        // before any clear.
        if (count == 1) {
            EXPECT_EQ(list.GetItem(0), 0) << "the kept elements survive every reallocation";
        }
    }
    EXPECT_EQ(list.GetAt(0), nullptr) << "a count of 0 frees the array";
}

TEST(MList, InsertClampsItsIndex)
{
    MList<int> list;
    struct Case {
        int at, value, used;
    };
    // Each case is the index requested, the value, and the index Insert reports using. Trace: [1];
    // -5 clamps to 0, giving [0, 1]; 12 on two elements clamps to 2, giving [0, 1, 9]; then [0, 1,
    // 5, 9]; then [0, 3, 1, 5, 9].
    const Case cases[] = {{0, 1, 0}, {-5, 0, 0}, {12, 9, 2}, {2, 5, 2}, {1, 3, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(list.Insert(c.at, c.value), c.used) << "insert at " << c.at;
    const int expected[] = {0, 3, 1, 5, 9};
    ASSERT_EQ(list.GetCount(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(list.GetItem(i), expected[i]) << i;
    EXPECT_EQ(list.IndexOf(5), 3);
    EXPECT_EQ(list.IndexOf(7), -1);
    EXPECT_EQ(MList<int>().IndexOf(0), -1);
    // Swapping the first and the last exchanges 0 and 9.
    list.Swap(0, 4);
    EXPECT_EQ(list.GetItem(0), 9);
    EXPECT_EQ(list.GetLastItem(), 0);
}

TEST(MList, MoveClampsBothIndicesAndShiftsTheElementsBetween)
{
    struct Case {
        int from, to;
        const char* order;
    };
    // Starting from "01234", moving 1 to 3 removes '1' and reinserts it at index 3, giving
    // "02314". Both indices clamp, so -4 to 9 moves the first character to the end and 7 to -1
    // moves the last to the front.
    const Case cases[] = {
        {1, 3, "02314"}, {3, 1, "03124"}, {2, 2, "01234"}, {-4, 9, "12340"}, {7, -1, "40123"},
    };
    for (const Case& c : cases) {
        MList<char> list;
        for (char ch : std::string("01234"))
            list.Add(ch);
        list.Move(c.from, c.to);
        // The elements are contiguous, so five chars read from GetAt(0) form the order string.
        EXPECT_EQ(std::string(list.GetAt(0), 5), c.order) << c.from << " to " << c.to;
    }
    MList<char> empty;
    empty.Move(0, 3);
    EXPECT_EQ(empty.GetCount(), 0);
}

TEST(MList, ValueListIndexErrorsChangeNothing)
{
    MList<MPoint> list;
    // RemoveFirst on an empty list reports the same index error as RemoveAt.
    ExpectIndexError([&] { list.RemoveFirst(); }, "RemoveFirst of an empty list");
    for (int i = 0; i < 3; ++i)
        list.Add(MPoint(i, -i));
    ExpectIndexError([&] { list.RemoveAt(3); }, "RemoveAt(count)");
    ExpectIndexError([&] { list.RemoveAt(-1); }, "RemoveAt(-1)");
    // The unchanged count confirms that the failed removals left the list intact.
    EXPECT_EQ(list.GetCount(), 3);
    list.RemoveFirst();
    EXPECT_EQ(list.GetItem(0), MPoint(1, -1));
    list.RemoveAt(0);
    EXPECT_EQ(list.GetItem(0), MPoint(2, -2));
    EXPECT_EQ(list.GetCount(), 1);
}

TEST(MList, AddingAnElementOfTheSameListSurvivesTheGrowth)
{
    MList<MString> list;
    list.Add(MString::FromUTF8("first"));
    list.Add(MString::FromUTF8("second"));
    list.Add(list.GetItem(0)); // the array moves while the element is copied
    // Three elements in a capacity of 4 means no growth here, but the shift moves the referenced
    // element from index 2 to 3, so its value has to be read before the shift.
    list.Insert(0, list.GetItem(2));
    EXPECT_EQ(list.GetCapacity(), 4);
    EXPECT_EQ(list.GetItem(0).ToUTF8(), "first");
    EXPECT_EQ(list.GetItem(3).ToUTF8(), "first");
}

TEST(MList, CopiesAndMoveAllOfValueLists)
{
    MList<MString> a;
    a.Add(MString("x"));
    a.Add(MString::FromUTF8("y"));
    MList<MString> b(a);
    b.GetItem(1).Append("z");
    EXPECT_EQ(a.GetItem(1).ToUTF8(), "y") << "copies detach on write";
    // Copy assignment replaces a's elements with copies of b's.
    a = b;
    EXPECT_EQ(a.GetItem(1).ToUTF8(), "yz");

    MList<MString> target;
    // After MoveAll the source holds nothing and owns no array: count and capacity are both 0.
    target.MoveAll(a);
    EXPECT_EQ(target.GetCount(), 2);
    EXPECT_EQ(a.GetCount(), 0);
    EXPECT_EQ(a.GetCapacity(), 0);
    // A non-empty target appends the moved elements after its own, so b's second string lands at
    // index 3.
    target.MoveAll(b);
    ASSERT_EQ(target.GetCount(), 4);
    EXPECT_EQ(target.GetItem(3).ToUTF8(), "yz");
    EXPECT_TRUE(b.IsEmpty());
    EXPECT_EQ(b.GetCapacity(), 0);
}

TEST(MList, BinarySearchFindsEveryElementAndNothingElse)
{
    for (int n = 0; n <= 9; ++n) {
        MList<int> list;
        for (int i = 0; i < n; ++i)
            list.Add(i * 10);
        // The element comes first and the key second; the values stay below 100, so the
        // subtraction cannot overflow.
        auto compare = [](int element, int key) { return element - key; };
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(list.BinarySearch(i * 10, compare), i) << "n = " << n;
        // The keys lie below, between and beyond the stored values; with n = 0 every search runs
        // on an empty list and must return -1.
        for (int key : {-10, 5, n * 10 - 5, n * 10})
            EXPECT_EQ(list.BinarySearch(key, compare), -1) << "n = " << n << ", key = " << key;
    }
}

TEST_F(OwningList, DeleteAtDeletesExactlyTheRemovedItem)
{
    Fill(5);
    list.DeleteAt(1);
    EXPECT_EQ(deleted, std::multiset<int> {1});
    EXPECT_EQ(Ids(), (std::vector<int> {0, 2, 3, 4}));
    // With four items left, the capacity drops from 8 to 4, following the same power-of-two rule
    // as value lists.
    EXPECT_EQ(list.GetCapacity(), 4);
    // DeleteItem finds the item by pointer, here id 4 at index 3, then removes and deletes it.
    list.DeleteItem(list.GetItem(3));
    EXPECT_EQ(deleted, (std::multiset<int> {1, 4}));
    EXPECT_EQ(list.GetCapacity(), 4);
    list.DeleteAll();
    EXPECT_EQ(deleted, (std::multiset<int> {0, 1, 2, 3, 4}));
    EXPECT_EQ(list.GetCapacity(), 0);
    EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(OwningList, IndexErrorsDeleteNothing)
{
    Fill(3);
    ExpectIndexError([&] { list.DeleteAt(3); }, "DeleteAt(count)");
    ExpectIndexError([&] { list.DeleteAt(-1); }, "DeleteAt(-1)");
    // A stack item that is not in the list; DeleteItem must throw and leave it alone, and the item
    // logs 99 only when the test ends.
    Item stranger(99, deleted);
    ExpectIndexError([&] { list.DeleteItem(&stranger); }, "DeleteItem of an item not in the list");
    EXPECT_TRUE(deleted.empty());
    EXPECT_EQ(Ids(), (std::vector<int> {0, 1, 2}));
}

TEST_F(OwningList, DestructorDeletesEveryItemOnce)
{
    {
        MList<Item, MListOwnsItems> scoped;
        for (int i = 0; i < 6; ++i)
            scoped.Add(Make(i));
        // Insert clamps -3 to 0 on an owning list too, so item 10 becomes the first item.
        scoped.Insert(-3, Make(10));
        EXPECT_EQ(scoped.GetItem(0)->id(), 10);
    }
    EXPECT_EQ(deleted, (std::multiset<int> {0, 1, 2, 3, 4, 5, 10}));
}

TEST_F(OwningList, CopiesOwnCopiesOfTheItems)
{
    Fill(3);
    {
        MList<Item, MListOwnsItems> copy(list);
        ASSERT_EQ(copy.GetCount(), 3);
        // Different pointers show that the copy owns new Item objects and does not share the
        // source's.
        EXPECT_NE(copy.GetItem(0), list.GetItem(0));
        copy.GetItem(0)->SetId(100);
        MList<Item, MListOwnsItems> assigned;
        assigned.Add(Make(50));
        assigned = list;
        EXPECT_EQ(deleted, std::multiset<int> {50}) << "assignment deletes the old items";
        assigned = assigned;
        EXPECT_EQ(assigned.GetCount(), 3) << "self-assignment keeps the items";
    }
    // Ids 1 and 2 come from both copy and assigned. Copy's first item was renamed to 100, and the
    // source is still alive, so id 0 comes only from assigned.
    EXPECT_EQ(deleted, (std::multiset<int> {0, 1, 1, 2, 2, 50, 100})) << "each copy deleted once";
    EXPECT_EQ(Ids(), (std::vector<int> {0, 1, 2})) << "the source is untouched";
}

TEST_F(OwningList, AFailedCopyDeletesTheCopiesItMade)
{
    // An item whose copy fails for one id.
    struct Fragile {
        Fragile(int id, std::multiset<int>& deleted) : id(id), deleted(deleted) {}
        // Copying id 2 throws, so copying a list of ids 0 to 3 fails on the third item, after
        // copies of 0 and 1 already exist.
        Fragile(const Fragile& other) : id(other.id), deleted(other.deleted)
        {
            if (id == 2)
                throw MException(MString("copy failed"), MErrorGeneral);
        }
        ~Fragile() { deleted.insert(id); }
        int id;
        std::multiset<int>& deleted;
    };
    MList<Fragile, MListOwnsItems> source;
    for (int id = 0; id < 4; ++id)
        source.Add(new Fragile(id, deleted));
    // The extra parentheses stop the comma from splitting the macro argument and make this a
    // temporary rather than a declaration of a variable named source.
    EXPECT_THROW((MList<Fragile, MListOwnsItems>(source)), MException);
    EXPECT_EQ(deleted, (std::multiset<int> {0, 1})) << "the copies of items 0 and 1 must not leak";
    MList<Fragile, MListOwnsItems> assigned;
    assigned.Add(new Fragile(7, deleted));
    EXPECT_THROW(assigned = source, MException);
    // The assignment also copies 0 and 1 before it fails, which adds a second deletion of each;
    // item 7 is not deleted.
    EXPECT_EQ(deleted, (std::multiset<int> {0, 0, 1, 1}));
    EXPECT_EQ(assigned.GetCount(), 1) << "a failed assignment keeps the old items";
    EXPECT_EQ(source.GetCount(), 4);
}

TEST_F(OwningList, MoveAllHandsItemsOverWithoutDeletingThem)
{
    Fill(2);
    MList<Item, MListOwnsItems> other;
    other.Add(Make(7));
    other.Add(Make(8));
    other.Add(Make(9));
    // The three items are appended after the two already present; ownership passes with the
    // pointers, so nothing is deleted.
    list.MoveAll(other);
    EXPECT_TRUE(deleted.empty());
    EXPECT_EQ(Ids(), (std::vector<int> {0, 1, 7, 8, 9}));
    EXPECT_EQ(other.GetCount(), 0);
    EXPECT_EQ(other.GetCapacity(), 0);

    MList<Item, MListOwnsItems> empty;
    empty.MoveAll(list);
    EXPECT_EQ(empty.GetCount(), 5);
    EXPECT_EQ(empty.GetCapacity(), 8) << "an empty list takes over the array";
    EXPECT_EQ(list.GetCount(), 0);
    // Both sources were emptied by MoveAll, so only this DeleteAll deletes the five items.
    empty.DeleteAll();
    EXPECT_EQ(deleted.size(), 5u);
}

TEST_F(OwningList, SortAndBinarySearchCompareTheItems)
{
    for (int id : {5, 3, 9, 1, 7, 2, 8, 6, 4, 0})
        list.Add(Make(id));
    // On an owning list the comparator receives the items themselves, not pointers to them.
    list.Sort([](const Item& a, const Item& b) { return a.id() - b.id(); });
    EXPECT_EQ(Ids(), (std::vector<int> {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // The key can be a different type from the items; after the sort, id 6 sits at index 6.
    EXPECT_EQ(list.BinarySearch(6, [](const Item& item, int key) { return item.id() - key; }), 6);
    EXPECT_EQ(list.BinarySearch(11, [](const Item& item, int key) { return item.id() - key; }), -1);
    EXPECT_TRUE(deleted.empty());
}

namespace {
struct Pair {
    MString first;
    MString second;
};
} // namespace

TEST(MList, InsertSortedPlacesBeforeTheFirstGreaterOrEqual)
{
    MList<Pair, MListOwnsItems> attributes;
    struct Case {
        const char* name;
        int index;
    };
    // Each case is a name and the index InsertSorted should report. Trace: width at 0; Height at
    // 0; align at 0; HEIGHT at 1, ahead of Height; zorder at the end, 4; id at 3, between Height
    // and width.
    const Case cases[] = {{"width", 0}, {"Height", 0}, {"align", 0}, {"HEIGHT", 1}, {"zorder", 4}, {"id", 3}};
    for (const Case& c : cases)
        EXPECT_EQ(attributes.InsertSorted(new Pair {MString::FromUTF8(c.name), MString()}), c.index)
            << c.name;
    const char* order[] = {"align", "HEIGHT", "Height", "id", "width", "zorder"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(attributes.GetItem(i)->first.ToUTF8(), order[i]) << i;
}

TEST(MList, RemoveDropsTheFirstEqualPointerWhenPresent)
{
    int a = 0, b = 0, c = 0;
    struct Case {
        int* removed;
        bool found;
        std::vector<int*> left;
    };
    // Each case removes one pointer from {&a, &b, &a, &c}. Only the first &a goes, and nullptr
    // matches nothing, so all four stay.
    const std::vector<Case> cases = {
        {&a, true, {&b, &a, &c}}, // only the first of two
        {&c, true, {&a, &b, &a}},
        {&b, true, {&a, &a, &c}},
        {nullptr, false, {&a, &b, &a, &c}},
    };
    for (const Case& k : cases) {
        MList<int*> list;
        for (int* p : {&a, &b, &a, &c})
            list.Add(p);
        EXPECT_EQ(list.Remove(k.removed), k.found);
        ASSERT_EQ(list.GetCount(), int32_t(k.left.size()));
        for (int32_t i = 0; i < list.GetCount(); ++i)
            EXPECT_EQ(list.GetItem(i), k.left[size_t(i)]) << i;
    }
    MList<int*> empty;
    EXPECT_FALSE(empty.Remove(&a));
}

TEST_F(OwningList, ReleaseSlotKeepsOrDeletesTheItemAndLeavesTheSlotEmpty)
{
    Fill(3);
    // Passing true hands the item to the caller undeleted; unique_ptr then deletes it when the
    // test ends.
    std::unique_ptr<Item> kept(list.ReleaseSlot(1, true));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->id(), 1);
    EXPECT_EQ(deleted.count(1), 0u);
    // Passing false deletes the item and returns null.
    EXPECT_EQ(list.ReleaseSlot(2, false), nullptr);
    EXPECT_EQ(deleted.count(2), 1u);
    ASSERT_EQ(list.GetCount(), 3) << "the slots stay";
    EXPECT_EQ(list.GetItem(1), nullptr);
    EXPECT_EQ(list.GetItem(2), nullptr);
    EXPECT_EQ(list.GetItem(0)->id(), 0);
    ExpectIndexError([&] { list.ReleaseSlot(3, true); }, "ReleaseSlot(count)");
    ExpectIndexError([&] { list.ReleaseSlot(-1, false); }, "ReleaseSlot(-1)");
    list.DeleteAll(); // the empty slots delete nothing
    // Item 0 is deleted once, and item 2 is not deleted a second time because its slot was already
    // null.
    EXPECT_EQ(deleted.count(0), 1u);
    EXPECT_EQ(deleted.count(2), 1u);
}
