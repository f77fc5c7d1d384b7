#pragma once

#include "foundation/core/MTaggedHolder.h"

#include <cstdint>

// A table of N holders keyed by 32-bit tags (four-character codes or small
// numbers), with open addressing over all N slots. Objects carry one for data
// that other subsystems attach to them.
template <int N>
class MSlotCache {
    static_assert(N == 8 || N == 16);

public:
    static constexpr uint32_t FreeTag = 0xFFFFFFFF;

    MSlotCache() = default;
    MSlotCache(const MSlotCache&) = delete;
    MSlotCache& operator=(const MSlotCache&) = delete;
    ~MSlotCache() { Clear(); }

    // Stores the pair in the first free slot of the tag's probe sequence
    // without looking for the tag. A full table, or the free-slot tag itself,
    // is an error; the holder is then left with the caller.
    void Set(uint32_t tag, MTaggedHolder&& holder);
    // Replaces the holder of the tag (releasing the old one), or stores the pair.
    void SetOrReplace(uint32_t tag, MTaggedHolder&& holder);
    bool Contains(uint32_t tag) const { return Find(tag) >= 0; }
    // The holder stored under the tag; an empty holder when the tag is absent.
    const MTaggedHolder& Get(uint32_t tag) const;
    // Frees the tag's slot and releases its holder; an absent tag changes nothing.
    void Remove(uint32_t tag);
    void Clear();

    // The slot where the probe sequence of a tag starts: the XOR of its four bytes.
    static int HomeSlot(uint32_t tag)
    {
        return int(((((tag >> 8) ^ tag) >> 16) ^ (tag >> 8) ^ tag) & (N - 1));
    }

private:
    // Walks all N slots of the tag's probe sequence for a slot holding wanted.
    int Probe(uint32_t tag, uint32_t wanted) const;
    int Find(uint32_t tag) const { return Probe(tag, tag); }
    int FindFree(uint32_t tag) const { return Probe(tag, FreeTag); }
    static void CheckTag(uint32_t tag);

    struct Slot {
        uint32_t tag = FreeTag;
        MTaggedHolder holder;
    };
    Slot slots_[N];
};

using MSlotCache8 = MSlotCache<8>;
using MSlotCache16 = MSlotCache<16>;

extern template class MSlotCache<8>;
extern template class MSlotCache<16>;
