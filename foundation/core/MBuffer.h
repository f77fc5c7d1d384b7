#pragma once

#include "foundation/core/MRefCountedObject.h"

#include <cstdint>

// The shared record of a buffer. An attached record shows memory that belongs
// to someone else and never frees or reallocates it.
struct MBufferData {
    MBufferData() = default;
    MBufferData(const MBufferData& other); // a copy always owns its bytes
    MBufferData& operator=(const MBufferData&) = delete;
    ~MBufferData();

    void Clear();
    void Attach(void* pointer, int32_t size);
    void Detach();
    void Resize(int32_t n);
    bool IsAttached() const { return flags & 1; }

    uint8_t* data = nullptr;
    int32_t size = 0;
    uint8_t flags = 0;
};

// A growable, reference-counted byte buffer. Copies share the bytes; SetSize
// makes this holder's bytes private first. Writers through GetData, At or
// Zero make the buffer unique themselves.
class MBuffer : public MRefCountedObject<MBufferData> {
public:
    MBuffer() { CreateData(); }
    MBuffer(const MBuffer&) = default;
    MBuffer& operator=(const MBuffer&) = default;

    uint8_t* GetData() const { return GetSharedData()->data; }
    int32_t GetSize() const { return GetSharedData()->size; }
    bool IsAttached() const { return GetSharedData()->IsAttached(); }
    uint8_t* At(int32_t i) const { return GetData() + i; }

    // Exactly n bytes, contents kept up to the smaller size; no spare capacity.
    void SetSize(int32_t n);
    // Shows the given memory without copying it; the memory must outlive every holder.
    void Attach(const void* pointer, int32_t size);
    void Reset();
    // Forgets the memory without freeing it: the caller has taken ownership.
    void Detach() { GetSharedData()->Detach(); }
    void MakeUnique() { MRefCountedObject::MakeUnique(); }

    // Size difference when the sizes differ, else the sign of the byte comparison.
    int Compare(const MBuffer& other) const;
    void CopyTo(MBuffer& other) const;
    // Moves the bytes from offset on to the start; the size is unchanged. An offset
    // outside the bytes moves nothing.
    void Shift(int32_t offset, int32_t count);
    void Zero();
};

// A buffer whose counts are in units of T.
template <typename T>
class MBufferT : public MBuffer {
public:
    MBufferT() = default;

    T* GetItems() const { return reinterpret_cast<T*>(GetData()); }
    int32_t GetCount() const { return GetSize() / int32_t(sizeof(T)); }
    void SetCount(int32_t n) { SetSize(n * int32_t(sizeof(T))); }
};

// 8-bit text and raw bytes.
class MCHARBuffer : public MBufferT<char> {
public:
    MCHARBuffer() = default;
};

// UTF-16 text.
class MWCHARBuffer : public MBufferT<char16_t> {
public:
    MWCHARBuffer() = default;
    // Attaches a NUL-terminated UTF-16 string (without its terminator).
    explicit MWCHARBuffer(const char16_t* text);
};
