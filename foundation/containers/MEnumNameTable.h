#pragma once

#include "foundation/text/MString.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

// The names of an enumeration's values, in value order, with a small hash
// index over them that the first lookup builds. Each enumeration written by
// name declares one table over its static array of names:
//     const char* const bitmapFillNames[] = {"Stretch", "HPattern", ...};
//     const MEnumNameTable bitmapFillTable(bitmapFillNames);
class MEnumNameTable {
public:
    template <std::size_t N>
    constexpr explicit MEnumNameTable(const char* const (&names)[N]) : MEnumNameTable(names, int32_t(N))
    {
    }
    // The names must outlive the table; an owner may fill them before the first lookup.
    constexpr MEnumNameTable(const char* const* names, int32_t count) : names_(names), count_(count) {}
    MEnumNameTable(const MEnumNameTable&) = delete;
    MEnumNameTable& operator=(const MEnumNameTable&) = delete;

    // The value whose name equals name (ASCII case ignored, accents folded), or -1.
    int32_t Find(const MString& name) const;
    // The name of a value; callers keep 0 <= value < GetCount().
    MString GetName(int32_t value) const;
    int32_t GetCount() const { return count_; }

    bool IsBuilt() const { return built_.load(std::memory_order_acquire); }
    // The number of leading characters the hash reads (builds the index).
    int32_t GetHashedPrefixLength() const;

private:
    void EnsureBuilt() const;
    void Build() const;

    const char* const* names_;
    int32_t count_;
    // Slot s holds name heads_[s]; chains_[s] is the next slot of its chain, count_ at the end.
    mutable std::unique_ptr<uint32_t[]> heads_;
    mutable std::unique_ptr<uint32_t[]> chains_;
    mutable int32_t hashedPrefixLength_ = 1;
    mutable std::atomic<bool> built_ = false;
    mutable std::mutex buildLock_;
};
