/*
 * Tests MEncoding codecs and the MTextReader and MTextWriter built on them. GetCodec finds a codec
 * by name or alias and throws for unknown names. Each codec decodes a byte buffer into MString and
 * encodes back, optionally with a terminator. Writers buffer encoded text until closed, and
 * readers split a stream into lines, with the codec choosing the line rules. Code pages are
 * checked byte by byte against a Python oracle and a table of chosen bytes. UTF-8 is checked at
 * its sequence-length boundaries, on broken input, and on the high code points such as U+10FEE9
 * that carry raw bytes.
 */
#include "foundation/text/MEncoding.h"
#include "foundation/core/MException.h"
#include "foundation/streams/MMemoryStream.h"
#include "foundation/streams/MStreamBytes.h"
#include "foundation/streams/MTextReader.h"
#include "foundation/streams/MTextWriter.h"
#include "tests/support/PythonOracle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

using MEncoding::GetCodec;

// FromUnits takes a pointer and a count, so embedded zero units and unpaired surrogates reach the
// codec unchanged.
MString Text(std::u16string_view units) { return MString::FromUnits(units.data(), int32_t(units.size())); }

MCHARBuffer Buffer(const std::string& bytes)
{
    // The size is set before copying, so GetData has room for every byte.
    MCHARBuffer buffer;
    buffer.SetSize(int32_t(bytes.size()));
    MCopyMemory(buffer.GetData(), bytes.data(), int32_t(bytes.size()));
    return buffer;
}

std::string Bytes(const MBuffer& buffer)
{
    // The size is passed explicitly, so zero bytes inside the buffer are kept in the string.
    return std::string(reinterpret_cast<const char*>(buffer.GetData()), size_t(buffer.GetSize()));
}

std::u16string Decode(const MString& codec, const std::string& bytes)
{
    // The whole buffer is decoded in one call, unlike the line-by-line reading below.
    return GetCodec(codec).Decode(Buffer(bytes)).ToUTF16();
}

std::string Encode(const MString& codec, std::u16string_view text, bool terminator = false)
{
    return Bytes(GetCodec(codec).Encode(Text(text), terminator));
}

std::string StreamBytes(MMemoryStream& stream)
{
    return std::string(reinterpret_cast<const char*>(stream.GetData()), size_t(stream.GetSize()));
}

// Every line a text reader gives over the bytes, until ReadLine says the data ended.
std::vector<std::u16string> ReadLines(const MString& codec, const std::string& bytes)
{
    MMemoryStream stream(bytes.data(), int32_t(bytes.size()));
    MTextReader reader(stream, codec);
    std::vector<std::u16string> lines;
    MString line;
    // ReadLine returns false once the data is used up. Every earlier call gives one line.
    while (reader.ReadLine(line))
        lines.push_back(line.ToUTF16());
    // The line is checked after the loop because the final false call must also clear it.
    EXPECT_TRUE(line.IsEmpty()) << "the call that reports the end gives an empty line";
    return lines;
}

// The first name of every code page, in record order.
const char* const codePageNames[]
    = {"KOI8-R",       "KOI8-U",       "ISO-8859-2",   "ISO-8859-3",   "ISO-8859-4",   "ISO-8859-5",
       "ISO-8859-6",   "ISO-8859-7",   "ISO-8859-8",   "ISO-8859-9",   "ISO-8859-10",  "ISO-8859-13",
       "ISO-8859-14",  "ISO-8859-16",  "IBM850",       "IBM874",       "IBM866",       "windows-1250",
       "windows-1251", "windows-1252", "windows-1253", "windows-1254", "windows-1255", "windows-1256",
       "windows-1257", "windows-1258", "Apple Roman",  "roman8"};

} // namespace

