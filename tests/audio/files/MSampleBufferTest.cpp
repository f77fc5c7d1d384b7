/*
 * Tests MSampleBuffer's storage and its PCM import. The storage tests check the shape rules: at
 * most eight channels, a zero guard sample before and after each channel, capacity that SetLength
 * grows but does not shrink, reallocation in SetFormat depending on the rate, deep copies, and
 * refusal of negative sizes with the buffer kept. The import tests feed byte arrays through
 * ImportPCM and ImportSignedPCM8 and compare each sample with the scale factor used, check bit for
 * bit that the fast paths give the per-sample path's results from aligned or odd addresses, and
 * check that bad layouts are refused before the buffer changes.
 */
#include "audio/files/MSampleBuffer.h"

#include "foundation/core/MException.h"
#include "tests/support/ExceptionMessage.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

using test::ExceptionMessage;

namespace {

// Sample i of channel c is c * 1000 + i + 1, so no sample is 0.
void FillNumbered(MSampleBuffer& buffer)
{
    // Channel 1 sample 49 becomes 1000 + 49 + 1 = 1050, a worked value the tests below check.
    for (int32_t c = 0; c < buffer.GetChannelCount(); ++c)
        for (int32_t i = 0; i < buffer.GetLength(); ++i)
            buffer.GetChannel(c)[i] = float(c * 1000 + i + 1);
}

// Reads index -1 and index GetLength, the guard slots on both sides of each channel, which must
// hold 0.
void ExpectGuards(const MSampleBuffer& buffer, const std::string& where)
{
    for (int32_t c = 0; c < buffer.GetChannelCount(); ++c) {
        EXPECT_EQ(buffer.GetChannel(c)[-1], 0.0f) << where << ", channel " << c;
        EXPECT_EQ(buffer.GetChannel(c)[buffer.GetLength()], 0.0f) << where << ", channel " << c;
    }
}

// Bit patterns, so -0 and 0 or differing NaNs are told apart where == would not.
std::vector<uint32_t> Bits(const MSampleBuffer& buffer, int32_t c)
{
    std::vector<uint32_t> bits;
    for (int32_t i = 0; i < buffer.GetLength(); ++i)
        bits.push_back(std::bit_cast<uint32_t>(buffer.GetChannel(c)[i]));
    return bits;
}

// Appends the value's bytes in the machine's byte order.
template <typename T>
void Append(std::vector<uint8_t>& bytes, T value)
{
    uint8_t raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));
    bytes.insert(bytes.end(), raw, raw + sizeof(T));
}

} // namespace

TEST(MSampleBuffer, StartsEmptyWithOneChannelAt44100)
{
    const MSampleBuffer buffer;
    EXPECT_TRUE(buffer.IsEmpty());
    EXPECT_EQ(buffer.GetChannelCount(), 1);
    EXPECT_EQ(buffer.GetSampleRate(), 44100.0);
    EXPECT_EQ(buffer.GetSourceBits(), 16);
    EXPECT_TRUE(buffer.GetSourceIsFloat());
}

TEST(MSampleBuffer, SetSizeDropsChannelsAboveEightAndKeepsTheSameShape)
{
    MSampleBuffer buffer;
    // Twelve channels are asked for; eight are kept.
    buffer.SetSize(12, 100);
    EXPECT_EQ(buffer.GetChannelCount(), 8);
    EXPECT_EQ(buffer.GetLength(), 100);
    EXPECT_EQ(buffer.GetCapacity(), 100);
    ExpectGuards(buffer, "new shape");
    FillNumbered(buffer);
    // The address of channel 7, to see that the same shape keeps its blocks.
    const float* first = buffer.GetChannel(7);

    buffer.SetSize(8, 100);
    EXPECT_EQ(buffer.GetChannel(7), first);
    // Channel 7 sample 99 is 7000 + 99 + 1, so the samples survived too.
    EXPECT_EQ(buffer.GetChannel(7)[99], 7100.0f);

    // A shorter length must move the end guard to index 99.
    buffer.SetSize(8, 99);
    EXPECT_EQ(buffer.GetLength(), 99);
    ExpectGuards(buffer, "another length");
    buffer.Free();
    EXPECT_TRUE(buffer.IsEmpty());
    EXPECT_EQ(buffer.GetChannelCount(), 8) << "Free keeps the channel count";
}

