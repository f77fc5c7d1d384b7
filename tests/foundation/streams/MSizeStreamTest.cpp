/*
 * Tests a windowed stream (MSizeStream) that exposes a fixed run of bytes from an inner stream,
 * and the hexadecimal text stream (MHexaStream). The Window fixture places a ten-byte window at
 * offset 5 of a 26-letter memory stream. Its tests check that reads stop at the window's end, that
 * seeks are clamped into the window and move the inner stream to window start plus position, that
 * writes fill what fits and then throw, and that the last Attach flag decides whether the inner
 * stream is deleted. The hex tests show two text digits per byte, with positions and sizes counted
 * in bytes.
 */
#include "foundation/streams/MSizeStream.h"
#include "foundation/core/MException.h"
#include "foundation/streams/MHexaStream.h"
#include "foundation/streams/MMemoryStream.h"

#include "tests/foundation/streams/StreamTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using test::CodeOf;
using test::Contents;

// A window of ten bytes that starts at byte 5 of a 26-byte inner stream.
class Window : public testing::Test {
protected:
    Window()
    {
        // The window begins at the inner stream's current position, so moving it to 5 first makes
        // the window's bytes 'f' through 'o' (offsets 5..14).
        inner.Seek(5, MSeekBegin);
        // The third argument allows seeking (WindowsThatCannotSeek passes false and its seek
        // throws). The fourth, false, keeps the window from deleting the fixture's own member.
        window.Attach(&inner, 10, true, false);
    }
    MMemoryStream inner {"abcdefghijklmnopqrstuvwxyz", 26};
    MSizeStream window;
};

// Counts its deletions, to show who owns it.
class CountedStream : public MMemoryStream {
public:
    explicit CountedStream(int& deleted) : deleted_(deleted) {}
    // The counter lives outside the object and is reached through a reference, so the test can
    // still read it after the object is gone.
    ~CountedStream() override { ++deleted_; }

private:
    int& deleted_;
};

} // namespace

TEST_F(Window, ReadsOnlyItsBytes)
{
    char buffer[32] = {};
    EXPECT_EQ(window.Read(buffer, 4), 4);
    EXPECT_EQ(std::string(buffer, 4), "fghi");
    EXPECT_FALSE(window.IsEndOfStream());
    // Only 6 of the 32 requested bytes remain: 10 in the window minus the 4 already read.
    EXPECT_EQ(window.Read(buffer, 32), 6);
    EXPECT_EQ(std::string(buffer, 6), "jklmno");
    EXPECT_TRUE(window.IsEndOfStream());
    EXPECT_EQ(window.Read(buffer, 32), 0);
    // A negative count reads nothing and does not throw.
    EXPECT_EQ(window.Read(buffer, -1), 0);
    // 15 is the window start 5 plus the window size 10.
    EXPECT_EQ(inner.GetPosition(), 15) << "the inner stream is not read past the window";
    EXPECT_EQ(window.GetSize(), 10);
    EXPECT_EQ(window.GetSubStream(), &inner);
}

TEST_F(Window, SeeksAreClampedToTheWindow)
{
    struct Case {
        int64_t offset;
        int32_t origin;
        int64_t position;
    };
    // Position carries from case to case. -3 from the end gives 10-3=7. 20 is clamped to 10 and -1
    // to 0. INT64_MAX from the current position saturates at 10 instead of overflowing, and
    // INT64_MIN from the end stops at 0. The last two run in order: 4, then 4+2=6.
    const Case cases[] = {
        {-3, MSeekEnd, 7},        {20, MSeekBegin, 10}, {-1, MSeekBegin, 0},  {INT64_MAX, MSeekCurrent, 10},
        {INT64_MIN, MSeekEnd, 0}, {4, MSeekBegin, 4},   {2, MSeekCurrent, 6},
    };
    for (const Case& c : cases) {
        window.Seek(c.offset, c.origin);
        EXPECT_EQ(window.GetPosition(), c.position) << c.offset << " from " << c.origin;
        EXPECT_EQ(inner.GetPosition(), 5 + c.position);
    }
    // Origin 3 is not a seek origin. The failed seek leaves the position at 6, set by the last
    // case.
    EXPECT_EQ(CodeOf([&] { window.Seek(0, 3); }), MErrorInvalidArgument);
    EXPECT_EQ(window.GetPosition(), 6);
}

