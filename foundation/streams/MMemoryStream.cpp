/*
 * Keeps the stream's bytes in an MCHARBuffer whose length is the capacity, while size_ and
 * position_ track the data and the cursor separately. Writes first make the buffer private and
 * then grow it, so other holders of the shared bytes keep their contents. Reads, line reads and
 * seeks only move position_ within the data.
 */
#include "foundation/streams/MMemoryStream.h"

#include "foundation/core/MException.h"
#include "foundation/streams/MLineScanner.h"
#include "foundation/text/MTranslation.h"

#include <algorithm>
#include <cstring>

MMemoryStream::MMemoryStream(int32_t capacity)
{
    // A negative capacity gives an empty buffer; otherwise every byte starts zero and counts as
    // data.
    data_.SetSize(std::max(capacity, 0));
    data_.Zero();
    size_ = data_.GetSize();
}

MMemoryStream::MMemoryStream(const void* bytes, int32_t count)
{
    data_.SetSize(std::max(count, 0));
    MCopyMemory(data_.GetData(), bytes, count);
    size_ = data_.GetSize();
}

MMemoryStream::MMemoryStream(const MCHARBuffer& buffer) { Assign(buffer); }

void MMemoryStream::Assign(const MCHARBuffer& buffer)
{
    data_ = buffer;
    size_ = data_.GetSize();
    position_ = 0;
}

void MMemoryStream::ShareFrom(const MMemoryStream& other)
{
    data_ = other.data_;
    size_ = other.size_;
    position_ = 0;
}

void MMemoryStream::Clear()
{
    data_.Reset();
    size_ = 0;
    position_ = 0;
}

void MMemoryStream::Compact()
{
    // With no data the buffer is released; otherwise it is cut to exactly size_ bytes.
    if (size_ == 0)
        data_.Reset();
    else if (data_.GetSize() != size_)
        data_.SetSize(int32_t(size_));
}

void MMemoryStream::SetCapacity(int32_t n)
{
    n = std::max(n, 0);
    if (n == data_.GetSize())
        return;
    int32_t length = n;
    if (data_.GetSize() > 0) {
        // Once bytes exist, the length never shrinks: for example, SetCapacity(10) on a 100-byte
        // buffer keeps 100 bytes but clips size and position to 10. Growth rounds up to a power of
        // two, so 100 bytes and n = 130 give 256.
        length = std::max(data_.GetSize(), MRoundUpToPowerOfTwo(n));
    }
    data_.SetSize(length);
    size_ = std::min<int64_t>(size_, n);
    position_ = std::min<int64_t>(position_, n);
}

void MMemoryStream::MakePrivate()
{
    data_.MakeUnique();
    if (data_.IsAttached())
        data_.SetSize(data_.GetSize()); // memory shown from elsewhere is never written
}

void MMemoryStream::Write(const void* bytes, int32_t count)
{
    if (count < 0)
        throw MException(TranslateText("Trying to write a block of negative size."), MErrorGeneral);
    if (count == 0)
        return;
    // The data's new size: a write past the end grows it, and a write inside the data leaves it
    // unchanged. Computing it in 64 bits lets the 2 GB check catch results past INT32_MAX.
    const int64_t end = std::max(size_, position_ + count);
    if (end > INT32_MAX)
        throw MException(TranslateText("The memory stream cannot hold more than 2 GB."), MErrorStream);
    // The buffer is made private before it is grown and copied into, so the copy below does not
    // land in bytes another holder sees.
    MakePrivate();
    if (end > data_.GetSize())
        SetCapacity(int32_t(end));
    std::memcpy(data_.GetData() + position_, bytes, size_t(count));
    position_ += count;
    size_ = std::max(size_, position_);
}

int32_t MMemoryStream::Read(void* buffer, int32_t count)
{
    if (count < 0)
        throw MException(TranslateText("Trying to read a block of negative size."), MErrorGeneral);
    // Limits the read to what remains after the position; a position at the size reads nothing.
    const int32_t n = int32_t(std::min<int64_t>(count, size_ - position_));
    if (n <= 0)
        return 0;
    std::memcpy(buffer, data_.GetData() + position_, size_t(n));
    position_ += n;
    return n;
}

MStreamReadLineResult MMemoryStream::ReadLine(char* buffer, int32_t size)
{
    if (size < 0)
        throw MException(TranslateText("Trying to read a string of negative size."), MErrorGeneral);
    // With no room even for the terminating zero, nothing is read.
    if (size == 0)
        return MStreamLineComplete;
    // Unlike other streams, the memory stream sees where its data ends: a full
    // buffer at the end is a complete line, and so is a last line of nothing
    // but carriage returns ("ab\n\r" ends with an empty line).
    struct Source {
        MMemoryStream& stream;
        char* buffer;
        int32_t size;
        int32_t stored = 0;
        bool Next(char& b)
        {
            if (stream.position_ >= stream.size_)
                return false;
            b = char(stream.data_.GetData()[stream.position_++]);
            return true;
        }
        // One byte is always kept free for the terminating zero. At the end of the data HasRoom
        // stays true so that Next can report the end. With size 3, "abc\n" gives "ab" and the line
        // continues, while "ab" at the end gives a complete "ab".
        bool HasRoom() const { return size - stored > 1 || stream.position_ >= stream.size_; }
        void Keep(char b) { buffer[stored++] = b; }
    } source {*this, buffer, size};
    // Passing true selects the memory stream's rule that trailing carriage returns alone still
    // make a line.
    const MStreamReadLineResult result = MScanLine<char>(source, true);
    buffer[source.stored] = 0;
    return result;
}

void MMemoryStream::Seek(int64_t offset, int32_t origin)
{
    position_ = MClampedSeekTarget(position_, size_, offset, origin);
}
