/*
 * Tests MStdFileStream against real files in a temporary directory, and MConsoleStream over
 * standard input and output. The fixture writes old.bin holding ten digit bytes, and its helpers
 * build UTF-8 paths and put or get raw file bytes with the standard library, so each test can
 * compare the stream's effects with what is actually on disk. Table-driven cases pin down the open
 * flags, the exact error codes and messages, and that a failed open leaves the stream closed but
 * keeps its path. The FIFO and /dev/full tests skip where those are unavailable; the symlink tests
 * check that no-follow opens never write through a link.
 */
#include "foundation/streams/MStdFileStream.h"
#include "foundation/core/MException.h"
#include "foundation/streams/MConsoleStream.h"
#include "tests/support/TempDir.h"

#include "tests/foundation/streams/StreamTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace {

using test::CodeOf;
using test::Contents;

// A temporary directory holding "old.bin" with the bytes "0123456789".
class FileStreams : public testing::Test {
protected:
    FileStreams() { Put("old.bin", "0123456789"); }

    // The name is joined to the directory with std::filesystem and converted through UTF-8, so
    // non-ASCII names reach the stream intact.
    MString PathOf(const std::string& name) const { return MString::FromUTF8((dir.Path() / name).string()); }

    void Put(const std::string& name, const std::string& bytes) const
    {
        // The temporary ofstream truncates the file and is closed at the end of the statement, so
        // the bytes are on disk before the stream under test opens it.
        std::ofstream(dir.Path() / name, std::ios::binary) << bytes;
    }

    std::string Get(const std::string& name) const
    {
        std::ifstream in(dir.Path() / name, std::ios::binary);
        std::ostringstream bytes;
        // Copying the whole stream buffer reads every byte in binary mode, so CR and NUL bytes
        // come back unchanged.
        bytes << in.rdbuf();
        return bytes.str();
    }

    test::TempDir dir;
};

} // namespace

TEST_F(FileStreams, OpenModes)
{
    struct Case {
        const char* name;
        uint32_t flags;
        const char* failure; // nullptr when the open succeeds
        const char* contentsAfter;
    };
    // ModeWrite alone opens an existing file without truncating it, while adding ModeCreate
    // truncates it to nothing. Flags 0 fail as an open, and ModeCreate alone fails as a creation
    // with the contents kept. A missing file cannot be opened without ModeCreate, and a directory
    // or a path under a missing directory fails both ways.
    const Case cases[] = {
        {"old.bin", MStdFileStream::ModeRead, nullptr, "0123456789"},
        {"old.bin", MStdFileStream::ModeWrite, nullptr, "0123456789"},
        {"old.bin", MStdFileStream::ModeWrite | MStdFileStream::ModeCreate, nullptr, ""},
        {"old.bin", 0, "File \"{0}\" could not be open. Make sure it exists.", "0123456789"},
        {"old.bin", MStdFileStream::ModeCreate,
         "File \"{0}\" could not be created. Make sure there is no write-protected file already existing.",
         "0123456789"},
        {"missing.bin", MStdFileStream::ModeRead, "File \"{0}\" could not be open. Make sure it exists.", ""},
        {"missing.bin", MStdFileStream::ModeWrite, "File \"{0}\" could not be open. Make sure it exists.",
         ""},
        {".", MStdFileStream::ModeRead, "File \"{0}\" could not be open. Make sure it exists.", ""},
        {".", MStdFileStream::ModeWrite | MStdFileStream::ModeCreate,
         "File \"{0}\" could not be created. Make sure there is no write-protected file already existing.",
         ""},
        {"no/such/dir.bin", MStdFileStream::ModeWrite | MStdFileStream::ModeCreate,
         "File \"{0}\" could not be created. Make sure there is no write-protected file already existing.",
         ""},
    };
    for (const Case& c : cases) {
        // Restoring old.bin on each pass is needed because the Write|Create case truncates it.
        Put("old.bin", "0123456789");
        MStdFileStream file;
        std::string message;
        const int64_t code = CodeOf([&] { file.Open(PathOf(c.name), c.flags); }, &message);
        if (c.failure) {
            std::string expected = c.failure;
            // The expected message substitutes the full path for the "{0}" placeholder.
            expected.replace(expected.find("{0}"), 3, PathOf(c.name).ToUTF8());
            EXPECT_EQ(code, MErrorOpen) << c.name << " " << c.flags;
            EXPECT_EQ(message, expected);
            EXPECT_FALSE(file.IsOpen());
            EXPECT_EQ(file.GetPath().ToUTF8(), PathOf(c.name).ToUTF8()) << "a failed open keeps the path";
        } else {
            // CodeOf gives -1 when nothing was thrown, so the message is printed only to explain
            // an unexpected failure.
            EXPECT_EQ(code, -1) << c.name << " " << c.flags << ": " << message;
            EXPECT_TRUE(file.IsOpen());
            EXPECT_EQ(file.GetPosition(), 0);
            file.Close();
        }
        if (std::string(c.name) == "old.bin") {
            EXPECT_EQ(Get("old.bin"), c.contentsAfter) << c.flags;
        }
    }
}

