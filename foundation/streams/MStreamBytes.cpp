#include "foundation/streams/MStreamBytes.h"

#include "foundation/core/MException.h"
#include "foundation/streams/MStream.h"
#include "foundation/text/MTranslation.h"

namespace {

[[noreturn]] void ThrowNoMoreData()
{
    throw MException(TranslateText("No more data in source stream."), MErrorStream);
}

} // namespace

void MThrowTextStreamNotOpen()
{
    throw MException(TranslateText("Text stream is not open."), MErrorNotInitialized);
}

void MStreamByteReader::Attach(MStream* stream, int32_t bufferSize)
{
    stream_ = stream;
    // A one-byte buffer is allowed: a reader of a header before binary data
    // uses it so that it never takes a byte past the last line.
    buffer_.SetSize(bufferSize > 1 ? bufferSize : 1);
    fill_ = 0;
    position_ = 0;
}

bool MStreamByteReader::TryReadByte(uint8_t& value)
{
    if (position_ >= fill_) {
        fill_ = stream_ ? stream_->ReadBuffer(buffer_) : 0;
        position_ = 0;
        if (fill_ < 1) {
            fill_ = 0;
            return false;
        }
    }
    value = buffer_.GetData()[position_++];
    return true;
}

bool MStreamByteReader::TryReadU16(uint16_t& value)
{
    if (position_ > fill_ - 2) {
        if (buffer_.GetSize() < 2)
            buffer_.SetSize(2); // room for a whole unit; the bytes are kept
        // Keep the odd byte left over and refill behind it.
        const int32_t remaining = fill_ - position_;
        buffer_.Shift(position_, remaining);
        const int32_t got
            = stream_ ? stream_->Read(buffer_.GetData() + remaining, buffer_.GetSize() - remaining) : 0;
        position_ = 0;
        fill_ = remaining + (got > 0 ? got : 0);
        if (got < 1 || fill_ < 2)
            return false; // a half unit at the end of the data is dropped
    }
    const uint8_t* bytes = buffer_.GetData() + position_;
    value = uint16_t(bytes[0] | (bytes[1] << 8));
    position_ += 2;
    return true;
}

uint8_t MStreamByteReader::ReadByte()
{
    uint8_t value;
    if (!TryReadByte(value))
        ThrowNoMoreData();
    return value;
}

uint16_t MStreamByteReader::ReadU16()
{
    uint16_t value;
    if (!TryReadU16(value))
        ThrowNoMoreData();
    return value;
}

MStreamByteWriter::~MStreamByteWriter()
{
    try {
        if (stream_)
            Flush();
    } catch (const MException&) {
        // A destructor must not throw; owners that need the error call Release first.
    }
}

void MStreamByteWriter::Attach(MStream* stream)
{
    stream_ = stream;
    buffer_.SetSize(BufferSize);
    fill_ = 0;
}

void MStreamByteWriter::Release()
{
    if (stream_)
        Flush();
    stream_ = nullptr;
}

MStream* MStreamByteWriter::FlushAndGetStream()
{
    if (!stream_)
        MThrowTextStreamNotOpen();
    Flush();
    return stream_;
}

void MStreamByteWriter::WriteByte(uint8_t value)
{
    if (!stream_)
        MThrowTextStreamNotOpen();
    if (fill_ >= BufferSize)
        Flush();
    buffer_.GetData()[fill_++] = value;
}

void MStreamByteWriter::WriteU16(uint16_t value)
{
    if (!stream_)
        MThrowTextStreamNotOpen();
    if (fill_ >= BufferSize - 1)
        Flush();
    buffer_.GetData()[fill_++] = uint8_t(value);
    buffer_.GetData()[fill_++] = uint8_t(value >> 8);
}

void MStreamByteWriter::Flush()
{
    // Emptied first: when the write fails, its error is reported once and a
    // later flush does not write the same bytes a second time.
    const int32_t fill = fill_;
    fill_ = 0;
    if (fill > 0 && stream_)
        stream_->Write(buffer_.GetData(), fill);
}
