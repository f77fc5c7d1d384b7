/*
 * Writes files made of a program image, a payload and a 16-byte trailer, and checks how MSfx reads
 * them. The trailer is the eight bytes MSFXMSFX followed by the payload size as 64-bit
 * little-endian. MSfx opened on such a file reads the payload as a stream, reports its size and
 * start, and gives the image before it through OpenStub. Without the whole marker it opens with no
 * payload and a stub of the whole file, while a size reaching before the file start throws a seek
 * error. The last test builds such a file with the packaging tool and runs it.
 */
#include "foundation/resources/MSfx.h"

#include "foundation/core/MException.h"
#include "foundation/streams/MMD5Stream.h"
#include "tests/foundation/resources/ResourceTestSupport.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/RunProgram.h"
#include "tests/support/SampleData.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using test::LittleEndian;

// The temporary folder lives as long as this object, and the file is always written under the name
// program at construction.
struct SfxFile {
    test::TempDir dir;
    std::string bytes;
    explicit SfxFile(const std::string& content) : bytes(content) { test::WriteFile(Path(), content); }
    std::string Path() const { return (dir.Path() / "program").string(); }
    MString FrameworkPath() const { return MString::FromUTF8(Path()); }
};

std::string Trailer(uint64_t payloadSize) { return "MSFXMSFX" + LittleEndian(payloadSize, 8); }

std::string Stub(MSfx& sfx)
{
    // The stub stream is handed over to a unique_ptr, so this helper owns and frees it.
    std::unique_ptr<MStream> stub(sfx.OpenStub());
    return test::ReadRest(*stub);
}

TEST(MSfxTest, PayloadIsTheWindowBeforeTheTrailer)
{
    // 1000 bytes with P = 100: the payload is bytes 884 to 983, the stub bytes 0 to 883.
    const std::string image = test::SampleBytes(884, 3);
    const std::string payload = test::SampleBytes(100, 4);
    SfxFile file(image + payload + Trailer(100));
    ASSERT_EQ(file.bytes.size(), 1000u);
    MSfx sfx(file.FrameworkPath());
    EXPECT_TRUE(sfx.IsOpen());
    EXPECT_EQ(sfx.GetSize(), 100);
    EXPECT_EQ(sfx.GetPayloadStart(), 884);
    EXPECT_TRUE(test::ReadRest(sfx) == payload);
    // Positions count from the payload start, so position 10 reads file byte 894.
    sfx.Seek(10, MSeekBegin);
    EXPECT_EQ(sfx.ReadU8(), uint8_t(payload[10]));
    EXPECT_TRUE(Stub(sfx) == image);
    sfx.Seek(0, MSeekBegin);
    EXPECT_TRUE(test::ReadRest(sfx) == payload) << "the stub has a file stream of its own";
}

TEST(MSfxTest, EmptyPayloadStillOpens)
{
    SfxFile file("program image" + Trailer(0));
    MSfx sfx(file.FrameworkPath());
    EXPECT_TRUE(sfx.IsOpen());
    EXPECT_EQ(sfx.GetSize(), 0);
    // With size 0 the payload starts at the trailer itself, byte 13, so the stub is all 13 bytes
    // of the image.
    EXPECT_EQ(Stub(sfx), "program image");
}

TEST(MSfxTest, WithoutTheWholeMarkerThereIsNoPayload)
{
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"no trailer", test::SampleBytes(500, 5)},
        {"last marker byte differs", "image" + std::string("MSFXMSFY") + LittleEndian(0, 8)},
        {"first marker byte differs", "image" + std::string("NSFXMSFX") + LittleEndian(0, 8)},
        {"shorter than a trailer", "MSFXMSFX"},
        {"empty file", ""},
    };
    // Each case either differs in one marker byte or has fewer than 16 bytes, so no trailer is
    // taken and the stub keeps even the would-be trailer bytes.
    for (const Case& c : cases) {
        SfxFile file(c.bytes);
        MSfx sfx(file.FrameworkPath());
        EXPECT_FALSE(sfx.IsOpen()) << c.what;
        EXPECT_EQ(sfx.GetSize(), 0) << c.what;
        EXPECT_TRUE(Stub(sfx) == c.bytes) << c.what << ": the stub is the whole file";
    }
}

TEST(MSfxTest, PayloadSizeBeforeTheFileStartFailsAsASeek)
{
    // The file is 21 bytes, so the payload start is 21 minus 16 minus the size: -1 for 6, and
    // further before the file for the larger sizes, each ending in the same seek error from the
    // constructor.
    for (uint64_t size : {uint64_t(6), uint64_t(1) << 40, ~uint64_t(0)}) {
        SfxFile file("image" + Trailer(size));
        // The code stays 0 if the constructor does not throw, which fails both checks below.
        uint32_t code = 0;
        std::string message;
        try {
            MSfx sfx(file.FrameworkPath());
        } catch (const MException& e) {
            code = e.GetCode();
            message = e.GetMessage().ToUTF8();
        }
        EXPECT_EQ(code, uint32_t(MErrorStream)) << size;
        EXPECT_EQ(message, "Could not perform file seek.") << size;
    }
    // A size of 5 puts the payload start at byte 0, the smallest start that is accepted.
    SfxFile exact("image" + Trailer(5));
    MSfx sfx(exact.FrameworkPath());
    EXPECT_EQ(test::ReadRest(sfx), "image") << "a payload may fill the whole file before the trailer";
}

TEST(MSfxTest, ProgramFindsThePayloadThatThePackagingToolAppended)
{
    test::TempDir dir;
    const std::string one = test::SampleBytes(150000, 11);
    const std::string two = "second item\n";
    test::WriteFile(dir.Path() / "one.bin", one);
    test::WriteFile(dir.Path() / "two.txt", two);
    test::WriteFile(
        dir.Path() / "d.xml",
        "<install><file name=\"one\" source=\"one.bin\"/><file name=\"two\" source=\"two.txt\"/></install>");
    const std::string path = dir.Path().string();
    // The tool first packs the two listed files into a payload, then appends that payload to the
    // probe program to make setup.
    ASSERT_EQ(test::RunProgram(TARNWICK_PACK_TOOL, {"library", path + "/d.xml", path + "/payload"}).exitCode,
              0);
    ASSERT_EQ(test::RunProgram(TARNWICK_PACK_TOOL,
                               {"sfx", TARNWICK_STARTUP_PROBE, path + "/payload", path + "/setup"})
                  .exitCode,
              0);

    // In payload mode the probe prints whether it found a payload, the MD5 of each item, then
    // destroyed; the bare probe finds none.
    const test::ProgramResult run = test::RunProgram(path + "/setup", {}, {"PROBE_MODE=payload"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out,
              "payload:open\nitem:one:" + MMD5Hex(one.data(), int32_t(one.size())).ToUTF8()
                  + "\nitem:two:" + MMD5Hex(two.data(), int32_t(two.size())).ToUTF8() + "\ndestroyed\n");

    const test::ProgramResult bare = test::RunProgram(TARNWICK_STARTUP_PROBE, {}, {"PROBE_MODE=payload"});
    EXPECT_EQ(bare.out, "payload:none\ndestroyed\n");

    MSfx sfx(MString::FromUTF8(path + "/setup"));
    EXPECT_TRUE(Stub(sfx) == test::ReadFile(TARNWICK_STARTUP_PROBE)) << "the stub is the original program";
}

} // namespace
