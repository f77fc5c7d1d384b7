/*
 * Checks the tagged holder and the fixed-size slot cache that stores holders under 32-bit tags. A
 * holder is empty, plain (an unowned word or pointer) or owned (an MObject deleted on release),
 * and the Counted helper tallies deletions to prove each owned object dies exactly once. Cache
 * tests cover the home slot taken from the XOR of the tag bytes, colliding tags, removal,
 * duplicate and replacing inserts, a full table and the reserved free tag.
 */
#include "foundation/core/MSlotCache.h"
#include "foundation/core/MException.h"

#include <gtest/gtest.h>

namespace {

// An owned object that counts its deletions.
class Counted : public MObject {
public:
    // Holds a reference, so the counter must outlive every Counted object; each test declares it
    // before any cache or holder.
    explicit Counted(int& deletions) : deletions_(deletions) {}
    ~Counted() override { ++deletions_; }

private:
    int& deletions_;
};

} // namespace

TEST(MTaggedHolder, ReleaseDeletesOnlyOwnedObjects)
{
    int deletions = 0;
    Counted borrowed(deletions);
    {
        MTaggedHolder plain = MTaggedHolder::Plain(&borrowed);
        EXPECT_EQ(plain.GetKind(), MTaggedHolder::KindPlain);
        EXPECT_EQ(plain.GetPointer<Counted>(), &borrowed);
        // Release on a plain holder just empties it, leaving the borrowed object alive.
        plain.Release();
        EXPECT_EQ(plain.GetKind(), MTaggedHolder::KindEmpty);
    }
    EXPECT_EQ(deletions, 0) << "a plain word is never released";

    MTaggedHolder owned = MTaggedHolder::Owned(new Counted(deletions));
    // Moving transfers ownership and leaves the source empty, so only one holder can delete the
    // object.
    MTaggedHolder moved = std::move(owned);
    EXPECT_EQ(owned.GetKind(), MTaggedHolder::KindEmpty);
    // SetZeroValue releases the owned object first and then holds the plain value 0.
    moved.SetZeroValue();
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(moved.GetKind(), MTaggedHolder::KindPlain);
    EXPECT_EQ(moved.GetValue(), 0u);

    {
        // An owned null pointer is destroyed without touching the counter.
        MTaggedHolder nullObject = MTaggedHolder::Owned(nullptr);
    }
    {
        MTaggedHolder scoped = MTaggedHolder::Owned(new Counted(deletions));
    }
    EXPECT_EQ(deletions, 2) << "the destructor releases";
}

