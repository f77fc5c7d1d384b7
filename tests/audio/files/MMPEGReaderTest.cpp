/*
 * Tests the MPEG loader end to end by decoding fixtures, and variants a Python script makes of
 * them, with MLoadMPEG into an MSampleBuffer, then checking rate, channels, length and signal. The
 * MPEGFiles fixture creates one temporary folder per suite and runs the variant script into it
 * before any test, so Variant paths are only usable between SetUpTestSuite and TearDownTestSuite.
 * Signal writes one channel as raw 32-bit floats into that folder and parses the RMS and
 * peak-frequency pairs a second script prints. Length checks leave room for whole frames and
 * decoder and encoder delay. Damaged and cut-short inputs must raise exact messages, and the last
 * test parses four-byte frame headers directly.
 */
#include "audio/files/MMPEGReader.h"
#include "audio/files/MSampleBuffer.h"

#include "foundation/core/MException.h"
#include "foundation/streams/MMemoryStream.h"
#include "tests/audio/files/AudioFileTestSupport.h"
#include "tests/support/ExceptionMessage.h"
#include "tests/support/PythonOracle.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using test::ExceptionMessage;

namespace {

// Reads the whole file through stream iterators; a file that cannot be opened gives an empty
// vector, because the iterator starts at end of stream.
std::vector<uint8_t> ReadBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The fixtures and the variants the python script makes of them.
class MPEGFiles : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Held in the static member folder_, so every test of the suite shares the same folder and
        // the same variants.
        folder_ = std::make_unique<test::TempDir>();
        // The script gets the fixture directory and the output folder, in that order; it runs once
        // per suite, not once per test.
        test::RunPythonScript("audio/files/mpeg_variants.py",
                              {test::AudioDataDir.string(), folder_->Path().string()});
    }
    // Destroying the TempDir after the last test of the suite is what removes the variants and
    // channel.f32.
    static void TearDownTestSuite() { folder_.reset(); }

    static MString Fixture(const std::string& name)
    {
        return MString::FromUTF8((test::AudioDataDir / name).string());
    }
    static MString Variant(const std::string& name)
    {
        return MString::FromUTF8((folder_->Path() / name).string());
    }

    // RMS and strongest frequency of a channel, computed by numpy; with a
    // split, of the samples before it and of those from it on.
    static std::vector<std::pair<double, double>> Signal(const MSampleBuffer& buffer, int32_t channel = 0,
                                                         int32_t split = 0)
    {
        // Every call rewrites the same file, so a call's output describes only the channel passed
        // to that call.
        const std::filesystem::path file = folder_->Path() / "channel.f32";
        // Writes GetLength samples of 4 bytes each in the machine's byte order; the temporary
        // stream is closed at the end of the statement, so the script sees the whole file.
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(buffer.GetChannel(channel)),
                   std::streamsize(buffer.GetLength()) * 4);
        std::vector<std::string> arguments = {file.string(), std::to_string(buffer.GetSampleRate())};
        // With split 0 no third argument is passed and one pair comes back; a split adds a second
        // pair.
        if (split > 0)
            arguments.push_back(std::to_string(split));
        std::istringstream out(test::RunPythonScript("audio/files/mpeg_signal.py", arguments));
        std::vector<std::pair<double, double>> result;
        // Reads whole pairs until extraction fails, so a trailing lone number is dropped.
        for (std::pair<double, double> part; out >> part.first >> part.second;)
            result.push_back(part);
        return result;
    }

    static void ExpectSine(const MSampleBuffer& buffer)
    {
        // at(0) throws rather than reading past the end if the script printed nothing.
        const auto [rms, peak] = Signal(buffer).at(0);
        // A 2% band around 0.354, that is about 0.347 to 0.361.
        EXPECT_NEAR(rms, 0.354, 0.354 * 0.02);
        EXPECT_NEAR(peak, 440.0, 1.0);
    }

    static void ExpectSameSamples(const MSampleBuffer& a, const MSampleBuffer& b)
    {
        // ASSERT_* inside a helper only returns from the helper; the calling test goes on but is
        // already marked failed.
        ASSERT_EQ(a.GetLength(), b.GetLength());
        ASSERT_EQ(a.GetChannelCount(), b.GetChannelCount());
        for (int32_t c = 0; c < a.GetChannelCount(); ++c)
            ASSERT_EQ(0, std::memcmp(a.GetChannel(c), b.GetChannel(c), size_t(a.GetLength()) * 4)) << c;
    }

    static inline std::unique_ptr<test::TempDir> folder_;
};

// One second of source; an MPEG-1 frame holds 1152 samples, the decoder's
// delay is at most 529 samples and the encoder's 1152.
constexpr int32_t SourceFrames = 44100;
// 1152 + 529 + 1152 = 2833 samples of allowed excess over the source length.
constexpr int32_t Slack = 1152 + 529 + 1152;

