/*
 * Implements the slot table for 8 and 16 slots: every lookup probes linearly from the tag's home
 * slot, wrapping with N - 1 as a mask, and a slot is free exactly when its tag is FreeTag.
 */
#include "foundation/core/MSlotCache.h"

#include "foundation/core/MException.h"
#include "foundation/text/MTranslation.h"

#include <utility>

template <int N>
int MSlotCache<N>::Probe(uint32_t tag, uint32_t wanted) const
{
    const int home = HomeSlot(tag);
    // All N slots are walked rather than stopping at a free one, so a slot freed by Remove hides
    // no entry behind it; with N 8, tag 0x01020304 probes slots 4, 5, 6, 7, 0, 1, 2, 3.
    for (int k = 0; k < N; ++k) {
        const int i = (home + k) & (N - 1);
        if (slots_[i].tag == wanted)
            return i;
    }
    return -1;
}

template <int N>
void MSlotCache<N>::CheckTag(uint32_t tag)
{
    if (tag == FreeTag)
        throw MException(TranslateText(MString("The tag 0xFFFFFFFF marks a free slot.")),
                         MErrorInvalidArgument);
}

template <int N>
void MSlotCache<N>::Set(uint32_t tag, MTaggedHolder&& holder)
{
    CheckTag(tag);
    // No search for the tag: setting a tag twice fills two slots, and Find then returns the one
    // earlier in its probe sequence.
    const int i = FindFree(tag);
    if (i < 0)
        throw MException(TranslateText(MString("The slot table is full.")), MErrorGeneral);
    slots_[i].tag = tag;
    slots_[i].holder = std::move(holder);
}

template <int N>
void MSlotCache<N>::SetOrReplace(uint32_t tag, MTaggedHolder&& holder)
{
    CheckTag(tag);
    const int i = Find(tag);
    if (i < 0) {
        Set(tag, std::move(holder));
        return;
    }
    MTaggedHolder& old = slots_[i].holder;
    if (old.GetObject() && old.GetObject() == holder.GetObject()) {
        // The same object handed over again: keep it alive, drop the duplicate claim.
        holder.Detach();
        return;
    }
    old = std::move(holder);
}

template <int N>
const MTaggedHolder& MSlotCache<N>::Get(uint32_t tag) const
{
    // A static empty holder, so the reference returned for an absent tag stays valid.
    static const MTaggedHolder empty;
    const int i = Find(tag);
    return i < 0 ? empty : slots_[i].holder;
}

template <int N>
void MSlotCache<N>::Remove(uint32_t tag)
{
    const int i = Find(tag);
    if (i < 0)
        return;
    slots_[i].tag = FreeTag;
    slots_[i].holder.Release();
}

template <int N>
void MSlotCache<N>::Clear()
{
    for (Slot& slot : slots_) {
        if (slot.tag != FreeTag) {
            slot.tag = FreeTag;
            slot.holder.Release();
        }
    }
}

template class MSlotCache<8>;
template class MSlotCache<16>;
