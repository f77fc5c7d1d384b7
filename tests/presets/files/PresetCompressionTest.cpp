/*
 * Tests compressed storage of presets. CompressPresets turns presets in a tree into stored
 * elements holding hexadecimal zlib data, and DecodeStoredPreset restores a stored or plain
 * element into a separate item. CopySharedAttributeValues then overlays numbered shared attributes
 * from the stored element and its folder. A Python oracle decodes the saved file independently.
 * Further cases cover hexadecimal spelling, damaged or oversized streams, and when compression
 * stops early.
 */
#include "foundation/streams/MMemoryStream.h"
#include "foundation/streams/MZLibStream.h"
#include "foundation/system/MFile.h"
#include "presets/files/MPresetManagerBase.h"
#include "tests/presets/files/PresetTestSupport.h"
#include "tests/support/PythonOracle.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using test::Canonical;
using test::MessageOf;

// The message for a character that is not a hexadecimal digit.
const char* const InvalidDigit = "Invalid character to be converted to a number.";

// The compress fixture after CompressPresets, with the original beside it.
struct CompressedFixture {
    MXMLItem original;
    MXMLItem tree;
    int32_t count = 0;

    // The fixture is loaded twice so that original keeps the uncompressed elements to compare
    // against.
    CompressedFixture()
    {
        test::LoadPresetFixture(original, "compress.xml");
        test::LoadPresetFixture(tree, "compress.xml");
        count = MPresetManagerBase::CompressPresets(tree);
    }

    // The n-th "preset" element of the tree, in document order.
    static MXMLItem* Preset(MXMLItem& root, int32_t n)
    {
        // Collects "preset" elements at any depth, so n counts across folders.
        MXMLItem::ItemList list;
        root.CollectSubItems("preset", list);
        return list.GetItem(n);
    }
};

// A stored preset whose text holds a zlib stream of the given bytes.
void StoreCompressed(MXMLItem& stored, const std::string& bytes)
{
    // A zlib stream written into memory. Terminate and Close finish it before its bytes become the
    // element's hexadecimal text.
    MMemoryStream data;
    MZLibStream zlib(&data, true);
    zlib.Write(bytes.data(), int32_t(bytes.size()));
    zlib.Terminate();
    zlib.Close();
    stored.SetAttribute("name", "x");
    stored.SetAttribute("compressed", "1");
    stored.SetHexData(data);
}

// Three presets of the fixture get compressed, and the oracle, given the original beside the saved
// file, decodes all three.
TEST(PresetCompression, StandardLibraryDecodesEveryCompressedPreset)
{
    CompressedFixture f;
    EXPECT_EQ(f.count, 3);
    const test::TempDir work;
    const std::string path = (work.Path() / "compressed.xml").string();
    f.tree.SaveToFile(MString::FromUTF8(path), false, "utf-8");
    EXPECT_EQ(test::RunPythonScript("presets/files/compressed_preset_oracle.py",
                                    {test::PresetFixture("compress.xml"), path}),
              "decoded 3\n");
}

TEST(PresetCompression, DecodingGivesTheElementAsItWasBeforeCompression)
{
    CompressedFixture f;
    // The indexes checked here are the compressed presets of the fixture.
    for (int32_t n : {0, 1, 3}) {
        MXMLItem* stored = CompressedFixture::Preset(f.tree, n);
        MXMLItem decoded;
        MPresetManagerBase::DecodeStoredPreset(*stored, decoded);
        EXPECT_EQ(Canonical(decoded), Canonical(*CompressedFixture::Preset(f.original, n))) << "preset " << n;
    }
    // "Low" had an empty "info", which the stored element does not keep.
    EXPECT_FALSE(CompressedFixture::Preset(f.tree, 3)->HasAttribute("info"));
    // Preset 0 keeps its info attribute, so the absence on preset 3 is due to its empty value.
    EXPECT_TRUE(CompressedFixture::Preset(f.tree, 0)->HasAttribute("info"));
}