TEST_F(MPEGFiles, LayersIIIAndIIDecodeTheSine)
{
    for (const char* name : {"sine44k_l3.mp3", "sine44k_l2.mp2"}) {
        SCOPED_TRACE(name);
        MSampleBuffer buffer;
        MLoadMPEG(buffer, Fixture(name));
        EXPECT_EQ(buffer.GetSampleRate(), 44100);
        EXPECT_EQ(buffer.GetChannelCount(), 2);
        EXPECT_EQ(buffer.GetSourceBits(), 16);
        // A loss of up to one whole frame is accepted: at least 44100 - 1152 = 42948 samples.
        EXPECT_GE(buffer.GetLength(), SourceFrames - 1152);
        EXPECT_LE(buffer.GetLength(), SourceFrames + Slack);
        ExpectSine(buffer);
    }
}

TEST_F(MPEGFiles, RIFFAndID3WrappersDecodeTheSameSamples)
{
    MSampleBuffer plain;
    MLoadMPEG(plain, Fixture("sine44k_l3.mp3"));
    // Exact equality with the bare file means the RIFF, ID3 and junk wrappers must be skipped
    // without losing or adding a frame.
    for (const char* name : {"riff.wav", "id3.mp3", "junk1000.mp3"}) {
        SCOPED_TRACE(name);
        MSampleBuffer wrapped;
        MLoadMPEG(wrapped, Variant(name));
        ExpectSameSamples(plain, wrapped);
    }
}

TEST_F(MPEGFiles, ProgramStreamsDecodeTheSameSignal)
{
    MSampleBuffer plain;
    MLoadMPEG(plain, Fixture("sine44k_l3.mp3"));
    // MPEG-1 system stream; the same with MPEG-2 pack and packet headers.
    for (const char* name : {"sine44k_l3.mpg", "sine44k_l3_mpeg2.mpg"}) {
        SCOPED_TRACE(name);
        MSampleBuffer buffer;
        MLoadMPEG(buffer, Fixture(name));
        EXPECT_EQ(buffer.GetSampleRate(), 44100);
        EXPECT_EQ(buffer.GetChannelCount(), 2);
        // Within 2 × 1152 = 2304 samples of the bare file, since the stream packing may cut frames
        // differently.
        EXPECT_NEAR(buffer.GetLength(), plain.GetLength(), 2 * 1152);
        ExpectSine(buffer);
    }
}

TEST_F(MPEGFiles, LongLowRateStreamDecodesToItsEnd)
{
    MSampleBuffer buffer;
    MLoadMPEG(buffer, Fixture("long16k_l3.mp3"));
    EXPECT_EQ(buffer.GetSampleRate(), 16000);
    EXPECT_EQ(buffer.GetChannelCount(), 1);
    // An MPEG-2 Layer III frame holds 576 samples.
    EXPECT_GE(buffer.GetLength(), 100 * 16000 - 576);
    EXPECT_LE(buffer.GetLength(), 100 * 16000 + 576 + 529 + 1152);
}

