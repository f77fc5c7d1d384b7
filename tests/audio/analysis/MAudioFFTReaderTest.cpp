/*
 * Checks MAudioFFTReader through a subclass that logs every hook call and keeps copies of the last
 * arrays. Samples are fed as their own stream positions, so each logged frame names where it
 * starts, and FramesAt builds the expected log. The tests cover frame cutting under many overlaps,
 * when Configure runs and transforms are built, hooks that change the frame or the settings during
 * a feed, and agreement with analysis_oracle.py's output.
 */
#include "audio/analysis/MAudioFFTReader.h"

#include "audio/math/MFFT.h"
#include "tests/audio/analysis/AnalysisOracle.h"
#include "tests/support/ExceptionMessage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <numeric>
#include <string>
#include <vector>

namespace {

// Logs every hook call: "F<start>/<n>" for a raw frame (the test samples are
// their own stream positions, so a frame's first sample is where it starts),
// "W<n>" and "S<n>" for the windowed frame and the spectrum; keeps copies of
// the last arrays and counts the calls of Configure.
class RecordingReader : public MAudioFFTReader {
public:
    void Configure() override
    {
        ++configureCalls;
        MAudioFFTReader::Configure();
    }
    void OnFrame(int32_t n, float* frame) override
    {
        // The log entry is taken before onFrame runs and raw is copied after it, so the logged
        // start is the fed position while raw holds what the hook left; lround turns the float
        // position back into an exact integer.
        log.push_back("F" + std::to_string(std::lround(frame[0])) + "/" + std::to_string(n));
        if (onFrame)
            onFrame(n, frame);
        raw.assign(frame, frame + n);
    }
    void OnWindowedFrame(int32_t n, float* windowed) override
    {
        log.push_back("W" + std::to_string(n));
        this->windowed.assign(windowed, windowed + n);
    }
    void OnSpectrum(int32_t n, float* spectrum) override
    {
        log.push_back("S" + std::to_string(n));
        this->spectrum.assign(spectrum, spectrum + n);
    }

    // Feeds the stream positions from next on, in pieces of the given sizes.
    void FeedPositions(const std::vector<int32_t>& pieces)
    {
        for (int32_t count : pieces) {
            // Fills each piece with next, next + 1, ...; a negative count gets an empty buffer and
            // leaves next alone, yet still reaches Feed as it is.
            std::vector<float> samples(size_t(std::max(count, 0)));
            std::iota(samples.begin(), samples.end(), float(next));
            Feed(samples.data(), count);
            next += std::max(count, 0);
        }
    }

    std::vector<std::string> log;
    std::vector<float> raw, windowed, spectrum;
    std::function<void(int32_t, float*)> onFrame;
    int32_t configureCalls = 0;
    int32_t next = 0;
};

// The log of frames starting at the given positions, all of n samples.
std::vector<std::string> FramesAt(const std::vector<int32_t>& starts, int32_t n = 4096)
{
    std::vector<std::string> log;
    for (int32_t start : starts) {
        const std::string size = std::to_string(n);
        log.insert(log.end(), {"F" + std::to_string(start) + "/" + size, "W" + size, "S" + size});
    }
    return log;
}

std::vector<int32_t> Pieces(int32_t size, int32_t total)
{
    // Whole pieces, then any remainder: Pieces(1000, 8192) is eight pieces of 1000 and one of 192.
    std::vector<int32_t> pieces(size_t(total / size), size);
    if (total % size)
        pieces.push_back(total % size);
    return pieces;
}

} // namespace

