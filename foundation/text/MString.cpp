/*
 * Implements MString, which holds either a borrowed 8-bit literal (LiteralFlag set, data_ pointing
 * at NUL-terminated bytes) or a heap block of UTF-16 units. That block is preceded by a header
 * with its byte size and an atomic reference count. Copies share the block. Every edit goes
 * through Reserve or MakeWritable before writing via GetBuffer. Reserve widens a literal into a
 * block, copies a shared block, or grows a block it alone owns. Comparison, hashing and search
 * fold ASCII case, and comparisons also fold accents through a sorted table. The conversions
 * attach the literal or block directly when its format already matches the requested buffer.
 * MStringAppender batches single characters before appending them.
 */
#include "foundation/text/MString.h"

#include "foundation/containers/MStringList.h"
#include "foundation/core/MException.h"
#include "foundation/core/MMemory.h"
#include "foundation/text/MCharFilter.h"
#include "foundation/text/MTranslation.h"
#include "foundation/text/MUTF8.h"
#include "platform/StaticMemory.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace {

struct AccentPair {
    char16_t accented;
    char16_t base;
};

// MStripAccent bisects this table by accented code, so its entries must stay sorted ascending by
// that field.
constexpr AccentPair accentTable[] = {
#include "foundation/text/MStripAccentTable.inc"
};

// The comparison key of a character: accent folded, then ASCII case lowered.
char16_t FoldedNoCase(MChar c) { return MStripAccent(c).ToLowerAscii().Code(); }
char16_t FoldedKeepCase(MChar c) { return MStripAccent(c).Code(); }

// Space and every control code below it count as blank for trimming and RemoveWhiteSpace.
bool IsBelowBlank(char16_t c) { return c < 0x21; }

} // namespace

MChar MStripAccent(MChar c)
{
    // Codes below 0xC0 are returned as they are, without searching the table.
    if (c.Code() < 0xC0)
        return c;
    const auto* end = std::end(accentTable);
    const auto* it = std::lower_bound(std::begin(accentTable), end, c.Code(),
                                      [](const AccentPair& p, char16_t code) { return p.accented < code; });
    return it != end && it->accented == c.Code() ? MChar(it->base) : c;
}

// --- Blocks ---------------------------------------------------------------

MString::BlockHeader* MString::Header() const
{
    // The header sits immediately before the first unit; this is only meaningful for a non-literal
    // string.
    return reinterpret_cast<BlockHeader*>(const_cast<char16_t*>(Units())) - 1;
}

// Two bytes per unit plus the header, rounded up to a power of two. With an 8-byte header, 10
// units need 28 bytes and get a 32-byte block.
int32_t MString::BlockSize(int32_t n) { return MRoundUpToPowerOfTwo(2 * n + int32_t(sizeof(BlockHeader))); }

int32_t MString::GetBlockSize() const { return IsLiteral() ? 0 : int32_t(Header()->allocatedSize); }

uint32_t MString::GetReferenceCount() const
{
    // An atomic read, since other owners of the block may change the count concurrently. Literals
    // report 0.
    return IsLiteral() ? 0 : std::atomic_ref<uint32_t>(Header()->referenceCount).load();
}

namespace {

// The largest block is 1 GiB, so that its size stays a positive 32-bit value;
// a longer text is treated like a failed allocation.
constexpr int32_t MaxUnits = (1 << 29) - 4;

// Units a writer reserves to add the given number of characters and the terminator.
int32_t UnitsToAppend(int32_t length, int32_t added)
{
    // The sum is taken in 64 bits so that a huge length plus added cannot wrap before the limit
    // check. The extra unit is the terminator.
    const int64_t units = int64_t(length) + added + 1;
    if (units > MaxUnits)
        MAbortOutOfMemory();
    return int32_t(units);
}

char16_t* NewBlock(int32_t units)
{
    const int32_t size = MString::BlockSize(units);
    auto* header = static_cast<uint32_t*>(std::malloc(size_t(size)));
    if (!header)
        MAbortOutOfMemory();
    // These two words must match the BlockHeader layout: the size first, then a count of 1 for the
    // single new owner.
    header[0] = uint32_t(size);
    header[1] = 1;
    return reinterpret_cast<char16_t*>(header + 2);
}

} // namespace

