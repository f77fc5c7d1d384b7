/*
 * Builds resource libraries byte by byte and checks how MResourceLibrary handles them. Each
 * library is a 12-byte header of three little-endian 32-bit words, then an XML index, then a data
 * block. The tests load such a library from a stream, from memory and from a file, find resources
 * by exact id, and read plain and deflated resources through fresh streams. They also save and
 * reload a library, and check that a header size, offset or size reaching past the data is
 * refused. SampleLibrary gives one shared library whose three readable resources
 * ExpectSampleContent checks after each kind of load.
 */
#include "foundation/resources/MResourceLibrary.h"

#include "tests/foundation/resources/ResourceTestSupport.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

using test::CorruptLibrary;

namespace {

using test::LittleEndian;

// A small library written field by field: the reserved word, I, D, the index and the data.
std::string SmallLibrary(const std::string& index, const std::string& data)
{
    // Both sizes count bytes of the strings as passed, so the data block starts at byte 12 plus
    // the index size.
    return LittleEndian(0, 4) + LittleEndian(index.size(), 4) + LittleEndian(data.size(), 4) + index + data;
}

// The root element is solution, and the file-loading test expects that name back from GetName.
std::string Index(const std::string& resources)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<solution><resources>" + resources
        + "</resources></solution>\n";
}

const std::string PlainText = "plain bytes";
// It is 46 bytes long, so reads of 4 finish after 12 reads (the last gives 2) and reads of 3 after
// 16 (the last gives 1).
const std::string PackedText = "deflated bytes, deflated bytes, deflated bytes";

// "alpha" plain, "Beta" deflated, an ignored "xresource" and a prefixed "resourcegamma".
std::string SampleLibrary()
{
    const std::string packed = test::Deflate(PackedText);
    // The data block holds alpha's 11 bytes at offset 0, the deflated bytes at offset 11, then
    // gamma's five bytes at 11 plus the deflated size; the xresource entry is never read.
    const std::string data = PlainText + packed + "gamma";
    const std::string resources = "<resource id=\"alpha\" offset=\"0\" size=\""
        + std::to_string(PlainText.size()) + "\"/><resource id=\"Beta\" offset=\""
        + std::to_string(PlainText.size()) + "\" size=\"" + std::to_string(packed.size())
        + "\" compressed=\"1\"/><xresource id=\"x\" offset=\"0\" size=\"1\"/>"
        + "<resourcegamma id=\"gamma\" offset=\"" + std::to_string(PlainText.size() + packed.size())
        + "\" size=\"5\"/>";
    return SmallLibrary(Index(resources), data);
}

std::string Bytes(MStream& stream) { return test::ReadRest(stream); }

void ExpectSampleContent(MResourceLibrary& library)
{
    ASSERT_EQ(library.GetResourceCount(), 3);
    EXPECT_EQ(Bytes(*library.Find("alpha")->GetStream()), PlainText);
    EXPECT_EQ(Bytes(*library.Find("Beta")->GetStream()), PackedText);
    // gamma is stored uncompressed, so it can be read through GetMemoryStream, which refuses
    // compressed entries.
    EXPECT_EQ(Bytes(*library.Find("gamma")->GetMemoryStream()), "gamma");
    EXPECT_FALSE(library.Contains("x")) << "only resource elements count";
}

TEST(MResourceLibraryTest, LoadsResourcesFromStreamMemoryAndFile)
{
    const std::string bytes = SampleLibrary();
    MResourceLibrary fromStream;
    // The four lead bytes and the seek past them show that Load reads from the stream's current
    // position, not from its start.
    MMemoryStream stream = test::StreamOf("lead" + bytes);
    stream.Seek(4, MSeekBegin);
    fromStream.Load(stream);
    ExpectSampleContent(fromStream);

    MResourceLibrary fromMemory;
    fromMemory.LoadMemory(bytes.data(), int32_t(bytes.size()));
    ExpectSampleContent(fromMemory);

    test::TempDir dir;
    test::WriteFile(dir.Path() / "lib.mrf", bytes);
    MResourceLibrary fromFile;
    fromFile.LoadFile(MString::FromUTF8((dir.Path() / "lib.mrf").string()));
    ExpectSampleContent(fromFile);
    EXPECT_EQ(fromFile.GetName(), "solution");
}