// Running again finds nothing left to compress. An unnamed first preset stops compression before
// anything changes.
TEST(PresetCompression, SecondRunAndUnnamedFirstPresetCompressNothing)
{
    CompressedFixture f;
    const std::string once = Canonical(f.tree);
    EXPECT_EQ(MPresetManagerBase::CompressPresets(f.tree), 0);
    EXPECT_EQ(Canonical(f.tree), once);

    MXMLItem unnamedFirst;
    test::ParseXml(unnamedFirst, "<p><preset gain=\"1\"/><preset name=\"b\"/></p>");
    const std::string before = Canonical(unnamedFirst);
    EXPECT_EQ(MPresetManagerBase::CompressPresets(unnamedFirst), 0);
    EXPECT_EQ(Canonical(unnamedFirst), before);

    // Presets before the unnamed one stay compressed, those after it stay plain.
    MXMLItem unnamedLater;
    test::ParseXml(unnamedLater, "<p><preset name=\"a\"/><preset/><preset name=\"c\"/></p>");
    // The result is 0 even though "a" was compressed before the unnamed preset stopped the run.
    EXPECT_EQ(MPresetManagerBase::CompressPresets(unnamedLater), 0);
    EXPECT_TRUE(unnamedLater.GetChild(0)->HasAttribute("compressed"));
    EXPECT_FALSE(unnamedLater.GetChild(2)->HasAttribute("compressed"));
}

TEST(PresetCompression, HexadecimalTextVariants)
{
    CompressedFixture f;
    MXMLItem* stored = CompressedFixture::Preset(f.tree, 0);
    const MString text = stored->GetText();
    const std::string expected = Canonical(*CompressedFixture::Preset(f.original, 0));
    struct Case {
        const char* what;
        MString text;
        const char* error; // null: decodes to the original
    };
    // Lower-case digits decode, and a trailing odd digit is ignored. A blank inside the text, or a
    // "G" put in place of the fifth character, fails with InvalidDigit.
    const std::vector<Case> cases = {
        {"lower case", text.ToLower(), nullptr},
        {"odd last character", text + "7", nullptr},
        {"blank inside", text.Mid(0, 10) + " " + text.Mid(10), InvalidDigit},
        {"letter beyond F", text.Mid(0, 4) + "G" + text.Mid(5), InvalidDigit},
    };
    for (const Case& c : cases) {
        // The same stored element is reused, so each case overwrites the text left by the previous
        // one.
        stored->SetText(c.text);
        MXMLItem decoded;
        const std::string message
            = MessageOf([&] { MPresetManagerBase::DecodeStoredPreset(*stored, decoded); });
        if (c.error) {
            EXPECT_EQ(message, c.error) << c.what;
        } else {
            EXPECT_EQ(message, "") << c.what;
            EXPECT_EQ(Canonical(decoded), expected) << c.what;
        }
    }
}

TEST(PresetCompression, PlainPresetIsCopiedAndPlainXmlInHexIsRead)
{
    MXMLItem tree;
    test::ParseXml(tree, "<p><preset name=\"a\" gain=\"1\"><Env x=\"2\"/></preset></p>");
    MXMLItem decoded;
    // Without the compressed attribute, the element is copied as is, children included.
    MPresetManagerBase::DecodeStoredPreset(*tree.GetChild(0), decoded);
    EXPECT_EQ(Canonical(decoded), Canonical(*tree.GetChild(0)));

    // Data that is no zlib stream is read as the plain document it may be.
    const std::string plain = "<preset name=\"b\" gain=\"3\"/>";
    MMemoryStream bytes(plain.data(), int32_t(plain.size()));
    MXMLItem stored("preset");
    stored.SetAttribute("compressed", "1");
    stored.SetHexData(bytes);
    MPresetManagerBase::DecodeStoredPreset(stored, decoded);
    EXPECT_EQ(test::Tree(decoded), "preset(gain=3 name=b)");
}