void MString::ReleaseBlock()
{
    // Literal memory is borrowed and never freed. A block is freed only by the owner that drops
    // its count to zero.
    if (!IsLiteral() && MAtomicDecrement(&Header()->referenceCount) == 0)
        std::free(Header());
}

void MString::Reserve(int32_t n)
{
    n = std::max(n, 1); // room for the terminator at least
    if (n > MaxUnits)
        MAbortOutOfMemory();
    // A literal is widened byte by byte with sign into a new block. If n is below the current
    // length, the text is cut to n - 1 units.
    if (IsLiteral()) {
        const int32_t keep = std::min(length_, n - 1);
        char16_t* units = NewBlock(n);
        const char* bytes = static_cast<const char*>(data_);
        for (int32_t i = 0; i < keep; ++i)
            units[i] = MChar::FromSignedByte(bytes[i]).Code();
        units[keep] = 0;
        data_ = units;
        length_ = keep;
        flags_ &= ~LiteralFlag;
    } else if (GetReferenceCount() >= 2) {
        const int32_t keep = std::min(length_, n - 1);
        char16_t* units = NewBlock(n);
        std::memcpy(units, Units(), size_t(keep) * 2);
        units[keep] = 0;
        ReleaseBlock();
        data_ = units;
        length_ = keep;
    } else if (int32_t(Header()->allocatedSize) < BlockSize(n)) {
        const int32_t size = BlockSize(n);
        auto* header = static_cast<BlockHeader*>(std::realloc(Header(), size_t(size)));
        if (!header)
            MAbortOutOfMemory();
        header->allocatedSize = uint32_t(size);
        data_ = header + 1;
    }
}

// --- Construction ---------------------------------------------------------

int32_t MString::Length8(const char* text) { return text ? int32_t(std::strlen(text)) : 0; }

void MString::Borrow(const char* literal)
{
    // A null pointer becomes the empty literal, so data_ is never null.
    data_ = literal ? literal : "";
    length_ = Length8(literal);
    flags_ = LiteralFlag;
}

void MString::CopyBytes(const char* text)
{
    if (text && *text)
        AppendBytes(text, Length8(text));
}

namespace {

// Bytes before the first NUL, reading at most capacity bytes.
std::size_t BoundedLength(const char* text, std::size_t capacity)
{
    // memchr is bounded by capacity, so an array without a NUL is not read past its end.
    const void* end = std::memchr(text, 0, capacity);
    return end ? std::size_t(static_cast<const char*>(end) - text) : capacity;
}

} // namespace

void MString::CopyBounded(const char* text, std::size_t capacity)
{
    AppendBytes(text, int32_t(BoundedLength(text, capacity)));
}

void MString::BorrowOrCopy(const char* text, std::size_t capacity)
{
    // Only memory that is never written and never freed may be borrowed; an
    // array without its terminator is copied, as a literal must end in NUL.
    const std::size_t n = BoundedLength(text, capacity);
    // The n + 1 bytes include the terminator, so a borrowed range always ends in NUL.
    if (n < capacity && platform::IsStaticReadOnlyMemory(text, n + 1)) {
        data_ = text;
        length_ = int32_t(n);
        flags_ = LiteralFlag;
    } else {
        AppendBytes(text, int32_t(n));
    }
}

MString::MString(const char16_t* text)
{
    if (text)
        AppendUnits(text, int32_t(std::char_traits<char16_t>::length(text)));
}

MString::MString(const MChar* text) : MString(reinterpret_cast<const char16_t*>(text)) {}

MString::MString(MChar c) { AppendChar(c); }

MString::MString(int value) : MString(FromInt64(value)) {}
MString::MString(int64_t value) : MString(FromInt64(value)) {}
MString::MString(uint64_t value) : MString(FromUInt64(value)) {}
MString::MString(double value) : MString(FromDouble(value, 6)) {}

