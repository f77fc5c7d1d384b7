#pragma once

#include "foundation/containers/MListSort.h"
#include "foundation/core/MMemory.h"
#include "foundation/core/MStandardErrors.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

// The ownership policy of a pointer list that owns its items: removing an item
// or clearing the list deletes it.
inline constexpr int MListOwnsItems = 2;

// Capacity, element array and count, shared by every list shape. The capacity
// follows MRoundUpToPowerOfTwo of the count: it grows on insertion and is
// fitted after every removal, so an emptied list holds no array.
template <typename E>
class MListStorage {
public:
    MListStorage(const MListStorage&) = delete;
    MListStorage& operator=(const MListStorage&) = delete;

    int32_t GetCount() const { return count_; }
    int32_t GetCapacity() const { return capacity_; }
    bool IsEmpty() const { return count_ < 1; }
    void Swap(int32_t i, int32_t j) { std::swap(items_[i], items_[j]); }
    // Moves the element at from to index to (both clamped into the list); those between shift by one.
    void Move(int32_t from, int32_t to)
    {
        if (count_ < 1)
            return;
        from = std::clamp(from, 0, count_ - 1);
        to = std::clamp(to, 0, count_ - 1);
        if (from < to)
            std::rotate(items_ + from, items_ + from + 1, items_ + to + 1);
        else if (to < from)
            std::rotate(items_ + to, items_ + from, items_ + from + 1);
    }

    // Grows the array to the capacity rule's value for the count; never shrinks.
    void EnsureCapacity() { Reserve(count_); }
    // Reallocates to exactly the capacity rule's value whenever it differs (0 frees).
    void FitCapacity()
    {
        const int32_t cap = MRoundUpToPowerOfTwo(count_);
        if (cap != capacity_)
            Reallocate(cap);
    }
    // Shrinks the array to n slots, never below the count.
    void ReduceCapacity(int32_t n)
    {
        n = std::max(n, count_);
        if (n < capacity_)
            Reallocate(n);
    }

protected:
    MListStorage() = default;
    ~MListStorage() { DestroyAll(); }

    void CheckIndex(int32_t i) const
    {
        if (i < 0 || i >= count_)
            MThrowIndexOutOfRange();
    }

    void Reserve(int32_t n)
    {
        if (n > MaxCount)
            MThrowOutOfMemory();
        const int32_t cap = MRoundUpToPowerOfTwo(n);
        if (cap > capacity_)
            Reallocate(cap);
    }

    // Constructs an element at the end from value (taken before any reallocation,
    // so value may be an element of this list).
    template <typename V>
    void Append(V&& value)
    {
        E element(std::forward<V>(value));
        Reserve(count_ + 1);
        new (items_ + count_) E(std::move(element));
        ++count_;
    }

    // Inserts at i clamped into [0, count]; returns the index used.
    template <typename V>
    int32_t InsertAt(int32_t i, V&& value)
    {
        i = std::clamp(i, 0, count_);
        Append(std::forward<V>(value));
        std::rotate(items_ + i, items_ + count_ - 1, items_ + count_);
        return i;
    }

    // Closes the gap of element i (unchecked) and fits the capacity.
    void EraseAt(int32_t i)
    {
        std::move(items_ + i + 1, items_ + count_, items_ + i);
        items_[count_ - 1].~E();
        --count_;
        FitCapacity();
    }

    // Destroys every element, index 0 first, and frees the array.
    void DestroyAll()
    {
        E* items = std::exchange(items_, nullptr);
        const int32_t count = std::exchange(count_, 0);
        capacity_ = 0;
        for (int32_t i = 0; i < count; ++i)
            items[i].~E();
        if (items)
            MHostRelease(items);
    }

    // Takes over the other list's array; this list must hold none.
    void TakeStorage(MListStorage& other)
    {
        capacity_ = std::exchange(other.capacity_, 0);
        items_ = std::exchange(other.items_, nullptr);
        count_ = std::exchange(other.count_, 0);
    }

