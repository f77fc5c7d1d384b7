/*
 * Tests the WAV, AIFF and MAF readers in three ways. The first uses fixtures that a Python script
 * writes into a temporary folder once per suite: each line of its report gives one file's expected
 * shape, format and peak, and a ".expected" companion file holds the float samples. The second
 * feeds hand-built byte strings through a memory stream, and each must end in an exact message and
 * error code with the buffer left empty and unallocated. The third loads the same file through
 * both its path and its stream and compares the results. SetUpTestSuite must run before anything
 * reads expected_ or Folder().
 */
#include "audio/files/MAudioFileReaders.h"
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
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using test::ExceptionMessage;

namespace {

using StreamReader = void (*)(MSampleBuffer&, MStream&);
using PathReader = void (*)(MSampleBuffer&, const MString&);

// The reader of a fixture by its extension.
PathReader ReaderFor(const std::filesystem::path& file)
{
    // The comparison is case-sensitive, and every extension other than ".wav" and ".maf" (".aiff",
    // ".aifc" and so on) falls through to the AIFF reader.
    const std::string ext = file.extension().string();
    if (ext == ".wav")
        return MLoadWAV;
    if (ext == ".maf")
        return MLoadMAF;
    return MLoadAIFF;
}

// The fixtures of the python writer, written once for the suite.
class AudioFixtures : public testing::Test {
protected:
    // One report line of the writer, in the order it prints them: name, channels, frames, rate,
    // bits, float flag and peak.
    struct Expected {
        std::string name;
        int32_t channels = 0, frames = 0, bits = 0;
        double rate = 0, peak = 0;
        bool isFloat = false;
    };

    // The folder path is the script's only argument, and its stdout is parsed line by line.
    // Parsing stops at the first line that doesn't yield all seven fields, so a short or broken
    // report shows up as the fixture count check in the first test.
    static void SetUpTestSuite()
    {
        folder_ = std::make_unique<test::TempDir>();
        std::istringstream lines(
            test::RunPythonScript("audio/files/write_audio_fixtures.py", {Folder().string()}));
        Expected e;
        // The float flag is read as an integer because the script prints it as a number; it is
        // then turned into the bool.
        int isFloat = 0;
        while (lines >> e.name >> e.channels >> e.frames >> e.rate >> e.bits >> isFloat >> e.peak) {
            e.isFloat = isFloat != 0;
            expected_.push_back(e);
        }
    }
    static void TearDownTestSuite() { folder_.reset(); }

