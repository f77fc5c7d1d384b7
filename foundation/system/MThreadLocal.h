#pragma once

#include "platform/Sync.h"

#include <cstdint>

// One thread-local 32-bit word: each thread reads 0 until it stores a value.
// The slot itself is shared and must outlive every thread that uses it.
class MThreadLocal {
public:
    // Throws "Could not create thread local storage." when no slot is left.
    MThreadLocal();
    MThreadLocal(const MThreadLocal&) = delete;
    MThreadLocal& operator=(const MThreadLocal&) = delete;

    uint32_t Get() const { return uint32_t(slot_.Get()); }
    void Set(uint32_t value) { slot_.Set(value); }

private:
    platform::ThreadLocalSlot slot_;
};
