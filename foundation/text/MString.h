#pragma once

#include "foundation/core/MBuffer.h"
#include "foundation/text/MChar.h"

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace MCharFilter {
class Interface;
}
class MStringList;

// A one-character test for the generic string routines (split).
template <typename T>
concept MStringCharPredicate = std::predicate<const T&, MChar>;

// The text type of the framework. A string is either a borrowed 8-bit literal
// (nothing copied or allocated) or a holder of a shared, reference-counted
// block of UTF-16 units that is copied only when a holder writes to it.
//
// Literal bytes are widened with their sign (0x80..0xFF become U+FF80..U+FFFF);
// literals are expected to be 7-bit ASCII. Text from the operating system
// (file names, arguments, environment) crosses as UTF-8 through FromUTF8 and
// ToUTF8, and loses nothing on the way: a byte that is not part of valid UTF-8
// becomes the character U+10FE00 + byte (U+10FE80..U+10FEFF), which ToUTF8
// writes back as that byte; every other character is written as its UTF-8.
//
// Equality and comparison ignore ASCII case and fold accents; only Find and
// the other exact searches compare units as they are.
class MString {
public:
    MString() = default;

    // A string literal (or another constant array in the program's read-only
    // data) is borrowed, never copied. Any other array, such as a local or a
    // member of a const object, is copied up to its first NUL or its size, so
    // the string neither dangles nor reads past the array. Runtime text (a
    // char*) is always copied.
    // clang-format off
    template <std::size_t N>
    MString(const char (&text)[N]) { BorrowOrCopy(text, N); }
    template <std::size_t N>
    MString(char (&text)[N]) { CopyBounded(text, N); }
    template <typename T>
        requires std::same_as<T, const char*> || std::same_as<T, char*>
    MString(T text) { CopyBytes(text); }
    // clang-format on
    MString(const char16_t* text);
    MString(const MChar* text);
    explicit MString(MChar c);
    explicit MString(int value);
    explicit MString(int64_t value);
    explicit MString(uint64_t value);
    explicit MString(double value);

    MString(const MString& other);
    MString(MString&& other) noexcept;
    MString& operator=(const MString& other);
    MString& operator=(MString&& other) noexcept;
    ~MString();

    // Borrows a static NUL-terminated 8-bit string that lives as long as the process.
    static MString FromLiteral(const char* literal);
    // Lossless: ToUTF8 gives back exactly these bytes (MDecodeUTF8Lossless).
    static MString FromUTF8(std::string_view utf8);
    static MString FromUnits(const char16_t* units, int32_t count);
    static MString FromUTF16Buffer(const MBuffer& buffer);
    static MString FromCHARBuffer(const MBuffer& buffer);
    // printf-style formatting of 8-bit text (at most 8191 bytes).
    static MString Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

    // Access
    int32_t GetLength() const { return length_; }
    bool IsEmpty() const { return length_ == 0; }
    bool IsLiteral() const { return flags_ & LiteralFlag; }
    // Raw pointer: 8-bit bytes for a literal, UTF-16 units otherwise.
    const void* GetData() const { return data_; }
    // No range check: 0 <= index <= length (index == length gives 0).
    MChar GetChar(int32_t index) const
    {
        return IsLiteral() ? MChar::FromSignedByte(static_cast<const char*>(data_)[index])
                           : MChar(Units()[index]);
    }
    // An index outside 0..length-1 writes nothing.
    void SetChar(int32_t index, MChar c);
    // A character above U+FFFF is a surrogate pair of two units, and a position between the two
    // splits it. CharacterStart moves such a position back to the pair's start; the steps go from
    // one character's start to the previous or next one's (two units over a pair, else one).
    bool SplitsPair(int32_t position) const;
    int32_t CharacterStart(int32_t position) const { return SplitsPair(position) ? position - 1 : position; }
    int32_t PreviousCharacter(int32_t position) const { return CharacterStart(position - 1); }
    int32_t NextCharacter(int32_t position) const
    {
        return SplitsPair(position + 1) ? position + 2 : position + 1;
    }
    // Stores the length only; for writers that filled the block and its terminator.
    void SetLength(int32_t n) { length_ = n; }
    // Makes room for n units including the terminator in a private block. A block
    // that cannot be had (or would exceed 1 GiB) ends the process: "Out of memory.".
    void Reserve(int32_t n);
    void MakeWritable() { Reserve(length_ + 1); }
    // Writable units of the private block (after Reserve or MakeWritable).
    char16_t* GetBuffer() { return const_cast<char16_t*>(Units()); }
    // Bytes a block must have to hold n units including the terminator.
    static int32_t BlockSize(int32_t n);
    // Allocated size of this string's block; 0 for a literal.
    int32_t GetBlockSize() const;
    // Holders of this string's block; 0 for a literal.
    uint32_t GetReferenceCount() const;

    // Assignment
    void Assign(const MString& other) { *this = other; }
    void AssignLiteral(const char* literal);
    void AssignCopy(const char* text);
    void Clear();

    // Comparison: ASCII case ignored, accents folded.
    int Compare(const MString& other, int32_t n) const { return CompareAt(other, 0, n); }
    // The offset into other is kept within 0..its length.
    int CompareAt(const MString& other, int32_t offset, int32_t n) const;
    int ComparePrefix(const MString& other) const;
    int CompareKeepCase(const MString& other) const;
    bool operator==(const MString& other) const { return Compare(other, INT32_MAX) == 0; }
    bool operator!=(const MString& other) const { return !(*this == other); }
    uint32_t GetHashNoCase() const;

