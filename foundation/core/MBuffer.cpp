/*
 * Manages buffer bytes: MBufferData owns malloc'd memory unless flag bit 1 marks it attached, in
 * which case it never frees or reallocates it. MBuffer makes its shared record unique before
 * resizing, and Attach and Reset swap in a fresh record instead.
 */
#include "foundation/core/MBuffer.h"

#include <cstdlib>
#include <cstring>

MBufferData::MBufferData(const MBufferData& other) : size(other.size)
{
    if (size > 0) {
        // Allocation failure aborts the program rather than throwing.
        data = static_cast<uint8_t*>(std::malloc(size_t(size)));
        if (!data)
            MAbortOutOfMemory();
        std::memcpy(data, other.data, size_t(size));
    }
}

MBufferData::~MBufferData()
{
    // Attached memory belongs to someone else and is left alone.
    if (!IsAttached())
        std::free(data);
}

void MBufferData::Clear()
{
    if (!IsAttached())
        std::free(data);
    data = nullptr;
    flags &= ~1;
    size = 0;
}

void MBufferData::Attach(void* pointer, int32_t n)
{
    // Frees any owned bytes first, since the old pointer is overwritten next.
    Clear();
    flags |= 1;
    data = static_cast<uint8_t*>(pointer);
    size = n;
}

void MBufferData::Detach()
{
    data = nullptr;
    size = 0;
    flags &= ~1;
}

void MBufferData::Resize(int32_t n)
{
    if (n <= 0) {
        Clear();
        return;
    }
    if (IsAttached()) {
        // Attached memory is never reallocated: take a private copy instead.
        auto* owned = static_cast<uint8_t*>(std::malloc(size_t(n)));
        if (!owned)
            MAbortOutOfMemory();
        // Copies the smaller of the two sizes: shrinking 10 bytes to 4 copies 4, while growing
        // leaves the new bytes uninitialised.
        std::memcpy(owned, data, size_t(n < size ? n : size));
        data = owned;
        flags &= ~1;
    } else {
        // realloc keeps the old contents up to the smaller size.
        auto* grown = static_cast<uint8_t*>(std::realloc(data, size_t(n)));
        if (!grown)
            MAbortOutOfMemory();
        data = grown;
    }
    size = n;
}

void MBuffer::SetSize(int32_t n)
{
    // Other holders keep their bytes and size unchanged.
    MakeUnique();
    GetSharedData()->Resize(n);
}

void MBuffer::Attach(const void* pointer, int32_t size)
{
    // Drops this holder's share and starts a new record, so buffers that shared the old bytes are
    // unaffected.
    Release();
    CreateData();
    GetSharedData()->Attach(const_cast<void*>(pointer), size);
}

void MBuffer::Reset()
{
    Release();
    CreateData();
}

int MBuffer::Compare(const MBuffer& other) const
{
    // Sizes 3 and 5 give -2; the bytes are not looked at.
    if (GetSize() != other.GetSize())
        return GetSize() - other.GetSize();
    if (GetSize() == 0)
        return 0;
    const int c = std::memcmp(GetData(), other.GetData(), size_t(GetSize()));
    // Reduces memcmp's result to -1, 0 or 1.
    return (c > 0) - (c < 0);
}

void MBuffer::CopyTo(MBuffer& other) const
{
    // Copies only as many bytes as both buffers hold; neither size changes.
    const int32_t n = GetSize() < other.GetSize() ? GetSize() : other.GetSize();
    MCopyMemory(other.GetData(), GetData(), n);
}

void MBuffer::Shift(int32_t offset, int32_t count)
{
    if (offset <= 0 || count <= 0)
        return;
    int32_t n = GetSize() - offset;
    if (GetSize() < n)
        n = GetSize();
    if (count < n)
        n = count;
    // With size 10, offset 3 and count 5, n starts at 7 and is capped to 5, so bytes 3 to 7 move
    // to 0 to 4.
    MMoveMemory(GetData(), GetData() + offset, n);
}

void MBuffer::Zero()
{
    if (GetSize() > 0)
        std::memset(GetData(), 0, size_t(GetSize()));
}

MWCHARBuffer::MWCHARBuffer(const char16_t* text)
{
    int32_t units = 0;
    // A null pointer counts as zero units.
    while (text && text[units])
        ++units;
    // Size is in bytes: two per char16_t unit.
    Attach(text, 2 * units);
}