MString::MString(const MString& other) : data_(other.data_), length_(other.length_), flags_(other.flags_)
{
    // Copies share the block and raise its count; literals share the pointer without any count.
    if (!IsLiteral())
        MAtomicIncrement(&Header()->referenceCount);
}

MString::MString(MString&& other) noexcept : data_(other.data_), length_(other.length_), flags_(other.flags_)
{
    // The source is left as the empty literal, so its destructor releases nothing.
    other.data_ = "";
    other.length_ = 0;
    other.flags_ = LiteralFlag;
}

MString& MString::operator=(const MString& other)
{
    // Equal fields mean the same storage, so the assignment is skipped. Copying before the move
    // adds our reference to other's block before the old block is released.
    if (data_ != other.data_ || length_ != other.length_ || flags_ != other.flags_) {
        MString copy(other);
        *this = std::move(copy);
    }
    return *this;
}

MString& MString::operator=(MString&& other) noexcept
{
    // Guards self-move, where ReleaseBlock would free the block that is about to be kept.
    if (this != &other) {
        ReleaseBlock();
        data_ = other.data_;
        length_ = other.length_;
        flags_ = other.flags_;
        other.data_ = "";
        other.length_ = 0;
        other.flags_ = LiteralFlag;
    }
    return *this;
}

MString::~MString() { ReleaseBlock(); }

MString MString::FromLiteral(const char* literal)
{
    MString s;
    s.Borrow(literal);
    return s;
}

MString MString::FromUnits(const char16_t* units, int32_t count)
{
    MString s;
    s.AppendUnits(units, count);
    return s;
}

MString MString::FromUTF8(std::string_view utf8)
{
    const std::u16string units
        = MDecodeUTF8Lossless(reinterpret_cast<const uint8_t*>(utf8.data()), utf8.size());
    return FromUnits(units.data(), int32_t(units.size()));
}

MString MString::FromUTF16Buffer(const MBuffer& buffer)
{
    const auto* units = reinterpret_cast<const char16_t*>(buffer.GetData());
    const int32_t limit = buffer.GetSize() / 2;
    int32_t n = 0;
    while (n < limit && units[n])
        ++n;
    return FromUnits(units, n);
}

MString MString::FromCHARBuffer(const MBuffer& buffer)
{
    const auto* bytes = reinterpret_cast<const char*>(buffer.GetData());
    const int32_t limit = buffer.GetSize();
    int32_t n = 0;
    while (n < limit && bytes[n])
        ++n;
    MString s;
    s.AppendBytes(bytes, n);
    return s;
}

MString MString::Format(const char* format, ...)
{
    // Formatted output longer than 8191 bytes is cut off.
    char text[8192];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    text[sizeof text - 1] = 0;
    return MString(static_cast<const char*>(text));
}

// --- Access and assignment ------------------------------------------------

void MString::SetChar(int32_t index, MChar c)
{
    // Out-of-range indices are ignored without error.
    if (index < 0 || index >= length_)
        return;
    MakeWritable();
    GetBuffer()[index] = c.Code();
}

bool MString::SplitsPair(int32_t position) const
{
    // True when position falls between the two halves of a surrogate pair. For "a" followed by
    // D83D DE00, position 2 splits the pair.
    return position > 0 && position < length_ && GetChar(position - 1).IsHighSurrogate()
        && GetChar(position).IsLowSurrogate();
}

void MString::AssignLiteral(const char* literal)
{
    ReleaseBlock();
    Borrow(literal);
}

void MString::AssignCopy(const char* text)
{
    MString copy(text);
    *this = std::move(copy);
}

void MString::Clear()
{
    ReleaseBlock();
    Borrow(nullptr);
}

// --- Comparison -----------------------------------------------------------