    int32_t capacity_ = 0;
    E* items_ = nullptr;
    int32_t count_ = 0;

private:
    // Beyond this the capacity rule leaves the int range.
    static constexpr int32_t MaxCount = 1 << 30;

    void Reallocate(int32_t n)
    {
        const uint64_t bytes = uint64_t(n) * sizeof(E);
        if (bytes > UINT32_MAX)
            MThrowOutOfMemory();
        if constexpr (std::is_trivially_copyable_v<E>) {
            items_ = static_cast<E*>(MHostReallocate(items_, uint32_t(bytes)));
        } else {
            E* fresh = n > 0 ? static_cast<E*>(MHostAllocate(uint32_t(bytes))) : nullptr;
            for (int32_t i = 0; i < count_; ++i) {
                new (fresh + i) E(std::move(items_[i]));
                items_[i].~E();
            }
            if (items_)
                MHostRelease(items_);
            items_ = fresh;
        }
        capacity_ = n;
    }
};

// A value list: the elements lie inline in the array (records, strings, or
// pointers to objects owned elsewhere, which the list never deletes).
template <typename T, int Policy = 0>
class MList : public MListStorage<T> {
    static_assert(Policy == 0 || Policy == MListOwnsItems, "unknown list ownership policy");
    using Base = MListStorage<T>;

public:
    MList() = default;
    MList(const MList& other) { CopyFrom(other); }
    MList(MList&& other) noexcept { this->TakeStorage(other); }
    MList& operator=(const MList& other)
    {
        if (this != &other) {
            MList copy(other);
            this->DestroyAll();
            this->TakeStorage(copy);
        }
        return *this;
    }
    MList& operator=(MList&& other) noexcept
    {
        if (this != &other) {
            this->DestroyAll();
            this->TakeStorage(other);
        }
        return *this;
    }
    ~MList() = default;

    // Element access without a range check.
    T* GetAt(int32_t i) { return this->items_ + i; }
    const T* GetAt(int32_t i) const { return this->items_ + i; }
    T& GetItem(int32_t i) { return this->items_[i]; }
    const T& GetItem(int32_t i) const { return this->items_[i]; }
    T& GetLastItem() { return this->items_[this->count_ - 1]; }
    const T& GetLastItem() const { return this->items_[this->count_ - 1]; }

    void Add(const T& value) { this->Append(value); }
    void Add(T&& value) { this->Append(std::move(value)); }
    int32_t Insert(int32_t i, const T& value) { return this->InsertAt(i, value); }
    // First position holding an equal element, -1 when absent.
    int32_t IndexOf(const T& value) const
    {
        for (int32_t i = 0; i < this->count_; ++i)
            if (this->items_[i] == value)
                return i;
        return -1;
    }

    // Throws "Index out of range." for i outside [0, count).
    void RemoveAt(int32_t i)
    {
        this->CheckIndex(i);
        this->EraseAt(i);
    }
    // Drops element 0; throws "Index out of range." on an empty list.
    void RemoveFirst() { RemoveAt(0); }
    // Drops the first element equal to value (a pointer, for lists of pointers); false when absent.
    bool Remove(const T& value)
    {
        const int32_t i = IndexOf(value);
        if (i < 0)
            return false;
        this->EraseAt(i);
        return true;
    }
    void DeleteAll() { this->DestroyAll(); }
    // For plain values: a larger count grows the array only when the capacity
    // rule asks for more and leaves the new elements uninitialised; a smaller
    // one (not below 0) fits the capacity to the rule, so 0 frees the array.
    void SetCount(int32_t n) requires std::is_trivially_copyable_v<T>
    {
        if (n > this->count_) {
            this->Reserve(n);
            this->count_ = n;
        } else {
            this->count_ = std::max(n, 0);
            this->FitCapacity();
        }
    }
    // Frees the array; objects that pointer elements point to are not touched.
    void FreeStorage() { this->DestroyAll(); }

