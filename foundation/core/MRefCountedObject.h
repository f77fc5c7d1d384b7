#pragma once

#include "foundation/core/MMemory.h"
#include "foundation/core/MObject.h"

#include <atomic>
#include <new>
#include <utility>

// Shares one data record between copies: the record holds an atomic
// reference count and the Data; the last holder destroys it. Holders that
// write call MakeUnique first (copy on write).
template <typename Data>
class MRefCountedObject : public MObject {
public:
    MRefCountedObject() = default;
    MRefCountedObject(const MRefCountedObject& other) : MObject(other) { ShareDataOf(other); }
    MRefCountedObject& operator=(const MRefCountedObject& other)
    {
        if (record_ != other.record_) {
            Release();
            ShareDataOf(other);
        }
        return *this;
    }
    ~MRefCountedObject() override { Release(); }

    // Number of holders of the record (0 when there is none).
    uint32_t GetReferenceCount() const
    {
        return record_ ? std::atomic_ref<uint32_t>(record_->count).load() : 0;
    }

protected:
    // A record that cannot be had ends the process: "Out of memory.".
    void CreateData()
    {
        record_ = NewRecord([] { return new Record(); });
    }
    Data* GetSharedData() const { return &record_->data; }
    bool HasData() const { return record_ != nullptr; }

    void ShareDataOf(const MRefCountedObject& other)
    {
        if (other.record_)
            MAtomicIncrement(&other.record_->count);
        record_ = other.record_;
    }

    uint32_t DecrementReference() { return MAtomicDecrement(&record_->count); }

    void Release()
    {
        if (record_ && int32_t(DecrementReference()) < 1)
            delete record_;
        record_ = nullptr;
    }

    void MakeUnique()
    {
        if (record_ && GetReferenceCount() >= 2) {
            Record* copy = NewRecord([this] { return new Record(record_->data); });
            // Another holder may have made itself unique meanwhile: then this was the last reference.
            if (int32_t(DecrementReference()) < 1)
                delete record_;
            record_ = copy;
        }
    }

private:
    struct Record {
        Record() = default;
        explicit Record(const Data& d) : data(d) {}
        uint32_t count = 1;
        Data data;
    };

    // Holders have no way to report a failed allocation, so it ends the
    // process as a string's does; any other failure of Data propagates.
    template <typename Make>
    static Record* NewRecord(Make make)
    {
        try {
            return make();
        } catch (const std::bad_alloc&) {
            MAbortOutOfMemory();
        }
    }

    Record* record_ = nullptr;
};