TEST(MEncoding, LooksCodecsUpByNameAndAlias)
{
    struct Case {
        MString name;
        MString codec;
    };
    // The empty name gives the ASCII codec, and ISO-8859-1 resolves to windows-1252.
    const Case cases[] = {
        {"", "ascii"},
        {"UTF-8", "utf8"},
        {"Utf8", "utf8"},
        {"utf-8", "utf8"},
        {"UTF16", "utf16"},
        {"utf-16", "utf16"},
        {"ISO-8859-1", "windows-1252"},
        {"cp1252", "windows-1252"},
        {"latin2", "ISO-8859-2"},
        {"KOI8-RU", "KOI8-U"},
        {"ISO 8859-8-I", "ISO-8859-8"},
        {"ISO-8859-10:1992", "ISO-8859-10"},
        {"asmo-708", "ISO-8859-6"},
        {"iso-celtic", "ISO-8859-14"},
        {"CP874", "IBM874"},
        {"HP-ROMAN8", "roman8"},
        {"apple roman", "Apple Roman"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetCodec(c.name).GetName().ToUTF8(), c.codec.ToUTF8()) << c.name.ToUTF8();

    // Every code page is found by the name it reports, and the 28 are distinct codecs.
    std::vector<const MEncoding::Codec*> seen;
    // Codecs are compared by address, so two names that resolve to one codec object would be
    // counted twice.
    for (const char* name : codePageNames) {
        const MEncoding::Codec& codec = GetCodec(name);
        EXPECT_EQ(codec.GetName().ToUTF8(), name);
        EXPECT_EQ(std::count(seen.begin(), seen.end(), &codec), 0) << name;
        seen.push_back(&codec);
    }
}

TEST(MEncoding, UnknownNamesThrowWithTheName)
{
    // "latin1" and "ascii" are not aliases, although "ISO-8859-1" and "" are. A leading space is
    // not trimmed.
    for (const char* name : {"latin1", "ascii", "utf-32", "ISO-8859-11", "KOI8", " utf8"}) {
        try {
            GetCodec(name);
            ADD_FAILURE() << name << " was found";
        } catch (const MException& e) {
            // The requested name appears verbatim in the message.
            EXPECT_EQ(e.GetMessage().ToUTF8(), "No codec found for encoding " + std::string(name) + ".");
            EXPECT_EQ(e.GetCode(), uint32_t(MErrorGeneral));
        }
    }
}

TEST(MEncoding, EveryCodePageRoundTripsItsDefinedBytes)
{
    for (const char* name : codePageNames) {
        std::string all;
        // Byte 0 is left out because decoding stops at a zero byte, as checked at the end of
        // CodePagesHoldTheirEditions.
        for (int b = 1; b < 256; ++b)
            all.push_back(char(b));
        const std::u16string text = Decode(name, all);
        // Decoding gives one unit per byte, with undefined bytes as U+FFFD, so the lengths must
        // match.
        ASSERT_EQ(text.size(), all.size()) << name;
        std::string defined;
        std::u16string definedText;
        for (size_t i = 0; i < text.size(); ++i) {
            // Index i holds byte i + 1, so bytes 1 to 0x7F must decode to themselves.
            if (i < 0x7F) {
                EXPECT_EQ(text[i], char16_t(i + 1)) << name << ": ASCII byte " << i + 1;
            }
            // Only bytes that decoded to a real character are kept for the round trip.
            if (text[i] != 0xFFFD) {
                defined.push_back(all[i]);
                definedText.push_back(text[i]);
            }
        }
        EXPECT_EQ(Encode(name, definedText), defined) << name;
        // With the terminator, exactly one zero byte is appended.
        EXPECT_EQ(Encode(name, definedText, true), defined + '\0') << name;
        // A character missing from the page is dropped rather than replaced.
        EXPECT_EQ(Encode(name, u"\u4E00"), "") << name << ": a character outside the set is dropped";
    }
}

TEST(MEncoding, EveryByteOfEveryCodePageMatchesPythonsCodecs)
{
    // The oracle decodes each code page with python3's codec of that name and
    // puts in the older editions the framework keeps where the two differ.
    std::istringstream expected(
        test::RunPythonScript("foundation/text/code_page_oracle.py",
                              std::vector<std::string>(std::begin(codePageNames), std::end(codePageNames))));
    // Only the upper half is checked here. The lower half was checked as ASCII above.
    std::string all;
    for (int b = 0x80; b < 0x100; ++b)
        all.push_back(char(b));
    int pages = 0;
    // Each oracle line is a page name, a tab, then 128 hex codes. pages counts the lines.
    for (std::string line; std::getline(expected, line); ++pages) {
        const std::string name = line.substr(0, line.find('\t'));
        // The codes start just past the name and its tab.
        std::istringstream codes(line.substr(name.size() + 1));
        const std::u16string decoded = Decode(MString::FromUTF8(name), all);
        ASSERT_EQ(decoded.size(), 128u) << name;
        for (int i = 0; i < 128; ++i) {
            unsigned code = 0;
            // std::hex sticks to the stream, and a missing code stops checking this page.
            ASSERT_TRUE(codes >> std::hex >> code) << name;
            EXPECT_EQ(unsigned(decoded[size_t(i)]), code) << name << " byte " << std::hex << 0x80 + i;
        }
    }
    // The oracle must return one line for each code page.
    EXPECT_EQ(pages, int(std::size(codePageNames)));
}

TEST(MEncoding, CodePagesHoldTheirEditions)
{
    struct Case {
        const char* codec;
        uint8_t byte;
        char16_t character;
    };
    const Case cases[] = {
        {"KOI8-R", 0xC1, u'\u0430'},       {"KOI8-R", 0x80, u'\u2500'},
        {"KOI8-U", 0xAD, u'\u0491'},       {"ISO-8859-2", 0xA1, u'\u0104'},
        {"ISO-8859-3", 0xA5, u'\uFFFD'},   {"ISO-8859-5", 0xFF, u'\u045F'},
        {"ISO-8859-6", 0xA1, u'\uFFFD'},   {"ISO-8859-6", 0xC1, u'\u0621'},
        {"ISO-8859-7", 0xA4, u'\uFFFD'}, // the 1987 edition has no euro sign,
        {"ISO-8859-7", 0xA5, u'\uFFFD'}, // no drachma sign
        {"ISO-8859-7", 0xAA, u'\uFFFD'}, // and no ypogegrammeni
        {"ISO-8859-7", 0xA1, u'\u2018'},   {"ISO-8859-8", 0xAF, u'\u203E'}, // overline, not macron
        {"ISO-8859-8", 0xDF, u'\u2017'},   {"ISO-8859-8", 0xFD, u'\uFFFD'}, // no direction marks
        {"ISO-8859-8", 0xFE, u'\uFFFD'},   {"ISO-8859-8", 0xE0, u'\u05D0'},
        {"ISO-8859-16", 0xA4, u'\u20AC'},  {"IBM850", 0x80, u'\u00C7'},
        {"IBM874", 0x80, u'\u20AC'},       {"IBM874", 0xA1, u'\u0E01'},
        {"IBM866", 0x80, u'\u0410'},       {"windows-1250", 0x8A, u'\u0160'},
        {"windows-1251", 0x98, u'\uFFFD'}, {"windows-1252", 0x80, u'\u20AC'},
        {"windows-1252", 0x81, u'\uFFFD'}, {"windows-1252", 0x9F, u'\u0178'},
        {"windows-1255", 0xE0, u'\u05D0'}, {"windows-1256", 0x81, u'\u067E'},
        {"windows-1258", 0xCC, u'\u0300'}, {"Apple Roman", 0x80, u'\u00C4'},
        {"roman8", 0x80, u'\uFFFD'},       {"roman8", 0x9F, u'\uFFFD'},
        {"roman8", 0xA1, u'\u00C0'},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Decode(c.codec, std::string(1, char(c.byte))), std::u16string(1, c.character))
            << c.codec << " byte " << int(c.byte);
        // U+FFFD marks an undefined byte and cannot encode back to it, so only defined characters
        // are round-tripped.
        if (c.character != 0xFFFD) {
            EXPECT_EQ(Encode(c.codec, std::u16string(1, c.character)), std::string(1, char(c.byte)))
                << c.codec;
        }
    }
    EXPECT_EQ(Encode("windows-1252", u"\u00E9"), "\xE9");
    // The explicit length 4 keeps the zero byte in the input. Decoding ends there, and "b" is
    // lost.
    EXPECT_EQ(Decode("windows-1252", std::string("a\x80\0b", 4)), u"a\u20AC")
        << "decoding stops at a zero byte";
}

