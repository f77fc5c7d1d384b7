/*
 * Turns text into bytes and back through codecs picked by name: ASCII, UTF-8, UTF-16 and one table
 * codec for each single-byte code page. GetCodec resolves a name, building the table codecs and
 * their alias buckets on first use, and returns a codec object that lives for the program. Each
 * codec offers whole-buffer Decode and Encode plus stream methods. ReadLine scans one line with
 * MScanLine through the byte reader, and WriteLine appends a new line, then hands the text to the
 * codec's own WriteString. UTF-16 also writes and demands the byte-order mark FF FE.
 */
#include "foundation/text/MEncoding.h"

#include "foundation/core/MException.h"
#include "foundation/streams/MLineScanner.h"
#include "foundation/streams/MStream.h"
#include "foundation/streams/MStreamBytes.h"
#include "foundation/text/MStringFormatter.h"
#include "foundation/text/MTranslation.h"
#include "foundation/text/MUTF8.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace MEncoding {

// A published single-byte character set.
struct CodePage {
    const char* aliases[8]; // up to 7 names, the codec's name first, ended by a null pointer
    char16_t characters[128]; // bytes 0x80..0xFF; U+FFFD where the set defines nothing
};

} // namespace MEncoding

namespace {

using namespace MEncoding;

const CodePage codePages[] = {
#include "foundation/text/MCodePageTables.inc"
};
// CodecTable builds one codec per entry, so this count must match the included table whenever a
// page is added or removed.
static_assert(std::size(codePages) == 28);

// The units of one line as MScanLine gives them, read through the byte reader.
template <typename Unit>
struct LineUnits {
    explicit LineUnits(MStreamByteReader& source) : reader(source) {}

    MStreamByteReader& reader;
    std::basic_string<Unit> kept;

    // Reads one unit: a byte for 8-bit units, a 16-bit value for char16_t. The result is the
    // reader's try result.
    bool Next(Unit& unit)
    {
        if constexpr (sizeof(Unit) == 1)
            return reader.TryReadByte(unit);
        else
            return reader.TryReadU16(reinterpret_cast<uint16_t&>(unit));
    }
    // There is always room, so a line is kept whole however long it is.
    bool HasRoom() const { return true; }
    void Keep(Unit unit) { kept.push_back(unit); }
    // True when the line ended before the data did; the units read so far stay in kept either way.
    bool Scan() { return MScanLine<Unit>(*this) != MStreamLineEndOfData; }
};

// Characters as a literal string reads them: its bytes widened with sign.
std::u16string UnitsOf(const MString& text)
{
    // Stored text is read straight through GetData as GetLength UTF-16 units; only a literal goes
    // through ToUTF16.
    if (!text.IsLiteral())
        return std::u16string(static_cast<const char16_t*>(text.GetData()), size_t(text.GetLength()));
    return text.ToUTF16();
}

MCHARBuffer BufferOf(const std::string& bytes, bool terminator)
{
    MCHARBuffer buffer;
    // For example, "ab" with a terminator gives a size of 3 and the bytes 61 62 00.
    buffer.SetSize(int32_t(bytes.size()) + (terminator ? 1 : 0));
    MCopyMemory(buffer.GetData(), bytes.data(), int32_t(bytes.size()));
    if (terminator)
        buffer.GetItems()[bytes.size()] = 0;
    return buffer;
}

// Counts bytes up to the first zero or the end of the buffer: {41, 00, 42} gives 1, and a buffer
// without a zero gives its full size.
int32_t LengthToZero(const MCHARBuffer& bytes)
{
    const char* data = bytes.GetItems();
    int32_t n = 0;
    while (n < bytes.GetSize() && data[n])
        ++n;
    return n;
}

ASCIICodec asciiCodec;
UTF8Codec utf8Codec;
UTF16Codec utf16Codec;

// The table codecs and the name lookup, built once on first use.
class CodecTable {
public:
    CodecTable()
    {
        codecs_.reserve(std::size(codePages));
        for (const CodePage& page : codePages) {
            codecs_.push_back(std::make_unique<TableCodec>(page));
            for (const char* const* alias = page.aliases; *alias; ++alias) {
                const MString name = MString::FromLiteral(*alias);
                // Every alias of a page points to the same codec. The bucket is the low five bits
                // of the case-insensitive hash, so a hash of 0x47 lands in bucket 7.
                buckets_[name.GetHashNoCase() & 31].emplace_back(name, codecs_.back().get());
            }
        }
    }

    const Codec* Find(const MString& name) const
    {
        // Only the bucket of the name's hash is searched, and there an alias must compare equal
        // with ==. A name matching nothing gives null.
        for (const auto& [alias, codec] : buckets_[name.GetHashNoCase() & 31])
            if (alias == name)
                return codec;
        return nullptr;
    }

private:
    std::vector<std::unique_ptr<TableCodec>> codecs_;
    std::vector<std::pair<MString, const Codec*>> buckets_[32];
};

} // namespace