TEST_F(FileStreams, CreateWriteAndReadBack)
{
    {
        MStdFileStream file;
        file.OpenCreate(PathOf("new.txt"));
        EXPECT_TRUE(file.IsEndOfStream());
        file.WriteLine("first");
        // After writing 6 bytes the position is past the size of 0 measured at open, so the stream
        // still reports its end.
        EXPECT_TRUE(file.IsEndOfStream()) << "the size at open does not follow writes";
        file.WriteString(MString::FromUTF8("caf\xC3\xA9"));
        // Written little-endian, 0x0A0D0A0D becomes the bytes 0D 0A 0D 0A, that is "\r\n\r\n".
        file.WriteU32(0x0A0D0A0D);
    }
    // WriteLine adds only "\n", while WriteString adds no terminator.
    EXPECT_EQ(Get("new.txt"), "first\ncaf\xC3\xA9\r\n\r\n");

    MStdFileStream file(PathOf("new.txt"), MStdFileStream::ModeRead);
    EXPECT_FALSE(file.IsEndOfStream());
    EXPECT_EQ(file.LoadLine().ToUTF8(), "first");
    EXPECT_EQ(file.LoadLine().ToUTF8(), "caf\xC3\xA9");
    // The second "\r\n" of the written word forms an empty third line. After it the data ends.
    EXPECT_EQ(file.LoadLine().ToUTF8(), "");
    EXPECT_TRUE(file.IsEndOfStream());
    MString line;
    // At the end TryLoadLine returns false, where LoadLine would throw.
    EXPECT_FALSE(file.TryLoadLine(line));
    // ReadAllText(true) reads from the start even though the position is at the end, and each
    // "\r\n" comes back as "\n".
    EXPECT_EQ(file.ReadAllText(true).ToUTF8(), "first\ncaf\xC3\xA9\n\n");
    EXPECT_EQ(CodeOf([&] { file.Write("x", 1); }), MErrorStream) << "a file opened for reading";
}

TEST_F(FileStreams, AFileThatCannotBeMeasuredIsNotLeftOpen)
{
    const std::filesystem::path fifo = dir.Path() / "pipe";
    // The FIFO is made through the shell, and the test is skipped when mkfifo fails.
    if (std::system(("mkfifo '" + fifo.string() + "'").c_str()) != 0)
        GTEST_SKIP() << "mkfifo is not available";
    MStdFileStream file;
    // Read and write, so the open does not wait for a writer; measuring the size then fails.
    EXPECT_EQ(CodeOf([&] { file.Open(PathOf("pipe"), MStdFileStream::ModeWrite); }), MErrorStream);
    // The stream is closed again when measuring the size fails after the descriptor was obtained.
    EXPECT_FALSE(file.IsOpen());
}