// Streams whose second second changes the format: every frame comes out in
// the first frame's rate and channels, so both seconds hold the 100 Hz sine.
TEST_F(MPEGFiles, FramesOfAnotherFormatComeOutInTheFirstFramesFormat)
{
    const struct {
        const char* name;
        int32_t channels;
    } cases[] = {{"mono_stereo.mp1", 1}, {"stereo_mono.mp1", 2}, {"44k_22k.mp1", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MSampleBuffer buffer;
        MLoadMPEG(buffer, Variant(c.name));
        EXPECT_EQ(buffer.GetSampleRate(), 44100);
        ASSERT_EQ(buffer.GetChannelCount(), c.channels);
        // Each second is written as whole Layer I frames of 384 samples.
        EXPECT_NEAR(buffer.GetLength(), 2 * 44100, 2 * 384 + 529);
        for (int32_t channel = 0; channel < c.channels; ++channel) {
            // Splitting at sample 44100 gives one RMS and peak pair for each second.
            const auto parts = Signal(buffer, channel, 44100);
            ASSERT_EQ(parts.size(), 2u);
            for (const auto& [rms, peak] : parts) {
                EXPECT_NEAR(peak, 100.0, 2.0) << "channel " << channel;
                // Each second's RMS must be within 10% of the first second's, so a channel
                // silenced or halved by the format change fails.
                EXPECT_NEAR(rms, parts[0].first, parts[0].first * 0.1) << "channel " << channel;
            }
        }
    }
}

TEST_F(MPEGFiles, DamagedInputsRaiseTheReadersMessages)
{
    const struct {
        const char* name;
        std::string message;
    } cases[] = {
        {"junk2000.mp3", test::InvalidContents + "Error initializing MPEG decoder."},
        {"id3_huge.mp3", test::InvalidContents + "Error initializing MPEG decoder."},
        {"pes_past_end.mpg", test::InvalidContents + "MPEG stream header error."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MSampleBuffer buffer;
        uint32_t code = 0;
        // ExceptionMessage returns the caught message and stores the exception's code in code.
        EXPECT_EQ(ExceptionMessage([&] { MLoadMPEG(buffer, Variant(c.name)); }, &code), c.message);
        // Every one of these failures carries code 256.
        EXPECT_EQ(code, 256u);
        // The failed load must leave the buffer empty.
        EXPECT_TRUE(buffer.IsEmpty());
    }
}

TEST_F(MPEGFiles, TruncatedStreamsDecodeWhatTheyHold)
{
    const std::vector<uint8_t> bytes = ReadBytes(test::AudioDataDir / "sine44k_l3.mp3");
    const std::vector<uint8_t> stream = ReadBytes(test::AudioDataDir / "sine44k_l3.mpg");
    EXPECT_EQ(ExceptionMessage([&] {
                  // Only 3 bytes of the bare stream, fewer than one four-byte frame header.
                  MMemoryStream input(bytes.data(), 3);
                  MSampleBuffer buffer;
                  MLoadMPEG(buffer, input);
              }),
              test::InvalidContents + "Error initializing MPEG decoder.");
    EXPECT_EQ(ExceptionMessage([&] {
                  // The first 20 bytes of the system stream, which ends inside its headers.
                  MMemoryStream input(stream.data(), 20);
                  MSampleBuffer buffer;
                  MLoadMPEG(buffer, input);
              }),
              test::InvalidContents + "MPEG stream header error.");
    // Half the bare file, and half the system stream plus 7 bytes, must each decode to between
    // 11025 and 33075 samples.
    for (const auto& [data, size] :
         {std::pair {&bytes, bytes.size() / 2}, std::pair {&stream, stream.size() / 2 + 7}}) {
        // The size is narrowed to int32_t for MMemoryStream.
        MMemoryStream input(data->data(), int32_t(size));
        MSampleBuffer buffer;
        MLoadMPEG(buffer, input);
        EXPECT_GT(buffer.GetLength(), SourceFrames / 4);
        EXPECT_LT(buffer.GetLength(), SourceFrames * 3 / 4);
    }
}

TEST(MPEGFrameHeader, ParsesLayerVersionRateModeAndBitrate)
{
    const struct {
        uint8_t bytes[4];
        bool valid;
        int32_t layer, version, rate;
        bool stereo;
        int32_t bitrate;
    } cases[] = {
        {{0xFF, 0xFB, 0x90, 0x64}, true, 3, 0, 44100, true, 128000}, // MPEG-1 III, joint stereo
        {{0xFF, 0xFD, 0xB4, 0x04}, true, 2, 0, 48000, true, 224000}, // MPEG-1 II, stereo
        {{0xFF, 0xFF, 0xE8, 0xC0}, true, 1, 0, 32000, false, 448000}, // MPEG-1 I, mono
        {{0xFF, 0xF3, 0x18, 0xC4}, true, 3, 1, 16000, false, 8000}, // MPEG-2 III, mono
        {{0xFF, 0xE3, 0x88, 0x00}, true, 3, 2, 8000, true, 64000}, // MPEG-2.5 III
        {{0xFF, 0xFB, 0x00, 0x44}, true, 3, 0, 44100, true, 0}, // free format
        {{0xFF, 0xEB, 0x90, 0x64}, false, 0, 0, 0, false, 0}, // reserved version
        {{0xFF, 0xF9, 0x90, 0x64}, false, 0, 0, 0, false, 0}, // reserved layer
        {{0xFF, 0xFB, 0xF0, 0x64}, false, 0, 0, 0, false, 0}, // bad bitrate index
        {{0xFF, 0xFB, 0x9C, 0x64}, false, 0, 0, 0, false, 0}, // reserved rate
        {{0xFE, 0xFB, 0x90, 0x64}, false, 0, 0, 0, false, 0}, // no sync
        {{0xFF, 0xDB, 0x90, 0x64}, false, 0, 0, 0, false, 0}, // sync cut short
    };
    for (const auto& c : cases) {
        // Names the failing case by its second and third bytes in hex.
        SCOPED_TRACE(testing::Message() << std::hex << int(c.bytes[1]) << " " << int(c.bytes[2]));
        MMPEGFrameHeader header;
        // ASSERT stops at a validity mismatch; invalid headers then skip the field checks, which
        // are only defined for a valid parse.
        ASSERT_EQ(MParseMPEGFrameHeader(c.bytes, header), c.valid);
        if (!c.valid)
            continue;
        EXPECT_EQ(header.layer, c.layer);
        EXPECT_EQ(header.version, c.version);
        EXPECT_EQ(header.samplingFrequency, c.rate);
        EXPECT_EQ(header.stereo, c.stereo);
        EXPECT_EQ(header.bitrate, c.bitrate);
    }
}

} // namespace
