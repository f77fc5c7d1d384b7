/*
 * Checks the low-level memory and math helpers: power-of-two rounding, atomic counters, byte copy,
 * move and swap, the host allocator's reallocate and release rules, clamping and tolerant
 * equality. It also checks that MOwnedPointer deletes through the virtual destructor once per
 * object, that MException keeps message and code across copies along with the numeric values of
 * the error codes, and the text built for a structured exception.
 */
#include "foundation/core/MMemory.h"
#include "foundation/core/MBasicMath.h"
#include "foundation/core/MException.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(MRoundUpToPowerOfTwo, SmallValuesStayAndOthersRoundUp)
{
    // Past 1 << 30 no larger power of two fits in int32_t, so such inputs come back unchanged
    // rather than overflowing.
    const std::pair<int32_t, int32_t> cases[] = {{0, 0},
                                                 {1, 1},
                                                 {2, 2},
                                                 {3, 4},
                                                 {4, 4},
                                                 {5, 8},
                                                 {8, 8},
                                                 {9, 16},
                                                 {1000, 1024},
                                                 {65537, 131072},
                                                 {1 << 30, 1 << 30},
                                                 {(1 << 30) + 1, (1 << 30) + 1},
                                                 {INT32_MAX, INT32_MAX}}; // no larger power fits
    for (auto [n, expected] : cases)
        EXPECT_EQ(MRoundUpToPowerOfTwo(n), expected) << "n = " << n;
}

TEST(MAtomicCounter, IncrementReturnsOldValueDecrementReturnsNewValue)
{
    uint32_t counter = 0;
    // Increment returns the value before the change and decrement the value after, so 0 -> 1 -> 0
    // reads as 0 both times.
    EXPECT_EQ(MAtomicIncrement(&counter), 0u);
    EXPECT_EQ(counter, 1u);
    EXPECT_EQ(MAtomicDecrement(&counter), 0u);

    MAtomicCounter c;
    c.SetToOne();
    // After SetToOne, Increment returns the old 1 and leaves 2; the two decrements then return 1
    // and 0.
    EXPECT_EQ(c.Increment(), 1u);
    EXPECT_EQ(c.Decrement(), 1u);
    EXPECT_EQ(c.Decrement(), 0u);
}

TEST(MMemory, NonPositiveCountsTouchNothing)
{
    char a[4] = {'a', 'b', 'c', 'd'};
    char b[4] = {'w', 'x', 'y', 'z'};
    MCopyMemory(a, b, 0);
    // A negative count is treated like zero, so neither a nor b changes.
    MMoveMemory(a, b, -3);
    EXPECT_EQ(std::memcmp(a, "abcd", 4), 0);
    // Destination comes first; the overlapping move still reads the source before overwriting it,
    // giving "aabc" instead of "aaaa".
    MMoveMemory(a + 1, a, 3);
    EXPECT_EQ(std::memcmp(a, "aabc", 4), 0);
    MSwapMemory(a, b, 2);
    EXPECT_EQ(std::memcmp(a, "wxbc", 4), 0);
    EXPECT_EQ(std::memcmp(b, "aayz", 4), 0);
}

TEST(MHostAllocator, ReallocateFollowsItsThreeCases)
{
    // The three cases: null with size 0 gives null, null with a size allocates, and a block with
    // size 0 is freed and gives null.
    EXPECT_EQ(MHostAllocatorTable.reallocate(nullptr, 0), nullptr);
    void* block = MHostAllocatorTable.reallocate(nullptr, 16);
    ASSERT_NE(block, nullptr);
    block = MHostAllocatorTable.reallocate(block, 4096);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(MHostAllocatorTable.reallocate(block, 0), nullptr); // freed: ASan reports a leak otherwise
}

