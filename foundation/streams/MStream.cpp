/*
 * Holds MStream's default bodies and the helpers every stream inherits. Operations a stream may
 * lack, such as write, read, position, size, flush and truncate, throw a not-implemented error
 * unless overridden. The shared operations (fixed-width little-endian numbers, lines, text, hex,
 * copying and forward-only seeking) are built on the virtual Read, Write, Seek, GetPosition and
 * GetSize, so overriding those changes them too. MClampedSeekTarget is the shared clamp for
 * streams that seek within a known size.
 */
#include "foundation/streams/MStream.h"

#include "foundation/core/MException.h"
#include "foundation/text/MEncoding.h"
#include "foundation/text/MNumberText.h"
#include "foundation/text/MStringFormatter.h"
#include "foundation/text/MTranslation.h"
#include "foundation/text/MUTF8.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Reads count bytes into a little-endian value, or throws.
uint64_t ReadLittleEndian(MStream& stream, int32_t count)
{
    uint8_t bytes[8];
    stream.ReadExact(bytes, count);
    uint64_t value = 0;
    // Bytes are combined from last to first, so the first byte read lands in the lowest bits;
    // bytes 0x34 0x12 give 0x1234.
    for (int32_t i = count - 1; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return value;
}

void WriteLittleEndian(MStream& stream, uint32_t value, int32_t count)
{
    uint8_t bytes[4];
    // Byte i gets bits 8i to 8i+7, least significant byte first.
    for (int32_t i = 0; i < count; ++i)
        bytes[i] = uint8_t(value >> (8 * i));
    stream.Write(bytes, count);
}

void CopyInChunks(MStream& source, MStream& target, uint8_t* buffer, int32_t chunk)
{
    for (;;) {
        const int32_t n = source.Read(buffer, chunk);
        if (n > 0)
            target.Write(buffer, n);
        // A read shorter than the chunk ends the copy, after its bytes have been written.
        if (n < chunk)
            break;
    }
}

} // namespace

void MThrowStreamReadError()
{
    throw MException(TranslateText("Could not read required data from stream."), MErrorStream);
}

void MThrowNotImplemented(const MString& phrase)
{
    throw MException(
        MStringFormatter(TranslateText("Service \"{0}\" is not implemented.")).Arg(phrase).ToString(),
        MErrorNotImplemented);
}

int64_t MClampedSeekTarget(int64_t position, int64_t size, int64_t offset, int32_t origin)
{
    int64_t base;
    switch (origin) {
    case MSeekBegin:
        base = 0;
        break;
    case MSeekCurrent:
        base = position;
        break;
    case MSeekEnd:
        base = size;
        break;
    default:
        MThrowInvalidSeekOrigin();
    }
    // Clamped before adding, so no offset can overflow.
    if (offset >= size - base)
        return size;
    if (offset <= -base)
        return 0;
    return base + offset;
}

void MThrowInvalidSeekOrigin()
{
    throw MException(TranslateText("Invalid seek origin."), MErrorInvalidArgument);
}

// --- Default bodies of the optional operations ------------------------------

MStream* MStream::GetSubStream() { MThrowNotImplemented("return substream"); }

void MStream::Write(const void*, int32_t) { MThrowNotImplemented("write to stream"); }

void MStream::WriteFill(int32_t count)
{
    static const uint8_t zeros[1024] = {};
    // A zero or negative count writes nothing.
    while (count > 0) {
        const int32_t n = std::min<int32_t>(count, sizeof zeros);
        Write(zeros, n);
        count -= n;
    }
}

int32_t MStream::Read(void*, int32_t) { MThrowNotImplemented("read from stream"); }

