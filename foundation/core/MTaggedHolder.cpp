/*
 * Moves transfer kind and word and leave the source empty, so only the current holder deletes an
 * owned object; Release and SetZeroValue delete, while Detach only forgets.
 */
#include "foundation/core/MTaggedHolder.h"

#include <utility>

MTaggedHolder::MTaggedHolder(MTaggedHolder&& other) noexcept : kind_(other.kind_), value_(other.value_)
{
    other.kind_ = KindEmpty;
    other.value_ = 0;
}

MTaggedHolder& MTaggedHolder::operator=(MTaggedHolder&& other) noexcept
{
    if (this != &other) {
        Release();
        kind_ = std::exchange(other.kind_, KindEmpty);
        value_ = std::exchange(other.value_, 0);
    }
    return *this;
}

void MTaggedHolder::Release()
{
    // Clear first: the object's destructor may look at this holder again.
    MObject* object = GetObject();
    kind_ = KindEmpty;
    value_ = 0;
    delete object;
}

// MSlotCache calls this on a duplicate claim, so the object stays with the slot's holder and is
// deleted once.
void MTaggedHolder::Detach()
{
    kind_ = KindEmpty;
    value_ = 0;
}

void MTaggedHolder::SetZeroValue()
{
    Release();
    kind_ = KindPlain;
    value_ = 0;
}