TEST(MResourceLibraryTest, StreamsRewindAndCompressedResourcesRefuseTheMemoryStream)
{
    const std::string bytes = SampleLibrary();
    MResourceLibrary library;
    library.LoadMemory(bytes.data(), int32_t(bytes.size()));
    MResourceLibrary::Resource* beta = library.Find("Beta");
    EXPECT_TRUE(beta->IsCompressed());
    EXPECT_EQ(beta->GetItem()->GetAttribute("id"), "Beta");
    EXPECT_EQ(Bytes(*beta->GetStream()), PackedText);
    EXPECT_EQ(Bytes(*beta->GetStream()), PackedText) << "a second stream starts again";
    // Asking a compressed resource for a memory stream throws with exactly this message.
    EXPECT_EQ(test::ExceptionMessage([&] { beta->GetMemoryStream(); }),
              "Attempt to attach compressed resource using memory-stream.");
    MResourceLibrary::Resource* alpha = library.Find("alpha");
    // Seeking one stream of alpha to 3 leaves a newly given stream at 0, so it still reads all 11
    // bytes.
    alpha->GetStream()->Seek(3, MSeekBegin);
    EXPECT_EQ(Bytes(*alpha->GetStream()), PlainText);
}

// Each call gives a stream of its own: two readers of one compressed resource
// take turns, and a stream outlives the library that gave it.
TEST(MResourceLibraryTest, StreamsOfOneResourceReadIndependently)
{
    const std::string bytes = SampleLibrary();
    auto library = std::make_unique<MResourceLibrary>();
    library->LoadMemory(bytes.data(), int32_t(bytes.size()));
    for (const char* name : {"Beta", "alpha"}) {
        const std::string expected = library->Find(name)->IsCompressed() ? PackedText : PlainText;
        const std::shared_ptr<MStream> first = library->Find(name)->GetStream();
        const std::shared_ptr<MStream> second = library->Find(name)->GetStream();
        std::string a, b;
        char chunk[4];
        // A side stops reading once it holds the expected length, because asking a finished
        // decompressor again throws; the loop ends when both sides have set their count to 0,
        // after 12 reads of 4 and 16 of 3 for the packed text.
        for (int32_t n = 1, m = 1; n > 0 || m > 0;) {
            n = a.size() < expected.size() ? first->Read(chunk, 4) : 0;
            // Clamping at 0 means a negative count appends nothing instead of turning into a huge
            // size_t.
            a.append(chunk, size_t(std::max(n, 0)));
            m = b.size() < expected.size() ? second->Read(chunk, 3) : 0;
            b.append(chunk, size_t(std::max(m, 0)));
        }
        EXPECT_EQ(a, expected) << name;
        EXPECT_EQ(b, expected) << name;
    }
    const std::shared_ptr<MStream> kept = library->Find("Beta")->GetStream();
    // Destroying the library before the last read shows that the kept stream needs nothing from
    // it.
    library.reset();
    EXPECT_EQ(Bytes(*kept), PackedText) << "read after the library is gone";
}

TEST(MResourceLibraryTest, FindComparesIdsExactly)
{
    const std::string bytes = SampleLibrary();
    MResourceLibrary library;
    library.LoadMemory(bytes.data(), int32_t(bytes.size()));
    // Ids match with case: Beta is found, beta and ALPHA are not, and Find on a missing id throws
    // a message that names it.
    EXPECT_TRUE(library.Contains("Beta"));
    EXPECT_FALSE(library.Contains("beta"));
    EXPECT_FALSE(library.Contains("ALPHA"));
    EXPECT_EQ(test::ExceptionMessage([&] { library.Find("beta"); }),
              "Cannot find requested resource (beta).");
}

TEST(MResourceLibraryTest, SavedLibraryLoadsWithTheSameResourcesAndBytes)
{
    const std::string bytes = SampleLibrary();
    MResourceLibrary library;
    library.LoadMemory(bytes.data(), int32_t(bytes.size()));
    MMemoryStream saved;
    // Save writes the whole library, header included, so the stream must be rewound before Load,
    // which starts at the current position; the reloaded data block then matches byte for byte.
    library.Save(saved);
    saved.Rewind();
    MResourceLibrary again;
    again.Load(saved);
    ExpectSampleContent(again);
    EXPECT_EQ(again.GetData().Compare(library.GetData()), 0);
}