MStreamReadLineResult MStream::ReadLine(char* buffer, int32_t size)
{
    if (size < 1)
        return MStreamLineContinues; // no room even for the terminator
    // result stays EndOfData only while no byte has been stored, so a read that fails at once is
    // told apart from an empty line.
    MStreamReadLineResult result = MStreamLineEndOfData;
    int32_t stored = 0;
    // The loop keeps one byte free for the terminator; a buffer of size 1 gets only the terminator
    // and reports Continues.
    while (size - stored > 1) {
        char b;
        if (Read(&b, 1) < 1) {
            buffer[stored] = 0;
            return result;
        }
        if (b == 0 || b == '\n') {
            buffer[stored] = 0;
            return MStreamLineComplete;
        }
        // Carriage returns are dropped, so CRLF ends a line just as LF does.
        if (b == '\r')
            continue;
        buffer[stored++] = b;
        result = MStreamLineComplete;
    }
    buffer[stored] = 0;
    return MStreamLineContinues;
}

void MStream::WriteString(const MString& text)
{
    const MCHARBuffer bytes = MEncoding::GetCodec("utf8").Encode(text, false);
    Write(bytes.GetData(), bytes.GetSize());
}

void MStream::WriteLine(const MString& text)
{
    WriteString(text);
    const char lineFeed = '\n';
    Write(&lineFeed, 1);
}

void MStream::Seek(int64_t offset, int32_t origin)
{
    // Saturated: a distance beyond the range only means "skip to the end",
    // and a huge negative one is refused like any backward seek.
    const auto add = [](int64_t a, int64_t b) {
        int64_t sum;
        return __builtin_add_overflow(a, b, &sum) ? (b < 0 ? INT64_MIN : INT64_MAX) : sum;
    };
    const auto subtract = [](int64_t a, int64_t b) {
        int64_t difference;
        return __builtin_sub_overflow(a, b, &difference) ? (b > 0 ? INT64_MIN : INT64_MAX) : difference;
    };
    int64_t distance;
    switch (origin) {
    case MSeekBegin:
        distance = subtract(offset, GetPosition());
        break;
    case MSeekCurrent:
        distance = offset;
        break;
    case MSeekEnd:
        distance = subtract(add(GetSize(), offset), GetPosition());
        break;
    default:
        MThrowInvalidSeekOrigin();
    }
    // Only forward moves are possible by reading: MSeekBegin to 10 from position 30 gives a
    // distance of -20 and throws.
    if (distance < 0)
        MThrowNotImplemented("backward seek in a stream");
    uint8_t scratch[1024];
    while (distance > 0) {
        const int32_t chunk = int32_t(std::min<int64_t>(distance, sizeof scratch));
        const int32_t n = Read(scratch, chunk);
        // Reaching the end before the distance is covered stops without error, leaving the stream
        // at its end.
        if (n < chunk)
            break;
        distance -= n;
    }
}

int64_t MStream::GetPosition() { MThrowNotImplemented("get stream position"); }

void MStream::Flush() { MThrowNotImplemented("flush stream"); }

bool MStream::IsEndOfStream() { MThrowNotImplemented("end of stream test"); }

void MStream::Truncate() { MThrowNotImplemented("truncate stream"); }

int64_t MStream::GetSize() { MThrowNotImplemented("stream size detection"); }

bool MStream::IsOpen() { return true; }

// --- Operations every stream inherits ---------------------------------------

uint8_t MStream::ReadU8() { return uint8_t(ReadLittleEndian(*this, 1)); }
uint16_t MStream::ReadU16() { return uint16_t(ReadLittleEndian(*this, 2)); }
uint32_t MStream::ReadU32() { return uint32_t(ReadLittleEndian(*this, 4)); }
uint64_t MStream::ReadU64() { return ReadLittleEndian(*this, 8); }

void MStream::ReadExact(void* buffer, int32_t count)
{
    // A short read throws, but the bytes already read stay in buffer.
    if (Read(buffer, count) < count)
        MThrowStreamReadError();
}

void MStream::WriteU8(uint8_t value) { WriteLittleEndian(*this, value, 1); }
void MStream::WriteU16(uint16_t value) { WriteLittleEndian(*this, value, 2); }
void MStream::WriteU32(uint32_t value) { WriteLittleEndian(*this, value, 4); }

