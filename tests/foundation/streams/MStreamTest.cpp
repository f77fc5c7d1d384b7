/*
 * Tests the default behaviour of the MStream base class and of helpers built on it. ScriptedStream
 * overrides only Read and Write over a string and records each call's count, so tests can see how
 * base methods split their work into calls. MMemoryStream is used where a seekable stream with a
 * known end is needed, and the line tests run both to compare the base ReadLine with the memory
 * stream's own. Other tests cover UTF-8 decoding that keeps invalid bytes, little-endian typed
 * values, forward-only default seeking, hexadecimal text, copying, the byte writer's buffer and
 * byte-order swapping.
 */
#include "foundation/streams/MStream.h"
#include "foundation/core/MException.h"
#include "foundation/streams/MMemoryStream.h"
#include "foundation/streams/MStreamBytes.h"

#include "tests/foundation/streams/StreamTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using test::CodeOf;
using test::Contents;

// A stream that only reads from and writes to a byte string, so every other
// operation keeps its default body. It records the counts of its calls.
class ScriptedStream : public MStream {
public:
    explicit ScriptedStream(std::string data = {}) : data_(std::move(data)) {}

    int32_t Read(void* buffer, int32_t count) override
    {
        // The count is clamped to the bytes left, so a read at the end returns 0. That zero is
        // still recorded, which the copy test relies on.
        const int32_t n = std::min<int32_t>(count, int32_t(data_.size() - position_));
        std::memcpy(buffer, data_.data() + position_, size_t(n));
        position_ += size_t(n);
        reads.push_back(n);
        return n;
    }
    void Write(const void* bytes, int32_t count) override
    {
        written.append(static_cast<const char*>(bytes), size_t(count));
        // Each count is recorded, so chunk sizes such as 1024 stay visible.
        writes.push_back(count);
    }
    size_t Consumed() const { return position_; }

    std::string written;
    std::vector<int32_t> reads, writes;

private:
    std::string data_;
    size_t position_ = 0;
};

MMemoryStream Memory(const std::string& bytes) { return MMemoryStream(bytes.data(), int32_t(bytes.size())); }

} // namespace

TEST(MStream, OptionalOperationsThrowNotImplemented)
{
    MStream stream;
    struct Case {
        std::function<void()> operation;
        const char* phrase;
    };
    // Each base method throws NotImplemented with a message built from its own phrase.
    const Case cases[] = {
        {[&] { stream.GetSubStream(); }, "return substream"},
        {[&] { stream.Write("x", 1); }, "write to stream"},
        {[&] {
             char b;
             stream.Read(&b, 1);
         },
         "read from stream"},
        {[&] { stream.GetPosition(); }, "get stream position"},
        {[&] { stream.Flush(); }, "flush stream"},
        {[&] { stream.IsEndOfStream(); }, "end of stream test"},
        {[&] { stream.Truncate(); }, "truncate stream"},
        {[&] { stream.GetSize(); }, "stream size detection"},
    };
    for (const Case& c : cases) {
        std::string message;
        EXPECT_EQ(CodeOf(c.operation, &message), MErrorNotImplemented) << c.phrase;
        EXPECT_EQ(message, "Service \"" + std::string(c.phrase) + "\" is not implemented.");
    }
    EXPECT_TRUE(stream.IsOpen());
}

TEST(MStream, WriteFillWritesZerosInKilobyteChunks)
{
    ScriptedStream stream;
    stream.WriteFill(0);
    // A zero or negative count writes nothing at all.
    stream.WriteFill(-3);
    EXPECT_TRUE(stream.writes.empty());
    stream.WriteFill(2500);
    // 2500 = 1024 + 1024 + 452.
    EXPECT_EQ(stream.writes, (std::vector<int32_t> {1024, 1024, 452}));
    EXPECT_EQ(stream.written, std::string(2500, '\0'));
}

