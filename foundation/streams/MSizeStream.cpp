/*
 * Implements a fixed-size window over an inner stream. Attach records the inner stream, the size,
 * whether it may seek and whether it is owned. Read, Write and Seek keep a window-relative
 * position that never passes the size. A seekable window takes the inner stream's position at
 * attach time as its base and moves the inner stream to base plus position before each transfer.
 */
#include "foundation/streams/MSizeStream.h"

#include "foundation/core/MException.h"
#include "foundation/text/MTranslation.h"

#include <algorithm>

MSizeStream::~MSizeStream() { ReleaseInner(); }

void MSizeStream::ReleaseInner()
{
    if (own_ && inner_)
        delete inner_;
    inner_ = nullptr;
}

void MSizeStream::Attach(MStream* inner, int64_t size, bool seekable, bool own)
{
    // Ownership once given stays: attaching the owned stream again, whatever
    // own says, must not leave it without an owner.
    const bool ownedAlready = inner && inner == inner_ && own_;
    // Releasing only when the stream changes keeps a re-attached owned stream from being deleted
    // while it is still in use.
    if (inner != inner_)
        ReleaseInner();
    inner_ = inner;
    own_ = own || ownedAlready;
    seekable_ = seekable && inner;
    position_ = 0;
    // A negative size becomes an empty window.
    size_ = inner ? std::max<int64_t>(size, 0) : 0;
    base_ = seekable_ ? inner->GetPosition() : 0;
}

void MSizeStream::PlaceInner()
{
    if (seekable_ && inner_->GetPosition() != base_ + position_)
        inner_->Seek(base_ + position_, MSeekBegin);
}

int32_t MSizeStream::Read(void* buffer, int32_t count)
{
    // For example, size 10, position 8 and count 5 give n = 2; at the end, n is 0 and nothing is
    // read.
    const int32_t n = int32_t(std::min<int64_t>(count, size_ - position_));
    if (n <= 0)
        return 0;
    PlaceInner();
    const int32_t got = inner_->Read(buffer, n);
    if (got > 0)
        position_ += got;
    return got;
}

void MSizeStream::Write(const void* bytes, int32_t count)
{
    // A negative count clamps n to 0, and n < count is then false, so nothing is written and
    // nothing throws.
    const int32_t n = int32_t(std::clamp<int64_t>(size_ - position_, 0, std::max(count, 0)));
    if (n > 0) {
        PlaceInner();
        inner_->Write(bytes, n);
        position_ += n;
    }
    if (n < count)
        throw MException(TranslateText("The stream cannot be written, because its size is out of range."),
                         MErrorStream);
}

void MSizeStream::Seek(int64_t offset, int32_t origin)
{
    if (!seekable_)
        throw MException(TranslateText("Seeking operation is forbidden for the size-stream."), MErrorStream);
    position_ = MClampedSeekTarget(position_, size_, offset, origin);
    inner_->Seek(base_ + position_, MSeekBegin);
}

void MSizeStream::Flush()
{
    if (inner_)
        inner_->Flush();
}