TEST(MEncoding, UTF8DecodesAsTheFrameworkDoes)
{
    struct Case {
        std::string bytes;
        std::u16string text;
    };
    const Case cases[] = {
        {"\xE2\x82\xAC", u"\u20AC"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"},
        {"\xEF\xBB\xBF"
         "A",
         u"A"}, // the byte-order mark is dropped
        {"\xC3"
         "A",
         u"\u0001"}, // a broken sequence loses the interrupting byte
        {"\x80"
         "A",
         u"A"}, // a stray continuation byte is ignored
        {std::string("\xC0\x80"
                     "b",
                     3),
         std::u16string(u"\0b", 2)}, // overlong zero stays in the text
        {std::string("a\0b", 3), u"a"},
        {"\xC3\xA9", u"\u00E9"},
    };
    // The raw bytes are streamed as the failure label.
    for (const Case& c : cases)
        EXPECT_EQ(Decode("utf8", c.bytes), c.text) << c.bytes;
}

TEST(MEncoding, UTF8SequenceLengthsChangeAtTheirBoundaries)
{
    struct Case {
        std::u16string text;
        std::string bytes;
    };
    // Each pair sits on a boundary between sequence lengths: 1 and 2 bytes at 0x7F/0x80, 2 and 3
    // at 0x7FF/0x800, 3 and 4 at 0xFFFF/0x10000.
    const Case cases[] = {
        {u"\u007F", "\x7F"},
        {u"\u0080", "\xC2\x80"},
        {u"\u07FF", "\xDF\xBF"},
        {u"\u0800", "\xE0\xA0\x80"},
        {u"\uFFFF", "\xEF\xBF\xBF"},
        {u"\U00010000", "\xF0\x90\x80\x80"}, // the first surrogate pair
        {u"\U0010FFFF", "\xF4\x8F\xBF\xBF"}, // the last one
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Encode("utf8", c.text), c.bytes) << "U+" << std::hex << unsigned(c.text[0]);
        EXPECT_EQ(Decode("utf8", c.bytes), c.text) << "U+" << std::hex << unsigned(c.text[0]);
    }
}

