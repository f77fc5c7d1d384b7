/*
 * Checks MMultiFileStream, which reads a set of part files listed in an XML description as one
 * stream and can also write a stream out as numbered parts with such a description. The
 * MultiFileSet fixture writes a description into a temporary folder, giving each part's name, size
 * and md5sum digest, and places the part files. Tests then open that description to read, seek,
 * validate parts, or expect failure on bad names and missing files. Writing tests go the other
 * way: Create, Write in 333-byte pieces and Close, then parse the description with MXMLItem, check
 * each part file and reopen the set for reading.
 */
#include "foundation/streams/MMultiFileStream.h"
#include "foundation/core/MException.h"
#include "foundation/xml/MXMLItem.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/SampleData.h"
#include "tests/support/TempDir.h"

#include "tests/foundation/streams/StreamTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using test::CodeOf;

// md5sum's digest of the bytes, in upper case.
std::string Md5Sum(const std::string& bytes)
{
    // md5sum prints the 32 hex characters first. They are upper-cased to match the digests the
    // stream writes and expects. A failed tool gives an empty string.
    std::string digest = test::RunTool("md5sum", bytes).value_or("").substr(0, 32);
    std::transform(digest.begin(), digest.end(), digest.begin(),
                   [](char c) { return char(std::toupper(c)); });
    return digest;
}

// The rest of the stream, read in pieces of the given size.
std::string ReadRest(MStream& stream, int32_t piece)
{
    // Stops at the first read shorter than the piece. A negative count adds nothing. When the data
    // ends exactly on a piece, one more read returning 0 is needed: 15 bytes in pieces of 5 read
    // as 5, 5, 5 and 0.
    std::string bytes;
    std::vector<char> buffer(static_cast<size_t>(piece));
    for (;;) {
        const int32_t n = stream.Read(buffer.data(), piece);
        bytes.append(buffer.data(), size_t(std::max(n, 0)));
        if (n < piece)
            return bytes;
    }
}

// A temporary folder with a description "set/setup.multi" of three parts
// (5, 7 and 3 bytes) written by hand, the parts beside it.
class MultiFileSet : public testing::Test {
protected:
    struct Part {
        std::string name;
        std::string bytes;
        // An empty folder means the part is listed in the description but WriteSet writes no file
        // for it.
        std::string folder = "set";
    };

    MultiFileSet() { std::filesystem::create_directories(dir.Path() / "set"); }

    void WriteSet(const std::vector<Part>& parts)
    {
        // PartSize is fixed at 7 whatever the parts are.
        std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<MultiFileStream PartSize=\"7\">\n";
        for (const Part& part : parts) {
            // Every part is listed with its real size and md5sum digest, whether or not its file
            // gets written.
            xml += "\t<File Name=\"" + part.name + "\" Size=\"" + std::to_string(part.bytes.size())
                + "\" MD5=\"" + Md5Sum(part.bytes) + "\"/>\n";
            if (!part.folder.empty())
                test::WriteFile(dir.Path() / part.folder / part.name, part.bytes);
        }
        test::WriteFile(dir.Path() / "set" / "setup.multi", xml + "</MultiFileStream>\n");
    }

    void WriteThreeParts() { WriteSet(threeParts); }

    MString Description() const { return MString::FromUTF8((dir.Path() / "set" / "setup.multi").string()); }
    MString PathOf(const std::string& name) const { return MString::FromUTF8((dir.Path() / name).string()); }

    test::TempDir dir;
    const std::vector<Part> threeParts = {{"p1.cab", "ABCDE"}, {"p2.cab", "fghijkl"}, {"p3.cab", "123"}};
    // The three parts joined: 5 + 7 + 3 = 15 bytes, with boundaries at 5 and 12.
    const std::string all = "ABCDEfghijkl123";
};

} // namespace

