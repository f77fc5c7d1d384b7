/*
 * Tests loading and saving MXMLItem trees as XML. It covers fixed layouts compared byte for byte
 * with golden files, round trips through both layouts and through zlib compression, documents
 * written by Python's ElementTree, malformed and deeply nested inputs, and replacing files on
 * disk. Save writes an item to a memory stream and returns the bytes. Load reads bytes into an
 * item and returns the exception message, or "" on success, so tables of cases can compare
 * messages directly. BuildGoldenTree makes the tree that the golden files hold. Some tests run
 * xmllint or python3 through std::system or test::RunPython, so those programs must be installed.
 */
#include "foundation/core/MException.h"
#include "foundation/streams/MMemoryStream.h"
#include "foundation/streams/MStdFileStream.h"
#include "foundation/streams/MZLibStream.h"
#include "foundation/xml/MXMLItem.h"
#include "foundation/xml/MXMLParser.h"
#include "tests/foundation/streams/StreamTestSupport.h"
#include "tests/foundation/xml/XmlTestSupport.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using test::MessageOf;
using test::Tree;
using test::U8;

namespace {

namespace fs = std::filesystem;

using test::ReadFile;
using test::WriteFile;

// Reads a fixture file's bytes for exact comparison with the writer's output.
std::string Golden(const char* name) { return ReadFile(test::XmlFixture(name)); }

// Always writes UTF-8; compact selects the compact layout instead of the indented one.
std::string Save(MXMLItem& item, bool compact)
{
    MMemoryStream stream;
    item.SaveToStream(stream, compact, "utf-8");
    return test::Contents(stream);
}

// Loads the bytes into the item; the message of a failure, "" on success.
std::string Load(MXMLItem& item, const std::string& bytes, bool* result = nullptr)
{
    MMemoryStream stream(bytes.data(), int32_t(bytes.size()));
    return MessageOf([&] {
        // The result is stored only when LoadFromStream returns. If it throws, *result keeps the
        // value the test set beforehand.
        const bool r = item.LoadFromStream(stream);
        if (result)
            *result = r;
    });
}

// The tree of the golden files, built through the item interface.
void BuildGoldenTree(MXMLItem& root)
{
    // The attributes are set out of order and in mixed case, so the golden files show the writer's
    // case-insensitive sorting, with "a" before "B".
    root.SetName("config");
    root.SetAttribute("B", "2");
    root.SetAttribute("a", "1");
    // This one value holds every character the writer must escape, including a line break.
    root.SetAttribute("entities", "&<>'\"\n");
    // Passing the parent to the constructor adds the new item as the parent's last child. The
    // resulting order makes "nested" child 3, which FilesAreReplacedWhole relies on.
    new MXMLItem(root, "empty");
    (new MXMLItem(root, "text"))->SetText("Fish & chips <b> 'quoted' \"double\"\nnext");
    std::string words;
    // Fifteen 9-character words such as "word0000." joined by spaces make 149 characters. That is
    // long enough for the indented writer to break the text over several lines.
    for (int i = 0; i < 15; ++i) {
        char word[16];
        std::snprintf(word, sizeof word, "word%04d.", i);
        words += (i ? " " : "") + std::string(word);
    }
    (new MXMLItem(root, "long"))->SetText(MString::FromUTF8(words));
    auto* nested = new MXMLItem(root, "nested");
    // The line-break value is set before "k", so the sorted output shows the reordering again.
    nested->SetAttribute("l", "\n");
    nested->SetAttribute("k", "v");
    nested->SetText("inner text");
    // Two children with the same name are kept as separate items, in the order they were added.
    new MXMLItem(nested, "leaf");
    auto* leaf = new MXMLItem(nested, "leaf");
    leaf->SetAttribute("x", MString::FromUTF8("\xC3\xA9"));
    leaf->SetText(MString::FromUTF8("caf\xC3\xA9"));
}

bool XmllintAccepts(const fs::path& file)
{
    // The path is quoted with apostrophes for the shell and xmllint's messages are discarded; only
    // the exit status counts.
    const std::string command = "xmllint --noout '" + file.string() + "' 2>/dev/null";
    return std::system(command.c_str()) == 0;
}

} // namespace

