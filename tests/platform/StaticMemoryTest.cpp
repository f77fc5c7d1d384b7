/*
 * Tests IsStaticReadOnlyMemory: only ranges inside the program's read-only data count, such as
 * string literals and const tables. Stack, heap and writable globals are refused.
 */
#include "platform/StaticMemory.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

char writableGlobal[8] = "global";
const int constantTable[4] = {1, 2, 3, 4};

} // namespace

TEST(StaticMemory, OnlyReadOnlyProgramDataCounts)
{
    const char* literal = "a literal";
    EXPECT_TRUE(platform::IsStaticReadOnlyMemory(literal, 10));
    EXPECT_TRUE(platform::IsStaticReadOnlyMemory(constantTable, sizeof constantTable));

    const char local[] = "on the stack";
    EXPECT_FALSE(platform::IsStaticReadOnlyMemory(local, sizeof local));
    const auto heap = std::make_unique<char[]>(16);
    EXPECT_FALSE(platform::IsStaticReadOnlyMemory(heap.get(), 16));
    EXPECT_FALSE(platform::IsStaticReadOnlyMemory(writableGlobal, sizeof writableGlobal));
    // The start lies 4 bytes below the top of the address space, so adding 16 overflows past zero.
    EXPECT_FALSE(platform::IsStaticReadOnlyMemory(reinterpret_cast<const void*>(~uintptr_t(0) - 4), 16))
        << "a range that wraps around is refused";
}