namespace {

// Compares n characters of a from its start with b from offset. It stops at the first difference
// or at a terminator both share. A shorter string compares lower, because its terminator is below
// any character: "ab" against "abc" returns 0 - 'c'.
int CompareFolded(const MString& a, const MString& b, int32_t offset, int32_t n, char16_t (*fold)(MChar))
{
    for (int32_t k = 0; k < n; ++k) {
        const char16_t x = fold(a.GetChar(k));
        const char16_t y = fold(b.GetChar(offset + k));
        if (x != y)
            return int(x) - int(y);
        if (x == 0)
            return 0;
    }
    return 0;
}

} // namespace

int MString::CompareAt(const MString& other, int32_t offset, int32_t n) const
{
    // The offset is clamped so that reading b starts inside it or at its terminator.
    offset = std::clamp(offset, 0, other.length_);
    return CompareFolded(*this, other, offset, n, FoldedNoCase);
}

int MString::ComparePrefix(const MString& other) const
{
    return Compare(other, std::min(length_, other.length_));
}

int MString::CompareKeepCase(const MString& other) const
{
    return CompareFolded(*this, other, 0, INT32_MAX, FoldedKeepCase);
}

uint32_t MString::GetHashNoCase() const
{
    // Each key is the ASCII-lowered code cut to 8 bits and sign-extended, so codes with bit 7 set
    // fill the high bits. Below 16 characters, every key is shifted by its index and XORed in.
    // From 16 on, m = min(8, length / 4) with step 4, so a 20-character string uses indices 0 and
    // 4 only.
    auto key
        = [this](int32_t i) { return uint32_t(int32_t(int8_t(uint8_t(GetChar(i).ToLowerAscii().Code())))); };
    uint32_t h = 0;
    if (length_ < 16) {
        for (int32_t i = 0; i < length_; ++i)
            h ^= key(i) << i;
    } else {
        const int32_t m = std::min(8, length_ / 4);
        for (int32_t i = 0; i < m; i += 4)
            h ^= key(i) << i;
    }
    return h;
}

// --- Search ---------------------------------------------------------------

int32_t MString::Find(MChar c, int32_t start) const
{
    // A negative start searches from 0.
    for (int32_t i = std::max(start, 0); i < length_; ++i)
        if (GetChar(i) == c)
            return i;
    return -1;
}

int32_t MString::FindReverse(MChar c, int32_t start) const
{
    // A start past the end begins at the last character.
    for (int32_t i = std::min(start, length_ - 1); i >= 0; --i)
        if (GetChar(i) == c)
            return i;
    return -1;
}

int32_t MString::FindNoCase(const MString& substring, int32_t start) const
{
    // Only ASCII case is folded here, not accents. Searching "Hello" for "LO" returns 3. An empty
    // needle or a start past the end gives -1.
    const MString needle = substring.ToLower();
    const int32_t n = needle.GetLength();
    if (start > length_ || n == 0)
        return -1;
    // The last candidate is length - n, so the whole needle fits.
    for (int32_t i = std::max(start, 0); i < length_ - n + 1; ++i) {
        int32_t j = 0;
        while (j < n && GetChar(i + j).ToLowerAscii() == needle.GetChar(j))
            ++j;
        if (j == n)
            return i;
    }
    return -1;
}

// --- Sub-strings ----------------------------------------------------------

MString MString::Mid(int32_t start, int32_t count) const
{
    // A count past the end is trimmed. The whole string returns a shared copy, and a literal's
    // part is widened, since a borrowed slice would not end in NUL.
    if (start < 0)
        return MString();
    const int32_t n = std::max(0, std::min(count, length_ - start));
    if (n == 0)
        return MString();
    if (start == 0 && n == length_)
        return *this;
    MString s;
    if (IsLiteral())
        s.AppendBytes(static_cast<const char*>(data_) + start, n);
    else
        s.AppendUnits(Units() + start, n);
    return s;
}

MString MString::ToLower() const
{
    // s starts out sharing this block. SetChar runs only when a character changes, so an
    // already-lower string is returned without a copy.
    MString s(*this);
    for (int32_t i = 0; i < length_; ++i) {
        const MChar c = GetChar(i);
        if (c.ToLowerAscii() != c)
            s.SetChar(i, c.ToLowerAscii());
    }
    return s;
}

