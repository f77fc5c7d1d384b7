/*
 * Checks the FLAC reader against fixtures in the audio data folder. Each bit depth must decode bit
 * for bit to the integers a Python script reports, and every refused stream raises one message
 * with code 0 and leaves the buffer empty. A stream cut in half still keeps the frames it holds.
 */
#include "audio/files/MFLACReader.h"
#include "audio/files/MSampleBuffer.h"

#include "foundation/core/MException.h"
#include "foundation/streams/MMemoryStream.h"
#include "tests/audio/files/AudioFileTestSupport.h"
#include "tests/support/ExceptionMessage.h"
#include "tests/support/PythonOracle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

using test::ExceptionMessage;

namespace {

const std::string CouldNotLoad = "Could not load flac file.";
// The frame count of each 44100 Hz fixture.
constexpr int32_t Frames = 4096;

MString Fixture(const std::string& name) { return MString::FromUTF8((test::AudioDataDir / name).string()); }

std::vector<uint8_t> ReadBytes(const std::string& name)
{
    std::ifstream in(test::AudioDataDir / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The interleaved integers a fixture of the given depth was encoded from.
std::vector<int64_t> SourceIntegers(int32_t bits)
{
    // The script prints the fixture's samples as whitespace-separated integers, interleaved left
    // and right.
    std::istringstream out(test::RunPythonScript("audio/files/flac_samples.py", {std::to_string(bits)}));
    std::vector<int64_t> values;
    for (int64_t v = 0; out >> v;)
        values.push_back(v);
    return values;
}

// Each sample is v * 2^(32 - bits) * 2^-31 in single precision, bit for bit.
void ExpectSamples(const MSampleBuffer& buffer, const std::vector<int64_t>& values, int32_t bits,
                   int32_t frames)
{
    for (int32_t c = 0; c < 2; ++c) {
        for (int32_t i = 0; i < frames; ++i) {
            // The value is shifted to the top of 32 bits: at 16 bits, 1000 becomes 65536000, which
            // times 2^-31 gives exactly 0.030517578125.
            const auto scaled = int32_t(values[size_t(i) * 2 + size_t(c)] * (int64_t(1) << (32 - bits)));
            ASSERT_EQ(buffer.GetChannel(c)[i], float(scaled) * 4.656613428188905e-10f) << c << " " << i;
        }
    }
}

TEST(FLACFiles, EveryDepthDecodesBitExactToFullScale)
{
    for (const int32_t bits : {8, 16, 20, 24}) {
        SCOPED_TRACE(bits);
        MSampleBuffer buffer;
        MLoadFLAC(buffer, Fixture("flac_" + std::to_string(bits) + "bit_44100.flac"));
        ASSERT_EQ(buffer.GetLength(), Frames);
        EXPECT_EQ(buffer.GetChannelCount(), 2);
        EXPECT_EQ(buffer.GetSampleRate(), 44100);
        EXPECT_EQ(buffer.GetSourceBits(), bits);
        const std::vector<int64_t> values = SourceIntegers(bits);
        ASSERT_EQ(values.size(), size_t(Frames) * 2);
        ExpectSamples(buffer, values, bits, Frames);
        // Every depth reaches full scale.
        const float* left = buffer.GetChannel(0);
        // Checks that the samples reach near full scale at every depth, not only at 24 bits.
        EXPECT_LT(*std::min_element(left, left + Frames), -0.99f);
        EXPECT_GT(*std::max_element(left, left + Frames), 0.99f);
    }
}

TEST(FLACFiles, RefusedStreamsRaiseCouldNotLoad)
{
    const std::vector<uint8_t> bytes = ReadBytes("flac_16bit_44100.flac");
    const struct {
        const char* what;
        std::function<void(MSampleBuffer&)> load;
    } cases[] = {
        {"8000 Hz", [](MSampleBuffer& b) { MLoadFLAC(b, Fixture("flac_16bit_8000.flac")); }},
        {"0 total samples", [](MSampleBuffer& b) { MLoadFLAC(b, Fixture("flac_zero_total.flac")); }},
        {"not FLAC", [](MSampleBuffer& b) { MLoadFLAC(b, Fixture("sine44k_l3.mp3")); }},
        {"marker only",
         [&](MSampleBuffer& b) {
             // Only the first 4 bytes of a valid file, so the reader sees the marker and nothing
             // after it.
             MMemoryStream s(bytes.data(), 4);
             MLoadFLAC(b, s);
         }},
        {"stream info cut",
         [&](MSampleBuffer& b) {
             MMemoryStream s(bytes.data(), 30);
             MLoadFLAC(b, s);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MSampleBuffer buffer;
        // The code starts at 1, so reading 0 afterwards shows that a value was written.
        uint32_t code = 1;
        EXPECT_EQ(ExceptionMessage([&] { c.load(buffer); }, &code), CouldNotLoad);
        EXPECT_EQ(code, 0u);
        EXPECT_TRUE(buffer.IsEmpty());
    }
}

TEST(FLACFiles, TruncatedStreamKeepsTheFramesItHolds)
{
    const std::vector<uint8_t> bytes = ReadBytes("flac_16bit_44100.flac");
    // Half the bytes of a valid file: the load must not throw and must keep a partial, correct run
    // of frames.
    MMemoryStream input(bytes.data(), int32_t(bytes.size() / 2));
    MSampleBuffer buffer;
    MLoadFLAC(buffer, input);
    EXPECT_GT(buffer.GetLength(), 0);
    EXPECT_LT(buffer.GetLength(), Frames);
    ExpectSamples(buffer, SourceIntegers(16), 16, buffer.GetLength());
}

} // namespace