TEST(MStream, ReadLineSplitsAtLineFeedsAndFullBuffers)
{
    struct Step {
        std::string line;
        MStreamReadLineResult result;
    };
    struct Case {
        std::string bytes;
        int32_t size;
        std::vector<Step> steps;
    };
    // "\r\n" ends a line as a single terminator. A size of 4 holds 3 characters plus the
    // terminator, so "abcdef\n" yields "abc" and "def" as continuing parts and then an empty
    // complete line for the "\n". Size 1 fits only the terminator. A NUL byte also ends a line,
    // and a last line without a line feed is complete.
    const Case cases[] = {
        {"ab\r\ncd",
         256,
         {{"ab", MStreamLineComplete}, {"cd", MStreamLineComplete}, {"", MStreamLineEndOfData}}},
        {"abcdef\n",
         4,
         {{"abc", MStreamLineContinues}, {"def", MStreamLineContinues}, {"", MStreamLineComplete}}},
        {"ab", 1, {{"", MStreamLineContinues}}},
        {"\r\n", 256, {{"", MStreamLineComplete}, {"", MStreamLineEndOfData}}},
        {std::string("a\0b", 3), 256, {{"a", MStreamLineComplete}, {"b", MStreamLineComplete}}},
    };
    // The default ReadLine and the memory stream's own one agree.
    for (const Case& c : cases) {
        ScriptedStream scripted(c.bytes);
        MMemoryStream memory = Memory(c.bytes);
        for (MStream* stream : {static_cast<MStream*>(&scripted), static_cast<MStream*>(&memory)}) {
            for (const Step& step : c.steps) {
                // One extra '#' past the given size catches any byte stored beyond the buffer.
                std::vector<char> buffer(size_t(c.size) + 1, '#');
                EXPECT_EQ(stream->ReadLine(buffer.data(), c.size), step.result)
                    << (stream == &memory ? "memory: " : "default: ") << c.bytes << " / " << step.line;
                EXPECT_EQ(std::string(buffer.data()), step.line);
                EXPECT_EQ(buffer[size_t(c.size)], '#') << "nothing is stored past the buffer";
            }
        }
    }
    // Where they differ: only the memory stream sees that its data has ended,
    // so a last line of nothing but a carriage return is a line there.
    char buffer[8];
    ScriptedStream scripted("ab\n\r");
    MMemoryStream memory = Memory("ab\n\r");
    // With the trailing lone "\r" the base ReadLine reports the end of data, while the memory
    // stream returns one more empty complete line.
    EXPECT_EQ(scripted.ReadLine(buffer, 8), MStreamLineComplete);
    EXPECT_EQ(scripted.ReadLine(buffer, 8), MStreamLineEndOfData);
    EXPECT_EQ(memory.ReadLine(buffer, 8), MStreamLineComplete);
    EXPECT_EQ(memory.ReadLine(buffer, 8), MStreamLineComplete);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(memory.ReadLine(buffer, 8), MStreamLineEndOfData);
}

TEST(MStream, LoadLineReadsUTF8AndKeepsInvalidBytes)
{
    // LoadLine on data that is already empty throws a stream error.
    EXPECT_EQ(CodeOf([] { ScriptedStream("").LoadLine(); }), MErrorStream);
    ScriptedStream one("\n");
    EXPECT_EQ(one.LoadLine().ToUTF8(), "");

    // A sequence split where the 256-byte buffer ends, and a byte that is not UTF-8.
    const std::string line = std::string(255, 'x') + "\xC3\xA9" + "\xE9" + "end";
    ScriptedStream stream(line + "\r\nnext");
    const MString first = stream.LoadLine();
    // The count is 255 x's, 1 unit for é, 2 units for the invalid byte and 3 for "end", 261 in
    // all.
    EXPECT_EQ(first.GetLength(), 255 + 1 + 2 + 3);
    EXPECT_EQ(first.GetChar(255).Code(), 0x00E9);
    EXPECT_EQ(first.ToUTF8(), line) << "the text writes back as the same bytes";
    EXPECT_EQ(stream.LoadLine().ToUTF8(), "next");
    MString rest;
    EXPECT_FALSE(stream.TryLoadLine(rest));
}