    // Takes over the source's elements in order; the source ends empty.
    void MoveAll(MList& source);

    // compare(a, b) answers negative, zero or positive.
    template <typename Compare>
    void Sort(Compare compare)
    {
        MListSortRange(this->items_, 0, this->count_ - 1, compare);
    }
    // Over a list sorted ascending by compare(element, key): a matching index or -1.
    template <typename Key, typename Compare>
    int32_t BinarySearch(const Key& key, Compare compare) const;

private:
    void CopyFrom(const MList& other)
    {
        this->Reserve(other.count_);
        for (int32_t i = 0; i < other.count_; ++i)
            this->Append(other.items_[i]);
    }
};

// A list of item pointers that owns its items: removing an item or clearing
// the list deletes it (through its virtual destructor where it has one).
template <typename T>
class MList<T, MListOwnsItems> : public MListStorage<T*> {
    using Base = MListStorage<T*>;

public:
    MList() = default;
    // Each item is copy-constructed.
    MList(const MList& other);
    MList(MList&& other) noexcept { this->TakeStorage(other); }
    MList& operator=(const MList& other);
    MList& operator=(MList&& other) noexcept
    {
        if (this != &other) {
            DeleteAll();
            this->TakeStorage(other);
        }
        return *this;
    }
    ~MList() { DeleteAll(); }

    // Item access without a range check.
    T* GetItem(int32_t i) const { return this->items_[i]; }
    T* GetLastItem() const { return this->items_[this->count_ - 1]; }

    // The list takes ownership of p.
    void Add(T* p) { AddOwned(std::unique_ptr<T>(p)); }
    int32_t Insert(int32_t i, T* p);
    // For items with a string member `first`: inserts before the first item whose
    // first string compares greater or equal (MCompareStrings); returns the index.
    int32_t InsertSorted(T* p);
    int32_t IndexOf(const T* p) const
    {
        for (int32_t i = 0; i < this->count_; ++i)
            if (this->items_[i] == p)
                return i;
        return -1;
    }

    // Deletes item i; throws "Index out of range." for i outside [0, count).
    void DeleteAt(int32_t i);
    // Deletes the item p; throws "Index out of range." when the list does not hold it.
    void DeleteItem(const T* p) { DeleteAt(IndexOf(p)); }
    // Deletes every item, index 0 first, and frees the array.
    void DeleteAll();
    // Empties slot i (which stays in the list, null): the item is handed to
    // the caller when kept, else deleted and null answered. Throws "Index out
    // of range." for i outside [0, count).
    T* ReleaseSlot(int32_t i, bool keep)
    {
        this->CheckIndex(i);
        std::unique_ptr<T> item(std::exchange(this->items_[i], nullptr));
        return keep ? item.release() : nullptr;
    }

    // Takes over the source's items in order; the source ends empty.
    void MoveAll(MList& source);

    // compare(const T&, const T&) answers negative, zero or positive.
    template <typename Compare>
    void Sort(Compare compare)
    {
        MListSortRange(this->items_, 0, this->count_ - 1, [&](T* a, T* b) { return compare(*a, *b); });
    }
    // Over a list sorted ascending by compare(const T& item, key): a matching index or -1.
    template <typename Key, typename Compare>
    int32_t BinarySearch(const Key& key, Compare compare) const;

private:
    void AddOwned(std::unique_ptr<T> item)
    {
        this->Reserve(this->count_ + 1);
        this->items_[this->count_++] = item.release();
    }
};

// --- Out-of-line members --------------------------------------------------