TEST(MEncoding, UTF8EncodesAsTheFrameworkDoes)
{
    EXPECT_EQ(Encode("utf8", u"\u00E9"), "\xC3\xA9");
    EXPECT_EQ(Encode("utf8", u"\U0001F600A"),
              "\xF0\x9F\x98\x80"
              "A");
    // The literal is split because "\xD83DA" would read the A as a fifth hex digit of the escape.
    EXPECT_EQ(Encode("utf8",
                     u"\xD83D"
                     u"A"),
              "\xEF\xBF\xBD"
              "A")
        << "an unpaired high surrogate is U+FFFD and keeps the next unit";
    // A lone low surrogate also becomes U+FFFD.
    EXPECT_EQ(Encode("utf8", u"\xDE00"), "\xEF\xBF\xBD");
    // The pair gives (0xDBFF - 0xD800) * 0x400 + (0xDEE9 - 0xDC00) + 0x10000 = 0x10FEE9, which is
    // written out as the single byte E9.
    EXPECT_EQ(Encode("utf8", u"\xDBFF\xDEE9"), "\xE9") << "U+10FEE9 is the raw byte E9";
    EXPECT_EQ(Encode("utf8", u"\U0010FE2F"), "\xF4\x8F\xB8\xAF") << "U+10FE2F is no raw byte: never \"/\"";
    EXPECT_EQ(Encode("utf8", u"ab", true), std::string("ab\0", 3));
    // The sample mixes 1-, 2-, 3- and 4-byte sequences, so one round trip covers every length.
    const std::u16string sample = u"A\u00E9\u20AC\U0001F600z";
    EXPECT_EQ(Decode("utf8", Encode("utf8", sample)), sample);
}