TEST_F(MultiFileSet, ReadsThePartsAsOneStream)
{
    WriteThreeParts();
    // Piece sizes that land on, fall short of and straddle the boundaries at 5 and 12 and the end
    // at 15.
    for (const int32_t piece : {1, 2, 4, 5, 7, 12, 15, 100}) {
        MMultiFileStream stream;
        stream.Open(Description());
        EXPECT_TRUE(stream.IsOpen());
        EXPECT_EQ(stream.GetPartCount(), 3);
        EXPECT_EQ(stream.GetSize(), 15);
        EXPECT_EQ(ReadRest(stream, piece), all) << "read in pieces of " << piece;
        EXPECT_TRUE(stream.IsEndOfStream());
        EXPECT_EQ(stream.GetPosition(), 15);
    }
    MMultiFileStream stream;
    stream.Open(Description());
    char buffer[8];
    EXPECT_EQ(stream.Read(buffer, 0), 0);
    // 5 bytes come from p1.cab and 3 from p2.cab.
    EXPECT_EQ(stream.Read(buffer, 8), 8) << "across the first boundary";
    EXPECT_EQ(std::string(buffer, 8), "ABCDEfgh");
    EXPECT_FALSE(stream.IsEndOfStream());
    // Index 1 is the second part, reported by its name alone.
    EXPECT_EQ(stream.GetPartFileName(1).ToUTF8(), "p2.cab");
}

TEST_F(MultiFileSet, SeeksToEveryPositionAndNoFurther)
{
    WriteThreeParts();
    MMultiFileStream stream;
    stream.Open(Description());
    // Every position from 0 to 15 can be reached, and only 15 reports end of stream.
    for (int64_t target = 0; target <= 15; ++target) {
        stream.Seek(target, MSeekBegin);
        EXPECT_EQ(stream.GetPosition(), target);
        EXPECT_EQ(stream.IsEndOfStream(), target == 15) << target;
        EXPECT_EQ(ReadRest(stream, 4), all.substr(size_t(target))) << "from " << target;
    }
    stream.Seek(-3, MSeekEnd);
    EXPECT_EQ(ReadRest(stream, 10), "123");
    stream.Seek(5, MSeekBegin);
    stream.Seek(2, MSeekCurrent);
    EXPECT_EQ(stream.GetPosition(), 7);

    std::string message;
    EXPECT_EQ(CodeOf([&] { stream.Seek(16, MSeekBegin); }, &message), MErrorStream);
    EXPECT_EQ(message, "Could not perform file seek.");
    // The position was 7 before the refused seek, and afterwards it reads 15.
    EXPECT_EQ(stream.GetPosition(), 15) << "the end of the last part stays current";
    EXPECT_EQ(CodeOf([&] { stream.Seek(-1, MSeekBegin); }), MErrorStream);
    // INT64_MAX past the end is refused in the same way as 16 from the start.
    EXPECT_EQ(CodeOf([&] { stream.Seek(INT64_MAX, MSeekEnd); }), MErrorStream);
    EXPECT_EQ(CodeOf([&] { stream.Seek(0, 7); }, &message), MErrorInvalidArgument);
    EXPECT_EQ(message, "Invalid seek origin.");
}

TEST_F(MultiFileSet, PartInAParentFolderIsFound)
{
    std::vector<Part> parts = threeParts;
    // With no folder, p2.cab is not written into "set"; it goes into the parent folder just below,
    // and Open finds it there.
    parts[1].folder = "";
    WriteSet(parts);
    test::WriteFile(dir.Path() / "p2.cab", parts[1].bytes);
    MMultiFileStream stream;
    stream.Open(Description());
    EXPECT_EQ(ReadRest(stream, 100), all);
}

