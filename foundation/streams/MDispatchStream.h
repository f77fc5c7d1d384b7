#pragma once

#include "foundation/streams/MStream.h"

// Forwards every operation to an inner stream; the base of filters. The inner
// stream is not owned and must outlive this one.
class MDispatchStream : public MStream {
public:
    explicit MDispatchStream(MStream& inner) : inner_(&inner) {}

    void Write(const void* bytes, int32_t count) override { inner_->Write(bytes, count); }
    int32_t Read(void* buffer, int32_t count) override { return inner_->Read(buffer, count); }
    void Seek(int64_t offset, int32_t origin) override { inner_->Seek(offset, origin); }
    int64_t GetPosition() override { return inner_->GetPosition(); }
    void Flush() override { inner_->Flush(); }
    bool IsEndOfStream() override { return inner_->IsEndOfStream(); }
    int64_t GetSize() override { return inner_->GetSize(); }
    bool IsOpen() override { return inner_ != nullptr; }

protected:
    MStream* inner_;
};