TEST(MSampleBuffer, SetLengthKeepsSamplesAndMovesTheGuard)
{
    MSampleBuffer buffer;
    buffer.SetSize(2, 100);
    FillNumbered(buffer);

    // Shrinking keeps the capacity at 100 and writes the guard at index 50.
    buffer.SetLength(50);
    EXPECT_EQ(buffer.GetLength(), 50);
    EXPECT_EQ(buffer.GetCapacity(), 100);
    EXPECT_EQ(buffer.GetChannel(1)[49], 1050.0f);
    ExpectGuards(buffer, "shrunk to 50");

    // Growing within the capacity keeps samples up to 49; slot 50 held the guard, so it reads 0.
    buffer.SetLength(80);
    EXPECT_EQ(buffer.GetCapacity(), 100);
    EXPECT_EQ(buffer.GetChannel(1)[49], 1050.0f);
    EXPECT_EQ(buffer.GetChannel(1)[50], 0.0f) << "the old guard stays 0";
    ExpectGuards(buffer, "back to 80");

    // Beyond the capacity the blocks grow and keep what they held.
    buffer.SetLength(150);
    // The capacity now equals the new length exactly.
    EXPECT_EQ(buffer.GetCapacity(), 150);
    EXPECT_EQ(buffer.GetChannel(0)[0], 1.0f);
    EXPECT_EQ(buffer.GetChannel(1)[49], 1050.0f);
    EXPECT_EQ(buffer.GetChannel(1)[99], 1100.0f);
    ExpectGuards(buffer, "grown to 150");

    // Length 0 releases the blocks: capacity 0 and null channels.
    buffer.SetLength(0);
    EXPECT_TRUE(buffer.IsEmpty());
    EXPECT_EQ(buffer.GetCapacity(), 0);
    EXPECT_EQ(buffer.GetChannel(0), nullptr);
    buffer.SetLength(10);
    // SetLength makes a block for each channel, not only the first.
    EXPECT_NE(buffer.GetChannel(1), nullptr) << "channels without a block get one";
    ExpectGuards(buffer, "grown after Free");
}

TEST(MSampleBuffer, SetFormatReallocatesUnlessTheRateIsEqualWithin1e20)
{
    // A capacity above the length shows whether the blocks were made anew.
    // The rates are near 0, where a change of 1e-21 is representable.
    struct Case {
        double rate;
        bool reallocates;
    } cases[] = {{0, false}, {1e-21, false}, {-1e-21, false}, {1e-12, true}, {-1e-12, true}, {44100, true}};
    for (const Case& c : cases) {
        MSampleBuffer buffer;
        // Rate 0 with capacity 100, then length 50, so SetFormat to length 50 with new blocks
        // shows as capacity 50.
        buffer.SetFormat(2, 100, 0);
        buffer.SetLength(50);
        buffer.SetFormat(2, 50, c.rate);
        EXPECT_EQ(buffer.GetCapacity(), c.reallocates ? 50 : 100) << "rate " << c.rate;
        // Without a reallocation the rate reads exactly 0.0.
        EXPECT_EQ(buffer.GetSampleRate(), c.reallocates ? c.rate : 0.0) << "rate " << c.rate;
        ExpectGuards(buffer, "after SetFormat");
    }
}