TEST_F(MultiFileSet, MissingPartThrows)
{
    std::vector<Part> parts = threeParts;
    // p3.cab is written nowhere. Open throws with the part's name and leaves the stream closed.
    parts[2].folder = "";
    WriteSet(parts);
    MMultiFileStream stream;
    std::string message;
    EXPECT_EQ(CodeOf([&] { stream.Open(Description()); }, &message), MErrorGeneral);
    EXPECT_EQ(message, "Could not find file p3.cab.");
    EXPECT_FALSE(stream.IsOpen());
}

TEST_F(MultiFileSet, NamesThatAreNoPlainFileNameAreRefused)
{
    // Each of these would reach a real file outside the set's folders.
    test::WriteFile(dir.Path() / "x", "outside");
    std::filesystem::create_directories(dir.Path() / "set" / "sub");
    test::WriteFile(dir.Path() / "set" / "sub" / "x", "below");
    const std::string absolute = (dir.Path() / "x").string();
    // Parent steps with either separator, a subfolder, an absolute path, ".." alone and an empty
    // name are each refused with MErrorInvalidArgument.
    for (const std::string& name : {std::string("../x"), std::string("..\\x"), std::string("sub/x"), absolute,
                                    std::string(".."), std::string("")}) {
        // Folder "" writes no part file, so the name exists only in the description.
        WriteSet({{name, "", ""}});
        MMultiFileStream stream;
        EXPECT_EQ(CodeOf([&] { stream.Open(Description()); }), MErrorInvalidArgument) << name;
        EXPECT_FALSE(stream.IsOpen());
    }
}

TEST_F(MultiFileSet, PartValidity)
{
    WriteThreeParts();
    MMultiFileStream stream;
    stream.Open(Description());
    char buffer[3];
    // Reading 3 bytes first shows that the validity checks leave the read position where it was.
    ASSERT_EQ(stream.Read(buffer, 3), 3);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_TRUE(stream.IsPartValid(i)) << i;
    EXPECT_EQ(ReadRest(stream, 4), all.substr(3)) << "checking the parts does not move the stream";
    // Index 3 is past the last of the three parts and throws.
    EXPECT_EQ(CodeOf([&] { stream.IsPartValid(3); }), MErrorGeneral);
    stream.Close();

    test::WriteFile(dir.Path() / "set" / "p2.cab", "fghijkL");
    stream.Open(Description());
    EXPECT_TRUE(stream.IsPartValid(0));
    // The file size still matches the description, so only the digest can tell the parts apart.
    EXPECT_FALSE(stream.IsPartValid(1)) << "one byte changed, same size";
    stream.Close();

    test::WriteFile(dir.Path() / "set" / "p2.cab", "fghijkl!");
    stream.Open(Description());
    EXPECT_FALSE(stream.IsPartValid(1)) << "one byte more";
}

TEST_F(MultiFileSet, WrongRecordedSizeIsInvalid)
{
    WriteSet({{"p1.cab", "ABCDE"}});
    std::string xml = test::ReadFile(dir.Path() / "set" / "setup.multi");
    // 8 is the length of Size="5". The recorded size becomes 6 while the digest still matches the
    // 5 bytes, so the size alone makes the part invalid.
    xml.replace(xml.find("Size=\"5\""), 8, "Size=\"6\"");
    test::WriteFile(dir.Path() / "set" / "setup.multi", xml);
    MMultiFileStream stream;
    stream.Open(Description());
    EXPECT_FALSE(stream.IsPartValid(0));
}

TEST_F(MultiFileSet, SetWithoutParts)
{
    WriteSet({});
    MMultiFileStream stream;
    // An empty set still opens, with size, position and reads all at 0. A seek to 0 is accepted
    // and a seek to 1 is refused.
    stream.Open(Description());
    EXPECT_TRUE(stream.IsOpen());
    EXPECT_EQ(stream.GetPartCount(), 0);
    char buffer[4];
    EXPECT_EQ(stream.Read(buffer, 4), 0);
    EXPECT_EQ(stream.GetSize(), 0);
    EXPECT_EQ(stream.GetPosition(), 0);
    EXPECT_TRUE(stream.IsEndOfStream());
    stream.Seek(0, MSeekBegin);
    std::string message;
    EXPECT_EQ(CodeOf([&] { stream.Seek(1, MSeekBegin); }, &message), MErrorStream);
    EXPECT_EQ(message, "Could not perform file seek.");
    stream.Close();
    EXPECT_FALSE(stream.IsOpen());
}