TEST(MAudioFFTReader, CutsTheStreamIntoOverlappingFrames)
{
    struct Case {
        const char* name;
        int32_t frameSize;
        double overlap;
        std::vector<int32_t> pieces;
        std::vector<int32_t> starts;
        int32_t fill;
        int32_t hop;
    };
    // Fill is the samples left waiting after the feed, and hop is the distance between frame
    // starts. For "a quarter of 8 keeps 2", 0.25 of 8 keeps 2, so the hop is 6; 20 samples give
    // frames at 0, 6 and 12, and positions 18 and 19 wait. Overlaps of 1 and above keep frameSize
    // - 1, a hop of 1.
    const Case cases[] = {
        {"one frame", 4096, 0.0, {4096}, {0}, 0, 4096},
        {"one frame and 1904 waiting", 4096, 0.0, {6000}, {0}, 1904, 4096},
        {"half overlap in one call", 4096, 0.5, {8192}, {0, 2048, 4096}, 2048, 2048},
        {"half overlap in pieces of 1000", 4096, 0.5, Pieces(1000, 8192), {0, 2048, 4096}, 2048, 2048},
        {"overlap 1 keeps all but one sample", 4096, 1.0, {4096, 1, 2}, {0, 1, 2, 3}, 4095, 1},
        {"overlap above 1 as 1", 4096, 2.5, {4097}, {0, 1}, 4095, 1},
        {"negative overlap keeps nothing", 4096, -0.5, {8192, 100}, {0, 4096}, 100, 4096},
        {"no samples", 4096, 0.0, {0}, {}, 0, 4096},
        {"a quarter of 8 keeps 2", 8, 0.25, {5, 15}, {0, 6, 12}, 2, 6},
        {"the smallest frame, half overlap", 2, 0.5, {5}, {0, 1, 2, 3}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto reader = std::make_unique<RecordingReader>();
        reader->SetFrameSize(c.frameSize);
        reader->SetOverlap(c.overlap);
        reader->FeedPositions(c.pieces);
        EXPECT_EQ(reader->log, FramesAt(c.starts, c.frameSize));
        EXPECT_EQ(reader->GetFill(), c.fill);
        EXPECT_EQ(reader->GetHopSize(), c.hop);
        // Both follow from the hop, not from the overlap asked for: an overlap of 2.5 reads back
        // as a ratio of 4095 / 4096.
        EXPECT_EQ(reader->GetKeptSamples(), c.frameSize - c.hop);
        EXPECT_DOUBLE_EQ(reader->GetOverlapRatio(), double(c.frameSize - c.hop) / c.frameSize);
    }
}

TEST(MAudioFFTReader, ConfiguresOnlyOnAChangeAndRefusesUnusableFrameSizes)
{
    auto reader = std::make_unique<RecordingReader>();
    reader->SetOverlap(0.0);
    reader->SetFrameSize(4096);
    EXPECT_EQ(reader->configureCalls, 0) << "the current values";
    reader->SetOverlap(0.5);
    reader->SetOverlap(0.5);
    EXPECT_EQ(reader->configureCalls, 1);
    reader->SetOverlap(0.5000000001);
    EXPECT_EQ(reader->configureCalls, 2) << "the comparison is exact";

    // None of these is a power of two from 2 to 32768; each refusal leaves the size at 4096 and
    // Configure uncalled, as the checks after the loop show.
    for (int32_t size : {0, 1, 3, 6000, 65536, -4096}) {
        uint32_t code = 0;
        EXPECT_EQ(test::ExceptionMessage([&] { reader->SetFrameSize(size); }, &code),
                  "The frame size must be a power of two from 2 to 32768.")
            << size;
        EXPECT_EQ(code, uint32_t(MErrorInvalidArgument));
    }
    EXPECT_EQ(reader->GetFrameSize(), 4096);
    EXPECT_EQ(reader->configureCalls, 2);

    // A smaller frame keeps the first samples up to its size.
    reader->FeedPositions({3000});
    // Of the 3000 waiting samples, 1024 stay; the kept count follows the 0.5 overlap at each new
    // size, 512 of 1024 and 16384 of 32768.
    reader->SetFrameSize(1024);
    EXPECT_EQ(reader->configureCalls, 3);
    EXPECT_EQ(reader->GetFill(), 1024);
    EXPECT_EQ(reader->GetKeptSamples(), 512);
    reader->SetFrameSize(32768);
    EXPECT_EQ(reader->GetKeptSamples(), 16384);
}

TEST(MAudioFFTReader, CreatesItsTransformOnlyWhenTheFrameSizeChanges)
{
    auto reader = std::make_unique<RecordingReader>();
    // The count is read as a difference from this snapshot, so transforms built before this test
    // do not matter.
    const int64_t before = MFFTSpecificationsBuilt();
    reader->FeedPositions({0});
    EXPECT_EQ(MFFTSpecificationsBuilt(), before + 1) << "feeding nothing creates the transform";
    EXPECT_TRUE(reader->log.empty());
    reader->FeedPositions({4096, 4096});
    EXPECT_EQ(MFFTSpecificationsBuilt(), before + 1);
    reader->SetFrameSize(2048);
    reader->FeedPositions({2048});
    EXPECT_EQ(MFFTSpecificationsBuilt(), before + 2);
}

TEST(MAudioFFTReader, ARawFrameChangedByItsHookIsWindowedAndKept)
{
    auto reader = std::make_unique<RecordingReader>();
    reader->SetFrameSize(8);
    // Size 8 at half overlap gives a hop of 4, so the second frame begins with the first frame's
    // last four samples.
    reader->SetOverlap(0.5);
    reader->onFrame = [](int32_t n, float* frame) {
        for (int32_t i = 0; i < n; ++i)
            frame[i] += 1000;
    };
    std::vector<std::vector<float>> raws, windowed;
    reader->FeedPositions({8});
    raws.push_back(reader->raw);
    windowed.push_back(reader->windowed);
    reader->FeedPositions({4});
    raws.push_back(reader->raw);

    // The first frame's changed samples 4 .. 7 start the second frame and are changed again.
    EXPECT_EQ(raws[0], (std::vector<float> {1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007}));
    // The hook adds 1000 in every frame a sample passes through: positions 4 .. 7 were in both
    // frames and carry 2000, while positions 8 .. 11 were only in the second.
    EXPECT_EQ(raws[1], (std::vector<float> {2004, 2005, 2006, 2007, 1008, 1009, 1010, 1011}));
    // Hann of 8: 0.5 - 0.5 cos(2 pi i / 7).
    for (int32_t i = 0; i < 8; ++i) {
        const double hann = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / 7);
        EXPECT_NEAR(windowed[0][size_t(i)], raws[0][size_t(i)] * hann, 1e-3) << i;
    }
}