TEST(MSampleBuffer, AssignmentCopiesSamplesAndNotesIntoBlocksOfItsOwn)
{
    MSampleBuffer source;
    source.SetFormat(3, 40, 96000);
    // Peak, source bits and the float flag are set away from their defaults so the copy must carry
    // each one.
    source.SetPeak(0.75f);
    source.SetSourceBits(24);
    source.SetSourceIsFloat(false);
    FillNumbered(source);

    MSampleBuffer copy;
    // The target first has another shape, which the assignment must replace.
    copy.SetSize(1, 7);
    copy = source;
    EXPECT_EQ(copy.GetChannelCount(), 3);
    EXPECT_EQ(copy.GetLength(), 40);
    EXPECT_EQ(copy.GetSampleRate(), 96000.0);
    EXPECT_EQ(copy.GetPeak(), 0.75f);
    EXPECT_EQ(copy.GetSourceBits(), 24);
    EXPECT_FALSE(copy.GetSourceIsFloat());
    for (int32_t c = 0; c < 3; ++c) {
        // Different addresses show that the copy has blocks of its own.
        EXPECT_NE(copy.GetChannel(c), source.GetChannel(c));
        EXPECT_EQ(Bits(copy, c), Bits(source, c)) << "channel " << c;
    }
    ExpectGuards(copy, "copy");

    const MSampleBuffer constructed(source);
    EXPECT_EQ(Bits(constructed, 2), Bits(source, 2));
    // Self-assignment must keep the samples.
    copy = copy;
    EXPECT_EQ(Bits(copy, 1), Bits(source, 1)) << "self-assignment keeps the samples";
}

TEST(MSampleBuffer, NegativeSizesAreRefused)
{
    MSampleBuffer buffer;
    buffer.SetSize(2, 10);
    uint32_t code = 0;
    // Each negative size is refused with MErrorInvalidArgument and the length stays 10.
    for (const auto& change : std::vector<std::function<void()>> {
             [&] { buffer.SetSize(2, -1); }, [&] { buffer.SetSize(-1, 10); }, [&] { buffer.SetLength(-5); },
             [&] { buffer.SetFormat(2, -1, 44100); }}) {
        EXPECT_EQ(ExceptionMessage(change, &code), "Invalid sample buffer size.");
        EXPECT_EQ(code, uint32_t(MErrorInvalidArgument));
        EXPECT_EQ(buffer.GetLength(), 10);
    }
}

