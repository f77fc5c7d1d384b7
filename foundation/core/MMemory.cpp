/*
 * Supplies the host allocator as a table of three functions over malloc, realloc and free that
 * throw an MException on failure, plus atomic counters over plain 32-bit words and byte helpers
 * that ignore non-positive counts.
 */
#include "foundation/core/MMemory.h"

#include "foundation/core/MException.h"

#include <atomic>
#include <cstdio>
#include <cstring>

const MHostAllocator MHostAllocatorTable = {MHostAllocate, MHostRelease, MHostReallocate};

void* MHostAllocate(uint32_t size)
{
    void* block = std::malloc(size);
    if (!block)
        throw MException(MString(), MString("Out of memory."), MErrorGeneral);
    return block;
}

void MHostRelease(void* block)
{
    if (!block)
        throw MException(MString(), MString("NULL cannot be released."), MErrorGeneral);
    std::free(block);
}

void* MHostReallocate(void* block, uint32_t size)
{
    // Size zero releases a non-null block and returns null, so reallocate doubles as release; a
    // null block with size zero does nothing.
    if (size == 0) {
        if (block)
            MHostAllocatorTable.release(block);
        return nullptr;
    }
    if (!block)
        return MHostAllocatorTable.allocate(size);
    // When realloc fails the old block stays valid, and the throw leaves it with the caller.
    void* grown = std::realloc(block, size);
    if (!grown)
        throw MException(MString(), MString("Out of memory."), MErrorGeneral);
    return grown;
}

void MAbortOutOfMemory()
{
    std::fputs("Out of memory.\n", stderr);
    std::abort();
}

uint32_t MAtomicIncrement(uint32_t* counter) { return std::atomic_ref<uint32_t>(*counter).fetch_add(1); }

// fetch_sub returns the old value, so subtracting 1 gives the value after: a count of 1 yields 0.
uint32_t MAtomicDecrement(uint32_t* counter) { return std::atomic_ref<uint32_t>(*counter).fetch_sub(1) - 1; }

uint32_t MAtomicCounter::Get() const
{
    // atomic_ref needs a non-const reference, hence the const_cast; the load only reads.
    return std::atomic_ref<uint32_t>(const_cast<uint32_t&>(value_)).load();
}

void MCopyMemory(void* destination, const void* source, int32_t count)
{
    if (count > 0)
        std::memcpy(destination, source, size_t(count));
}

void MMoveMemory(void* destination, const void* source, int32_t count)
{
    if (count > 0)
        std::memmove(destination, source, size_t(count));
}

void MSwapMemory(void* a, void* b, int32_t count)
{
    auto* x = static_cast<unsigned char*>(a);
    auto* y = static_cast<unsigned char*>(b);
    for (int32_t i = 0; i < count; ++i) {
        const unsigned char t = x[i];
        x[i] = y[i];
        y[i] = t;
    }
}