TEST(MResourceLibraryTest, CompressedIndexLoadsLikeAPlainOne)
{
    const std::string bytes = SampleLibrary();
    MResourceLibrary plain;
    plain.LoadMemory(bytes.data(), int32_t(bytes.size()));
    MMemoryStream index;
    // SaveCompressed writes only the index, compressed with the given encoding; pairing it with
    // the original data under a fresh header makes Load recognise a compressed index.
    plain.SaveCompressed(index, "utf-8");
    const std::string data(reinterpret_cast<const char*>(plain.GetData().GetData()),
                           size_t(plain.GetData().GetSize()));
    const std::string compressed = SmallLibrary(
        std::string(reinterpret_cast<const char*>(index.GetData()), size_t(index.GetSize())), data);
    MResourceLibrary library;
    library.LoadMemory(compressed.data(), int32_t(compressed.size()));
    ExpectSampleContent(library);
}

TEST(MResourceLibraryTest, EmptyMeansNoResourcesAndNoIndexElements)
{
    MResourceLibrary library;
    // A default library is empty; an index whose resources element has no children is not, and a
    // later load with a zero-byte index empties it again.
    EXPECT_TRUE(library.IsEmpty());
    const std::string noResources = SmallLibrary(Index(""), "");
    library.LoadMemory(noResources.data(), int32_t(noResources.size()));
    EXPECT_FALSE(library.IsEmpty()) << "the resources element itself counts";
    const std::string nothing = SmallLibrary("", "");
    library.LoadMemory(nothing.data(), int32_t(nothing.size()));
    EXPECT_TRUE(library.IsEmpty());
}

TEST(MResourceLibraryTest, SizesAndOffsetsBeyondTheDataAreRefused)
{
    // good is a valid library with one resource covering all 4 data bytes; every case is built
    // from it or from the same index.
    const std::string index = Index("<resource id=\"a\" offset=\"0\" size=\"4\"/>");
    const std::string good = SmallLibrary(index, "data");
    const auto withResource = [](const std::string& attributes, const std::string& data) {
        return SmallLibrary(Index("<resource id=\"a\" " + attributes + "/>"), data);
    };
    struct Case {
        const char* what;
        std::string bytes;
    };
    // Eleven bytes is one short of the 12-byte header; two sizes of 0xFFFFFFFF sum to more than 32
    // bits; offset 4294967296 is 2^32, which cut to 32 bits would read as offset 0.
    const Case cases[] = {
        {"shorter than the header", good.substr(0, 11)},
        {"index size beyond the data",
         LittleEndian(0, 4) + LittleEndian(index.size() + 5, 4) + LittleEndian(4, 4) + index + "data"},
        {"data size beyond the bytes",
         LittleEndian(0, 4) + LittleEndian(index.size(), 4) + LittleEndian(5, 4) + index + "data"},
        {"sizes that wrap",
         LittleEndian(0, 4) + LittleEndian(0xFFFFFFFF, 4) + LittleEndian(0xFFFFFFFF, 4) + index},
        {"offset beyond the data", withResource("offset=\"5\" size=\"0\"", "data")},
        {"offset plus size beyond the data", withResource("offset=\"2\" size=\"3\"", "data")},
        {"negative offset", withResource("offset=\"-1\" size=\"2\"", "data")},
        {"negative size", withResource("offset=\"0\" size=\"-2\"", "data")},
        {"offset beyond 32 bits", withResource("offset=\"4294967296\" size=\"1\"", "data")},
    };
    for (const Case& c : cases) {
        MResourceLibrary library;
        // Loading good first means each failed load must also clear a library that already held a
        // resource, as the IsEmpty check confirms.
        library.LoadMemory(good.data(), int32_t(good.size()));
        EXPECT_EQ(
            test::ExceptionMessage([&] { library.LoadMemory(c.bytes.data(), int32_t(c.bytes.size())); }),
            CorruptLibrary)
            << c.what;
        EXPECT_TRUE(library.IsEmpty()) << c.what << ": a failed load leaves nothing behind";
    }
}

} // namespace