TEST(MStream, ReadAllTextDecodesUTF8WithoutLosingBytes)
{
    struct Case {
        std::string bytes;
        std::u16string text;
    };
    // A NUL and each "\r\n" become "\n", and control bytes other than tab are dropped. An invalid
    // byte b becomes the code point U+10FE00+b, so 0xE9 becomes U+10FEE9. A real four-byte
    // encoding in that range is also escaped byte by byte, so it writes back unchanged, except
    // U+10FE2F, which stays itself. A leading BOM is kept as U+FEFF.
    const Case cases[] = {
        {std::string("a\0b\r\n", 5), u"a\nb\n"},
        {"tab\there\x01\x1F", u"tab\there"},
        {"caf\xC3\xA9 \xE2\x82\xAC", u"caf\u00E9 \u20AC"},
        {"\xE9t\xE9", u"\U0010FEE9t\U0010FEE9"}, // 8-bit bytes stay one character each
        {"\xC3", u"\U0010FEC3"}, // a sequence cut off by the end
        {"\xC0\x80\xED\xA0\x80",
         u"\U0010FEC0\U0010FE80\U0010FEED\U0010FEA0\U0010FE80"}, // overlong, surrogate
        {"\xF4\x8F\xBB\xA9",
         u"\U0010FEF4\U0010FE8F\U0010FEBB\U0010FEA9"}, // U+10FEE9 itself would not come back
        {"\xF4\x8F\xB8\xAF", u"\U0010FE2F"}, // U+10FE2F stands for no byte, so it is itself
        {"\xEF\xBB\xBFx", u"\uFEFFx"},
    };
    for (const Case& c : cases) {
        MMemoryStream stream = Memory(c.bytes);
        const MString text = stream.ReadAllText(false);
        EXPECT_EQ(text.ToUTF16(), c.text) << c.bytes;
    }
    MMemoryStream stream = Memory("\xE9t\xE9 caf\xC3\xA9 \xF4\x8F\xBB\xA9");
    // ToUTF8 turns each escaped code point back into its original byte.
    EXPECT_EQ(stream.ReadAllText(false).ToUTF8(), "\xE9t\xE9 caf\xC3\xA9 \xF4\x8F\xBB\xA9");
    // The first 4 bytes are 0xE9, 't', 0xE9 and a space, so reading with false starts at "caf".
    stream.Seek(4, MSeekBegin);
    EXPECT_EQ(stream.ReadAllText(false).ToUTF8(), "caf\xC3\xA9 \xF4\x8F\xBB\xA9");
    stream.Seek(4, MSeekBegin);
    // true reads from the start regardless of the position: 2+1+2+1 units, 4 for "café", 1 for the
    // space and 8 for the four escaped bytes, 19 in all.
    EXPECT_EQ(stream.ReadAllText(true).GetLength(), 19) << "units: each raw byte is a surrogate pair";
}

TEST(MStream, TypedReadsAreLittleEndianAndExact)
{
    ScriptedStream stream("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F\x10\x11");
    EXPECT_EQ(stream.ReadU32(), 0x04030201u);
    EXPECT_EQ(stream.ReadU16(), 0x0605u);
    EXPECT_EQ(stream.ReadU8(), 0x07u);
    EXPECT_EQ(stream.ReadU64(), 0x0F0E0D0C0B0A0908u);
    std::string message;
    // 15 of the 17 bytes are used, so the 4-byte read finds only 2 and throws.
    EXPECT_EQ(CodeOf([&] { stream.ReadU32(); }, &message), MErrorStream);
    EXPECT_EQ(message, "Could not read required data from stream.");
    EXPECT_EQ(stream.Consumed(), 17u) << "the bytes of the short read are gone";
    EXPECT_EQ(CodeOf([&] { stream.ReadU8(); }), MErrorStream);

    ScriptedStream out;
    out.WriteU8(0xAB);
    out.WriteU16(0x1234);
    out.WriteU32(0xDEADBEEF);
    // Values are written low byte first, one Write call per value.
    EXPECT_EQ(out.written, "\xAB\x34\x12\xEF\xBE\xAD\xDE");
    EXPECT_EQ(out.writes, (std::vector<int32_t> {1, 2, 4}));
}