TEST_F(Window, ReadsFromItsOwnPlaceWhenTheInnerStreamMoved)
{
    char buffer[4] = {};
    window.Seek(2, MSeekBegin);
    // Moving the inner stream does not disturb the window: it still reads from its own position 2,
    // which is inner offsets 7..9.
    inner.Seek(0, MSeekBegin); // another reader of the inner stream
    EXPECT_EQ(window.Read(buffer, 3), 3);
    EXPECT_EQ(std::string(buffer, 3), "hij");
}

TEST_F(Window, WritesWhatFitsThenThrows)
{
    window.Seek(0, MSeekBegin);
    // "12" overwrites inner offsets 5 and 6, the letters f and g.
    window.Write("12", 2);
    window.Seek(7, MSeekBegin);
    std::string message;
    // From position 7 only 10-7=3 bytes fit. "ABC" replaces m, n and o at offsets 12..14, and then
    // the write throws with the position at the window's end.
    EXPECT_EQ(CodeOf([&] { window.Write("ABCDEFGH", 8); }, &message), MErrorStream);
    EXPECT_EQ(message, "The stream cannot be written, because its size is out of range.");
    EXPECT_EQ(window.GetPosition(), 10);
    EXPECT_EQ(Contents(inner), "abcde12hijklABCpqrstuvwxyz") << "only the window's bytes change";
    // At the window's end any write throws, and the inner stream never grows past its 26 bytes.
    EXPECT_EQ(CodeOf([&] { window.Write("x", 1); }), MErrorStream);
    EXPECT_EQ(Contents(inner).size(), 26u);
}

TEST(MSizeStream, WindowsThatCannotSeek)
{
    MMemoryStream inner("0123456789", 10);
    inner.Seek(3, MSeekBegin);
    // With seeking off, the window still starts at the inner position 3, so it reads "34567".
    MSizeStream window(&inner, 5, false, false);
    std::string message;
    EXPECT_EQ(CodeOf([&] { window.Seek(0, MSeekBegin); }, &message), MErrorStream);
    EXPECT_EQ(message, "Seeking operation is forbidden for the size-stream.");
    char buffer[8];
    EXPECT_EQ(window.Read(buffer, 8), 5);
    EXPECT_EQ(std::string(buffer, 5), "34567");

    // A window with nothing attached reads 0 bytes, while writes and seeks throw.
    MSizeStream empty;
    EXPECT_FALSE(empty.IsOpen());
    EXPECT_EQ(empty.Read(buffer, 8), 0);
    EXPECT_EQ(CodeOf([&] { empty.Write("x", 1); }), MErrorStream);
    EXPECT_EQ(CodeOf([&] { empty.Seek(0, MSeekBegin); }), MErrorStream);
}

TEST(MSizeStream, DeletesTheInnerStreamOnlyWhenItOwnsIt)
{
    int deleted = 0;
    CountedStream kept(deleted);
    {
        MSizeStream window(&kept, 1, true, false);
    }
    EXPECT_EQ(deleted, 0);
    {
        // Attaching a second owned stream deletes the first, which raises the count to 1 before
        // the scope ends.
        MSizeStream window(new CountedStream(deleted), 1, true, true);
        window.Attach(new CountedStream(deleted), 1, false, true);
        EXPECT_EQ(deleted, 1) << "attaching another stream releases the owned one";
    }
    EXPECT_EQ(deleted, 2);
    {
        auto* owned = new CountedStream(deleted);
        MSizeStream window(owned, 1, true, true);
        // Re-attaching the same pointer, this time with the owning flag false, does not delete it.
        // Yet the window's destruction still brings the count from 2 to 3.
        window.Attach(owned, 1, true, false);
        EXPECT_EQ(deleted, 2) << "attaching the owned stream again keeps it";
    }
    EXPECT_EQ(deleted, 3) << "and it is still deleted once, not leaked";
}