MString MString::operator+(const MString& other) const
{
    MString s(*this);
    s.Append(other);
    return s;
}

MString operator+(const char* literal, const MString& s)
{
    // Copied, not borrowed: the pointer may be runtime text that dies before the result.
    MString result(literal);
    result.Append(s);
    return result;
}

// --- Edits ----------------------------------------------------------------

void MString::Append(const MString& other)
{
    // Self-append goes through a copy, because Reserve may move or widen the storage that other
    // points into.
    if (&other == this) {
        const MString copy(other);
        Append(copy);
    } else if (other.IsLiteral()) {
        AppendBytes(static_cast<const char*>(other.data_), other.length_);
    } else {
        AppendUnits(other.Units(), other.length_);
    }
}

void MString::AppendBytes(const char* bytes, int32_t n)
{
    if (n <= 0)
        return;
    // Reserving length + n + 1 leaves room for the terminator written after the loop.
    Reserve(UnitsToAppend(length_, n));
    char16_t* units = GetBuffer() + length_;
    for (int32_t i = 0; i < n; ++i)
        units[i] = MChar::FromSignedByte(bytes[i]).Code();
    units[n] = 0;
    length_ += n;
}

void MString::AppendUnits(const char16_t* units, int32_t n)
{
    if (n <= 0)
        return;
    if (!IsLiteral() && units >= Units() && units < Units() + length_) {
        // The units live in this string's own block, which the append may move.
        const std::u16string copy(units, size_t(n));
        AppendUnits(copy.data(), n);
        return;
    }
    Reserve(UnitsToAppend(length_, n));
    std::memcpy(GetBuffer() + length_, units, size_t(n) * 2);
    length_ += n;
    GetBuffer()[length_] = 0;
}

void MString::AppendRepeated(MChar c, int32_t n)
{
    if (n <= 0)
        return;
    Reserve(UnitsToAppend(length_, n));
    std::fill_n(GetBuffer() + length_, n, c.Code());
    length_ += n;
    GetBuffer()[length_] = 0;
}

void MString::Insert(int32_t position, const MString& other)
{
    if (&other == this) {
        const MString copy(other);
        Insert(position, copy);
        return;
    }
    const int32_t n = other.length_;
    if (n == 0)
        return;
    // The position is clamped: a negative one inserts at the front, and one past the end appends.
    const int32_t p = std::clamp(position, 0, length_);
    Reserve(UnitsToAppend(length_, n));
    char16_t* units = GetBuffer();
    // Shifts the tail right by n, terminator included. Inserting "XY" into "abc" at 1 moves "bc\0"
    // to indices 3..5 and gives "aXYbc".
    std::memmove(units + p + n, units + p, size_t(length_ - p + 1) * 2);
    for (int32_t i = 0; i < n; ++i)
        units[p + i] = other.GetChar(i).Code();
    length_ += n;
}

void MString::InsertChar(int32_t position, MChar c)
{
    const char16_t unit = c.Code();
    Insert(position, FromUnits(&unit, 1));
}

void MString::Delete(int32_t position, int32_t count)
{
    if (position < 0 || count <= 0)
        return;
    // The count is clipped to what remains; a position at or past the end deletes nothing.
    const int32_t n = std::min(count, length_ - position);
    if (n <= 0)
        return;
    MakeWritable();
    char16_t* units = GetBuffer();
    // Moves the tail left over the gap, terminator included.
    std::memmove(units + position, units + position + n, size_t(length_ - position - n + 1) * 2);
    length_ -= n;
}

void MString::ReplaceAt(int32_t position, int32_t count, const MString& other)
{
    // Insert clamps its position, so replacing at or past the end appends.
    Delete(position, count);
    Insert(position, other);
}

int MString::Replace(const MString& substring, const MString& replacement)
{
    int count = 0;
    for (int32_t k = 0;;) {
        // Matches ignore ASCII case. The search resumes after the inserted text, so it is never
        // matched again in this call. Replacing "a" with "ab" in "aXa" gives "abXab" and returns
        // 2. An empty substring returns 0.
        const int32_t i = FindNoCase(substring, k);
        if (i < 0)
            return count;
        ReplaceAt(i, substring.GetLength(), replacement);
        k = i + replacement.GetLength();
        ++count;
    }
}