TEST(MStream, ReadBufferFillsOnlyItsOwnCopy)
{
    ScriptedStream stream("abcdef");
    MCHARBuffer original;
    original.SetSize(4);
    MCopyMemory(original.GetData(), "wxyz", 4);
    MCHARBuffer target = original;
    // ReadBuffer fills the buffer's 4 bytes into target alone, and the copy it was made from keeps
    // "wxyz".
    EXPECT_EQ(stream.ReadBuffer(target), 4);
    EXPECT_EQ(std::string(target.GetItems(), 4), "abcd");
    EXPECT_EQ(std::string(original.GetItems(), 4), "wxyz") << "a shared copy is not written through";
}

TEST(MStream, DefaultSeekOnlySkipsForward)
{
    ScriptedStream stream("0123456789");
    // The default Seek can only skip forward by reading. It rejects a backward move, treats 0 as a
    // no-op, calls origin 3 an invalid argument, and needs GetPosition for MSeekBegin, which
    // ScriptedStream lacks.
    EXPECT_EQ(CodeOf([&] { stream.Seek(-1, MSeekCurrent); }), MErrorNotImplemented);
    EXPECT_EQ(CodeOf([&] { stream.Seek(0, MSeekCurrent); }), -1);
    EXPECT_EQ(CodeOf([&] { stream.Seek(5, 3); }), MErrorInvalidArgument);
    EXPECT_EQ(CodeOf([&] { stream.Seek(0, MSeekBegin); }), MErrorNotImplemented) << "needs the position";
    stream.Seek(3, MSeekCurrent);
    EXPECT_EQ(stream.ReadU8(), '3');
    // The skip reads only up to the data's end, 10 bytes.
    stream.Seek(100, MSeekCurrent);
    EXPECT_EQ(stream.Consumed(), 10u) << "skipping stops at the end of the data";
}

TEST(MStream, DefaultSeekSaturatesHugeOffsets)
{
    // Knows its position and size, so every origin of the default seek works.
    class PositionedStream : public ScriptedStream {
    public:
        using ScriptedStream::ScriptedStream;
        // With a position and a size available, the default Seek can turn begin and end targets
        // into forward skips.
        int64_t GetPosition() override { return int64_t(Consumed()); }
        int64_t GetSize() override { return 10; }
    };
    PositionedStream stream("0123456789");
    stream.Seek(3, MSeekBegin);
    EXPECT_EQ(stream.Consumed(), 3u);
    // INT64_MIN from either origin is a target before the position, so it is a backward move and
    // is not implemented.
    EXPECT_EQ(CodeOf([&] { stream.Seek(INT64_MIN, MSeekBegin); }), MErrorNotImplemented);
    EXPECT_EQ(CodeOf([&] { stream.Seek(INT64_MIN, MSeekEnd); }), MErrorNotImplemented);
    // INT64_MAX past the end saturates, and the skip stops at byte 10.
    stream.Seek(INT64_MAX, MSeekEnd);
    EXPECT_EQ(stream.Consumed(), 10u) << "an offset past the range skips to the end";
}

TEST(MStream, HexadecimalText)
{
    MMemoryStream stream = Memory(std::string("\x00\xAB\x7F", 3));
    stream.Seek(2, MSeekBegin);
    // ReadAllHex encodes the whole stream from byte 0, even with the position at 2.
    EXPECT_EQ(stream.ReadAllHex().ToUTF8(), "00AB7F") << "from the start, whatever the position";

    ScriptedStream out;
    // The odd trailing digit '1' is dropped, so two bytes are written.
    out.WriteHex("00ab1");
    EXPECT_EQ(out.written, std::string("\x00\xAB", 2));
    std::string message;
    EXPECT_EQ(CodeOf([&] { out.WriteHex("0g"); }, &message), MErrorGeneral);
    EXPECT_EQ(message, "Invalid character to be converted to a number.");
}