int32_t MStream::ReadBuffer(MBuffer& buffer)
{
    buffer.MakeUnique(); // copies of the buffer keep their bytes
    return Read(buffer.GetData(), buffer.GetSize());
}

void MStream::WriteBuffer(const MBuffer& buffer) { Write(buffer.GetData(), buffer.GetSize()); }

bool MStream::TryLoadLine(MString& line)
{
    // The raw bytes are gathered first, so a sequence split between two
    // buffers still decodes as one character.
    std::string bytes;
    char buffer[256];
    MStreamReadLineResult result;
    do {
        result = ReadLine(buffer, sizeof buffer);
        // append stops at the terminator ReadLine wrote, so only the stored bytes are added.
        bytes.append(buffer);
    } while (result == MStreamLineContinues);
    line = MString::FromUTF8(bytes);
    // A last line without a line feed still counts; only an empty read at the end of data returns
    // false.
    return !line.IsEmpty() || result != MStreamLineEndOfData;
}

MString MStream::LoadLine()
{
    MString line;
    if (!TryLoadLine(line))
        throw MException(TranslateText("Could not load a line from stream."), MErrorStream);
    return line;
}

MString MStream::ReadAllText(bool fromStart)
{
    if (fromStart)
        Seek(0, MSeekBegin);
    std::string bytes;
    char chunk[256];
    for (;;) {
        const int32_t n = Read(chunk, sizeof chunk);
        if (n <= 0)
            break;
        // Zero bytes become line feeds before decoding.
        std::replace(chunk, chunk + n, '\0', '\n');
        bytes.append(chunk, size_t(n));
    }
    MString text = MString::FromUTF8(bytes);
    text.RemoveControlCharacters();
    return text;
}

MString MStream::ReadAllHex()
{
    Seek(0, MSeekBegin);
    std::u16string text;
    uint8_t chunk[128];
    for (;;) {
        const int32_t n = Read(chunk, sizeof chunk);
        if (n <= 0)
            break;
        for (int32_t i = 0; i < n; ++i) {
            // Each byte gives two digits, high nibble first, so the text is twice as long as the
            // byte count.
            text.push_back(MHexDigitCharOfHighNibble(chunk[i]).Code());
            text.push_back(MHexDigitCharOfLowNibble(chunk[i]).Code());
        }
    }
    return MString::FromUnits(text.data(), int32_t(text.size()));
}

void MStream::WriteHex(const MString& text)
{
    // Characters are decoded in pairs; an odd last character is ignored, so "abc" writes one byte.
    for (int32_t i = 0; 2 * i + 1 < text.GetLength(); ++i) {
        const uint8_t b = MHexByteValue(text.GetChar(2 * i), text.GetChar(2 * i + 1));
        Write(&b, 1);
    }
}

void MStream::CopyTo(MStream& target)
{
    uint8_t buffer[4096];
    CopyInChunks(*this, target, buffer, sizeof buffer);
}

void MStream::CopyToLargeBlocks(MStream& target)
{
    // Uses 1 MiB chunks on the heap, where CopyTo uses a 4096-byte buffer on the stack.
    constexpr int32_t chunk = 1 << 20;
    std::vector<uint8_t> buffer(chunk);
    CopyInChunks(*this, target, buffer.data(), chunk);
}

void MSwapByteOrder(void* bytes, int32_t byteCount, int32_t elementSize)
{
    auto* p = static_cast<uint8_t*>(bytes);
    // Any other element size leaves the bytes as they are.
    if (elementSize != 2 && elementSize != 3 && elementSize != 4)
        return;
    // A trailing part shorter than one element is left untouched; 10 bytes with element size 4
    // reverse bytes 0..3 and 4..7 only.
    for (int32_t i = 0; i + elementSize <= byteCount; i += elementSize)
        std::reverse(p + i, p + i + elementSize);
}