TEST(MHostAllocator, ReleasingNullThrows)
{
    try {
        MHostAllocatorTable.release(nullptr);
        FAIL() << "no exception";
    } catch (const MException& e) {
        EXPECT_EQ(e.GetMessage().ToUTF8(), "NULL cannot be released.");
        EXPECT_EQ(e.GetCode(), MErrorGeneral);
    }
}

TEST(MBasicMath, ClampAndEquality)
{
    EXPECT_EQ(MMaxOfMin(5, 0, 3), 3);
    EXPECT_EQ(MMaxOfMin(-1, 0, 3), 0);
    // When the lower bound exceeds the upper, the lower wins: min(2, 3) = 2, then max(2, 4) = 4.
    EXPECT_EQ(MMaxOfMin(2, 4, 3), 4);
    EXPECT_DOUBLE_EQ(MMaxOfMin(0.5, 0.0, 1.0), 0.5);
    // Absolute tolerance lies between 1e-21 and 1e-19, for doubles and floats alike.
    EXPECT_TRUE(MIsEqual(0.0, 1e-21));
    EXPECT_FALSE(MIsEqual(0.0, 1e-19));
    EXPECT_TRUE(MIsEqual(0.0f, 1e-21f));
    EXPECT_TRUE(MIsEqual(true, true));
    EXPECT_FALSE(MIsEqual(true, false));
    int a = 1, b = 2;
    MSwap(a, b);
    EXPECT_EQ(a * 10 + b, 21);
    EXPECT_EQ(MAbs(-4), 4);
    EXPECT_EQ(MAbs(INT32_MIN), INT32_MIN) << "the one int without a positive counterpart wraps";
    EXPECT_DOUBLE_EQ(MSqr(-3.0), 9.0);
}

TEST(MOwnedPointer, DeletesThroughVirtualDestructorOnce)
{
    static int destroyed = 0;
    struct Probe : MObject {
        ~Probe() override { ++destroyed; }
    };
    {
        MOwnedPointer<> holder(new Probe);
        holder.Assign(new Probe);
        EXPECT_EQ(destroyed, 1);
        holder.Delete();
        EXPECT_EQ(destroyed, 2);
        // A second Delete on an empty holder does nothing, and a later Assign takes a new object
        // that the scope end deletes.
        holder.Delete();
        holder.Assign(new Probe);
    }
    EXPECT_EQ(destroyed, 3);
}

TEST(MException, CodesAndMessagesSurviveCopies)
{
    MException* original
        = new MException(MString(), MString::FromUTF8("Invalid seek origin."), MErrorInvalidArgument);
    const MException copy(*original);
    delete original;
    EXPECT_EQ(copy.GetMessage(), MString("Invalid seek origin."));
    // MErrorInvalidArgument is 2, matching the table below.
    EXPECT_EQ(copy.GetCode(), 2u);
    EXPECT_TRUE(copy.GetTitle().IsEmpty());

    // Codes fall in groups of 256: general ones from 0, stream ones from 256, network ones from
    // 512 and drawing ones from 768.
    const std::pair<MErrorCode, uint32_t> codes[]
        = {{MErrorGeneral, 0},  {MErrorNotImplemented, 1}, {MErrorInvalidArgument, 2},
           {MErrorStream, 256}, {MErrorOpen, 257},         {MErrorNotInitialized, 258},
           {MErrorSocket, 512}, {MErrorHttp, 513},         {MErrorGdi, 768}};
    for (auto [code, value] : codes)
        EXPECT_EQ(uint32_t(code), value);
}

TEST(MReportStructuredException, TextNamesCodeInHexAndSupportAddress)
{
    const std::string text = MStructuredExceptionText(0xC0000005).ToUTF8();
    // The code appears in lowercase hexadecimal without a 0x prefix inside a fixed sentence.
    EXPECT_EQ(
        text.rfind("An exception has occured in the application, code c0000005. Please make an screenshot "
                   "and send it to ",
                   0),
        0u);
    EXPECT_EQ(text.substr(text.size() - 2), " .");
}