TEST(MSampleBufferImportPCM, ConvertsEachSampleFormat)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int32_t bits;
        bool isFloat;
        int32_t channels;
        int32_t skip;
        std::vector<std::vector<float>> expected; // per channel
    };
    std::vector<uint8_t> int32s, floats, doubles, int64s;
    // Expected 0.5 for the first value.
    Append<int32_t>(int32s, 1 << 30);
    Append<int32_t>(int32s, INT32_MIN);
    Append<float>(floats, 0.25f);
    Append<float>(floats, -1.5f);
    Append<double>(doubles, 0.1);
    Append<double>(doubles, -2.0);
    Append<int64_t>(int64s, int64_t(1) << 62);
    Append<int64_t>(int64s, INT64_MIN);
    // Worked through the 8-bit rule: byte 255 gives (255 - 127) / 127 = 128 / 127, slightly above
    // 1.
    const Case cases[] = {
        // The 8-bit offset is 127: 0 gives -1, 254 gives +1.
        {"8-bit", {0, 127, 254, 255}, 8, false, 1, 0, {{-1.0f, 0.0f, 1.0f, 128.0f / 127}}},
        {"16-bit", {0x00, 0x80, 0xFF, 0x7F}, 16, false, 1, 0, {{-32768.0f / 32767, 1.0f}}},
        {"24-bit",
         {0x00, 0x00, 0x80, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF},
         24,
         false,
         1,
         0,
         {{-8388608.0f / 8388607, 1.0f, -1.0f / 8388607}}},
        // Through the double factor: one channel of two would take the mono fast path.
        {"32-bit integer", int32s, 32, false, 2, 0, {{0.5f}, {float(-2147483648.0 * 4.656613150633165e-10)}}},
        {"32-bit float", floats, 32, true, 2, 0, {{0.25f}, {-1.5f}}},
        {"64-bit float", doubles, 64, true, 1, 0, {{float(0.1), -2.0f}}},
        {"64-bit integer", int64s, 64, false, 1, 0, {{0.5f, -1.0f}}},
        {"isFloat is ignored below 32 bits", {0x00, 0x40}, 16, true, 1, 0, {{16384.0f / 32767}}},
        // 10 bytes of 16-bit stereo: the partial third frame is dropped.
        {"partial frame",
         {1, 0, 2, 0, 3, 0, 4, 0, 5, 0},
         16,
         false,
         2,
         0,
         {{1 / 32767.f, 3 / 32767.f}, {2 / 32767.f, 4 / 32767.f}}},
        // Every third 24-bit sample is skipped.
        {"skipped channel",
         {1, 0, 0, 2, 0, 0, 9, 9, 9, 3, 0, 0, 4, 0, 0, 9, 9, 9},
         24,
         false,
         2,
         1,
         {{1 / 8388607.f, 3 / 8388607.f}, {2 / 8388607.f, 4 / 8388607.f}}},
    };
    for (const Case& c : cases) {
        MSampleBuffer buffer;
        // ImportPCM replaces the fresh buffer's shape with the given channel count and the frames
        // the bytes hold.
        buffer.ImportPCM(c.bytes.data(), int32_t(c.bytes.size()), c.bits, c.channels, c.isFloat, c.skip);
        // ASSERT stops the case if the shape is off, before the loops index samples that do not
        // exist.
        ASSERT_EQ(buffer.GetChannelCount(), int32_t(c.expected.size())) << c.name;
        ASSERT_EQ(buffer.GetLength(), int32_t(c.expected[0].size())) << c.name;
        for (size_t ch = 0; ch < c.expected.size(); ++ch)
            for (size_t i = 0; i < c.expected[ch].size(); ++i)
                EXPECT_FLOAT_EQ(buffer.GetChannel(int32_t(ch))[i], c.expected[ch][i])
                    << c.name << ", channel " << ch << ", sample " << i;
        // The guards must be written after every import.
        ExpectGuards(buffer, c.name);
    }
}

// Nine 16-bit channels of 3 frames: the frame stride stays nine samples, so channel 8 is dropped
// and frame 2 channel 7 reads 207 / 32767.
TEST(MSampleBufferImportPCM, NineChannelsKeepEightAndSkipTheNinth)
{
    std::vector<uint8_t> bytes;
    for (int16_t frame = 0; frame < 3; ++frame)
        for (int16_t c = 0; c < 9; ++c)
            Append<int16_t>(bytes, int16_t(frame * 100 + c));
    MSampleBuffer buffer;
    buffer.ImportPCM(bytes.data(), int32_t(bytes.size()), 16, 9, false, 0);
    ASSERT_EQ(buffer.GetChannelCount(), 8);
    ASSERT_EQ(buffer.GetLength(), 3);
    for (int32_t frame = 0; frame < 3; ++frame)
        for (int32_t c = 0; c < 8; ++c)
            EXPECT_EQ(buffer.GetChannel(c)[frame], float(frame * 100 + c) * (1.0f / 32767));
}