TEST(MStream, WriteStringWritesUTF8)
{
    ScriptedStream out;
    const char16_t text[] = u"\u00E9\U0001F600";
    out.WriteString(MString(text));
    out.WriteLine("ok");
    // é is C3 A9. U+1F600, a surrogate pair in UTF-16, becomes F0 9F 98 80. WriteLine then adds
    // "\n".
    EXPECT_EQ(out.written, "\xC3\xA9\xF0\x9F\x98\x80ok\n");
}

TEST(MStream, CopyStopsAfterTheFirstShortRead)
{
    ScriptedStream source(std::string(4096, 'a'));
    ScriptedStream target;
    source.CopyTo(target);
    // The first read returns the full 4096 bytes, and the next read returns 0, which ends the copy
    // after one write.
    EXPECT_EQ(source.reads, (std::vector<int32_t> {4096, 0}));
    EXPECT_EQ(target.writes, (std::vector<int32_t> {4096}));

    ScriptedStream large(std::string((1 << 20) + 5, 'b'));
    ScriptedStream largeTarget;
    large.CopyToLargeBlocks(largeTarget);
    // 1 MiB + 5 bytes copy as one 1048576-byte block and then 5 bytes.
    EXPECT_EQ(largeTarget.writes, (std::vector<int32_t> {1 << 20, 5}));
}

TEST(MStreamByteWriter, FlushesBeforeAValueWouldOverrunTheBuffer)
{
    // Bytes written first, then one more byte or a 16-bit unit, into the 1024-byte buffer.
    struct Case {
        int32_t bytesBefore;
        bool unit;
        std::vector<int32_t> writes;
    };
    // The buffer holds 1024 bytes, and Release writes whatever remains. 1022 bytes plus a unit
    // fill it exactly. After 1023 bytes the 2-byte unit would overrun, so 1023 are flushed first.
    // A single byte after 1023 still fits. 2047 bytes flush 1024 when full, then 1023 before the
    // unit.
    const Case cases[] = {
        {1022, true, {1024}},  {1023, true, {1023, 2}},  {1024, true, {1024, 2}},
        {1023, false, {1024}}, {1024, false, {1024, 1}}, {2047, true, {1024, 1023, 2}},
    };
    for (const Case& c : cases) {
        ScriptedStream out;
        MStreamByteWriter writer;
        writer.Attach(&out);
        std::string expected;
        for (int32_t i = 0; i < c.bytesBefore; ++i) {
            writer.WriteByte(uint8_t('a' + i % 26));
            expected.push_back(char('a' + i % 26));
        }
        if (c.unit) {
            // 0xBBAA is stored low byte first, as AA BB.
            writer.WriteU16(0xBBAA);
            expected += "\xAA\xBB";
        } else {
            writer.WriteByte('z');
            expected += 'z';
        }
        writer.Release();
        EXPECT_EQ(out.writes, c.writes) << c.bytesBefore << (c.unit ? " then a unit" : " then a byte");
        EXPECT_EQ(out.written, expected) << c.bytesBefore;
    }
}

TEST(MStream, SwapByteOrder)
{
    struct Case {
        int32_t elementSize;
        std::string before, after;
    };
    // Each whole element is reversed, and a trailing partial element stays as it is: "g" for sizes
    // 2 and 3, "ij" for size 4. Size 1 changes nothing.
    const Case cases[] = {
        {2, "abcdefg", "badcfeg"}, {3, "abcdefg", "cbafedg"},   {4, "abcdefghij", "dcbahgfeij"},
        {1, "abcd", "abcd"},       {8, "abcdefgh", "abcdefgh"},
    };
    for (const Case& c : cases) {
        std::string bytes = c.before;
        MSwapByteOrder(bytes.data(), int32_t(bytes.size()), c.elementSize);
        EXPECT_EQ(bytes, c.after) << c.elementSize;
    }
}