TEST(MHexaStream, WritesAndReadsHexadecimalDigits)
{
    MMemoryStream text;
    MHexaStream hex(text);
    // The bytes 0x0F and 0xA0 become the upper-case text "0FA0".
    hex.Write("\x0F\xA0", 2);
    EXPECT_EQ(Contents(text), "0FA0");

    std::string bytes(300, '\0');
    // Each value i*7 is truncated to a char, so the 300 bytes cover many different byte values.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7);
    hex.Write(bytes.data(), int32_t(bytes.size()));
    // 2 + 300 = 302 bytes give 604 text digits, while the hex stream's position and size count 302
    // bytes.
    EXPECT_EQ(text.GetSize(), 604);
    EXPECT_EQ(hex.GetPosition(), 302);
    EXPECT_EQ(hex.GetSize(), 302);
    hex.Seek(0, MSeekBegin);
    std::string back(302, '\0');
    // Asking for 400 bytes returns only the 302 the text holds.
    EXPECT_EQ(hex.Read(back.data(), 400), 302);
    EXPECT_EQ(back, "\x0F\xA0" + bytes);
}

TEST(MHexaStream, ReadsEitherCaseAndDropsAnOddDigit)
{
    struct Case {
        std::string text;
        std::string bytes;
    };
    // "0FA" yields one byte because its odd last digit is dropped, the empty text yields none, and
    // digits may be either case.
    const Case cases[] = {
        {"0fa0", "\x0F\xA0"},
        {"0FA", "\x0F"},
        {"", ""},
        {"7f80Ff", "\x7F\x80\xFF"},
    };
    for (const Case& c : cases) {
        MMemoryStream text(c.text.data(), int32_t(c.text.size()));
        MHexaStream hex(text);
        char buffer[8] = {};
        EXPECT_EQ(hex.Read(buffer, 8), int32_t(c.bytes.size())) << c.text;
        EXPECT_EQ(std::string(buffer, c.bytes.size()), c.bytes);
    }
    MMemoryStream bad("0g", 2);
    MHexaStream hex(bad);
    char b;
    std::string message;
    // 'g' is not a hexadecimal digit, so the read throws a general error rather than a stream
    // error.
    EXPECT_EQ(CodeOf([&] { hex.Read(&b, 1); }, &message), MErrorGeneral);
    EXPECT_EQ(message, "Invalid character to be converted to a number.");
}

TEST(MHexaStream, PositionsCountBytes)
{
    // Seven digits make three bytes, because the odd seventh digit is not counted.
    MMemoryStream text("0011223", 7);
    MHexaStream hex(text);
    EXPECT_EQ(hex.GetSize(), 3);
    // Byte position 1 maps to text position 2, two digits per byte.
    hex.Seek(1, MSeekBegin);
    EXPECT_EQ(text.GetPosition(), 2);
    EXPECT_EQ(hex.ReadU8(), 0x11);
    // -1 from the end of a 3-byte size is 2.
    hex.Seek(-1, MSeekEnd);
    EXPECT_EQ(hex.GetPosition(), 2);
    EXPECT_EQ(hex.ReadU8(), 0x22);
    // Reading byte 2 left the position at 3, and 3-2=1 points back to 0x11.
    hex.Seek(-2, MSeekCurrent);
    EXPECT_EQ(hex.ReadU8(), 0x11);
    // The position is 2 after that read, below the size 3, so the stream is not at its end.
    EXPECT_FALSE(hex.IsEndOfStream());
    EXPECT_EQ(CodeOf([&] { hex.Truncate(); }), MErrorNotImplemented);
    EXPECT_EQ(CodeOf([&] { hex.GetSubStream(); }), MErrorNotImplemented);
}