// The fast paths must give the bits of the per-sample path, which runs when
// every frame carries one more, skipped sample. Sources at an odd address
// take the same fast paths.
TEST(MSampleBufferImportPCM, FastPathsMatchThePerSamplePath)
{
    struct Case {
        int32_t bits;
        bool isFloat;
        int32_t channels;
    } cases[] = {{16, false, 1}, {16, false, 2}, {32, true, 1}, {32, true, 2}};
    // A fixed seed gives the same data on each run.
    std::mt19937 random(7);
    for (const Case& c : cases) {
        // Bytes per sample: 2 for 16-bit, 4 for 32-bit.
        const int32_t size = c.bits / 8;
        const int32_t frames = 3000;
        // packed starts with one extra byte, so packed.data() + 1 is one byte past the vector's
        // start.
        std::vector<uint8_t> packed(1), padded;
        for (int32_t i = 0; i < frames; ++i) {
            // One extra sample per frame goes into padded only, which the skip of 1 then passes
            // over.
            for (int32_t ch = 0; ch <= c.channels; ++ch) {
                uint8_t sample[4];
                const uint32_t word = c.isFloat
                    ? std::bit_cast<uint32_t>(std::uniform_real_distribution<float>(-2, 2)(random))
                    : uint32_t(random());
                std::memcpy(sample, &word, 4);
                if (ch < c.channels)
                    packed.insert(packed.end(), sample, sample + size);
                padded.insert(padded.end(), sample, sample + size);
            }
        }
        const std::string name = std::to_string(c.bits) + (c.isFloat ? "-bit float, " : "-bit, ")
            + std::to_string(c.channels) + " channels";
        MSampleBuffer fast, odd, slow;
        const std::vector<uint8_t> aligned(packed.begin() + 1, packed.end());
        // Same samples as packed without its first byte, copied to the start of a vector.
        fast.ImportPCM(aligned.data(), int32_t(aligned.size()), c.bits, c.channels, c.isFloat, 0);
        odd.ImportPCM(packed.data() + 1, int32_t(aligned.size()), c.bits, c.channels, c.isFloat, 0);
        // Skip 1 leads past the extra sample and, per the test's comment, onto the per-sample
        // path.
        slow.ImportPCM(padded.data(), int32_t(padded.size()), c.bits, c.channels, c.isFloat, 1);
        ASSERT_EQ(fast.GetLength(), frames) << name;
        ASSERT_EQ(slow.GetLength(), frames) << name;
        for (int32_t ch = 0; ch < c.channels; ++ch) {
            EXPECT_EQ(Bits(fast, ch), Bits(slow, ch)) << name << ", channel " << ch;
            EXPECT_EQ(Bits(odd, ch), Bits(slow, ch)) << name << " at an odd address, channel " << ch;
        }
    }
}

// Mono 32-bit integers convert to float first and take the single-precision
// factor; every other layout multiplies in double precision.
TEST(MSampleBufferImportPCM, Mono32BitIntegersTakeTheSinglePrecisionFactor)
{
    std::mt19937 random(11);
    std::vector<int32_t> values = {INT32_MAX, INT32_MIN, 1 << 30, 123456789, -1};
    for (int32_t i = 0; i < 2000; ++i)
        values.push_back(int32_t(random()));
    // mono starts with one spare byte, so mono.data() + 1 is one byte past the vector's start.
    std::vector<uint8_t> mono(1), padded;
    for (int32_t v : values) {
        Append(mono, v);
        Append(padded, v);
        // Filler sample, passed over by the skip of 1.
        Append(padded, int32_t(0x5A5A5A5A));
    }
    MSampleBuffer fast, odd, slow;
    fast.ImportPCM(mono.data() + 1, int32_t(values.size() * 4), 32, 1, false, 0);
    std::vector<uint8_t> aligned(mono.begin() + 1, mono.end());
    odd.ImportPCM(aligned.data(), int32_t(aligned.size()), 32, 1, false, 0);
    slow.ImportPCM(padded.data(), int32_t(padded.size()), 32, 1, false, 1);
    int32_t differing = 0;
    for (size_t i = 0; i < values.size(); ++i) {
        // Conversion to float first, then the single-precision factor, as mono fast paths do.
        const float single = float(values[i]) * 4.656613428188905e-10f;
        // Multiplication in double, rounded to float once, as the per-sample path does.
        const auto precise = float(double(values[i]) * 4.656613150633165e-10);
        ASSERT_EQ(std::bit_cast<uint32_t>(fast.GetChannel(0)[i]), std::bit_cast<uint32_t>(single))
            << values[i];
        ASSERT_EQ(std::bit_cast<uint32_t>(odd.GetChannel(0)[i]), std::bit_cast<uint32_t>(single))
            << values[i];
        ASSERT_EQ(std::bit_cast<uint32_t>(slow.GetChannel(0)[i]), std::bit_cast<uint32_t>(precise))
            << values[i];
        differing += single != precise;
    }
    // Without at least one differing value the checks above could not tell the two paths apart.
    EXPECT_GT(differing, 0) << "the two factors must be told apart by these values";
}

