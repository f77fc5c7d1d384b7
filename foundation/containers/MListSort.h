#pragma once

#include "foundation/text/MString.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

template <typename T, int Policy>
class MList;

// The framework's sort. Ranges below 8 elements take a selection sort that
// moves the first of the greatest elements to the end; longer ranges are
// partitioned around the median of three, leaving the run of elements equal to
// the pivot out of both parts. The order of equal elements is defined by these
// steps (the sort is not stable). Ranges with hi - lo >= 1024 go onto an
// explicit work list instead of the call stack.

// The full-length string comparison (ASCII case ignored, accents folded).
inline int MCompareStrings(const MString& a, const MString& b) { return a.Compare(b, 0x7fffffff); }

namespace MListSortDetail {

// A range of elements still to sort, first and last index.
struct Range {
    int32_t lo;
    int32_t hi;
};

template <typename E, typename Compare>
void ShortSort(E* e, int32_t lo, int32_t hi, Compare& compare)
{
    for (int32_t end = hi; end > lo; --end) {
        int32_t greatest = lo;
        for (int32_t k = lo + 1; k <= end; ++k)
            if (compare(e[k], e[greatest]) > 0)
                greatest = k;
        if (greatest != end)
            std::swap(e[greatest], e[end]);
    }
}

// Splits [lo, hi] into [lo, left] and [right, hi]; the pivot is the element at
// mid, and mid follows it when it is swapped.
template <typename E, typename Compare>
void Partition(E* e, int32_t lo, int32_t hi, Compare& compare, int32_t& left, int32_t& right)
{
    int32_t mid = lo + (hi - lo) / 2;
    if (compare(e[lo], e[hi]) > 0)
        std::swap(e[lo], e[hi]);
    if (compare(e[lo], e[mid]) > 0)
        std::swap(e[lo], e[mid]);
    if (compare(e[mid], e[hi]) > 0)
        std::swap(e[mid], e[hi]);

    int32_t i = lo, j = hi;
    for (;;) {
        if (i < mid) {
            do
                ++i;
            while (i < mid && compare(e[i], e[mid]) <= 0);
        }
        if (i >= mid) {
            do
                ++i;
            while (i <= hi && compare(e[i], e[mid]) <= 0);
        }
        do
            --j;
        while (j > mid && compare(e[j], e[mid]) > 0);
        if (j < i)
            break;
        std::swap(e[i], e[j]);
        if (mid == j)
            mid = i;
    }

    int32_t k = j + 1;
    if (mid < k) {
        do
            --k;
        while (k > mid && compare(e[k], e[mid]) == 0);
    }
    if (mid >= k) {
        do
            --k;
        while (k > lo && compare(e[k], e[mid]) == 0);
    }
    left = k;
    right = i;
}

template <typename E, typename Compare>
void SortRange(E* e, int32_t lo, int32_t hi, Compare& compare, std::vector<Range>& work)
{
    if (hi - lo + 1 < 8) {
        ShortSort(e, lo, hi, compare);
        return;
    }
    int32_t left, right;
    Partition(e, lo, hi, compare, left, right);
    if (hi - lo >= 1024) {
        work.push_back({lo, left});
        work.push_back({right, hi});
        return;
    }
    SortRange(e, lo, left, compare, work);
    SortRange(e, right, hi, compare, work);
}

} // namespace MListSortDetail

// Sorts elements lo..hi of an array in place; compare(a, b) answers negative, zero or positive.
template <typename E, typename Compare>
void MListSortRange(E* elements, int32_t lo, int32_t hi, Compare compare)
{
    std::vector<MListSortDetail::Range> work;
    MListSortDetail::SortRange(elements, lo, hi, compare, work);
    while (!work.empty()) {
        const MListSortDetail::Range range = work.back();
        work.pop_back();
        MListSortDetail::SortRange(elements, range.lo, range.hi, compare, work);
    }
}

// Sorts elements lo..hi of a value list (the range is clamped to the list).
template <typename T, typename Compare>
void MListSort(MList<T, 0>& list, int32_t lo, int32_t hi, Compare compare)
{
    MListSortRange(list.GetAt(0), std::max(lo, 0), std::min(hi, list.GetCount() - 1), compare);
}

// A stable sort of a whole value list by alternating forward and backward
// passes of neighbour swaps, for short lists that are nearly in order.
template <typename T, typename Compare>
void MListBubbleSort(MList<T, 0>& list, Compare compare)
{
    const int32_t count = list.GetCount();
    if (count < 2)
        return;
    for (;;) {
        bool swapped = false;
        for (int32_t k = 1; k < count; ++k)
            if (compare(list.GetItem(k - 1), list.GetItem(k)) > 0) {
                list.Swap(k - 1, k);
                swapped = true;
            }
        if (!swapped)
            return;
        swapped = false;
        for (int32_t k = count - 1; k >= 1; --k)
            if (compare(list.GetItem(k - 1), list.GetItem(k)) > 0) {
                list.Swap(k - 1, k);
                swapped = true;
            }
        if (!swapped)
            return;
    }
}