TEST(MSlotCache, HomeSlotIsTheXorOfTheTagBytes)
{
    const std::pair<uint32_t, int> cases[]
        = {{0x4D62'4943, 5}, {0x4343'4445, 1}, {0x5733'5744, 7}, {0, 0}, {9, 1}, {0x0100'0001, 0}};
    for (auto [tag, home] : cases)
        EXPECT_EQ(MSlotCache8::HomeSlot(tag), home) << std::hex << tag;
    EXPECT_EQ(MSlotCache16::HomeSlot(0x0000'000F), 15);
    // 0x1F XOR-ed with zero bytes is 31, which masks to 15 with sixteen slots and to 7 with eight.
    EXPECT_EQ(MSlotCache16::HomeSlot(0x1F00'0000), 15);
    EXPECT_EQ(MSlotCache8::HomeSlot(0x1F00'0000), 7);
}

// Tags 1, 9 and 17 share home slot 1 of an eight-slot table; 7 and 15 share
// slot 7, whose probe sequence wraps around to slot 0.
class MSlotCacheCollisions : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (uint32_t tag : {1u, 9u, 17u, 7u, 15u})
            cache.Set(tag, MTaggedHolder::Plain(uintptr_t(tag * 100)));
    }
    MSlotCache8 cache;
};

TEST_F(MSlotCacheCollisions, CollidingTagsAreAllFound)
{
    for (uint32_t tag : {1u, 9u, 17u, 7u, 15u}) {
        ASSERT_TRUE(cache.Contains(tag)) << tag;
        EXPECT_EQ(cache.Get(tag).GetValue(), tag * 100) << tag;
    }
    // 25 is 0x19, which also maps to slot 1, so this lookup probes past every colliding entry
    // before reporting absence.
    EXPECT_FALSE(cache.Contains(25));
}

TEST_F(MSlotCacheCollisions, RemovingNeverHidesEntriesFurtherAlong)
{
    // Removing the first entry in each collision chain must not break lookups of tags stored after
    // it.
    cache.Remove(1);
    cache.Remove(7);
    EXPECT_FALSE(cache.Contains(1));
    for (uint32_t tag : {9u, 17u, 15u})
        EXPECT_EQ(cache.Get(tag).GetValue(), tag * 100) << tag << " after its predecessor was removed";
    cache.Remove(1);
    cache.Remove(1234);
    EXPECT_TRUE(cache.Contains(9)) << "removing an absent tag changes nothing";

    // A freed slot is reused by the next tag probing through it.
    cache.Set(25, MTaggedHolder::Plain(uintptr_t(2500)));
    EXPECT_EQ(cache.Get(25).GetValue(), 2500u);
    EXPECT_EQ(cache.Get(17).GetValue(), 1700u);
}

TEST_F(MSlotCacheCollisions, AbsentTagGivesAnEmptyHolder)
{
    EXPECT_EQ(cache.Get(3).GetKind(), MTaggedHolder::KindEmpty);
    cache.Clear();
    for (uint32_t tag : {1u, 9u, 17u, 7u, 15u})
        EXPECT_EQ(cache.Get(tag).GetKind(), MTaggedHolder::KindEmpty) << tag;
}

TEST_F(MSlotCacheCollisions, SetAddsDuplicatesSetOrReplaceReplaces)
{
    // Set does not look for an existing entry, so a second entry for tag 9 is stored after the
    // first.
    cache.Set(9, MTaggedHolder::Plain(uintptr_t(1)));
    EXPECT_EQ(cache.Get(9).GetValue(), 900u) << "the first entry of the tag is found first";
    cache.Remove(9);
    EXPECT_EQ(cache.Get(9).GetValue(), 1u);

    // SetOrReplace overwrites the existing entry in its slot instead of adding one.
    cache.SetOrReplace(17, MTaggedHolder::Plain(uintptr_t(5)));
    EXPECT_EQ(cache.Get(17).GetValue(), 5u);
    cache.Remove(17);
    EXPECT_FALSE(cache.Contains(17)) << "the replacement took the old slot, no second entry";
    cache.SetOrReplace(40, MTaggedHolder::Plain(uintptr_t(4)));
    EXPECT_EQ(cache.Get(40).GetValue(), 4u);
}

TEST(MSlotCache, FullTableThrowsAndLeavesTheHolderWithTheCaller)
{
    int deletions = 0;
    MSlotCache8 cache;
    for (uint32_t tag = 0; tag < 8; ++tag)
        cache.Set(tag * 8, MTaggedHolder::Plain(uintptr_t(tag))); // all share home slot 0
    for (uint32_t tag = 0; tag < 8; ++tag)
        EXPECT_EQ(cache.Get(tag * 8).GetValue(), tag);

    MTaggedHolder extra = MTaggedHolder::Owned(new Counted(deletions));
    try {
        // Set takes an rvalue, but on failure it leaves the holder in the caller's variable, so no
        // object is lost or deleted.
        cache.Set(100, std::move(extra));
        FAIL() << "a full table must refuse the entry";
    } catch (const MException& e) {
        EXPECT_EQ(e.GetMessage(), MString("The slot table is full."));
    }
    EXPECT_EQ(extra.GetKind(), MTaggedHolder::KindOwned) << "the refused holder still owns its object";
    // SetOrReplace with an absent tag needs a free slot too and throws; with a present tag it
    // succeeds below.
    EXPECT_THROW(cache.SetOrReplace(100, MTaggedHolder::Plain(uintptr_t(1))), MException);
    cache.SetOrReplace(8, MTaggedHolder::Plain(uintptr_t(80)));
    EXPECT_EQ(cache.Get(8).GetValue(), 80u) << "replacing works in a full table";

    cache.Remove(24);
    // Removing tag 24 frees a slot, so the same holder can now be stored, and the cache takes
    // ownership.
    cache.Set(100, std::move(extra));
    EXPECT_TRUE(cache.Contains(100));
    EXPECT_EQ(deletions, 0);
    cache.Clear();
    EXPECT_EQ(deletions, 1);
}

TEST(MSlotCache, TheFreeTagCannotBeStored)
{
    MSlotCache16 cache;
    // The free tag marks unused slots, so storing under it is refused with an exception.
    EXPECT_THROW(cache.Set(MSlotCache16::FreeTag, MTaggedHolder::Plain(uintptr_t(1))), MException);
    EXPECT_FALSE(cache.Contains(0)) << "nothing was stored";
}

TEST(MSlotCache, OwnedObjectsAreDeletedExactlyOnce)
{
    int deletions = 0;
    {
        MSlotCache16 cache;
        cache.Set(1, MTaggedHolder::Owned(new Counted(deletions)));
        cache.Set(2, MTaggedHolder::Owned(new Counted(deletions)));
        cache.Set(3, MTaggedHolder::Owned(new Counted(deletions)));
        cache.Set(4, MTaggedHolder::Plain(uintptr_t(4)));
        cache.Remove(1);
        EXPECT_EQ(deletions, 1) << "remove releases";

        // Replacing releases the old object, unless it is the same object again.
        cache.SetOrReplace(2, MTaggedHolder::Owned(new Counted(deletions)));
        EXPECT_EQ(deletions, 2);
        MObject* same = cache.Get(3).GetObject();
        // Replacing with the same pointer must not delete it, or the cache would keep a dangling
        // object.
        cache.SetOrReplace(3, MTaggedHolder::Owned(same));
        EXPECT_EQ(deletions, 2);
        EXPECT_EQ(cache.Get(3).GetObject(), same);
    }
    // Tags 2 and 3 still own objects at scope end, adding two deletions to the earlier two.
    EXPECT_EQ(deletions, 4) << "the destructor releases the rest";
}