TEST(MSampleBufferImportPCM, RefusesBadArgumentsBeforeTouchingTheBuffer)
{
    // Zero bytes: only the arguments are at fault.
    const uint8_t bytes[32] = {};
    struct Case {
        const char* name;
        int32_t byteCount, bits, channels, skip;
        const char* message;
        uint32_t code;
    } cases[] = {
        {"bits 12", 32, 12, 1, 0, "Invalid source bitrate.", MErrorGeneral},
        {"bits 0", 32, 0, 1, 0, "Invalid source bitrate.", MErrorGeneral},
        {"0 channels", 32, 16, 0, 0, "Invalid PCM layout.", MErrorInvalidArgument},
        {"negative channels", 32, 16, -3, 0, "Invalid PCM layout.", MErrorInvalidArgument},
        {"negative skip", 32, 16, 2, -1, "Invalid PCM layout.", MErrorInvalidArgument},
        {"negative byte count", -4, 16, 2, 0, "Invalid PCM layout.", MErrorInvalidArgument},
    };
    for (const Case& c : cases) {
        MSampleBuffer buffer;
        buffer.SetSize(2, 5);
        FillNumbered(buffer);
        // Starts at 99 so a code left unset shows up.
        uint32_t code = 99;
        EXPECT_EQ(
            ExceptionMessage([&] { buffer.ImportPCM(bytes, c.byteCount, c.bits, c.channels, false, c.skip); },
                             &code),
            c.message)
            << c.name;
        EXPECT_EQ(code, c.code) << c.name;
        EXPECT_EQ(buffer.GetLength(), 5) << c.name;
        // Length 5 and sample 1005 show the buffer was not touched.
        EXPECT_EQ(buffer.GetChannel(1)[4], 1005.0f) << c.name;
    }
}

TEST(MSampleBufferImportPCM, HugeLayoutsGiveNoFramesWithoutOverflow)
{
    const uint8_t bytes[16] = {};
    MSampleBuffer buffer;
    // INT32_MAX channels and skip make a frame far larger than 16 bytes, so the import holds no
    // frame and the channel count is capped at 8.
    buffer.ImportPCM(bytes, 16, 64, INT32_MAX, false, INT32_MAX);
    EXPECT_EQ(buffer.GetChannelCount(), 8);
    EXPECT_EQ(buffer.GetLength(), 0);
}

TEST(MSampleBufferImportPCM, SignedEightBitKeepsZeroAtZero)
{
    // Seven signed bytes in two channels: three whole frames, and the seventh byte is dropped.
    const uint8_t bytes[] = {0x80, 0x00, 0x7F, 0x81, 0x01, 0xFF, 0x42};
    MSampleBuffer buffer;
    buffer.ImportSignedPCM8(bytes, 7, 2);
    ASSERT_EQ(buffer.GetLength(), 3);
    // Scale 1/127, so 0x80 (-128) gives -128/127 and 0x00 stays exactly 0.
    const float k = 1.0f / 127;
    const float left[] = {-128 * k, 127 * k, 1 * k};
    const float right[] = {0.0f, -127 * k, -1 * k};
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(buffer.GetChannel(0)[i], left[i]) << i;
        EXPECT_EQ(buffer.GetChannel(1)[i], right[i]) << i;
    }
}