TEST(MEncoding, ASCIIAndUTF16Buffers)
{
    // The empty name selects the ASCII codec, which folds é to e when encoding buffers.
    EXPECT_EQ(Encode("", u"\u00E9t\u00E9"), "ete") << "Encode folds accents";
    EXPECT_EQ(Decode("", "a\xE9"), u"a\uFFE9") << "bytes widen with sign";
    // Units are little-endian: A is 41 00, € is AC 20, and the terminator is two zero bytes. A
    // buffer encode adds no header.
    EXPECT_EQ(Encode("utf16", u"A\u20AC", true), std::string("A\0\xAC\x20\0\0", 6));
    // Decoding ends at the zero unit, so the "x" after it is not read.
    EXPECT_EQ(Decode("utf16", std::string("A\0\xAC\x20\0\0x\0", 8)), u"A\u20AC");
    EXPECT_EQ(Decode("utf16", std::string("A\0B", 3)), u"A") << "a half unit at the end is ignored";
}

TEST(MEncoding, WritersEncodeLineByLine)
{
    struct Case {
        const char* codec;
        std::u16string text;
        std::string bytes; // of WriteString(text), then WriteLine("x")
    };
    const Case cases[] = {
        {"", u"\u00E9", "\xE9x\n"}, // ASCII keeps the low 8 bits, no folding
        {"utf8", u"\u00E9\U0001F600", "\xC3\xA9\xF0\x9F\x98\x80x\n"},
        {"utf16", u"A",
         std::string("\xFF\xFE"
                     "A\0x\0\n\0",
                     8)}, // the header comes first
        {"windows-1252", u"\u20AC\u4E00", "\x80x\n"},
        {"KOI8-R", u"\u0430", "\xC1x\n"},
    };
    for (const Case& c : cases) {
        MMemoryStream stream;
        {
            // The writer is destroyed at the end of the block, which flushes it before the stream
            // is read.
            MTextWriter writer(stream, c.codec);
            writer.WriteString(Text(c.text));
            writer.WriteLine("x");
        }
        EXPECT_EQ(StreamBytes(stream), c.bytes) << c.codec;
    }
}

TEST(MEncoding, WriterFlushesOnlyWhenClosed)
{
    MMemoryStream stream;
    MTextWriter writer(stream, "utf8");
    writer.WriteString("abc");
    // Nothing reaches the stream before Close, as the writer keeps the text in its buffer.
    EXPECT_EQ(stream.GetSize(), 0);
    writer.Close();
    EXPECT_EQ(StreamBytes(stream), "abc");
    // A closed writer refuses further text with an exception.
    EXPECT_THROW(writer.WriteString("more"), MException);

    // Longer than the 1024-byte buffer: nothing is lost at the seams.
    MMemoryStream large;
    std::u16string text;
    // 1500 euro signs at 3 bytes each make 4500 bytes, and the line feed makes 4501.
    for (int i = 0; i < 1500; ++i)
        text += u"\u20AC";
    {
        MTextWriter w(large, "utf8");
        w.WriteLine(Text(text));
    }
    ASSERT_EQ(large.GetSize(), 4501);
    // The stream is rewound so the reader starts at byte 0, not at the end left by the writer.
    large.Rewind();
    MTextReader reader(large, "utf8");
    MString line;
    ASSERT_TRUE(reader.ReadLine(line));
    EXPECT_EQ(line.ToUTF16(), text);
}

