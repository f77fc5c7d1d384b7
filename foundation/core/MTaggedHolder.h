#pragma once

#include "foundation/core/MObject.h"

#include <cstdint>

// One word that is empty, a plain value (an index, an identifier or a borrowed
// pointer, never released) or an owned object deleted on release. Holders
// move rather than copy, so an owned object always has exactly one owner.
class MTaggedHolder {
public:
    enum Kind : uint32_t { KindEmpty = 0, KindPlain = 1, KindOwned = 2 };

    MTaggedHolder() = default;
    static MTaggedHolder Plain(uintptr_t value) { return MTaggedHolder(KindPlain, value); }
    static MTaggedHolder Plain(const void* borrowed) { return Plain(reinterpret_cast<uintptr_t>(borrowed)); }
    static MTaggedHolder Owned(MObject* object)
    {
        return MTaggedHolder(KindOwned, reinterpret_cast<uintptr_t>(object));
    }

    MTaggedHolder(MTaggedHolder&& other) noexcept;
    MTaggedHolder& operator=(MTaggedHolder&& other) noexcept;
    MTaggedHolder(const MTaggedHolder&) = delete;
    MTaggedHolder& operator=(const MTaggedHolder&) = delete;
    ~MTaggedHolder() { Release(); }

    // Deletes an owned object; the holder becomes empty.
    void Release();
    // Release, then a plain zero.
    void SetZeroValue();

    Kind GetKind() const { return kind_; }
    uintptr_t GetValue() const { return value_; }
    template <typename T>
    T* GetPointer() const
    {
        return reinterpret_cast<T*>(value_);
    }
    MObject* GetObject() const { return kind_ == KindOwned ? reinterpret_cast<MObject*>(value_) : nullptr; }

private:
    template <int N>
    friend class MSlotCache;

    MTaggedHolder(Kind kind, uintptr_t value) : kind_(kind), value_(value) {}
    // Forgets the word without releasing it.
    void Detach();

    Kind kind_ = KindEmpty;
    uintptr_t value_ = 0;
};
