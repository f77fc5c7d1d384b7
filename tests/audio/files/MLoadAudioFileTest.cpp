/*
 * Checks that MLoadAudioFile picks a reader from the file extension whatever its case, tries other
 * formats for some extensions, and reports failures either with the reader's message or with its
 * own. Each test writes or copies files into its own temporary folder and reuses one buffer across
 * its loads.
 */
#include "audio/files/MAudioFileReaders.h"
#include "audio/files/MSampleBuffer.h"

#include "foundation/core/MException.h"
#include "tests/audio/files/AudioFileTestSupport.h"
#include "tests/support/ExceptionMessage.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

using test::ExceptionMessage;

namespace {

void PutLE(std::string& s, uint32_t v, int32_t bytes)
{
    for (int32_t i = 0; i < bytes; ++i)
        s.push_back(char(v >> (8 * i)));
}

// A 16-bit stereo WAV holding dataBytes bytes of samples.
std::string WAVBytes(uint32_t dataBytes)
{
    // The header declares 16-bit stereo PCM at 44100 Hz with block align 4: 4000 data bytes make
    // 1000 frames.
    std::string s = "RIFF";
    PutLE(s, 36 + dataBytes, 4);
    s += "WAVEfmt ";
    PutLE(s, 16, 4);
    PutLE(s, 1, 2);
    PutLE(s, 2, 2);
    PutLE(s, 44100, 4);
    PutLE(s, 44100 * 4, 4);
    PutLE(s, 4, 2);
    PutLE(s, 16, 2);
    s += "data";
    PutLE(s, dataBytes, 4);
    for (uint32_t i = 0; i < dataBytes; ++i)
        s.push_back(char(i * 7));
    return s;
}

class AudioDispatch : public testing::Test {
protected:
    MString Write(const std::string& name, const std::string& bytes) const
    {
        // The temporary stream is closed at the end of this statement, before the path is returned
        // for reading.
        std::ofstream(folder_.Path() / name, std::ios::binary) << bytes;
        return MString::FromUTF8((folder_.Path() / name).string());
    }
    MString Copy(const std::string& fixture, const std::string& name) const
    {
        // copy_file throws if the target exists, so each target name can be used only once per
        // test.
        std::filesystem::copy_file(test::AudioDataDir / fixture, folder_.Path() / name);
        return MString::FromUTF8((folder_.Path() / name).string());
    }

    test::TempDir folder_;
    MSampleBuffer buffer_;
};

TEST_F(AudioDispatch, ExtensionsChooseTheirReaderWhateverTheCase)
{
    const std::string wav = WAVBytes(4000);
    // "x.mp2" holds WAV bytes yet loads as a 16-bit WAV, so that extension does not go straight to
    // the MPEG reader.
    for (const char* name : {"Take.WAV", "take.wav", "x.mp2"}) {
        SCOPED_TRACE(name);
        MLoadAudioFile(buffer_, Write(name, wav));
        EXPECT_EQ(buffer_.GetLength(), 1000);
        EXPECT_EQ(buffer_.GetChannelCount(), 2);
        EXPECT_EQ(buffer_.GetSourceBits(), 16);
    }
    MLoadAudioFile(buffer_, Copy("sine44k_l3.mp3", "x.MP3"));
    EXPECT_EQ(buffer_.GetSampleRate(), 44100);
    MLoadAudioFile(buffer_, Copy("flac_16bit_44100.flac", "x.Flac"));
    EXPECT_EQ(buffer_.GetLength(), 4096);
    // The MPEG reader is the fallback's last step for these extensions only.
    MLoadAudioFile(buffer_, Copy("sine44k_l3.mp3", "x.mpg"));
    EXPECT_EQ(buffer_.GetChannelCount(), 2);
    EXPECT_GT(buffer_.GetLength(), 40000);
}

TEST_F(AudioDispatch, FailuresNameTheReaderOrTheFormat)
{
    const std::string aifc = std::string("FORM\0\0\0\x20"
                                         "AIFCCOMM",
                                         16)
        + std::string(24, '\0');
    const MString ogg = Copy("sine44k_l3.mp3", "x.ogg");
    const MString aiff = Write("x.aiff", "FORM");
    // Two data bytes are half a 4-byte frame, which gives a file with no samples.
    const MString empty = Write("empty.wav", WAVBytes(2));
    // No extension is not one of the MPEG ones, so the formats run out.
    const MString plain = Copy("sine44k_l3.mp3", "plain");
    // Failures of the readers' "Invalid file contents" kind carry code 256, while the dispatcher's
    // own messages and the FLAC message carry 0.
    const struct {
        MString path;
        std::string message;
        uint32_t code;
    } cases[] = {
        {Write("x.AIFC", aifc), "Invalid file contents. The stream is not an AIFF standard file.", 256},
        {aiff, "Invalid file contents. The stream is not an AIFF standard file.", 256},
        {ogg, "Unknown audio format " + ogg.ToUTF8() + ".", 0},
        {plain, "Unknown audio format " + plain.ToUTF8() + ".", 0},
        {empty, "Empty audio file.", 0},
        {Write("bad.mp3", std::string(100, 'x')), "Invalid file contents. Error initializing MPEG decoder.",
         256},
        {Write("bad.flac", "fLaC"), "Could not load flac file.", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.ToUTF8());
        uint32_t code = 1;
        EXPECT_EQ(ExceptionMessage([&] { MLoadAudioFile(buffer_, c.path); }, &code), c.message);
        EXPECT_EQ(code, c.code);
    }
}

} // namespace