namespace MListDetail {

// Binary search over elements 0..count-1 sorted ascending: the middle of an even
// run is its lower middle; a run of one element is compared last.
template <typename Get, typename Key, typename Compare>
int32_t BinarySearch(int32_t count, Get get, const Key& key, Compare compare)
{
    if (count < 1)
        return -1;
    int32_t lo = 0, hi = count - 1;
    for (;;) {
        const int32_t n = hi - lo + 1;
        const int32_t half = n / 2;
        if (half == 0)
            return compare(get(lo), key) == 0 ? lo : -1;
        const int32_t mid = n % 2 == 0 ? lo + half - 1 : lo + half;
        const int c = compare(get(mid), key);
        if (c == 0)
            return mid;
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid - 1;
        if (lo > hi)
            return -1;
    }
}

} // namespace MListDetail

template <typename T, int Policy>
void MList<T, Policy>::MoveAll(MList& source)
{
    if (&source == this)
        return;
    if (this->IsEmpty()) {
        this->DestroyAll();
        this->TakeStorage(source);
        return;
    }
    this->Reserve(this->count_ + source.count_);
    for (int32_t i = 0; i < source.count_; ++i)
        this->Append(std::move(source.items_[i]));
    source.DestroyAll();
}

template <typename T, int Policy>
template <typename Key, typename Compare>
int32_t MList<T, Policy>::BinarySearch(const Key& key, Compare compare) const
{
    return MListDetail::BinarySearch(
        this->count_, [this](int32_t i) -> const T& { return this->items_[i]; }, key, compare);
}

template <typename T>
MList<T, MListOwnsItems>::MList(const MList& other)
{
    // A throwing item copy leaves the constructor without running ~MList, so
    // the copies made so far are deleted here.
    try {
        this->Reserve(other.count_);
        for (int32_t i = 0; i < other.count_; ++i)
            AddOwned(std::make_unique<T>(*other.items_[i]));
    } catch (...) {
        DeleteAll();
        throw;
    }
}

template <typename T>
MList<T, MListOwnsItems>& MList<T, MListOwnsItems>::operator=(const MList& other)
{
    if (this != &other) {
        MList copy(other);
        DeleteAll();
        this->TakeStorage(copy);
    }
    return *this;
}

template <typename T>
int32_t MList<T, MListOwnsItems>::Insert(int32_t i, T* p)
{
    std::unique_ptr<T> item(p);
    this->Reserve(this->count_ + 1);
    return this->InsertAt(i, item.release());
}

template <typename T>
int32_t MList<T, MListOwnsItems>::InsertSorted(T* p)
{
    int32_t i = 0;
    while (i < this->count_ && MCompareStrings(this->items_[i]->first, p->first) < 0)
        ++i;
    return Insert(i, p);
}

template <typename T>
void MList<T, MListOwnsItems>::DeleteAt(int32_t i)
{
    this->CheckIndex(i);
    // Out of the list first, so the list is consistent while the item's destructor runs.
    std::unique_ptr<T> item(this->items_[i]);
    this->EraseAt(i);
}

template <typename T>
void MList<T, MListOwnsItems>::DeleteAll()
{
    T** items = std::exchange(this->items_, nullptr);
    const int32_t count = std::exchange(this->count_, 0);
    this->capacity_ = 0;
    for (int32_t i = 0; i < count; ++i)
        delete items[i];
    if (items)
        MHostRelease(items);
}

template <typename T>
void MList<T, MListOwnsItems>::MoveAll(MList& source)
{
    if (&source == this)
        return;
    if (this->IsEmpty()) {
        DeleteAll();
        this->TakeStorage(source);
        return;
    }
    this->Reserve(this->count_ + source.count_);
    for (int32_t i = 0; i < source.count_; ++i)
        this->items_[this->count_++] = source.items_[i];
    // The items now belong to this list: free only the source's array.
    source.count_ = 0;
    source.DestroyAll();
}

template <typename T>
template <typename Key, typename Compare>
int32_t MList<T, MListOwnsItems>::BinarySearch(const Key& key, Compare compare) const
{
    return MListDetail::BinarySearch(
        this->count_, [this](int32_t i) -> const T& { return *this->items_[i]; }, key, compare);
}