    // Search; positions are character indexes and -1 means not found. A negative
    // start searches from the beginning.
    int32_t Find(MChar c, int32_t start = 0) const;
    int32_t FindReverse(MChar c, int32_t start = INT32_MAX) const;
    int32_t FindNoCase(const MString& substring, int32_t start = 0) const;

    // Sub-strings and copies
    MString Mid(int32_t start, int32_t count = INT32_MAX) const;
    MString ToLower() const;
    MString operator+(const MString& other) const;
    friend MString operator+(const char* literal, const MString& s);

    // Edits
    void Append(const MString& other);
    void Append(const char* text) { AppendBytes(text, Length8(text)); }
    void AppendBytes(const char* bytes, int32_t n);
    void AppendUnits(const char16_t* units, int32_t n);
    void AppendChar(MChar c) { AppendUnits(reinterpret_cast<const char16_t*>(&c), 1); }
    void AppendRepeated(MChar c, int32_t n);
    void AppendNewLine() { AppendChar(u'\n'); }
    MString& operator+=(const MString& other)
    {
        Append(other);
        return *this;
    }
    // The position is kept within 0..length: past the end appends.
    void Insert(int32_t position, const MString& other);
    void InsertChar(int32_t position, MChar c);
    void Delete(int32_t position, int32_t count);
    void ReplaceAt(int32_t position, int32_t count, const MString& other);
    int Replace(const MString& substring, const MString& replacement);
    int Replace(MChar c, const MString& replacement);
    int ReplaceList(const MStringList& substrings, const MStringList& replacements);
    // The runs of characters between separators; empty runs are dropped.
    MStringList Split(MChar separator) const;
    // (List is always MStringList; as a parameter it may be incomplete here.)
    template <MStringCharPredicate Test, typename List = MStringList>
    List Split(const Test& isSeparator) const
    {
        return SplitWhere(
            [](const void* test, MChar c) { return bool((*static_cast<const Test*>(test))(c)); },
            &isSeparator);
    }
    void BlankWhiteSpace();
    void TrimLeft();
    void TrimRight();
    void Trim()
    {
        TrimLeft();
        TrimRight();
    }
    void RemoveControlCharacters();
    void RemoveWhiteSpace();
    void RemoveNewLines();
    void KeepAccepted(const MCharFilter::Interface& filter);
    void MakeIdentifier();

    // Conversions
    // 8-bit form: accents stripped, then the low byte of each unit.
    MCHARBuffer ToCHARBuffer(bool withTerminator) const;
    MCHARBuffer ToUTF8Buffer() const;
    MWCHARBuffer ToWCHARBuffer() const;
    std::string ToUTF8() const;
    std::u16string ToUTF16() const;
    int32_t CopyToWide(char16_t* destination) const;
    // Up to four low bytes packed into a tag, character 0 lowest.
    uint32_t ToTag() const;

    // Number text (locale-independent)
    static MString FromInt64(int64_t value, int base = 10, int width = 0, MChar fill = u'0');
    static MString FromUInt64(uint64_t value, int base = 10, int width = 0, MChar fill = u'0');
    static MString FromIntPadded(int32_t value, int width, MChar fill = u'0');
    static MString FromHex8(int32_t value);
    static MString FromDouble(double value, int precision);
    int64_t ParseInteger(int base, int32_t* consumed = nullptr) const;
    int64_t ToInt64(int32_t* consumed = nullptr) const { return ParseInteger(10, consumed); }
    int32_t ToInt(int32_t* consumed = nullptr) const { return int32_t(ToInt64(consumed)); }
    int32_t GetInt(int32_t& out) const { return out = ToInt(); }
    int64_t ToInt64Hex(int32_t* consumed = nullptr) const { return ParseInteger(16, consumed); }

private:
    static constexpr uint8_t LiteralFlag = 1;

    struct BlockHeader {
        uint32_t allocatedSize;
        uint32_t referenceCount;
    };

    const char16_t* Units() const { return static_cast<const char16_t*>(data_); }
    BlockHeader* Header() const;
    static int32_t Length8(const char* text);
    void Borrow(const char* literal);
    void CopyBytes(const char* text);
    MStringList SplitWhere(bool (*isSeparator)(const void* test, MChar c), const void* test) const;
    void CopyBounded(const char* text, std::size_t capacity);
    void BorrowOrCopy(const char* text, std::size_t capacity);
    void ReleaseBlock();
    template <typename Test>
    void RemoveWhere(Test test);

    const void* data_ = "";
    int32_t length_ = 0;
    uint8_t flags_ = LiteralFlag;
};

// Batches single characters into one append per 255 characters.
class MStringAppender {
public:
    explicit MStringAppender(MString& target) : target_(target) {}
    ~MStringAppender() { Flush(); }
    MStringAppender(const MStringAppender&) = delete;
    MStringAppender& operator=(const MStringAppender&) = delete;

    void AppendChar(MChar c);
    void AppendString(const MString& s);
    // Where the next character will land in the target.
    int32_t GetLength() const { return target_.GetLength() + count_; }
    void Flush();

private:
    MString& target_;
    char16_t pending_[256];
    int32_t count_ = 0;
};

// The first character of the canonical decomposition of an accented character.
MChar MStripAccent(MChar c);
