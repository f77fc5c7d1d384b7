/*
 * Tests MLargeResourceLibrary, which reads a library laid out as packed items, then an XML
 * directory, then a fixed tail holding the directory's MD5, its stored size and format flags.
 * Helpers build such libraries byte by byte so any field can be set or damaged; each test opens
 * one from a memory or file stream, walks its "file" elements and reads items through OpenItem.
 * Error tests check that Open or item reads fail with one of three library messages and that a
 * failed Open leaves no directory. Round-trip tests build libraries with the packaging tool and a
 * Python writer and read them back, and further tests check the tool's setup data, key pairs and
 * signatures.
 */
#include "foundation/resources/MLargeResourceLibrary.h"

#include "foundation/streams/MMD5Stream.h"
#include "foundation/streams/MStdFileStream.h"
#include "foundation/xml/MXMLItemIterator.h"
#include "tests/foundation/resources/ResourceTestSupport.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/PythonOracle.h"
#include "tests/support/RunProgram.h"
#include "tests/support/SampleData.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

using test::CorruptLibrary;

namespace {

using test::LittleEndian;

// The library's messages for a bad layout and for undecodable compressed data; CorruptLibrary, the
// third, comes from the support header.
const std::string InvalidFormat = "Invalid large resource library format.";
const std::string InvalidContent = "Source compressed stream has invalid content.";

// Returns the raw 16-byte MD5 digest, not hex text, since the tail stores raw bytes.
std::string Md5Bytes(const std::string& text)
{
    MMD5Stream md5;
    md5.Write(text.data(), int32_t(text.size()));
    md5.Finish();
    MMemoryStream digest;
    md5.WriteDigest(digest);
    return std::string(reinterpret_cast<const char*>(digest.GetData()), 16);
}

// The items, the stored directory and the tail, each field as given.
std::string Assemble(const std::string& body, const std::string& stored, const std::string& digest,
                     uint64_t size, uint32_t flags)
{
    // The tail is 28 bytes: 16 digest bytes, the stored directory size as 8 little-endian bytes
    // and 4 flag bytes. Callers pass the digest of the plain directory text even when the stored
    // form is deflated.
    return body + stored + digest + LittleEndian(size, 8) + LittleEndian(flags, 4);
}

struct Item {
    std::string name;
    std::string bytes;
};

// A library with zlib items (or plain ones) under <install>; the directory is
// deflated when asked.
std::string Library(const std::vector<Item>& items, bool compressItems, bool compressDirectory)
{
    std::string body;
    std::string directory = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<install>\n";
    for (const Item& item : items) {
        const std::string stored = compressItems ? test::Deflate(item.bytes) : item.bytes;
        // filestart is the offset of the stored, possibly deflated, bytes within the body, while
        // filesize is the unpacked size, so the library can bound both the stored range and the
        // decoded length.
        directory += "<file name=\"" + item.name + "\" filestart=\"" + std::to_string(body.size())
            + "\" filesize=\"" + std::to_string(item.bytes.size()) + "\"/>\n";
        body += stored;
    }
    directory += "</install>\n";
    const std::string stored = compressDirectory ? test::Deflate(directory) : directory;
    // Flag bit 1 marks zlib items and bit 2 a deflated directory; LibraryWithElement adds 4 for
    // bzip2.
    const uint32_t flags = (compressItems ? 1 : 0) | (compressDirectory ? 2 : 0);
    return Assemble(body, stored, Md5Bytes(directory), stored.size(), flags);
}

// A library whose one item element carries the given attributes over plain,
// zlib or bzip2 items.
std::string LibraryWithElement(const std::string& body, const std::string& attributes, bool compressItems,
                               bool bzip2 = false)
{
    // Attributes go in verbatim, so tests can write negative, huge or missing values that Library
    // never would.
    const std::string directory = "<install><file " + attributes + "/></install>";
    return Assemble(body, directory, Md5Bytes(directory), directory.size(),
                    (compressItems ? 1 : 0) | (bzip2 ? 4 : 0));
}

// A zlib stream of one stored block, as deflate writes data it cannot
// shrink; the Adler-32 of the data comes last.
std::string StoredZlib(const std::string& data)
{
    // Adler-32 over the data: a starts at 1 and b at 0, both kept modulo 65521.
    uint32_t a = 1, b = 0;
    for (unsigned char c : data) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    std::string stream
        = "\x78\x01\x01" + LittleEndian(data.size(), 2) + LittleEndian(~data.size() & 0xFFFF, 2) + data;
    // The checksum goes last, most significant byte first, with b in the high half and a in the
    // low.
    for (int shift = 24; shift >= 0; shift -= 8)
        stream.push_back(char((b << 16 | a) >> shift));
    return stream;
}

std::string ReadItem(MLargeResourceLibrary& library, MXMLItem& element)
{
    // The item stream is owned here and deleted when ReadItem returns.
    std::unique_ptr<MLargeResourceLibraryStream> item(library.OpenItem(element));
    return test::ReadRest(*item);
}

// Every "file" element's bytes, compared with the files the library was made from.
void ExpectItems(MLargeResourceLibrary& library, const std::vector<Item>& items, const std::string& what)
{
    MXMLItemIterator it(&library, "file");
    size_t i = 0;
    // Elements must come in the order of items; the ASSERT stops the loop before indexing past
    // items when the library holds extra elements, and the count check after it catches missing
    // ones.
    while (MXMLItem* element = it.Next()) {
        ASSERT_LT(i, items.size()) << what;
        EXPECT_EQ(element->GetAttribute("name"), MString::FromUTF8(items[i].name)) << what;
        EXPECT_TRUE(ReadItem(library, *element) == items[i].bytes) << what << ": item " << items[i].name;
        ++i;
    }
    EXPECT_EQ(i, items.size()) << what;
}

std::vector<Item> SampleItems()
{
    // The items include an empty one and odd lengths such as 70001 bytes, so reads end mid-chunk
    // and a zero-length item is covered.
    return {{"a.bin", test::SampleBytes(200000, 1)},
            {"empty.txt", ""},
            {"b.bin", test::SampleBytes(70001, 2)},
            {"c.txt", "short text"}};
}

TEST(MLargeResourceLibraryTest, OpensEveryStorageForm)
{
    const std::vector<Item> items = SampleItems();
    // All four combinations of item and directory compression are built and read back.
    for (bool compressItems : {false, true}) {
        for (bool compressDirectory : {false, true}) {
            const std::string bytes = Library(items, compressItems, compressDirectory);
            MMemoryStream stream = test::StreamOf(bytes);
            MLargeResourceLibrary library;
            library.Open(stream);
            EXPECT_EQ(library.GetName(), "install");
            EXPECT_EQ(library.AreItemsCompressed(), compressItems);
            ExpectItems(library, items,
                        std::string(compressItems ? "zlib" : "plain")
                            + (compressDirectory ? ", packed directory" : ""));
        }
    }
}

TEST(MLargeResourceLibraryTest, TwoOpenItemsDoNotDisturbEachOther)
{
    const std::vector<Item> items = SampleItems();
    for (bool compressItems : {false, true}) {
        const std::string bytes = Library(items, compressItems, false);
        MMemoryStream stream = test::StreamOf(bytes);
        MLargeResourceLibrary library;
        library.Open(stream);
        MXMLItem* first = library.GetChild(0);
        MXMLItem* third = library.GetChild(2);
        std::unique_ptr<MLargeResourceLibraryStream> a(library.OpenItem(*first));
        std::unique_ptr<MLargeResourceLibraryStream> b(library.OpenItem(*third));
        std::string gotA, gotB;
        char chunk[1000];
        for (bool more = true; more;) {
            // Reading 777 and 1000 bytes in turn keeps the two streams at different offsets, so
            // any shared position or decompressor state would mix their data; the loop ends once
            // both return nothing.
            const int32_t na = a->Read(chunk, 777);
            gotA.append(chunk, size_t(std::max(na, 0)));
            const int32_t nb = b->Read(chunk, 1000);
            gotB.append(chunk, size_t(std::max(nb, 0)));
            more = na > 0 || nb > 0;
        }
        EXPECT_TRUE(gotA == items[0].bytes) << "compressed " << compressItems;
        EXPECT_TRUE(gotB == items[2].bytes) << "compressed " << compressItems;
        // a is released to CloseItem, and a null pointer is passed too, which must not throw; b is
        // still freed by its unique_ptr.
        MLargeResourceLibrary::CloseItem(a.release());
        MLargeResourceLibrary::CloseItem(nullptr);
    }
}

TEST(MLargeResourceLibraryTest, ItemOfSizeZeroIsEmpty)
{
    // Start 1 lies inside the 3-byte body and the size is 0, so the stream must be at its end at
    // once.
    const std::string bytes = LibraryWithElement("abc", "filestart=\"1\" filesize=\"0\"", false);
    MMemoryStream stream = test::StreamOf(bytes);
    MLargeResourceLibrary library;
    library.Open(stream);
    std::unique_ptr<MLargeResourceLibraryStream> item(library.OpenItem(*library.GetChild(0)));
    EXPECT_EQ(item->GetSize(), 0);
    EXPECT_TRUE(item->IsEndOfStream());
    EXPECT_EQ(test::ReadRest(*item), "");
}

TEST(MLargeResourceLibraryTest, DirectoryOfExactly2MiBIsAcceptedAndOneMoreIsRefused)
{
    const std::string open = "<install>";
    const std::string close = "</install>";
    // 2097152 bytes is 2 MiB, the largest directory size the library takes.
    const std::string directory = open + std::string(2097152 - open.size() - close.size(), ' ') + close;
    ASSERT_EQ(directory.size(), 2097152u);
    const std::string bytes = Assemble("", directory, Md5Bytes(directory), directory.size(), 0);
    MMemoryStream stream = test::StreamOf(bytes);
    MLargeResourceLibrary library;
    EXPECT_EQ(test::ExceptionMessage([&] { library.Open(stream); }), "no exception");
    EXPECT_EQ(library.GetName(), "install");

    // The same directory with a tail claiming one byte more, 2097153; the single body byte keeps
    // that size within the stream, so only the 2 MiB bound refuses it. Reusing library shows the
    // failed Open discards the directory the first Open loaded.
    const std::string longer = Assemble("x", directory, Md5Bytes(directory), directory.size() + 1, 0);
    MMemoryStream longerStream = test::StreamOf(longer);
    EXPECT_EQ(test::ExceptionMessage([&] { library.Open(longerStream); }), InvalidFormat);
    EXPECT_EQ(library.GetChildCount(), 0) << "a failed open leaves no directory";
}

TEST(MLargeResourceLibraryTest, DamagedTailsAndDirectoriesNameTheirError)
{
    const std::string directory = "<install><file filestart=\"0\" filesize=\"3\"/></install>";
    const std::string digest = Md5Bytes(directory);
    const std::string deflated = test::Deflate(directory);
    std::string flippedDigest = digest;
    // Flips one bit of the digest's sixth byte.
    flippedDigest[5] ^= 0x10;

    // Deflated spaces that grow beyond the bound on inflating.
    MMemoryStream bombBytes;
    {
        // "<install>" and 65 writes of 1 MiB of spaces inflate to over 65 MiB, past the 64 MiB
        // bound, while the deflated form stays small.
        MZLibStream zlib(&bombBytes, true);
        const std::string spaces(1 << 20, ' ');
        zlib.Write("<install>", 9);
        for (int i = 0; i < 65; ++i)
            zlib.Write(spaces.data(), int32_t(spaces.size()));
        zlib.Terminate();
        zlib.Close();
    }
    const std::string bomb(reinterpret_cast<const char*>(bombBytes.GetData()), size_t(bombBytes.GetSize()));
    // A well-formed directory of 4 MiB of spaces that deflates a thousandfold:
    // within the size cap, but far beyond what its stored size can honestly hold.
    const std::string spacious = "<install>" + std::string(4 << 20, ' ') + "</install>";
    const std::string spaciousDeflated = test::Deflate(spacious);

    struct Case {
        const char* what;
        std::string bytes;
        std::string message;
    };
    // good has a 3-byte body; each case below takes a piece of it or rebuilds it with one field
    // changed.
    const std::string good = Assemble("abc", directory, digest, directory.size(), 0);
    // The 27-byte case is one short of the 28-byte tail. Filesize "2" instead of "3" keeps the
    // length and changes one bit, since the digits differ only in their lowest bit, so just the
    // digest catches it. A size of 2^64 - 1 must be refused like any other size beyond the stream.
    const Case cases[] = {
        {"shorter than the tail", good.substr(good.size() - 27), InvalidFormat},
        {"empty stream", "", InvalidFormat},
        {"size above 2 MiB", Assemble("abc", directory, digest, 2097153, 0), InvalidFormat},
        {"size beyond the stream", Assemble("", directory, digest, directory.size() + 1, 0), InvalidFormat},
        {"size of 2^64 - 1", Assemble("abc", directory, digest, ~uint64_t(0), 0), InvalidFormat},
        {"size one short", Assemble("abc", directory, digest, directory.size() - 1, 0), CorruptLibrary},
        {"one bit of the digest", Assemble("abc", directory, flippedDigest, directory.size(), 0),
         CorruptLibrary},
        {"one bit of the directory",
         Assemble("abc", "<install><file filestart=\"0\" filesize=\"2\"/></install>", digest,
                  directory.size(), 0),
         CorruptLibrary},
        {"plain directory flagged compressed", Assemble("abc", directory, digest, directory.size(), 2),
         InvalidContent},
        {"compressed directory flagged plain", Assemble("abc", deflated, digest, deflated.size(), 0),
         CorruptLibrary},
        {"zlib directory flagged bzip2", Assemble("abc", deflated, digest, deflated.size(), 2 | 4),
         InvalidContent},
        {"directory that inflates beyond 64 MiB", Assemble("", bomb, digest, bomb.size(), 2), InvalidFormat},
        {"directory that inflates a thousandfold",
         Assemble("", spaciousDeflated, Md5Bytes(spacious), spaciousDeflated.size(), 2), InvalidFormat},
    };
    for (const Case& c : cases) {
        MMemoryStream stream = test::StreamOf(c.bytes);
        MLargeResourceLibrary library;
        EXPECT_EQ(test::ExceptionMessage([&] { library.Open(stream); }), c.message) << c.what;
        // Whatever the cause, a failed Open leaves no children behind.
        EXPECT_EQ(library.GetChildCount(), 0) << c.what;
    }
}

TEST(MLargeResourceLibraryTest, TruncationAnywhereEndsInTheLibrarysErrors)
{
    const std::string bytes = Library(SampleItems(), true, true);
    const std::set<std::string> allowed = {CorruptLibrary, InvalidFormat, InvalidContent};
    // Cuts go from 0 to 7 one by one, then 9, 11, 13, 15, 18 and onwards, each step growing by
    // about a seventh of the cut, so every short prefix and a spread of long ones are tried in few
    // runs.
    for (size_t cut = 0; cut < bytes.size(); cut += 1 + cut / 7) {
        const std::string prefix = bytes.substr(0, cut);
        MMemoryStream stream = test::StreamOf(prefix);
        MLargeResourceLibrary library;
        const std::string message = test::ExceptionMessage([&] { library.Open(stream); });
        // Every prefix, the empty one included, must throw one of the three library messages; "no
        // exception" is not in the set, so a truncated library that opens fails the test.
        EXPECT_TRUE(allowed.count(message)) << "cut at " << cut << ": " << message;
    }
}

TEST(MLargeResourceLibraryTest, ItemFieldsOutsideTheItemsAreRefused)
{
    // "hello, hello" unpacks to 12 bytes, the size the cases below measure against.
    const std::string packed = test::Deflate("hello, hello");
    // One bit of the Huffman-coded data: the block still gives 48 bytes, of
    // other text, and only its checksum shows the damage.
    std::string flippedBzip2
        = test::RunTool("bzip2 -c", "# Options\n\nThe sample program takes no options.\n").value_or("");
    // The text given to bzip2 is 48 bytes, hence filesize 48 below; the ASSERT also guards the
    // index 59 used next.
    ASSERT_GT(flippedBzip2.size(), 59u) << "the bzip2 command failed";
    flippedBzip2[59] ^= char(0x80);
    // The decompressor reads 4096 bytes at a time: after 4089 bytes of data
    // in a stored block, the Adler-32 is in the next read, and after 4085 it
    // ends the first, whose end is also the end of the items.
    std::string brokenAdler = StoredZlib(std::string(4089, 'a'));
    // Flips the lowest bit of the last Adler-32 byte, leaving the data itself intact.
    brokenAdler.back() ^= 1;
    const std::string endsWithARead = StoredZlib(std::string(4085, 'a'));
    struct Case {
        const char* what;
        std::string bytes;
        std::string message;
    };
    // The body "abcdef" is 6 bytes: start 7 lies past it, and start 4 with size 3 ends at byte 7,
    // one past it. Sizes 5 and 11 are short of the 12 unpacked bytes; half the deflated stream
    // cannot decode, nor can one begun at byte 3, past its header.
    const Case cases[] = {
        {"negative start", LibraryWithElement("abcdef", "filestart=\"-1\" filesize=\"2\"", false),
         CorruptLibrary},
        {"negative size", LibraryWithElement("abcdef", "filestart=\"0\" filesize=\"-2\"", false),
         CorruptLibrary},
        {"start past the directory", LibraryWithElement("abcdef", "filestart=\"7\" filesize=\"0\"", false),
         CorruptLibrary},
        {"huge start",
         LibraryWithElement("abcdef", "filestart=\"9223372036854775807\" filesize=\"1\"", false),
         CorruptLibrary},
        {"plain item running into the directory",
         LibraryWithElement("abcdef", "filestart=\"4\" filesize=\"3\"", false), CorruptLibrary},
        {"huge plain size",
         LibraryWithElement("abcdef", "filestart=\"0\" filesize=\"9223372036854775807\"", false),
         CorruptLibrary},
        {"compressed item at the directory",
         LibraryWithElement(packed, "filestart=\"" + std::to_string(packed.size()) + "\" filesize=\"0\"",
                            true),
         CorruptLibrary},
        {"compressed item shorter than its size",
         LibraryWithElement(packed, "filestart=\"0\" filesize=\"1000000\"", true), CorruptLibrary},
        {"truncated compressed item",
         LibraryWithElement(packed.substr(0, packed.size() / 2), "filestart=\"0\" filesize=\"12\"", true),
         InvalidContent},
        {"compressed item from the middle",
         LibraryWithElement(packed, "filestart=\"3\" filesize=\"12\"", true), InvalidContent},
        {"bzip2 item with a bit flipped that only its checksum shows",
         LibraryWithElement(flippedBzip2, "filestart=\"0\" filesize=\"48\"", true, true), CorruptLibrary},
        {"zlib item with a broken Adler-32",
         LibraryWithElement(brokenAdler, "filestart=\"0\" filesize=\"4089\"", true), CorruptLibrary},
        {"compressed item longer than its size",
         LibraryWithElement(packed, "filestart=\"0\" filesize=\"5\"", true), CorruptLibrary},
        {"compressed item one byte longer than its size",
         LibraryWithElement(packed, "filestart=\"0\" filesize=\"11\"", true), CorruptLibrary},
        {"compressed item of size 0 that is not empty",
         LibraryWithElement(packed, "filestart=\"0\" filesize=\"0\"", true), CorruptLibrary},
        {"zlib item whose end comes with its last byte, at the end of the items",
         LibraryWithElement(endsWithARead, "filestart=\"0\" filesize=\"4085\"", true), "no exception"},
    };
    for (const Case& c : cases) {
        MMemoryStream stream = test::StreamOf(c.bytes);
        MLargeResourceLibrary library;
        library.Open(stream);
        std::unique_ptr<MLargeResourceLibraryStream> item;
        // Open must succeed since the directory is intact; OpenItem and the full read run in one
        // check, so a case may fail at either step.
        EXPECT_EQ(test::ExceptionMessage([&] {
                      item.reset(library.OpenItem(*library.GetChild(0)));
                      test::ReadRest(*item);
                  }),
                  c.message)
            << c.what;
        // A failed item fails every later read as well, never with a clean end.
        if (item && c.message == CorruptLibrary) {
            char byte;
            EXPECT_NE(test::ExceptionMessage([&] { item->Read(&byte, 1); }), "no exception") << c.what;
        }
    }
}

TEST(MLargeResourceLibraryTest, MissingFieldsReadAsZero)
{
    // With only a name, start and size read as zero, giving an empty item.
    const std::string bytes = LibraryWithElement("abc", "name=\"x\"", false);
    MMemoryStream stream = test::StreamOf(bytes);
    MLargeResourceLibrary library;
    library.Open(stream);
    EXPECT_EQ(ReadItem(library, *library.GetChild(0)), "");
}

// --- Libraries written by the packaging tool and by an independent writer ---

struct SourceFiles {
    test::TempDir dir;
    // The constructor writes each item as a file in a temporary directory, where the external
    // tools read them.
    std::vector<Item> items = {{"one.bin", test::SampleBytes(300000, 7)},
                               {"two.txt", "two\n"},
                               {"empty", ""},
                               {"four.bin", test::SampleBytes(123457, 9)}};
    SourceFiles()
    {
        for (const Item& item : items)
            test::WriteFile(dir.Path() / item.name, item.bytes);
    }
    std::string Path(const std::string& name) const { return (dir.Path() / name).string(); }
};

TEST(MLargeResourceLibraryTest, LibrariesOfThePackagingToolReadBack)
{
    SourceFiles sources;
    // Each source attribute names the file to pack; the tool must drop it from the stored
    // directory, as checked below.
    std::string directory = "<install name=\"packed\">\n<files>\n";
    for (const Item& item : sources.items)
        directory += "<file name=\"" + item.name + "\" source=\"" + item.name + "\"/>\n";
    directory += "</files>\n</install>\n";
    test::WriteFile(sources.dir.Path() / "directory.xml", directory);

    const std::vector<std::vector<std::string>> variants
        = {{}, {"--compress-directory"}, {"--zlib"}, {"--zlib", "--compress-directory"}, {"--plain-items"}};
    for (const auto& options : variants) {
        std::string what = "options:";
        for (const std::string& o : options)
            what += " " + o;
        std::vector<std::string> arguments = {"library"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        arguments.push_back(sources.Path("directory.xml"));
        arguments.push_back(sources.Path("out.lib"));
        // The arguments are the "library" subcommand, the options, the directory XML and the
        // output path.
        const test::ProgramResult run = test::RunProgram(TARNWICK_PACK_TOOL, arguments);
        ASSERT_EQ(run.exitCode, 0) << what << ": " << run.err;

        MStdFileStream file(MString::FromUTF8(sources.Path("out.lib")), MStdFileStream::ModeRead);
        MLargeResourceLibrary library;
        library.Open(file);
        MXMLItem* files = library.GetSubItem("files");
        EXPECT_FALSE(files->GetChild(0)->HasAttribute("source")) << what;
        size_t i = 0;
        MXMLItemIterator it(files, "file");
        while (MXMLItem* element = it.Next())
            EXPECT_TRUE(ReadItem(library, *element) == sources.items[i++].bytes) << what << ": item " << i;
        EXPECT_EQ(i, sources.items.size()) << what;
    }
}

TEST(MLargeResourceLibraryTest, LibrariesOfAnIndependentWriterReadBack)
{
    SourceFiles sources;
    for (const char* items : {"bz2", "zlib", "plain"}) {
        for (const char* directory : {"plain", "compressed"}) {
            // The script takes the output path, the item form, the directory form and then the
            // source files in order.
            std::vector<std::string> arguments = {sources.Path("oracle.lib"), items, directory};
            for (const Item& item : sources.items)
                arguments.push_back(sources.Path(item.name));
            test::RunPythonScript("foundation/resources/large_library_writer.py", arguments);
            MStdFileStream file(MString::FromUTF8(sources.Path("oracle.lib")), MStdFileStream::ModeRead);
            MLargeResourceLibrary library;
            library.Open(file);
            // UsesBzip2 is expected for both bz2 and plain items and not for zlib.
            EXPECT_EQ(library.UsesBzip2(), std::string(items) != "zlib");
            ExpectItems(library, sources.items, std::string(items) + " items, " + directory + " directory");
        }
    }
}

TEST(MLargeResourceLibraryTest, SetupDataCarriesItsDigest)
{
    SourceFiles sources;
    test::WriteFile(sources.dir.Path() / "d.xml", "<install><file source=\"two.txt\"/></install>");
    ASSERT_EQ(test::RunProgram(TARNWICK_PACK_TOOL, {"library", sources.Path("d.xml"), sources.Path("lib")})
                  .exitCode,
              0);
    // Path("") names the temporary directory itself, where "setupdat" writes setup.dat and
    // setup.dat.md5.
    ASSERT_EQ(
        test::RunProgram(TARNWICK_PACK_TOOL, {"setupdat", sources.Path("lib"), sources.Path("")}).exitCode,
        0);
    const std::string data = test::ReadFile(sources.dir.Path() / "setup.dat");
    // setup.dat must be a byte-for-byte copy of the library.
    EXPECT_EQ(data, test::ReadFile(sources.dir.Path() / "lib"));
    // md5sum's hex digest, its first 32 characters, upper-cased; the .md5 file must match this
    // text exactly.
    const auto md5sum = test::RunTool("(md5sum | cut -c1-32 | tr a-f A-F)", data);
    ASSERT_TRUE(md5sum);
    EXPECT_EQ(test::ReadFile(sources.dir.Path() / "setup.dat.md5"), *md5sum);
}

TEST(MLargeResourceLibraryTest, KeyPairsAndSignaturesOfThePackagingTool)
{
    SourceFiles sources;
    const std::string name = sources.Path("maker");
    ASSERT_EQ(test::RunProgram(TARNWICK_PACK_TOOL, {"keygen", name}).exitCode, 0);
    // After keygen, only the owner may read and write the secret key file.
    EXPECT_EQ(std::filesystem::status(name + ".key").permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
        << "the secret key is its owner's alone";
    EXPECT_EQ(test::ReadFile(name + ".pub").size(), 65u) << "64 hexadecimal digits and a line feed";

    const std::string file = sources.Path("one.bin");
    ASSERT_EQ(test::RunProgram(TARNWICK_PACK_TOOL, {"sign", file, name + ".key"}).exitCode, 0);
    // The signature is stored raw: 64 bytes, the size of an Ed25519 signature.
    EXPECT_EQ(test::ReadFile(file + ".sig").size(), 64u);
    const auto verify = [&](const std::string& data) {
        return test::RunPythonScript("foundation/resources/ed25519_verify.py",
                                     {name + ".pub", data, file + ".sig"});
    };
    EXPECT_EQ(verify(file), "valid\n");
    // The same signature over another file must not verify.
    EXPECT_EQ(verify(sources.Path("four.bin")), "invalid\n");

    // Signing with the .pub file must fail with exit code 1.
    EXPECT_EQ(test::RunProgram(TARNWICK_PACK_TOOL, {"sign", file, name + ".pub"}).exitCode, 1)
        << "a public key cannot sign";
}

} // namespace