TEST_F(FileStreams, AppendAddsAfterTheLastByte)
{
    MStdFileStream file;
    // Appending writes after the last existing byte. Reopening on another path works on an open
    // stream and creates log.txt, which did not exist.
    file.OpenAppend(PathOf("old.bin"));
    file.Write("AB", 2);
    file.OpenAppend(PathOf("log.txt"));
    file.Write("new", 3);
    file.Close();
    EXPECT_EQ(Get("old.bin"), "0123456789AB");
    EXPECT_EQ(Get("log.txt"), "new");
}

TEST_F(FileStreams, AppendNeverReplacesAnExistingFileItCannotOpen)
{
    const std::filesystem::path fifo = dir.Path() / "pipe";
    if (std::system(("mkfifo '" + fifo.string() + "'").c_str()) != 0)
        GTEST_SKIP() << "mkfifo is not available";
    MStdFileStream file;
    EXPECT_EQ(CodeOf([&] { file.OpenAppend(PathOf("pipe")); }), MErrorStream);
    EXPECT_FALSE(file.IsOpen());
    // The failed append must leave the FIFO in place instead of replacing it with a regular file.
    EXPECT_TRUE(std::filesystem::is_fifo(fifo)) << "the existing file was replaced";
}

TEST_F(FileStreams, NoFollowCreationNeverWritesThroughALink)
{
    // With ModeNoFollow, create mode refuses both a symbolic link and a directory, and throws.
    const uint32_t mode = MStdFileStream::ModeWrite | MStdFileStream::ModeCreate | MStdFileStream::ModeNoFollow;
    std::filesystem::create_symlink(dir.Path() / "old.bin", dir.Path() / "link.bin");
    std::filesystem::create_directory(dir.Path() / "folder");
    for (const char* name : {"link.bin", "folder"}) {
        MStdFileStream stream;
        EXPECT_THROW(stream.Open(PathOf(name), mode), MException) << name;
        EXPECT_FALSE(stream.IsOpen()) << name;
    }
    EXPECT_TRUE(std::filesystem::is_symlink(dir.Path() / "link.bin"));
    // The link target's bytes stay as they were, so nothing was written through the link.
    EXPECT_EQ(Get("old.bin"), "0123456789");

    // A regular file is truncated, a missing one created.
    for (const char* name : {"old.bin", "new.bin"}) {
        MStdFileStream stream(PathOf(name), mode);
        stream.Write("ab", 2);
        stream.Close();
        EXPECT_EQ(Get(name), "ab") << name;
    }
}

TEST_F(FileStreams, NoFollowAppendNeverWritesThroughALink)
{
    std::filesystem::create_symlink(dir.Path() / "old.bin", dir.Path() / "link.bin");
    // The dangling link points to gone.bin, which must not be created through it.
    std::filesystem::create_symlink(dir.Path() / "gone.bin", dir.Path() / "dangling.bin");
    for (const char* name : {"link.bin", "dangling.bin"}) {
        MStdFileStream stream;
        EXPECT_THROW(stream.OpenAppend(PathOf(name), MStdFileStream::ModeNoFollow), MException) << name;
        EXPECT_FALSE(stream.IsOpen()) << name;
        EXPECT_TRUE(std::filesystem::is_symlink(dir.Path() / name)) << name;
    }
    EXPECT_EQ(Get("old.bin"), "0123456789");
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "gone.bin"));

    // A regular file is appended to, a missing one created.
    for (const char* name : {"old.bin", "new.bin"}) {
        MStdFileStream stream;
        stream.OpenAppend(PathOf(name), MStdFileStream::ModeNoFollow);
        stream.Write("ab", 2);
        stream.Close();
    }
    EXPECT_EQ(Get("old.bin"), "0123456789ab");
    EXPECT_EQ(Get("new.bin"), "ab");
}