// The compressed input is far smaller than its inflated size, yet decoding stops with the same
// message as damaged data rather than filling memory.
TEST(PresetCompression, InflationBeyondTheBoundFailsAsDamagedData)
{
    // About 16 KiB of hexadecimal text that would inflate to 17 MiB.
    const std::string head = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<preset name=\"x\" v=\"";
    std::string bomb = head;
    // One MiB more than MaxDecodedPresetSize, so the inflated text is just over the bound.
    bomb.append(size_t(MPresetManagerBase::MaxDecodedPresetSize) + (1 << 20), 'A');
    bomb += "\"/>";
    MXMLItem stored("preset");
    StoreCompressed(stored, bomb);
    EXPECT_LT(stored.GetText().GetLength(), 100000);
    MXMLItem decoded;
    EXPECT_EQ(MessageOf([&] { MPresetManagerBase::DecodeStoredPreset(stored, decoded); }),
              "Source compressed stream has invalid content.");

    // Large but within the bound: decoded whole.
    std::string large = head;
    large.append(1 << 20, 'B');
    large += "\"/>";
    StoreCompressed(stored, large);
    MPresetManagerBase::DecodeStoredPreset(stored, decoded);
    EXPECT_EQ(decoded.GetAttribute("v", "").GetLength(), 1 << 20);
}

// The decoded element first has the value it had before compression. CopySharedAttributeValues
// then sets SharedAttribute0, 1, ... from the folder, in order, until an index is missing.
TEST(PresetCompression, SharedAttributesFromStoredPresetThenFolder)
{
    CompressedFixture f;
    MXMLItem* sub = CompressedFixture::Preset(f.tree, 1); // in "Bass": SharedAttribute0 and 1
    MXMLItem decoded;
    MPresetManagerBase::DecodeStoredPreset(*sub, decoded);
    EXPECT_EQ(test::U8(decoded.GetAttribute("SharedAttribute1")), "9"); // its own, before compression

    MPresetManagerBase::CopySharedAttributeValues(*sub, decoded);
    EXPECT_EQ(test::U8(decoded.GetAttribute("SharedAttribute0")), "0.1");
    EXPECT_EQ(test::U8(decoded.GetAttribute("SharedAttribute1")), "7"); // the folder's replaces it
    EXPECT_FALSE(decoded.HasAttribute("SharedAttribute2"));

    // One set on the stored element wins over the folder; a gap ends the copying.
    sub->SetAttribute("SharedAttribute1", "8");
    sub->GetParent()->SetAttribute("SharedAttribute3", "x");
    MPresetManagerBase::CopySharedAttributeValues(*sub, decoded);
    EXPECT_EQ(test::U8(decoded.GetAttribute("SharedAttribute1")), "8");
    EXPECT_FALSE(decoded.HasAttribute("SharedAttribute3"));
}

} // namespace

// Changing one byte, dropping the last 8 hexadecimal digits (the 4-byte zlib checksum), or cutting
// the stream in half all fail with one message.
TEST(PresetCompression, DamagedCompressedPresetFailsAsDamagedData)
{
    MXMLItem stored("preset");
    StoreCompressed(stored,
                    "<preset name=\"a\" gain=\"1\"><Env text=\"a long enough text to damage\"/></preset>");
    const MString text = stored.GetText();
    struct Case {
        const char* what;
        MString text;
    };
    const std::vector<Case> cases = {
        {"a byte changed inside", text.Mid(0, 20) + "FF" + text.Mid(22)},
        {"checksum cut off", text.Mid(0, text.GetLength() - 8)},
        {"cut in half", text.Mid(0, text.GetLength() / 2)},
    };
    for (const Case& c : cases) {
        stored.SetText(c.text);
        MXMLItem decoded;
        const std::string message
            = MessageOf([&] { MPresetManagerBase::DecodeStoredPreset(stored, decoded); });
        EXPECT_EQ(message, "Source compressed stream has invalid content.") << c.what;
    }
}