int MString::Replace(MChar c, const MString& replacement)
{
    int count = 0;
    for (int32_t k = 0;;) {
        const int32_t i = Find(c, k);
        if (i < 0)
            return count;
        ReplaceAt(i, 1, replacement);
        k = i + replacement.GetLength();
        ++count;
    }
}

void MString::BlankWhiteSpace()
{
    // Tabs, line feeds and other controls become spaces; the length is unchanged.
    for (int32_t i = 0; i < length_; ++i)
        if (GetChar(i).Code() < 0x21 && GetChar(i).Code() != u' ')
            SetChar(i, u' ');
}

void MString::TrimLeft()
{
    int32_t count = 0;
    while (count < length_ && IsBelowBlank(GetChar(count).Code()))
        ++count;
    Delete(0, count);
}

void MString::TrimRight()
{
    int32_t end = length_;
    while (end > 0 && IsBelowBlank(GetChar(end - 1).Code()))
        --end;
    // The string is made writable only when something is cut, and the new terminator is written in
    // place.
    if (end < length_) {
        MakeWritable();
        GetBuffer()[end] = 0;
        length_ = end;
    }
}

template <typename Test>
void MString::RemoveWhere(Test test)
{
    // Scanning first means a string with nothing to remove is neither copied nor written. The rest
    // is then compacted in place.
    int32_t first = 0;
    while (first < length_ && !test(GetChar(first).Code()))
        ++first;
    if (first == length_)
        return;
    MakeWritable();
    char16_t* units = GetBuffer();
    int32_t kept = first;
    for (int32_t i = first; i < length_; ++i)
        if (!test(units[i]))
            units[kept++] = units[i];
    units[kept] = 0;
    length_ = kept;
}

void MString::RemoveControlCharacters()
{
    // Units 0, 9 (tab) and 10 (line feed) are kept.
    RemoveWhere([](char16_t c) { return (c >= 1 && c <= 8) || (c >= 11 && c <= 31); });
}

// Removes every unit up to and including space, also inside the text.
void MString::RemoveWhiteSpace() { RemoveWhere(IsBelowBlank); }

void MString::RemoveNewLines()
{
    RemoveWhere([](char16_t c) { return c == u'\n'; });
}

void MString::KeepAccepted(const MCharFilter::Interface& filter)
{
    RemoveWhere([&filter](char16_t c) { return !filter.Accept(c); });
}

void MString::MakeIdentifier()
{
    RemoveWhiteSpace();
    KeepAccepted(MCharFilter::AlphaStrictFilter());
}

// --- Conversions ----------------------------------------------------------

MCHARBuffer MString::ToCHARBuffer(bool withTerminator) const
{
    MCHARBuffer buffer;
    const int32_t size = length_ + (withTerminator ? 1 : 0);
    if (IsLiteral()) {
        // A literal is already 8-bit and ends in NUL, so its bytes are attached with the
        // terminator counted when asked for.
        buffer.Attach(data_, size);
        return buffer;
    }
    buffer.SetSize(size);
    char* bytes = buffer.GetItems();
    for (int32_t i = 0; i < length_; ++i)
        bytes[i] = char(MStripAccent(Units()[i]).Code() & 0xFF);
    if (withTerminator)
        bytes[length_] = 0;
    return buffer;
}

MCHARBuffer MString::ToUTF8Buffer() const
{
    MCHARBuffer buffer;
    if (IsLiteral()) {
        // Literal bytes are attached as they are, taken as UTF-8, without a terminator.
        buffer.Attach(data_, length_);
        return buffer;
    }
    const std::string bytes = MEncodeUTF8(Units(), length_);
    buffer.SetSize(int32_t(bytes.size()));
    MCopyMemory(buffer.GetData(), bytes.data(), int32_t(bytes.size()));
    return buffer;
}