    static const std::filesystem::path& Folder() { return folder_->Path(); }
    static MString PathOf(const std::string& name) { return MString::FromUTF8((Folder() / name).string()); }
    // Returns the whole file as raw bytes. A file that can't be opened gives an empty string,
    // which the size assertion of the caller then reports.
    static std::string Bytes(const std::string& name)
    {
        std::ifstream in(Folder() / name, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    // Static inline, so one folder and one report serve every test of the suite; TearDownTestSuite
    // releases the folder object.
    static inline std::unique_ptr<test::TempDir> folder_;
    static inline std::vector<Expected> expected_;
};

} // namespace

TEST_F(AudioFixtures, FilesOfAnIndependentWriterLoadToTheConversionRules)
{
    // If the writer reported a different number of files, nothing below is checked.
    ASSERT_EQ(expected_.size(), 21u) << "fixtures the writer reported";
    for (const Expected& e : expected_) {
        MSampleBuffer buffer;
        // The buffer is given another shape first, so the reader has to replace it rather than
        // keep any of it.
        buffer.SetSize(3, 17);
        ReaderFor(e.name)(buffer, PathOf(e.name));
        EXPECT_EQ(buffer.GetChannelCount(), e.channels) << e.name;
        ASSERT_EQ(buffer.GetLength(), e.frames) << e.name;
        EXPECT_EQ(buffer.GetSampleRate(), e.rate) << e.name;
        EXPECT_EQ(buffer.GetSourceBits(), e.bits) << e.name;
        EXPECT_EQ(buffer.GetSourceIsFloat(), e.isFloat) << e.name;
        // The report holds the peak as a double, so it is narrowed to float before the exact
        // comparison.
        EXPECT_EQ(buffer.GetPeak(), float(e.peak)) << e.name;

        const std::string expected = Bytes(e.name + ".expected");
        // The companion file is channel-major 32-bit floats: for example, 2 channels of 100 frames
        // take 800 bytes, and channel 1 starts at byte 400.
        ASSERT_EQ(expected.size(), size_t(e.channels) * size_t(e.frames) * 4) << e.name;
        for (int32_t c = 0; c < e.channels; ++c) {
            // memcmp compares bits, so a result that is equal only as a float (-0.0 against 0.0)
            // still counts as a difference.
            const int32_t differing = std::memcmp(
                buffer.GetChannel(c), expected.data() + size_t(c) * e.frames * 4, size_t(e.frames) * 4);
            EXPECT_EQ(differing, 0) << e.name << ": channel " << c << " differs from the writer's floats";
            // Indexes -1 and frames lie just outside the channel; the test requires both of those
            // neighbouring slots to read zero.
            EXPECT_EQ(buffer.GetChannel(c)[-1], 0.0f) << e.name;
            EXPECT_EQ(buffer.GetChannel(c)[e.frames], 0.0f) << e.name;
        }
    }
}

TEST_F(AudioFixtures, FilesTheReadersRefuse)
{
    struct Case {
        const char* file;
        PathReader read;
        std::string message;
    } cases[] = {
        {"extensible.wav", MLoadWAV, test::InvalidContents + "Invalid WAVe file format tag contents."},
        {"empty_data.wav", MLoadWAV, test::InvalidContents + "Invalid data chunk length."},
        {"compressed.aifc", MLoadAIFF, test::InvalidContents + "The stream is not an AIFF standard file."},
        {"no_channels.maf", MLoadMAF, test::InvalidContents + "Invalid MAF header."},
        // Each reader on another reader's file.
        {"s16_mono.wav", MLoadAIFF, test::InvalidContents + "The stream is not an AIFF standard file."},
        {"s16_stereo.aiff", MLoadMAF, test::InvalidContents + "Invalid MAF header."},
        {"peak_half.maf", MLoadWAV, test::InvalidContents + "The stream is not a RIFF standard file."},
    };
    for (const Case& c : cases) {
        MSampleBuffer buffer;
        uint32_t code = 0;
        // ExceptionMessage runs the call, returns the message of what it threw and stores the
        // error code in code.
        EXPECT_EQ(ExceptionMessage([&] { c.read(buffer, PathOf(c.file)); }, &code), c.message) << c.file;
        EXPECT_EQ(code, uint32_t(MErrorStream)) << c.file;
        EXPECT_TRUE(buffer.IsEmpty()) << c.file;
    }
}

TEST_F(AudioFixtures, StreamAndPathFormsAgree)
{
    // Only channel 1 is compared below, so each named fixture must have at least two channels.
    for (const char* name : {"s24_stereo.wav", "offset.aiff", "peak_half.maf"}) {
        MSampleBuffer fromPath, fromStream;
        ReaderFor(name)(fromPath, PathOf(name));
        const std::string bytes = Bytes(name);
        // The stream reads from bytes, which stays alive until the loop iteration ends.
        MMemoryStream stream(bytes.data(), int32_t(bytes.size()));
        const std::filesystem::path file(name);
        // The casts pick the MStream& overload of each overloaded reader name, using the same
        // extension rule as ReaderFor.
        const StreamReader read = file.extension() == ".wav" ? StreamReader(MLoadWAV)
            : file.extension() == ".maf"                     ? StreamReader(MLoadMAF)
                                                             : StreamReader(MLoadAIFF);
        read(fromStream, stream);
        ASSERT_EQ(fromStream.GetLength(), fromPath.GetLength()) << name;
        EXPECT_EQ(
            std::memcmp(fromStream.GetChannel(1), fromPath.GetChannel(1), size_t(fromPath.GetLength()) * 4),
            0)
            << name;
    }
}

TEST(MAudioFileReaders, AMissingFileRaisesTheStreamsOpenError)
{
    const test::TempDir folder;
    const MString path = MString::FromUTF8((folder.Path() / "missing.wav").string());
    for (PathReader read : {PathReader(MLoadWAV), PathReader(MLoadAIFF), PathReader(MLoadMAF)}) {
        MSampleBuffer buffer;
        buffer.SetSize(2, 10);
        uint32_t code = 0;
        // The message is only searched for a phrase, since it embeds the temporary path.
        const std::string message = ExceptionMessage([&] { read(buffer, path); }, &code);
        EXPECT_NE(message.find("could not be open"), std::string::npos) << message;
        EXPECT_EQ(code, uint32_t(MErrorOpen));
        EXPECT_TRUE(buffer.IsEmpty()) << "the reader frees the buffer first";
    }
}

namespace {

// Little- and big-endian fields of a hand-made file.
struct Bytes {
    // Each method appends to data and returns *this, so a file header can be written as one chain.
    std::string data;
    Bytes& Text(const char* text)
    {
        data += text;
        return *this;
    }
    // Little-endian: 0x1234 appends the bytes 34 12.
    Bytes& U16(uint16_t v) { return Raw({uint8_t(v), uint8_t(v >> 8)}); }
    Bytes& U32(uint32_t v) { return Raw({uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}); }
    // Big-endian: 0x1234 appends the bytes 12 34.
    Bytes& U16BE(uint16_t v) { return Raw({uint8_t(v >> 8), uint8_t(v)}); }
    Bytes& U32BE(uint32_t v)
    {
        return Raw({uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
    }
    Bytes& Zeros(size_t n)
    {
        data.append(n, '\0');
        return *this;
    }
    Bytes& Raw(std::initializer_list<uint8_t> bytes)
    {
        for (uint8_t b : bytes)
            data += char(b);
        return *this;
    }
};

// The RIFF size field is left at 0; the cases below still reach chunk parsing with it.
Bytes Riff() { return Bytes().Text("RIFF").U32(0).Text("WAVE"); }
Bytes Fmt(uint16_t tag, uint16_t channels, uint16_t bits, uint32_t size = 16)
{
    // The body is always the 16 bytes of a PCM fmt chunk: tag, channels, rate 44100, byte rate 0,
    // block align 0 and bits. The declared size is a separate parameter so that a case can make it
    // disagree with the body.
    return Riff().Text("fmt ").U32(size).U16(tag).U16(channels).U32(44100).U32(0).U16(0).U16(bits);
}
Bytes Form(const char* type = "AIFF") { return Bytes().Text("FORM").U32BE(0).Text(type); }
// A COMM chunk of 16-bit samples with the 10 bytes of an extended rate.
Bytes Comm(uint16_t channels, uint16_t exponent, uint32_t hi, uint32_t size = 18)
{
    // The fields are channels, frame count 0, 16 bits, the exponent, and then the high and the
    // zero low mantissa words. The default size of 18 matches the body.
    return Form().Text("COMM").U32BE(size).U16BE(channels).U32BE(0).U16BE(16).U16BE(exponent).U32BE(hi).U32BE(
        0);
}
// 44100 as an extended value.
constexpr uint16_t RateExponent = 0x400E;
constexpr uint32_t RateMantissa = 0xAC440000;
// Builds the magic, 32 zero bytes, rate, channels and frames, one more 32-bit word and 8 zero
// bytes: 60 bytes, the whole header. The caller appends any sample bytes, which is why the 59-byte
// cut below fails earlier than a full header with bad fields.
Bytes Maf(int32_t rate, int32_t channels, int32_t frames)
{
    return Bytes()
        .Text("MAF1")
        .Zeros(32)
        .U32(uint32_t(rate))
        .U32(uint32_t(channels))
        .U32(uint32_t(frames))
        .U32(0x3F800000)
        .Zeros(8);
}

} // namespace

// Sizes, lengths and offsets from the file are checked before use: every row
// ends in its message at once, with nothing left in the buffer.
TEST(MAudioFileReaders, HostileFilesEndInTheReadersMessages)
{
    // Shared by every AIFF row the reader rejects at the header: a FORM type other than AIFF, COMM
    // fields out of range, and SSND before COMM.
    const std::string notAiff = test::InvalidContents + "The stream is not an AIFF standard file.";
    const std::string noAiffSamples = test::InvalidContents + "Could not load AIFF samples.";
    // This message has no "Invalid file contents." prefix. It ends the AIFF rows that run out of
    // bytes, such as a missing chunk header or an unknown chunk whose 0xFFFFFFFF length is
    // skipped.
    const std::string streamShort = "Could not read required data from stream.";
    struct Case {
        const char* name;
        StreamReader read;
        std::string bytes;
        std::string message;
        // Most rows expect the stream error; only the 40-bit WAV and 12-bit AIFF rows, which fail
        // on the bit depth, expect MErrorGeneral.
        uint32_t code = MErrorStream;
    } cases[] = {
        {"WAV shorter than its header", MLoadWAV, "RIFF", test::InvalidContents + "No WAVe header found."},
        {"not RIFF", MLoadWAV, Bytes().Text("RIFX").U32(0).Text("WAVE").data,
         test::InvalidContents + "The stream is not a RIFF standard file."},
        {"not WAVE", MLoadWAV, Bytes().Text("RIFF").U32(0).Text("AVI ").data,
         test::InvalidContents + "Note a WAVe file."},
        {"no chunk", MLoadWAV, Riff().data, test::InvalidContents + "No chunk identifier found."},
        {"fmt cut short", MLoadWAV, Riff().Text("fmt ").U32(16).U16(1).data,
         test::InvalidContents + "No format chunk found."},
        {"fmt size 0", MLoadWAV, Fmt(1, 2, 16, 0).data, test::InvalidContents + "No format chunk found."},
        {"fmt size 0xFFFFFFFF", MLoadWAV, Fmt(1, 2, 16, 0xFFFFFFFF).Text("data").U32(4).U32(0).data,
         test::InvalidContents + "No chunk identifier found."},
        {"0 channels", MLoadWAV, Fmt(1, 0, 16).data,
         test::InvalidContents + "Invalid WAVe file format tag contents."},
        {"4 bits", MLoadWAV, Fmt(1, 1, 4).data,
         test::InvalidContents + "Invalid WAVe file format tag contents."},
        {"12 bits", MLoadWAV, Fmt(1, 1, 12).data,
         test::InvalidContents + "Invalid WAVe file format tag contents."},
        {"extensible tag", MLoadWAV, Fmt(0xFFFE, 2, 16).data,
         test::InvalidContents + "Invalid WAVe file format tag contents."},
        {"data before fmt", MLoadWAV, Riff().Text("data").U32(4).U32(0).data,
         test::InvalidContents + "No format chunk found."},
        {"no data length", MLoadWAV, Fmt(1, 2, 16).Text("data").data,
         test::InvalidContents + "No data chunk length found."},
        {"2 GB data claim", MLoadWAV, Fmt(1, 2, 16).Text("data").U32(0x7FFFFFFC).U32(0).U32(0).data,
         test::InvalidContents + "Could not load WAV samples."},
        {"negative data size", MLoadWAV, Fmt(1, 2, 16).Text("data").U32(0x80000000).U32(0).data,
         test::InvalidContents + "Invalid data chunk length."},
        {"float stereo cut short", MLoadWAV, Fmt(3, 2, 32).Text("data").U32(16).U32(0).U32(0).data,
         test::InvalidContents + "Could not load WAV samples."},
        {"float mono cut short", MLoadWAV, Fmt(3, 1, 32).Text("data").U32(8).U32(0).data,
         test::InvalidContents + "Could not load WAV samples."},
        {"no unknown chunk length", MLoadWAV, Riff().Text("LIST").U16(0).data,
         test::InvalidContents + "No unknown chunk length found."},
        {"chunk length 0xFFFFFFFF", MLoadWAV, Riff().Text("LIST").U32(0xFFFFFFFF).Zeros(12).data,
         test::InvalidContents + "No chunk identifier found."},
        {"40 bits", MLoadWAV, Fmt(1, 1, 40).Text("data").U32(10).Zeros(10).data, "Invalid source bitrate.",
         MErrorGeneral},

        {"not FORM", MLoadAIFF, "FORM", notAiff},
        {"AIFC", MLoadAIFF, Form("AIFC").data, notAiff},
        {"no chunk", MLoadAIFF, Form().data, streamShort},
        {"COMM cut short", MLoadAIFF, Form().Text("COMM").U32BE(18).U16BE(1).data, streamShort},
        {"COMM size 0", MLoadAIFF, Comm(1, RateExponent, RateMantissa, 0).data, notAiff},
        {"0 channels", MLoadAIFF, Comm(0, RateExponent, RateMantissa).data, notAiff},
        {"exponent 0x7FFF", MLoadAIFF, Comm(1, 0x7FFF, 0).data, notAiff},
        {"rate 0", MLoadAIFF, Comm(1, 0, 0).data, notAiff},
        {"negative rate", MLoadAIFF, Comm(1, 0x8000 | RateExponent, RateMantissa).data, notAiff},
        {"rate 2^40", MLoadAIFF, Comm(1, 16383 + 40, 0x80000000).data, notAiff},
        {"SSND before COMM", MLoadAIFF, Form().Text("SSND").U32BE(8).U32BE(0).U32BE(0).data, notAiff},
        {"SSND offset past the chunk", MLoadAIFF,
         Comm(1, RateExponent, RateMantissa).Text("SSND").U32BE(12).U32BE(100).U32BE(0).Zeros(200).data,
         noAiffSamples},
        {"SSND shorter than its header", MLoadAIFF,
         Comm(1, RateExponent, RateMantissa).Text("SSND").U32BE(4).U32BE(0).U32BE(0).data, noAiffSamples},
        {"SSND claims 2 GB", MLoadAIFF,
         Comm(1, RateExponent, RateMantissa).Text("SSND").U32BE(0x7FFFFFF0).U32BE(0).U32BE(0).Zeros(8).data,
         noAiffSamples},
        {"SSND size 0xFFFFFFFF", MLoadAIFF,
         Comm(1, RateExponent, RateMantissa).Text("SSND").U32BE(0xFFFFFFFF).U32BE(0).U32BE(0).data,
         noAiffSamples},
        {"chunk length 0xFFFFFFFF", MLoadAIFF, Form().Text("ANNO").U32BE(0xFFFFFFFF).Zeros(30).data,
         streamShort},
        {"12-bit samples", MLoadAIFF,
         Form()
             .Text("COMM")
             .U32BE(18)
             .U16BE(1)
             .U32BE(0)
             .U16BE(12)
             .U16BE(RateExponent)
             .U32BE(RateMantissa)
             .U32BE(0)
             .Text("SSND")
             .U32BE(12)
             .U32BE(0)
             .U32BE(0)
             .Zeros(4)
             .data,
         "Invalid source bitrate.", MErrorGeneral},

        {"MAF shorter than its header", MLoadMAF, Maf(44100, 1, 1).data.substr(0, 59),
         test::InvalidContents + "No MAF header found."},
        {"MAF magic", MLoadMAF, "MAF2" + Maf(44100, 1, 1).data.substr(4),
         test::InvalidContents + "Invalid MAF header."},
        {"MAF rate 0", MLoadMAF, Maf(0, 1, 1).data, test::InvalidContents + "Invalid MAF header."},
        {"MAF negative channels", MLoadMAF, Maf(44100, -1, 1).data,
         test::InvalidContents + "Invalid MAF header."},
        {"MAF 0 frames", MLoadMAF, Maf(44100, 1, 0).data, test::InvalidContents + "Invalid MAF header."},
        {"MAF 2^31 - 1 frames", MLoadMAF, Maf(44100, 1, INT32_MAX).Zeros(8).data,
         test::InvalidContents + "Could not load samples."},
        {"MAF 8 x 2^28 frames", MLoadMAF, Maf(44100, 100, 1 << 28).Zeros(8).data,
         test::InvalidContents + "Could not load samples."},
        {"MAF one sample short", MLoadMAF, Maf(44100, 2, 3).Zeros(23).data,
         test::InvalidContents + "Could not load samples."},
    };
    for (const Case& c : cases) {
        MSampleBuffer buffer;
        // The buffer holds samples before each call, so the IsEmpty and zero-capacity checks below
        // show that a refusing reader also frees what was there.
        buffer.SetSize(2, 10);
        MMemoryStream stream(c.bytes.data(), int32_t(c.bytes.size()));
        uint32_t code = 0;
        EXPECT_EQ(ExceptionMessage([&] { c.read(buffer, stream); }, &code), c.message) << c.name;
        EXPECT_EQ(code, c.code) << c.name;
        EXPECT_TRUE(buffer.IsEmpty()) << c.name;
        // Zero capacity also shows that the huge size claims (2 GB data, 2^31 - 1 MAF frames)
        // never led to a kept allocation.
        EXPECT_EQ(buffer.GetCapacity(), 0) << c.name;
    }
}

TEST(MAudioFileReaders, AIFFReadingEndsAtTheSoundData)
{
    // 8 channels of 16 bits kept from 9, one frame, and a broken chunk after SSND.
    Bytes file = Form()
                     .Text("COMM")
                     .U32BE(18)
                     .U16BE(9)
                     .U32BE(1)
                     .U16BE(16)
                     .U16BE(RateExponent)
                     .U32BE(RateMantissa)
                     .U32BE(0);
    // 8 bytes of offset and block size, plus 9 channels × 2 bytes for the one frame.
    file.Text("SSND").U32BE(8 + 18).U32BE(0).U32BE(0);
    for (uint16_t c = 0; c < 9; ++c)
        file.U16BE(uint16_t(c + 1));
    // The JUNK chunk's 0xFFFFFFFF length would fail if it were read as a chunk; the load
    // succeeding shows reading stops after SSND.
    file.Text("JUNK").U32BE(0xFFFFFFFF);
    MMemoryStream stream(file.data.data(), int32_t(file.data.size()));
    MSampleBuffer buffer;
    MLoadAIFF(buffer, stream);
    ASSERT_EQ(buffer.GetChannelCount(), 8);
    ASSERT_EQ(buffer.GetLength(), 1);
    // The rate comes from the RateExponent and RateMantissa pair written into COMM.
    EXPECT_EQ(buffer.GetSampleRate(), 44100.0);
    for (int32_t c = 0; c < 8; ++c)
        EXPECT_EQ(buffer.GetChannel(c)[0], float(c + 1) * (1.0f / 32767)) << c;
}