TEST_F(FileStreams, SeekSizeAndTruncate)
{
    // ModeWrite on an existing file allows reads as well as writes.
    MStdFileStream file(PathOf("old.bin"), MStdFileStream::ModeWrite);
    file.Seek(3, MSeekBegin);
    EXPECT_EQ(file.GetSize(), 10);
    EXPECT_EQ(file.GetPosition(), 3) << "GetSize leaves the position";
    EXPECT_EQ(file.ReadU8(), '3');
    // Reading '3' moved the position to 4, so 'x' replaces '4' and the next read returns '5' from
    // offset 5.
    file.Write("x", 1); // a write right after a read lands at the position
    EXPECT_EQ(file.ReadU8(), '5');
    // The size is 10, so -2 from the end reads offset 8 and leaves the position at 9. Then -3 from
    // the current position gives 6.
    file.Seek(-2, MSeekEnd);
    EXPECT_EQ(file.ReadU8(), '8');
    file.Seek(-3, MSeekCurrent);
    EXPECT_EQ(file.GetPosition(), 6);
    // Truncating at 6 leaves "0123x5".
    file.Truncate();
    EXPECT_EQ(file.GetSize(), 6);
    std::string message;
    // A negative absolute position fails as a file seek, while an unknown origin 7 is an invalid
    // argument.
    EXPECT_EQ(CodeOf([&] { file.Seek(-1, MSeekBegin); }, &message), MErrorStream);
    EXPECT_EQ(message, "Could not perform file seek.");
    EXPECT_EQ(CodeOf([&] { file.Seek(0, 7); }), MErrorInvalidArgument);

    // Offsets are 64-bit: a position past 4 GiB, beyond the end, is kept.
    const int64_t far = (int64_t(5) << 30) + 7;
    // far is 5*2^30+7 = 5368709127. Reading there returns 0 bytes, and closing does not extend the
    // file.
    file.Seek(far, MSeekBegin);
    EXPECT_EQ(file.GetPosition(), far);
    char b;
    EXPECT_EQ(file.Read(&b, 1), 0);
    file.Close();
    EXPECT_EQ(Get("old.bin"), "0123x5");
}

TEST_F(FileStreams, ClosedStreamsRefuseToWork)
{
    MStdFileStream file;
    // Each operation on a stream never opened throws the same not-initialized error.
    const std::function<void()> operations[] = {
        [&] { file.Write("x", 1); },
        [&] {
            char b;
            file.Read(&b, 1);
        },
        [&] { file.Seek(0, MSeekBegin); },
        [&] { file.GetPosition(); },
        [&] { file.Flush(); },
        [&] { file.IsEndOfStream(); },
        [&] { file.Truncate(); },
        [&] { file.GetSize(); },
    };
    for (const auto& operation : operations) {
        std::string message;
        EXPECT_EQ(CodeOf(operation, &message), MErrorNotInitialized);
        EXPECT_EQ(message, "File stream is not initialized.");
    }
    EXPECT_FALSE(file.IsOpen());
    // Closing a stream that is not open does not throw.
    file.Close();
    // An empty path with no earlier path fails to open. The same call after a successful open
    // reuses the last path, as PathsAreUTF8 shows.
    EXPECT_EQ(CodeOf([&] { file.Open(MString(), MStdFileStream::ModeRead); }), MErrorOpen) << "no path yet";
}