MWCHARBuffer MString::ToWCHARBuffer() const
{
    MWCHARBuffer buffer;
    if (IsLiteral()) {
        // A literal must be widened into a new buffer. A block already holds UTF-16 with its
        // terminator, so 2 * length + 2 bytes are attached.
        buffer.SetCount(length_ + 1);
        CopyToWide(buffer.GetItems());
    } else {
        buffer.Attach(data_, 2 * length_ + 2);
    }
    return buffer;
}

std::string MString::ToUTF8() const
{
    if (IsLiteral())
        return std::string(static_cast<const char*>(data_), size_t(length_));
    return MEncodeUTF8(Units(), length_);
}

std::u16string MString::ToUTF16() const
{
    std::u16string units(size_t(length_), u'\0');
    for (int32_t i = 0; i < length_; ++i)
        units[size_t(i)] = GetChar(i).Code();
    return units;
}

int32_t MString::CopyToWide(char16_t* destination) const
{
    // The loop runs to length_ inclusive so that the terminator is copied too. The return value is
    // the number of bytes written.
    for (int32_t i = 0; i <= length_; ++i)
        destination[i] = GetChar(i).Code();
    return 2 * length_ + 2;
}

uint32_t MString::ToTag() const
{
    uint32_t tag = 0;
    // Up to four characters, each cut to a sign-extended byte, packed from the low byte upward:
    // "abcd" gives 0x64636261.
    for (int32_t i = 0; i < std::min(4, length_); ++i)
        tag |= uint32_t(int32_t(int8_t(uint8_t(GetChar(i).Code())))) << (8 * i);
    return tag;
}

// --- Appender -------------------------------------------------------------

void MStringAppender::AppendChar(MChar c)
{
    // Flushes on reaching 255 pending units. Units still pending reach target_ only when Flush is
    // called.
    pending_[count_++] = c.Code();
    if (count_ == 255)
        Flush();
}

void MStringAppender::AppendString(const MString& s)
{
    for (int32_t i = 0; i < s.GetLength(); ++i)
        AppendChar(s.GetChar(i));
}

void MStringAppender::Flush()
{
    target_.AppendUnits(pending_, count_);
    count_ = 0;
}

// --- Splitting and list replacement ----------------------------------------

MStringList MString::SplitWhere(bool (*isSeparator)(const void* test, MChar c), const void* test) const
{
    MStringList parts;
    int32_t i = 0;
    // Runs of separators, leading ones and trailing ones produce no empty parts: "a,,b," splits
    // into "a" and "b".
    while (i < length_) {
        if (isSeparator(test, GetChar(i))) {
            ++i;
            continue;
        }
        int32_t j = i + 1;
        while (j < length_ && !isSeparator(test, GetChar(j)))
            ++j;
        parts.Add(Mid(i, j - i));
        // j sits on a separator or at the end, so that unit is skipped.
        i = j + 1;
    }
    return parts;
}

MStringList MString::Split(MChar separator) const
{
    return Split([separator](MChar c) { return c == separator; });
}

int MString::ReplaceList(const MStringList& substrings, const MStringList& replacements)
{
    const int32_t count = substrings.GetCount();
    // Extra replacements beyond the substring count are ignored.
    if (replacements.GetCount() < count)
        throw MException(TranslateText(MString("Each substring needs a replacement.")),
                         MErrorInvalidArgument);
    // A replacement holding its own substring would be replaced again on every pass.
    for (int32_t i = 0; i < count; ++i)
        if (replacements.GetItem(i).FindNoCase(substrings.GetItem(i)) >= 0)
            throw MException(TranslateText(MString("A replacement contains its own substring.")),
                             MErrorInvalidArgument);
    int total = 0;
    int pass;
    // Passes repeat until one replaces nothing, so text produced by one pair is still replaced by
    // a later pair.
    do {
        pass = 0;
        for (int32_t i = 0; i < count; ++i)
            pass += Replace(substrings.GetItem(i), replacements.GetItem(i));
        total += pass;
    } while (pass > 0);
    return total;
}