namespace MEncoding {

const Codec& GetCodec(const MString& name)
{
    // An empty name means ASCII. The two UTF names are checked before the table, so they never
    // reach the lookup.
    if (name.IsEmpty())
        return asciiCodec;
    if (name == "utf8" || name == "utf-8")
        return utf8Codec;
    if (name == "utf16" || name == "utf-16")
        return utf16Codec;
    static const CodecTable table; // filled once, safely also under concurrent first use
    if (const Codec* codec = table.Find(name))
        return *codec;
    // Any other unknown name throws, and the name is in the message.
    throw MException(MStringFormatter("No codec found for encoding {0}.").Arg(name).ToString(),
                     MErrorGeneral);
}

// --- Codec defaults ---------------------------------------------------------

void Codec::ReadHeader(MStream&) const {}

void Codec::WriteHeader(MStream&) const {}

bool Codec::ReadLine(MStreamByteReader& reader, MString& line) const
{
    // The line's bytes are read whatever the codec and passed to this codec's Decode without a
    // terminator, so Decode decides where the text stops. The result is false only when the scan
    // reached the end of data, yet line is still set from what was read.
    LineUnits<uint8_t> bytes(reader);
    const bool found = bytes.Scan();
    line = Decode(BufferOf(std::string(bytes.kept.begin(), bytes.kept.end()), false));
    return found;
}

void Codec::WriteString(MStreamByteWriter& writer, const MString& text) const
{
    // The writer is flushed so its buffered bytes come first; then the whole encoded text goes to
    // the stream in one Write.
    MStream* stream = writer.FlushAndGetStream();
    const MCHARBuffer bytes = Encode(text, false);
    stream->Write(bytes.GetData(), bytes.GetSize());
}

void Codec::WriteLine(MStreamByteWriter& writer, const MString& text) const
{
    // The new line is appended to a copy and written through the virtual WriteString, so it is
    // encoded like the rest of the text.
    MString copy = text;
    copy.AppendNewLine();
    WriteString(writer, copy);
}

// --- ASCII ------------------------------------------------------------------

MString ASCIICodec::Decode(const MCHARBuffer& bytes) const
{
    MString text;
    // Bytes after the first zero are ignored.
    text.AppendBytes(bytes.GetItems(), LengthToZero(bytes));
    return text;
}

MCHARBuffer ASCIICodec::Encode(const MString& text, bool terminator) const
{
    return text.ToCHARBuffer(terminator);
}

void ASCIICodec::WriteString(MStreamByteWriter& writer, const MString& text) const
{
    // Writes one byte per unit, its low eight bits: U+00E9 writes E9 and U+0141 writes 41.
    for (int32_t i = 0; i < text.GetLength(); ++i)
        writer.WriteByte(uint8_t(text.GetChar(i).Code()));
}

// --- UTF-8 ------------------------------------------------------------------

MString UTF8Codec::Decode(const MCHARBuffer& bytes) const
{
    // The whole buffer is decoded, with no cut at a zero byte as in the ASCII and table decoders.
    const std::u16string units = MDecodeUTF8(bytes.GetData(), size_t(bytes.GetSize()));
    return MString::FromUnits(units.data(), int32_t(units.size()));
}

MCHARBuffer UTF8Codec::Encode(const MString& text, bool terminator) const
{
    const std::u16string units = UnitsOf(text);
    return BufferOf(MEncodeUTF8(units.data(), units.size()), terminator);
}

bool UTF8Codec::ReadLine(MStreamByteReader& reader, MString& line) const
{
    // The line ends at a byte, never inside a sequence: a broken sequence
    // before the line feed keeps its bytes (lossless, as ReadAllText) and the
    // line feed still ends the line. A byte-order mark is dropped.
    LineUnits<uint8_t> bytes(reader);
    // Reads bytes, not characters, so the line feed byte ends the line even after a broken
    // sequence.
    const bool found = bytes.Scan();
    line = MString::FromUTF8(
        std::string_view(reinterpret_cast<const char*>(bytes.kept.data()), bytes.kept.size()));
    // Every U+FEFF in the line is removed, not only a leading one.
    line.Replace(MChar(u'\uFEFF'), MString());
    return found;
}

void UTF8Codec::WriteString(MStreamByteWriter& writer, const MString& text) const
{
    const std::u16string units = UnitsOf(text);
    // Gives the same bytes as Encode without a terminator, written one at a time through the
    // writer's buffer.
    for (const char b : MEncodeUTF8(units.data(), units.size()))
        writer.WriteByte(uint8_t(b));
}

// --- UTF-16 -----------------------------------------------------------------

MString UTF16Codec::Decode(const MCHARBuffer& bytes) const
{
    const uint8_t* data = bytes.GetData();
    std::u16string units;
    // Reads pairs of bytes, low byte first: 41 00 gives U+0041. A zero unit ends the text, and an
    // odd last byte is ignored.
    for (int32_t i = 0; i + 1 < bytes.GetSize(); i += 2) {
        const char16_t u = char16_t(data[i] | (data[i + 1] << 8));
        if (u == 0)
            break;
        units.push_back(u);
    }
    return MString::FromUnits(units.data(), int32_t(units.size()));
}

MCHARBuffer UTF16Codec::Encode(const MString& text, bool terminator) const
{
    // A terminator adds one unit, so "ab" gives 61 00 62 00 00 00.
    const int32_t count = text.GetLength() + (terminator ? 1 : 0);
    MCHARBuffer buffer;
    buffer.SetSize(2 * count);
    uint8_t* data = buffer.GetData();
    for (int32_t i = 0; i < count; ++i) {
        const char16_t u = text.GetChar(i).Code(); // the character at the length is 0
        data[2 * i] = uint8_t(u);
        data[2 * i + 1] = uint8_t(u >> 8);
    }
    return buffer;
}

void UTF16Codec::ReadHeader(MStream& stream) const
{
    // Two bytes are consumed whether or not they match.
    const uint8_t first = stream.ReadU8();
    const uint8_t second = stream.ReadU8();
    // Only FF FE is accepted, little-endian like Decode and Encode; anything else throws.
    if (first != 0xFF || second != 0xFE)
        throw MException(TranslateText("The text does not start with the UTF-16 byte-order mark."),
                         MErrorGeneral);
}

void UTF16Codec::WriteHeader(MStream& stream) const
{
    stream.WriteU8(0xFF);
    stream.WriteU8(0xFE);
}

bool UTF16Codec::ReadLine(MStreamByteReader& reader, MString& line) const
{
    // Units are scanned as 16-bit values, so a line ends at a whole unit; no byte-order mark is
    // removed here.
    LineUnits<char16_t> units(reader);
    const bool found = units.Scan();
    line = MString::FromUnits(units.kept.data(), int32_t(units.kept.size()));
    return found;
}

void UTF16Codec::WriteString(MStreamByteWriter& writer, const MString& text) const
{
    for (int32_t i = 0; i < text.GetLength(); ++i)
        writer.WriteU16(text.GetChar(i).Code());
}

// --- Table codecs -----------------------------------------------------------

TableCodec::TableCodec(const CodePage& page) : page_(page)
{
    // reverse_ maps characters back to bytes: entry i pairs the character of byte 0x80 + i with
    // that byte.
    for (int i = 0; i < 128; ++i)
        reverse_[i] = {page.characters[i], uint8_t(0x80 + i)};
    // The stable sort keeps equal characters in byte order, so when several bytes decode to the
    // same character, as U+FFFD does for undefined bytes, EncodeChar's lower_bound returns the
    // lowest of them.
    std::stable_sort(std::begin(reverse_), std::end(reverse_),
                     [](const ReverseEntry& a, const ReverseEntry& b) { return a.character < b.character; });
}

// The first alias is the codec's name.
MString TableCodec::GetName() const { return MString::FromLiteral(page_.aliases[0]); }

namespace {

char16_t DecodeByte(const CodePage& page, uint8_t b)
{
    // Bytes below 0x80 decode to the same code; only 0x80..0xFF go through the table, so byte 0x85
    // reads characters[5].
    return b < 0x80 ? char16_t(b) : page.characters[b - 0x80];
}

} // namespace

MString TableCodec::Decode(const MCHARBuffer& bytes) const
{
    // Decoding stops at the first zero byte.
    const int32_t n = LengthToZero(bytes);
    std::u16string units(size_t(n), u'\0');
    for (int32_t i = 0; i < n; ++i)
        units[size_t(i)] = DecodeByte(page_, bytes.GetData()[i]);
    return MString::FromUnits(units.data(), n);
}

bool TableCodec::EncodeChar(char16_t c, uint8_t& b) const
{
    // Mirrors DecodeByte: codes below 0x80 are their own byte.
    if (c < 0x80) {
        b = uint8_t(c);
        return true;
    }
    const auto* end = std::end(reverse_);
    // Binary search in the sorted reverse table. A character that no byte decodes to gives false.
    const auto* found
        = std::lower_bound(std::begin(reverse_), end, c,
                           [](const ReverseEntry& entry, char16_t value) { return entry.character < value; });
    if (found == end || found->character != c)
        return false;
    b = found->byte;
    return true;
}

MCHARBuffer TableCodec::Encode(const MString& text, bool terminator) const
{
    std::string bytes;
    bytes.reserve(size_t(text.GetLength()));
    uint8_t b;
    // Characters without a byte are left out, so the output can be shorter than the text.
    for (int32_t i = 0; i < text.GetLength(); ++i)
        if (EncodeChar(text.GetChar(i).Code(), b))
            bytes.push_back(char(b));
    return BufferOf(bytes, terminator);
}

void TableCodec::WriteString(MStreamByteWriter& writer, const MString& text) const
{
    uint8_t b;
    // Follows the same rule as Encode: characters without a byte are skipped, and the rest are
    // written byte by byte through the writer.
    for (int32_t i = 0; i < text.GetLength(); ++i)
        if (EncodeChar(text.GetChar(i).Code(), b))
            writer.WriteByte(b);
}

} // namespace MEncoding
