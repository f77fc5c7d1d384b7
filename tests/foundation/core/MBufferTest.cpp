/*
 * Exercises the byte buffer, whose copies share one reference-counted record until a resize or
 * MakeUnique gives one holder its own bytes. Buffers are built through the BufferOf helper, then
 * checked on sharing, freeing, ordering, attached foreign memory, copying, shifting and ownership
 * hand-off. The last cases run the copy-on-write path from two threads at once and force
 * allocation failures in MRefCountedObject, which must end the process instead of throwing.
 */
#include "foundation/core/MBuffer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <new>
#include <thread>
#include <utility>

namespace {

// Sizes the buffer first so GetData points at writable storage, then fills it; size must be at
// least the length of bytes, since memcpy reads exactly size bytes.
MBuffer BufferOf(const char* bytes, int32_t size)
{
    MBuffer b;
    b.SetSize(size);
    std::memcpy(b.GetData(), bytes, size_t(size));
    return b;
}

} // namespace

TEST(MBuffer, CopiesShareUntilResized)
{
    MBuffer first = BufferOf("abcd", 4);
    // The copy shares the record, so both holders see the same data pointer until one of them
    // resizes.
    MBuffer second = first;
    EXPECT_EQ(first.GetData(), second.GetData());
    second.SetSize(6);
    EXPECT_EQ(first.GetSize(), 4);
    EXPECT_EQ(std::memcmp(first.GetData(), "abcd", 4), 0);
    EXPECT_EQ(std::memcmp(second.GetData(), "abcd", 4), 0);
    EXPECT_NE(first.GetData(), second.GetData());
}

TEST(MBuffer, ResizeToZeroFreesTheBytes)
{
    MBuffer b = BufferOf("xy", 2);
    b.SetSize(0);
    EXPECT_EQ(b.GetData(), nullptr);
    EXPECT_EQ(b.GetSize(), 0);
}

TEST(MBuffer, CompareSizesFirstThenBytes)
{
    // Sizes decide before contents: 3 - 5 gives -2 even though "zzz" would sort after "aaaaa" byte
    // by byte.
    EXPECT_EQ(BufferOf("zzz", 3).Compare(BufferOf("aaaaa", 5)), -2);
    EXPECT_EQ(BufferOf("abcd", 4).Compare(BufferOf("abcd", 4)), 0);
    EXPECT_LT(BufferOf("abcd", 4).Compare(BufferOf("abce", 4)), 0);
    EXPECT_EQ(MBuffer().Compare(MBuffer()), 0);
}

TEST(MBuffer, AttachedMemoryIsNeverFreedAndCopiesOwnTheirBytes)
{
    char memory[4] = {'m', 'e', 'm', '!'};
    MBuffer attached;
    attached.Attach(memory, 4);
    EXPECT_TRUE(attached.IsAttached());
    {
        MBuffer sharer = attached;
        // MakeUnique on a copy of an attached buffer allocates owned bytes, so Zero below never
        // reaches the caller's array.
        sharer.MakeUnique();
        EXPECT_FALSE(sharer.IsAttached());
        EXPECT_NE(static_cast<void*>(sharer.GetData()), static_cast<void*>(memory));
        sharer.Zero();
    }
    EXPECT_EQ(std::memcmp(memory, "mem!", 4), 0);
    // Reset drops the attachment without freeing or altering the stack array, which the memcmp
    // after it confirms.
    attached.Reset();
    EXPECT_EQ(attached.GetSize(), 0);
    EXPECT_EQ(std::memcmp(memory, "mem!", 4), 0);
}

TEST(MBuffer, CopyToAndShift)
{
    const MBuffer ten = BufferOf("0123456789", 10);
    MBuffer four = BufferOf("....", 4);
    ten.CopyTo(four);
    EXPECT_EQ(std::memcmp(four.GetData(), "0123", 4), 0);

    MBuffer shifted = BufferOf("0123456789", 10);
    // Moves the bytes from offset 3 to the front; the count 100 is cut to the 7 bytes that remain,
    // and the last three bytes keep their old "789".
    shifted.Shift(3, 100);
    EXPECT_EQ(shifted.GetSize(), 10);
    EXPECT_EQ(std::memcmp(shifted.GetData(), "3456789789", 10), 0);

    // Offsets before the start or past the end move nothing.
    for (int32_t offset : {-2, 11}) {
        MBuffer unmoved = BufferOf("0123456789", 10);
        unmoved.Shift(offset, 5);
        EXPECT_EQ(std::memcmp(unmoved.GetData(), "0123456789", 10), 0) << "offset " << offset;
    }
}

TEST(MBuffer, DetachHandsOwnershipToTheCaller)
{
    MBuffer b = BufferOf("own", 3);
    void* taken = b.GetData();
    // After Detach the buffer forgets the block, so the test must free it with std::free.
    b.Detach();
    EXPECT_EQ(b.GetData(), nullptr);
    std::free(taken);
}

TEST(MWCHARBuffer, AttachesUtf16TextWithoutTerminator)
{
    static const char16_t text[] = u"wide";
    // Built from a static array, so the buffer can point at it: 4 UTF-16 units give 8 bytes and
    // the terminator is not counted.
    const MWCHARBuffer b(text);
    EXPECT_EQ(b.GetSize(), 8);
    EXPECT_EQ(b.GetCount(), 4);
    EXPECT_EQ(b.GetItems(), text);
}

TEST(MBuffer, HoldersOnTwoThreadsMakeThemselvesUniqueWithoutLosingTheRecord)
{
    // Both holders may see the count 2 and copy; the record must still be freed
    // (LeakSanitizer reports it otherwise).
    for (int round = 0; round < 500; ++round) {
        MBuffer first = BufferOf("shared", 6);
        // Count is 2 here; both threads may see it and each copy, and the shared record must still
        // be released once.
        MBuffer second = first;
        std::atomic<int> ready = 0;
        auto resize = [&ready](MBuffer& b) {
            ready.fetch_add(1);
            // Spins until both holders are ready, to widen the window in which the two SetSize
            // calls overlap.
            while (ready.load() < 2) {}
            b.SetSize(8);
        };
        std::thread other(resize, std::ref(second));
        resize(first);
        other.join();
        EXPECT_EQ(std::memcmp(first.GetData(), "shared", 6), 0);
        EXPECT_EQ(std::memcmp(second.GetData(), "shared", 6), 0);
    }
}

namespace {

// Shared data whose construction or copy runs out of memory on request.
struct Hungry {
    static inline bool failNext = false;
    Hungry() { FailIfAsked(); }
    Hungry(const Hungry&) { FailIfAsked(); }
    static void FailIfAsked()
    {
        // std::exchange clears the flag while reading it, so exactly one construction or copy
        // throws per request.
        if (std::exchange(failNext, false))
            throw std::bad_alloc();
    }
};

struct HungryHolder : MRefCountedObject<Hungry> {
    // Creating the shared data in the constructor lets the first death case fail at construction
    // time.
    HungryHolder() { CreateData(); }
    using MRefCountedObject::MakeUnique;
};

} // namespace

TEST(MRefCountedObjectDeathTest, ARecordThatCannotBeHadEndsTheProcess)
{
    EXPECT_DEATH(
        {
            Hungry::failNext = true;
            HungryHolder holder;
        },
        "Out of memory.");
    // Here the first record is created normally; only the copy made by MakeUnique for the second
    // holder runs out of memory.
    EXPECT_DEATH(
        {
            HungryHolder holder;
            HungryHolder copy = holder;
            Hungry::failNext = true;
            copy.MakeUnique();
        },
        "Out of memory.");
}