TEST(MEncoding, ReadersSplitLines)
{
    struct Case {
        const char* codec;
        std::string bytes;
        std::vector<std::u16string> lines;
    };
    const Case cases[] = {
        {"utf8", "abc", {u"abc"}}, // the last line needs no line feed
        {"utf8", "a\r\n", {u"a"}},
        {"utf8", "\n\nx", {u"", u"", u"x"}},
        {"utf8", std::string("a\0b", 3), {u"a", u"b"}}, // a zero byte ends a line too
        {"utf8", "\xEF\xBB\xBFhi\r\n\xC3\xA9", {u"hi", u"\u00E9"}},
        {"utf8",
         "\xC0\x8A"
         "b",
         {u"\xDBFF\xDEC0\xDBFF\xDE8A"
          u"b"}}, // an overlong line feed is two stray bytes, not a line end
        {"utf8", "caf\xE9\nsecond\n", {u"caf\xDBFF\xDEE9", u"second"}}, // Latin-1 keeps its lines
        {"utf8", "\xE2\x82\n\xF0\n", {u"\xDBFF\xDEE2\xDBFF\xDE82", u"\xDBFF\xDEF0"}}, // truncated sequences
        {"", "a\xE9\r\nb", {u"a\uFFE9", u"b"}},
        {"windows-1252", "\x80\r\n\x81", {u"\u20AC", u"\uFFFD"}},
        {"utf16", std::string("\xFF\xFE\x0A\x01x\0\n\0y\0", 10), {u"\u010Ax", u"y"}},
        {"utf16",
         std::string("\xFF\xFE"
                     "a\0\r\0\n\0b",
                     9),
         {u"a"}}, // a half unit at the end is dropped
        {"utf8", "", {}},
    };
    // ReadLines also checks that the final call leaves the line empty.
    for (const Case& c : cases)
        EXPECT_EQ(ReadLines(c.codec, c.bytes), c.lines) << c.codec << " over " << c.bytes;
}

TEST(MEncoding, AFailedFlushIsNotWrittenAgain)
{
    // Takes one byte of each write, then reports the disk full.
    class FullStream : public MMemoryStream {
    public:
        // Each write stores at most one byte and then throws, so exactly what got through before
        // the failure can be checked.
        void Write(const void* bytes, int32_t count) override
        {
            ++writes;
            MMemoryStream::Write(bytes, count > 0 ? 1 : 0);
            throw MException("full", MErrorStream);
        }
        int writes = 0;
    };
    FullStream stream;
    {
        MTextWriter writer(stream, "utf8");
        writer.WriteString("abc");
        // Close passes the stream's exception on to the caller.
        EXPECT_THROW(writer.Close(), MException);
    }
    EXPECT_EQ(stream.writes, 1) << "the destructor does not repeat the failed write";
    // Only the first byte of "abc" reached the stream.
    EXPECT_EQ(StreamBytes(stream), "a");
}

TEST(MEncoding, LongLinesCrossTheReaderBuffer)
{
    std::string bytes;
    for (int i = 0; i < 700; ++i)
        bytes += "\xC3\xA9"; // 1400 bytes: a sequence is split where the 1024-byte buffer refills
    bytes += "\nend";
    const std::vector<std::u16string> lines = ReadLines("utf8", bytes);
    // A line split at a refill boundary would give more than two lines or a different first line.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], std::u16string(700, u'\u00E9'));
    EXPECT_EQ(lines[1], u"end");
}

TEST(MEncoding, OneByteBufferTakesNothingPastTheLine)
{
    // A reader of a header in front of binary data leaves the data in the stream.
    MMemoryStream stream("ab\r\n\nBODY", 9);
    MTextReader reader;
    // The buffer size of 1 makes the reader take one byte at a time, so it never reads beyond what
    // a line needs.
    reader.Open(stream, "utf8", 1);
    MString line;
    ASSERT_TRUE(reader.ReadLine(line));
    EXPECT_EQ(line.ToUTF8(), "ab");
    ASSERT_TRUE(reader.ReadLine(line));
    EXPECT_TRUE(line.IsEmpty());
    // "ab\r\n" is 4 bytes and the empty line's "\n" is 1 more, so position 5 leaves BODY unread.
    EXPECT_EQ(stream.GetPosition(), 5);

    MMemoryStream units("\xFF\xFE"
                        "A\0\n\0B\0",
                        8);
    // The same reader is reopened on a new stream and codec, and consumes the two-byte header
    // first.
    reader.Open(units, "utf16", 1);
    ASSERT_TRUE(reader.ReadLine(line));
    EXPECT_EQ(line.ToUTF8(), "A");
    ASSERT_TRUE(reader.ReadLine(line));
    EXPECT_EQ(line.ToUTF8(), "B");
}