TEST(MXMLDocument, WritesTheGoldenLayoutsByteForByte)
{
    MXMLItem root;
    BuildGoldenTree(root);
    EXPECT_EQ(Save(root, false), Golden("indented.xml"));
    EXPECT_EQ(Save(root, true), Golden("compact.xml"));

    // Builds a chain of 40 items, l0 to l39, deep enough to reach the indentation limit given in
    // the message below.
    MXMLItem deep("l0");
    MXMLItem* item = &deep;
    for (int level = 1; level < 40; ++level)
        item = new MXMLItem(item, MString("l") + MString::FromInt64(level));
    item->SetText("end");
    EXPECT_EQ(Save(deep, false), Golden("deep40.xml"))
        << "no line is indented by more than 32 tabs, texts by 33";
}

TEST(MXMLDocument, SmallLayouts)
{
    MXMLItem config("config");
    config.SetAttribute("b", "2");
    config.SetAttribute("a", "1");
    // Attributes come out sorted in either layout. An item with no children and no text is written
    // as an empty-element tag in both.
    EXPECT_EQ(Save(config, false), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<config a=\"1\" b=\"2\"/>\n");
    EXPECT_EQ(Save(config, true), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<config a=\"1\" b=\"2\"/>\n");

    // A text without spaces beyond 60 characters stays on one line.
    MXMLItem word("w");
    // The 100-character word is too long for the 60-character wrap but is never split, and "tail"
    // goes onto the next line.
    word.SetText(MString::FromUTF8(std::string(100, 'x') + " tail"));
    EXPECT_EQ(Save(word, false),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<w>\n\t" + std::string(100, 'x')
                  + "\n\ttail\n</w>\n");

    // Compact: everything below a direct sub-item stays on its line.
    MXMLItem root("r");
    auto* a = new MXMLItem(root, "a");
    (new MXMLItem(a, "b"))->SetText("t");
    new MXMLItem(a, "c");
    new MXMLItem(root, "d");
    // Only "a" and "d", the direct children of "r", start new lines; everything under "a" stays on
    // a's line.
    EXPECT_EQ(Save(root, true),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<r><a><b>t</b><c/></a>\n<d/>\n</r>\n");

    // Other encodings: the declaration names them, the writer encodes with them.
    MXMLItem e("e");
    e.SetText(MString::FromUTF8("\xC3\xA9"));
    MMemoryStream latin;
    // With ISO-8859-1 the two-byte UTF-8 character is written as the single byte 0xE9. Loading it
    // back gives the UTF-8 bytes again, because the declaration names the codec.
    e.SaveToStream(latin, true, "iso-8859-1");
    EXPECT_EQ(test::Contents(latin), "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<e>\xE9</e>\n");
    MXMLItem back;
    EXPECT_EQ(Load(back, test::Contents(latin)), "");
    EXPECT_EQ(U8(back.GetText()), "\xC3\xA9");
    MMemoryStream wide;
    e.SaveToStream(wide, false, "utf-16");
    // The UTF-16 output begins with a little-endian byte-order mark, followed by "<" as one 16-bit
    // unit.
    EXPECT_EQ(test::Contents(wide).substr(0, 4), std::string("\xFF\xFE<\0", 4));
}

TEST(MXMLDocument, WriterRefusesItemsWithoutName)
{
    MXMLItem root("root");
    // The unnamed item sits two levels down, so the name check is shown to reach nested items and
    // not only the root.
    new MXMLItem(new MXMLItem(root, "a"), "");
    for (const bool compact : {false, true})
        EXPECT_EQ(MessageOf([&] { Save(root, compact); }), "XML entity cannot have empty name.");
    MXMLItem unnamed;
    // A default-constructed item has no name either, and its save fails the same way.
    EXPECT_EQ(MessageOf([&] { Save(unnamed, false); }), "XML entity cannot have empty name.");
}

TEST(MXMLDocument, GoldenFilesLoadBackToTheSameTree)
{
    MXMLItem built;
    BuildGoldenTree(built);
    for (const char* name : {"indented.xml", "compact.xml"}) {
        // The target starts with a different name and a child of its own. Both must be replaced
        // for the trees to match, so a load clears the item first.
        MXMLItem loaded("previous name");
        new MXMLItem(loaded, "previous child");
        bool result = false;
        EXPECT_EQ(Load(loaded, Golden(name), &result), "") << name;
        EXPECT_TRUE(result);
        // The indented file's line breaks inside the long text become spaces.
        EXPECT_EQ(Tree(loaded), Tree(built)) << name;
    }
}

TEST(MXMLDocument, RoundTripsKeepNamesValuesOrderAndCollapsedText)
{
    struct Case {
        const char* what;
        std::string document;
        std::string tree; // after loading
    };
    // In the expected trees, attributes are sorted with case ignored, and the text pieces around
    // child elements are joined into one collapsed text. Comments do not appear.
    const Case cases[] = {
        {"plain", "<a/>", "a"},
        {"attribute values",
         "<a v=\"line&#10;feed\" q=\"&quot;'&apos;\" u=\"\xC3\xBC\xE2\x82\xAC\xF0\x9F\x8E\xB5\"/>",
         "a(q=\"'' u=\xC3\xBC\xE2\x82\xAC\xF0\x9F\x8E\xB5 v=line\nfeed)"},
        {"attribute order", "<a z=\"1\" Y=\"2\" x=\"3\"/>", "a(x=3 Y=2 z=1)"},
        {"mixed text", "<a> one <b/> two <![CDATA[ <three> ]]> </a>", "a\"one two <three>\"{b}"},
        {"white space", "<a>\n\t  many   \n spaces\t</a>", "a\"many spaces\""},
        {"entities in text", "<a>&lt;&gt;&amp;&apos;&quot;&#10;x</a>", "a\"<>&'\"\nx\""},
        {"comments go", "<!-- c --><a><!-- in --><b>t</b><!-- after --></a>", "a{b\"t\"}"},
        {"deep and wide", "<a><b><c><d/></c></b><b/><b><c/></b></a>", "a{b{c{d}} b b{c}}"},
        {"non-ASCII names", "<caf\xC3\xA9 \xC3\xA9t\xC3\xA9=\"1\">\xE6\x97\xA5\xE6\x9C\xAC</caf\xC3\xA9>",
         "caf\xC3\xA9(\xC3\xA9t\xC3\xA9=1)\"\xE6\x97\xA5\xE6\x9C\xAC\""},
        {"long text", "<a>" + std::string(70, 'x') + " " + std::string(70, 'y') + " z</a>",
         "a\"" + std::string(70, 'x') + " " + std::string(70, 'y') + " z\""},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        MXMLItem first;
        ASSERT_EQ(Load(first, c.document), "") << c.what;
        EXPECT_EQ(Tree(first), c.tree) << c.what;
        for (const bool compact : {false, true}) {
            // Each layout is checked separately: xmllint must accept it, it must load back to the
            // same tree, and writing that tree again must give identical bytes.
            const std::string saved = Save(first, compact);
            // The same file name is reused and overwritten for every case.
            const fs::path file = dir.Path() / "doc.xml";
            WriteFile(file, saved);
            EXPECT_TRUE(XmllintAccepts(file)) << c.what << "\n" << saved;
            MXMLItem second;
            ASSERT_EQ(Load(second, saved), "") << c.what;
            EXPECT_EQ(Tree(second), c.tree) << c.what << (compact ? " compact" : " indented");
            EXPECT_EQ(Save(second, compact), saved) << c.what << ": writing is stable";
        }
        MMemoryStream packed;
        first.SaveCompressed(packed, "utf-8");
        // Rewinds the stream so that LoadCompressed starts where the compressed data begins.
        packed.Rewind();
        MXMLItem third;
        third.LoadCompressed(packed);
        EXPECT_EQ(Tree(third), c.tree) << c.what << " compressed";
    }
}

TEST(MXMLDocument, ReadsADocumentWrittenByAnotherTool)
{
    test::TempDir dir;
    const fs::path file = dir.Path() / "etree.xml";
    const std::string script = "import xml.etree.ElementTree as ET\n"
                               "root = ET.Element('install', name='Tarnwick \"Suite\"', note='a\\nb & <c>')\n"
                               "ET.SubElement(root, 'file', size='12').text = 'caf\\u00e9 & <more>'\n"
                               "d = ET.SubElement(root, 'dir')\n"
                               "ET.SubElement(d, 'empty')\n"
                               "d.tail = '\\n'\n"
                               "ET.ElementTree(root).write('"
        + file.string() + "', encoding='utf-8')\n";
    const fs::path scriptFile = dir.Path() / "write.py";
    WriteFile(scriptFile, script);
    // Requires python3 at this fixed path. The test stops here if the script fails.
    ASSERT_EQ(std::system(("/usr/bin/python3 '" + scriptFile.string() + "'").c_str()), 0);
    std::string bytes = ReadFile(file);
    // With a byte-order mark and CRLF line ends, as an editor on another system saves it.
    std::string edited = "\xEF\xBB\xBF";
    // Every line feed becomes CR LF, a UTF-8 byte-order mark is put in front, and a final CR LF is
    // added, so the loader must accept all three.
    for (const char ch : bytes) {
        if (ch == '\n')
            edited += "\r\n";
        else
            edited += ch;
    }
    edited += "\r\n";
    MXMLItem loaded;
    ASSERT_EQ(Load(loaded, edited), "") << edited;
    EXPECT_EQ(
        Tree(loaded),
        "install(name=Tarnwick \"Suite\" note=a\nb & <c>){file(size=12)\"caf\xC3\xA9 & <more>\" dir{empty}}");
    // And the same tree as our own writer's file gives.
    MXMLItem ours;
    ASSERT_EQ(Load(ours, Save(loaded, false)), "");
    EXPECT_EQ(Tree(ours), Tree(loaded));
}

TEST(MXMLDocument, MalformedDocumentsThrowTheirMessages)
{
    const std::string invalid = "Invalid file contents. ";
    struct Case {
        const char* what;
        std::string document;
        std::string message;
    };
    // Errors about text outside elements, documents without elements and unknown codecs have no
    // prefix. Apostrophes are not treated as quotes, so an apostrophe-quoted declaration yields
    // the encoding "'utf-8'?".
    const Case cases[] = {
        {"closing tag first", "</a>", invalid + "Invalid closing element name."},
        {"closing tag of another name", "<a></b>", invalid + "Invalid closing element name."},
        {"text before the element", "text<a/>", "Text outside of any element."},
        {"only a comment", "<!-- nothing -->", "The XML does not contain any elements."},
        {"only a declaration", "<?xml version=\"1.0\"?>\n", "The XML does not contain any elements."},
        {"unterminated tag", "<a", invalid + "Invalid character found where attribute expected."},
        {"unterminated value", "<a v=\"x/>\n<b/>", invalid + "No ending delimiter found."},
        {"unterminated comment", "<a><!-- x </a>", invalid + "No ending delimiter found."},
        {"unterminated CDATA", "<a><![CDATA[ x </a>", invalid + "No ending delimiter found."},
        {"unterminated declaration", "<!DOCTYPE a", invalid + "No ending delimiter found."},
        {"unknown encoding", "<?xml version=\"1.0\" encoding=\"x-none\"?><a/>",
         "No codec found for encoding x-none."},
        {"encoding in apostrophes", "<?xml version='1.0' encoding='utf-8'?><a/>",
         "No codec found for encoding 'utf-8'?."},
        {"missing name", "<", invalid + "No element name found."},
        {"bad finish", "<a/x>", invalid + "Invalid element finishing sequence."},
        {"delimiter for attribute", "<a !>", invalid + "Special character found where attribute expected."},
        {"bad closing syntax", "<a></a b>", invalid + "Invalid closing element syntax."},
    };
    for (const Case& c : cases) {
        MXMLItem item;
        EXPECT_EQ(Load(item, c.document), c.message) << c.what;
    }
}

TEST(MXMLDocument, NestingIsLimited)
{
    const auto nested = [](int levels) {
        std::string s;
        for (int i = 0; i < levels; ++i)
            s += "<a>";
        for (int i = 0; i < levels; ++i)
            s += "</a>";
        return s;
    };
    const std::string tooDeep = "Invalid file contents. Elements are nested too deeply.";
    MXMLItem item;
    // Exactly MaxDepth levels load, and one level more fails.
    EXPECT_EQ(Load(item, nested(MLibraryInternals::MXMLParser::MaxDepth)), "");
    EXPECT_EQ(Load(item, nested(MLibraryInternals::MXMLParser::MaxDepth + 1)), tooDeep);
    // Unclosed elements spread over lines and carrying attributes are limited in the same way.
    EXPECT_EQ(Load(item, nested(10000)), tooDeep);
    std::string lines;
    for (int i = 0; i < 10000; ++i)
        lines += "<a x=\"1\">\n";
    EXPECT_EQ(Load(item, lines), tooDeep);
}

TEST(MXMLDocument, TolerantEndsAndEmptyInput)
{
    MXMLItem item("kept");
    bool result = true;
    // An empty input raises no exception and returns false.
    EXPECT_EQ(Load(item, "", &result), "");
    EXPECT_FALSE(result) << "an empty input";
    EXPECT_EQ(Tree(item), "kept") << "the item is cleared and keeps its name";

    EXPECT_EQ(Load(item, " \n\t \n", &result), "");
    EXPECT_FALSE(result) << "white space only";
    EXPECT_EQ(Load(item, "just words"), "Text outside of any element.");

    // A document element left open: the partial tree.
    EXPECT_EQ(Load(item, "<a x=\"1\"><b>text<c/>", &result), "");
    EXPECT_TRUE(result);
    EXPECT_EQ(Tree(item), "a(x=1){b\"text\"{c}}");

    // A failed parse keeps what it read, texts included.
    EXPECT_EQ(Load(item, "<a>one<b>two</c>"), "Invalid file contents. Invalid closing element name.");
    EXPECT_EQ(Tree(item), "a\"one\"{b\"two\"}");

    // After the document element nothing is read, however malformed.
    EXPECT_EQ(Load(item, "<a/>\n</b> text <<<!-- \"", &result), "");
    EXPECT_EQ(Tree(item), "a");

    // Bytes that are no UTF-8 are kept one by one and never take a following
    // quote, "<" or line end with them.
    EXPECT_EQ(Load(item, "<a v=\"\xFF\">\xE2\x82</a>"), "");
    EXPECT_EQ(Tree(item), "a(v=\xFF)\"\xE2\x82\"");
    // A lone lead byte does not swallow the closing quote that follows it.
    EXPECT_EQ(Load(item, "<a v=\"\xC3\">x</a>"), "");
    EXPECT_EQ(Tree(item), "a(v=\xC3)\"x\"");
    EXPECT_EQ(Load(item, "<a>\xC3"), "") << "a sequence cut off by the end of the data";
    EXPECT_EQ(Tree(item), "a\"\xC3\"");
}

TEST(MXMLDocument, TextInManyPiecesIsJoinedInOrder)
{
    // 10,000 text pieces between empty elements: one text, the pieces joined by single spaces.
    std::string document = "<r>", text;
    // The expected text has single spaces between the pieces and none at the end, although each
    // piece in the document is followed by a space.
    for (int i = 0; i < 10000; ++i) {
        const std::string piece = "piece" + std::to_string(i);
        document += piece + " <e/>";
        text += (i == 0 ? "" : " ") + piece;
    }
    document += "</r>";
    MXMLItem item;
    ASSERT_EQ(Load(item, document), "");
    EXPECT_EQ(U8(item.GetText()), text);
    // Every empty element becomes a child of "r".
    EXPECT_EQ(item.GetChildCount(), 10000);
}

TEST(MXMLDocument, FilesAreReplacedWhole)
{
    test::TempDir dir;
    const fs::path path = dir.Path() / "setup.state";
    const MString target = MString::FromUTF8(path.string());
    MXMLItem root;
    BuildGoldenTree(root);
    root.SaveToFile(target, false, "utf-8");
    EXPECT_EQ(ReadFile(path), Golden("indented.xml"));
    // Sets these specific permissions so that the next save has to carry them over to the
    // replacing file.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    root.SaveToFile(target, true, "utf-8");
    EXPECT_EQ(ReadFile(path), Golden("compact.xml"));
    EXPECT_EQ(fs::status(path).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read)
        << "the replacement keeps the permissions";
    MXMLItem loaded;
    loaded.LoadFromFile(target);
    EXPECT_EQ(Tree(loaded), Tree(root));

    // A failure half-way leaves the old file and no temporary file behind.
    new MXMLItem(root.GetChild(3), "");
    EXPECT_EQ(MessageOf([&] { root.SaveToFile(target, false, "utf-8"); }),
              "XML entity cannot have empty name.");
    EXPECT_EQ(ReadFile(path), Golden("compact.xml"));
    // Only the target file is in the folder, so no temporary file was left behind.
    EXPECT_EQ(test::NamesIn(dir.Path()), std::vector<std::string> {"setup.state"});

    // A target that cannot be replaced: a folder, a folder that is missing.
    const std::string notCreated = "could not be created";
    MXMLItem small("s");
    // A folder at the target path is not replaced by a file.
    fs::create_directory(dir.Path() / "folder");
    EXPECT_NE(MessageOf([&] {
                  small.SaveToFile(MString::FromUTF8((dir.Path() / "folder").string()), false, "utf-8");
              }).find(notCreated),
              std::string::npos);
    EXPECT_TRUE(fs::is_directory(dir.Path() / "folder"));
    EXPECT_NE(MessageOf([&] {
                  small.SaveToFile(MString::FromUTF8((dir.Path() / "no" / "x.xml").string()), false, "utf-8");
              }).find(notCreated),
              std::string::npos);
    // Only setup.state and the folder remain, so neither failed save left a file behind.
    EXPECT_EQ(test::NamesIn(dir.Path()).size(), 2u);

    // Loading a file that does not exist throws with its own message.
    EXPECT_NE(MessageOf([&] {
                  loaded.LoadFromFile(MString::FromUTF8((dir.Path() / "missing.xml").string()));
              }).find("could not be open"),
              std::string::npos);
}

TEST(MXMLDocument, CompressedDocumentsAndThePlainFallback)
{
    MXMLItem root;
    BuildGoldenTree(root);
    const std::string plain = Save(root, true);

    MMemoryStream packed;
    packed.Write("head", 4); // the document starts where the stream stands
    root.SaveCompressed(packed, "utf-8");
    const std::string bytes = test::Contents(packed);
    // Python's zlib module decompresses everything after the four-byte head, which shows that the
    // output is a plain zlib stream.
    const auto inflated = test::RunPython(
        "import sys, zlib\nsys.stdout.buffer.write(zlib.decompress(sys.stdin.buffer.read()[4:]))", bytes);
    ASSERT_TRUE(inflated);
    EXPECT_EQ(*inflated, plain) << "the compact document in the zlib format";

    struct Case {
        const char* what;
        std::string bytes;
    };
    // LoadCompressed also accepts plain XML in either layout, starting from the stream's current
    // position.
    const Case cases[] = {
        {"compressed", bytes},
        {"plain", "head" + plain},
        {"plain indented", "head" + Save(root, false)},
    };
    for (const Case& c : cases) {
        MMemoryStream stream(c.bytes.data(), int32_t(c.bytes.size()));
        // Skips the "head" bytes, because the document starts after them.
        stream.Seek(4, MSeekBegin);
        MXMLItem loaded;
        EXPECT_EQ(MessageOf([&] { loaded.LoadCompressed(stream); }), "") << c.what;
        EXPECT_EQ(Tree(loaded), Tree(root)) << c.what;
    }

    // Damaged compressed data falls back to plain XML, which it is not either.
    std::string damaged = bytes;
    // Changes one byte in the middle of the compressed data.
    damaged[damaged.size() / 2] ^= 0x55;
    MMemoryStream stream(damaged.data(), int32_t(damaged.size()));
    stream.Seek(4, MSeekBegin);
    MXMLItem loaded;
    EXPECT_NE(MessageOf([&] { loaded.LoadCompressed(stream); }), "");
    // A compressed input holding no element at all is read again as plain text.
    MMemoryStream nothing;
    // Two spaces are compressed, and Terminate and Close finish the data before the memory stream
    // is rewound for reading.
    MZLibStream empty(&nothing, true);
    empty.Write("  ", 2);
    empty.Terminate();
    empty.Close();
    nothing.Rewind();
    EXPECT_EQ(MessageOf([&] { loaded.LoadCompressed(nothing); }), "Text outside of any element.");
}

TEST(MXMLDocument, ReadsACompressedDocumentMadeByAnotherTool)
{
    // Without a line feed at the end: the line reader meets the end of the
    // compressed data inside the last line.
    const std::string documents[] = {
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<presets v=\"1\"><p name=\"a&amp;b\">x</p></presets>",
        "<presets v=\"1\">\n<p name=\"a&amp;b\">x</p>\n</presets>",
        "<presets v=\"1\"><p name=\"a&amp;b\">x</p></presets>\n\n",
    };
    // Each document is compressed at level 9 by Python's zlib, written to a file and loaded from
    // that file.
    for (const std::string& document : documents) {
        const auto packed = test::RunPython(
            "import sys, zlib\nsys.stdout.buffer.write(zlib.compress(sys.stdin.buffer.read(), 9))", document);
        ASSERT_TRUE(packed);
        test::TempDir dir;
        const fs::path file = dir.Path() / "presets.xml";
        WriteFile(file, *packed);
        MXMLItem loaded;
        EXPECT_EQ(MessageOf([&] { loaded.LoadCompressedFromFile(MString::FromUTF8(file.string())); }), "")
            << document;
        EXPECT_EQ(Tree(loaded), "presets(v=1){p(name=a&b)\"x\"}") << document;
    }
}

TEST(MXMLDocument, CompressedFilesAreReplacedWhole)
{
    test::TempDir dir;
    const fs::path path = dir.Path() / "cache.xml";
    const MString target = MString::FromUTF8(path.string());
    // The file starts with contents that are not XML, and the save must replace them entirely.
    WriteFile(path, "old contents");
    MXMLItem root;
    BuildGoldenTree(root);
    root.SaveCompressedToFile(target, "utf-8");
    MXMLItem loaded;
    loaded.LoadCompressedFromFile(target);
    EXPECT_EQ(Tree(loaded), Tree(root));

    // Adding an unnamed direct child makes the next compressed save throw.
    new MXMLItem(root, "");
    const std::string before = ReadFile(path);
    EXPECT_EQ(MessageOf([&] { root.SaveCompressedToFile(target, "utf-8"); }),
              "XML entity cannot have empty name.");
    // The earlier compressed file is unchanged byte for byte.
    EXPECT_EQ(ReadFile(path), before);
    // No temporary file is left next to the target.
    EXPECT_EQ(test::NamesIn(dir.Path()), std::vector<std::string> {"cache.xml"});
}