TEST_F(MultiFileSet, WritingCutsTheDataIntoNumberedParts)
{
    struct Case {
        size_t size;
        std::vector<size_t> partSizes;
    };
    // With parts of 1000 bytes, 2500 bytes split as 1000, 1000 and 500, 2000 bytes make exactly
    // two parts, and 1 byte makes one.
    const Case cases[] = {
        {2500, {1000, 1000, 500}},
        {2000, {1000, 1000}}, // a full last part starts no empty one
        {1, {1}},
    };
    for (const Case& c : cases) {
        const std::string data = test::SampleBytes(c.size, uint32_t(c.size));
        const MString description = PathOf("out.multi");
        {
            MMultiFileStream stream;
            stream.Create(description, PathOf("setup"), 1000);
            // Pieces of 333 bytes cross the part borders: after three pieces, 999 bytes are
            // written, and the fourth piece crosses 1000.
            for (size_t at = 0; at < data.size(); at += 333)
                stream.Write(data.data() + at, int32_t(std::min<size_t>(333, data.size() - at)));
            EXPECT_EQ(stream.GetSize(), int64_t(data.size()));
            stream.Close();
        }
        MXMLItem root;
        root.LoadFromFile(description);
        EXPECT_EQ(root.GetAttribute("PartSize").ToUTF8(), "1000");
        // One File child per part, in part order.
        ASSERT_EQ(root.GetChildCount(), int32_t(c.partSizes.size())) << c.size;
        size_t offset = 0;
        for (size_t i = 0; i < c.partSizes.size(); ++i) {
            // Part names are the base name, a 1-based number and ".cab".
            const std::string name = "setup" + std::to_string(i + 1) + ".cab";
            const std::string bytes = test::ReadFile(dir.Path() / name);
            EXPECT_EQ(bytes, data.substr(offset, c.partSizes[i])) << name;
            MXMLItem* file = root.GetChild(int32_t(i));
            EXPECT_EQ(file->GetName().ToUTF8(), "File");
            EXPECT_EQ(file->GetAttribute("Name").ToUTF8(), name);
            EXPECT_EQ(file->GetAttribute("Size").ToUTF8(), std::to_string(c.partSizes[i]));
            EXPECT_EQ(file->GetAttribute("MD5").ToUTF8(), Md5Sum(bytes)) << name;
            offset += c.partSizes[i];
        }

        MMultiFileStream reread;
        // Reopening the written description checks each part and the joined content, and a stream
        // opened for reading refuses writes.
        reread.Open(description);
        for (int32_t i = 0; i < reread.GetPartCount(); ++i)
            EXPECT_TRUE(reread.IsPartValid(i));
        EXPECT_EQ(ReadRest(reread, 4096), data);
        std::string message;
        EXPECT_EQ(CodeOf([&] { reread.Write("x", 1); }, &message), MErrorGeneral);
        EXPECT_EQ(message, "Invalid operation (writing to a read-only multistream).");
    }
}

TEST_F(MultiFileSet, PartSizeMustLeaveRoom)
{
    MMultiFileStream stream;
    // A part size of 0 is refused with MErrorInvalidArgument. The stream stays closed, so a later
    // Write throws MErrorGeneral.
    EXPECT_EQ(CodeOf([&] { stream.Create(PathOf("out.multi"), PathOf("setup"), 0); }), MErrorInvalidArgument);
    EXPECT_FALSE(stream.IsOpen());
    EXPECT_EQ(CodeOf([&] { stream.Write("x", 1); }), MErrorGeneral);
}