TEST(MEncoding, UTF16HeaderIsRequired)
{
    MMemoryStream noMark("A\0", 2);
    // A UTF-16 reader over data without the FF FE header throws while being constructed.
    EXPECT_THROW(MTextReader(noMark, "utf16"), MException);
    // Only the two bytes needed for the header check are read.
    EXPECT_EQ(noMark.GetPosition(), 2) << "nothing is read past the two bytes";

    MMemoryStream stream("\xFF\xFE"
                         "A\0",
                         4);
    // "UTF-16" is accepted as an alias here as well.
    MTextReader reader(stream, "UTF-16");
    MString line;
    EXPECT_TRUE(reader.ReadLine(line));
    EXPECT_EQ(line.ToUTF8(), "A");

    // Switching codecs keeps the buffered bytes.
    MMemoryStream mixed("\xC3\xA9\n\xC3\xA9\n", 6);
    MTextReader switching(mixed, "utf8");
    ASSERT_TRUE(switching.ReadLine(line));
    EXPECT_EQ(line.ToUTF16(), u"\u00E9");
    // The remaining bytes C3 A9 are now read as windows-1252, giving the two characters U+00C3 and
    // U+00A9.
    switching.SetCodec("windows-1252");
    ASSERT_TRUE(switching.ReadLine(line));
    EXPECT_EQ(line.ToUTF16(), u"\u00C3\u00A9");
}

namespace {

// A codec with only the three required operations, so reading and writing
// lines use the defaults: Latin-1 bytes, one character each.
class Latin1Codec final : public MEncoding::Codec {
public:
    MString GetName() const override { return "latin-1 test"; }
    MString Decode(const MCHARBuffer& bytes) const override
    {
        std::u16string units;
        // Decoding stops at a zero byte, like the framework's own codecs.
        for (int32_t i = 0; i < bytes.GetSize() && bytes.GetData()[i]; ++i)
            units.push_back(bytes.GetData()[i]);
        return Text(units);
    }
    MCHARBuffer Encode(const MString& text, bool) const override
    {
        std::string bytes;
        for (char16_t u : text.ToUTF16())
            bytes.push_back(char(u));
        return Buffer(bytes);
    }
};

} // namespace

TEST(MEncoding, DefaultLineOperationsDecodeWholeLines)
{
    const Latin1Codec codec;
    MMemoryStream stream;
    {
        MStreamByteWriter writer;
        writer.Attach(&stream);
        // This byte sits in the writer's buffer before the codec adds anything.
        writer.WriteByte('>');
        // The text ends in "\r", and the default WriteLine appends only "\n", giving "\r\n".
        codec.WriteLine(writer, Text(u"caf\u00E9\r"));
        codec.WriteString(writer, "x");
        writer.Release();
    }
    EXPECT_EQ(StreamBytes(stream), ">caf\xE9\r\nx") << "buffered bytes go first, then the encoded text";

    stream.Rewind();
    MStreamByteReader reader;
    // With a 4-byte buffer, the first line of 7 bytes (">caf", E9, "\r\n") spans two refills.
    reader.Attach(&stream, 4);
    MString line;
    EXPECT_TRUE(codec.ReadLine(reader, line));
    // The "\r" before the line feed is not part of the line read back.
    EXPECT_EQ(line.ToUTF16(), u">caf\u00E9");
    EXPECT_TRUE(codec.ReadLine(reader, line));
    EXPECT_EQ(line.ToUTF8(), "x");
    EXPECT_FALSE(codec.ReadLine(reader, line));
    EXPECT_TRUE(line.IsEmpty());
    // The reader is at the end, so reading another byte throws.
    EXPECT_THROW(reader.ReadByte(), MException);

    MStreamByteWriter detached;
    // A writer with no attached stream throws on its first byte.
    EXPECT_THROW(detached.WriteByte('x'), MException);
}
