#pragma once

#include "foundation/core/MObject.h"

#include <cstdint>
#include <cstdlib>

// The allocator the host hands to every library it loads, so that memory
// allocated on one side of the boundary can be released on the other.
struct MHostAllocator {
    void* (*allocate)(uint32_t size);
    void (*release)(void* block);
    void* (*reallocate)(void* block, uint32_t size);
};

extern const MHostAllocator MHostAllocatorTable;

void* MHostAllocate(uint32_t size);
void MHostRelease(void* block);
void* MHostReallocate(void* block, uint32_t size);

// Strings and buffers do not report allocation failures: the process ends
// with "Out of memory." on standard error.
[[noreturn]] void MAbortOutOfMemory();

// Sequentially consistent counter operations on a plain 32-bit word.
// Increment returns the value before, Decrement the value after the change.
uint32_t MAtomicIncrement(uint32_t* counter);
uint32_t MAtomicDecrement(uint32_t* counter);

class MAtomicCounter {
public:
    MAtomicCounter() = default;
    void SetToOne() { value_ = 1; }
    uint32_t Increment() { return MAtomicIncrement(&value_); }
    uint32_t Decrement() { return MAtomicDecrement(&value_); }
    uint32_t Get() const;

private:
    uint32_t value_ = 0;
};

// Byte copies; a count of zero or less does nothing.
void MCopyMemory(void* destination, const void* source, int32_t count);
void MMoveMemory(void* destination, const void* source, int32_t count);
void MSwapMemory(void* a, void* b, int32_t count);

// The capacity rule of lists, strings, buffers and memory streams: n itself
// below 3, otherwise the smallest power of two >= n. Above 2^30 no such power
// fits in 32 bits, and n itself is returned.
constexpr int32_t MRoundUpToPowerOfTwo(int32_t n)
{
    if (n < 3 || n > (1 << 30))
        return n;
    uint32_t m = uint32_t(n) - 1;
    m |= m >> 1;
    m |= m >> 2;
    m |= m >> 4;
    m |= m >> 8;
    m |= m >> 16;
    return int32_t(m + 1);
}

// Owns one polymorphic object and deletes it through its virtual destructor.
template <typename T = MObject>
class MOwnedPointer {
public:
    MOwnedPointer() = default;
    explicit MOwnedPointer(T* p) : pointer_(p) {}
    ~MOwnedPointer() { Delete(); }
    MOwnedPointer(const MOwnedPointer&) = delete;
    MOwnedPointer& operator=(const MOwnedPointer&) = delete;

    void Delete()
    {
        if (pointer_) {
            delete pointer_;
            pointer_ = nullptr;
        }
    }
    void Assign(T* p)
    {
        Delete();
        pointer_ = p;
    }
    // Gives the object up without deleting it.
    T* Release()
    {
        T* p = pointer_;
        pointer_ = nullptr;
        return p;
    }
    T* Get() const { return pointer_; }
    T* operator->() const { return pointer_; }
    T& operator*() const { return *pointer_; }
    explicit operator bool() const { return pointer_ != nullptr; }

private:
    T* pointer_ = nullptr;
};

// Owns one block from malloc and releases it with free.
class MOwnedMemory {
public:
    MOwnedMemory() = default;
    explicit MOwnedMemory(void* block) : block_(block) {}
    ~MOwnedMemory() { Free(); }
    MOwnedMemory(const MOwnedMemory&) = delete;
    MOwnedMemory& operator=(const MOwnedMemory&) = delete;

    void Free()
    {
        if (block_) {
            std::free(block_);
            block_ = nullptr;
        }
    }
    void Assign(void* block)
    {
        Free();
        block_ = block;
    }
    void* Get() const { return block_; }

private:
    void* block_ = nullptr;
};