TEST(MAudioFFTReader, KeepsTheOverlapItStartedWithForTheWholeFeed)
{
    auto reader = std::make_unique<RecordingReader>();
    reader->SetOverlap(0.5);
    // A change made by a hook waits for the next Feed: this call still cuts with hop 2048.
    reader->onFrame = [&](int32_t, float*) { reader->SetOverlap(0.0); };
    reader->FeedPositions({8192});
    EXPECT_EQ(reader->log, FramesAt({0, 2048, 4096}));
    // Frames start at 0, 2048 and 4096, then positions 6144 .. 8191 wait; the kept count already
    // reports the new overlap of 0.
    EXPECT_EQ(reader->GetFill(), 2048);
    EXPECT_EQ(reader->GetKeptSamples(), 0);

    reader->log.clear();
    reader->FeedPositions({4096});
    // 2048 waiting plus 4096 fed make 6144: one frame at 6144, and with a hop of 4096 the last
    // 2048 wait.
    EXPECT_EQ(reader->log, FramesAt({6144}));
    EXPECT_EQ(reader->GetFill(), 2048) << "the next call keeps nothing";
}

TEST(MAudioFFTReader, AHookThatShrinksTheFrameKeepsTheFeedInsideIt)
{
    auto reader = std::make_unique<RecordingReader>();
    reader->SetOverlap(0.5);
    reader->onFrame = [&](int32_t, float*) { reader->SetFrameSize(8); };
    reader->FeedPositions({4100});
    // The frame keeps its first 8 samples, and the 2048 samples this call
    // keeps shrink to 7, so each of the 4 samples after the first frame
    // completes a frame of 8.
    std::vector<std::string> expected = {"F0/4096", "W8", "S8"};
    // The log shows each frame's first sample value: the 7 kept samples are positions 1 .. 7, and
    // with a hop of 8 - 7 = 1 each sample from 4096 to 4099 moves the start by one.
    for (const std::string& entry : FramesAt({1, 2, 3, 4}, 8))
        expected.push_back(entry);
    EXPECT_EQ(reader->log, expected);
    EXPECT_EQ(reader->GetFill(), 7);
    EXPECT_EQ(reader->GetKeptSamples(), 4);
}

TEST(MAudioFFTReader, WindowsAndTransformsLikeScipyAndNumpy)
{
    // One oracle run gives the test frame, its windowed form and its spectrum, with 4096 values
    // each.
    const auto oracle = test::AnalysisOracle({"frame:4096", "windowed:4096", "spectrum:4096"});
    const std::vector<float> frame = test::ToFloats(oracle[0]);
    auto reader = std::make_unique<RecordingReader>();
    reader->Feed(frame.data(), int32_t(frame.size()));
    ASSERT_EQ(reader->log.size(), size_t(3));
    ASSERT_EQ(reader->windowed.size(), size_t(4096));
    ASSERT_EQ(reader->spectrum.size(), size_t(4096));
    ASSERT_EQ(reader->raw, frame);

    for (size_t i = 0; i < 4096; ++i)
        ASSERT_NEAR(reader->windowed[i], oracle[1][i], 1e-6) << "windowed sample " << i;
    double largest = 0, error = 0;
    for (size_t i = 0; i < 4096; ++i) {
        largest = std::max(largest, std::fabs(oracle[2][i]));
        error = std::max(error, std::fabs(reader->spectrum[i] - oracle[2][i]));
    }
    // The spectrum error is bounded relative to the largest oracle magnitude, so the tolerance
    // scales with the signal.
    EXPECT_LE(error, 1e-5 * largest);
}