TEST(MStdFileStream, AFullDiskIsReportedByWriteFlushAndClose)
{
    // The device that refuses every write with "no space left".
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "/dev/full is not available";
    const std::string full = "Error writing to file \"/dev/full\". Probably disk full.";
    // One MiB is large enough that the Write call itself must fail. The small writes in the other
    // cases fail only when Flush or Close pushes them out.
    const std::string big(1 << 20, 'x'); // more than the runtime buffers
    struct Case {
        const char* what;
        std::function<void(MStdFileStream&)> act;
    };
    const Case cases[] = {
        {"write", [&](MStdFileStream& f) { f.Write(big.data(), int32_t(big.size())); }},
        {"flush",
         [](MStdFileStream& f) {
             f.Write("abc", 3);
             f.Flush();
         }},
        {"close",
         [](MStdFileStream& f) {
             f.Write("abc", 3);
             f.Close();
         }},
    };
    for (const Case& c : cases) {
        MStdFileStream stream("/dev/full", MStdFileStream::ModeWrite);
        try {
            c.act(stream);
            // Reaching this line means the action returned without throwing.
            ADD_FAILURE() << c.what << " reported success on a full disk";
        } catch (const MException& e) {
            EXPECT_EQ(e.GetMessage().ToUTF8(), full) << c.what;
            EXPECT_EQ(e.GetCode(), MErrorStream) << c.what;
        }
    }
    MStdFileStream stream("/dev/full", MStdFileStream::ModeWrite);
    stream.Write("abc", 3);
    EXPECT_THROW(stream.Close(), MException);
    // A close whose flush throws still leaves the stream closed.
    EXPECT_FALSE(stream.IsOpen()) << "a close that failed to flush still closes";
}

TEST_F(FileStreams, PathsAreUTF8)
{
    // The name holds the UTF-8 bytes for "é" and "€".
    const std::string name = "caf\xC3\xA9 \xE2\x82\xAC.txt";
    {
        MStdFileStream file;
        file.OpenCreate(PathOf(name));
        file.Write("ok", 2);
    }
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / name));
    MStdFileStream file(PathOf(name), MStdFileStream::ModeRead);
    EXPECT_EQ(file.ReadAllText(false).ToUTF8(), "ok");
    // Reopening with an empty path uses the last one.
    file.Open(MString(), MStdFileStream::ModeRead);
    // The reopened file is the two-byte "ok".
    EXPECT_EQ(file.GetSize(), 2);
}

TEST_F(FileStreams, ConsoleStreamUsesStandardInputAndOutput)
{
    testing::internal::CaptureStdout();
    {
        MConsoleStream console;
        // WriteLine writes the text as UTF-8 followed by "\n", with no "\r".
        console.WriteLine(MString::FromUTF8("gr\xC3\xBC\xC3\x9F"));
        console.Write("raw", 3);
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "gr\xC3\xBC\xC3\x9F\nraw");

    // Closing the console leaves standard output usable for everyone else.
    testing::internal::CaptureStdout();
    {
        MConsoleStream console;
        console.Write("a", 1);
        console.Close();
        EXPECT_FALSE(console.IsOpen());
    }
    // Output written through stdio after the console's Close still shows up in the capture, so
    // Close left stdout open.
    std::fputs("b", stdout);
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ab");

    // The input has a "\r\n" line end, a lone "\r" inside "two", and no final line feed.
    Put("input.txt", "one\r\ntw\ro\nthree");
    // freopen redirects the process's standard input to the file, which the console stream then
    // reads.
    ASSERT_TRUE(std::freopen((dir.Path() / "input.txt").c_str(), "rb", stdin));
    MConsoleStream console;
    char buffer[64];
    EXPECT_EQ(console.ReadLine(buffer, 64), MStreamLineComplete);
    EXPECT_STREQ(buffer, "one");
    // The lone carriage return inside the line is dropped, so "tw\ro" loads as "two".
    EXPECT_EQ(console.LoadLine().ToUTF8(), "two");
    // A 3-byte buffer holds 2 characters and the terminator, so the line continues after "th".
    EXPECT_EQ(console.ReadLine(buffer, 3), MStreamLineContinues);
    EXPECT_STREQ(buffer, "th");
    EXPECT_EQ(console.Read(buffer, 64), 3);
    EXPECT_EQ(std::string(buffer, 3), "ree");
    // With every byte read, ReadLine reports the end of data.
    EXPECT_EQ(console.ReadLine(buffer, 64), MStreamLineEndOfData);
}
