#pragma once

#include "foundation/core/MBuffer.h"
#include "foundation/text/MString.h"

#include <cstdint>

class MStream;
class MStreamByteReader;
class MStreamByteWriter;

// Text codecs: objects that turn bytes into text and back, chosen by the name
// of an encoding. Every codec is a static object that lives until the process
// ends; callers hold plain pointers or references to them.
namespace MEncoding {

class Codec {
public:
    virtual MString GetName() const = 0;
    // Decodes up to the first zero byte (or zero unit) or the end of the buffer.
    virtual MString Decode(const MCHARBuffer& bytes) const = 0;
    // With terminator, a zero byte (or zero unit) is appended.
    virtual MCHARBuffer Encode(const MString& text, bool terminator) const = 0;
    virtual void ReadHeader(MStream& stream) const;
    virtual void WriteHeader(MStream& stream) const;
    // The next line without its line feed; carriage returns are dropped. False
    // only when the data ended before any character of the line.
    virtual bool ReadLine(MStreamByteReader& reader, MString& line) const;
    virtual void WriteString(MStreamByteWriter& writer, const MString& text) const;
    // WriteString, then one line feed (no carriage return).
    virtual void WriteLine(MStreamByteWriter& writer, const MString& text) const;

protected:
    Codec() = default;
    ~Codec() = default;
};

// Bytes widened with sign; encoding keeps the low 8 bits (Encode folds accents first).
class ASCIICodec final : public Codec {
public:
    MString GetName() const override { return "ascii"; }
    MString Decode(const MCHARBuffer& bytes) const override;
    MCHARBuffer Encode(const MString& text, bool terminator) const override;
    void WriteString(MStreamByteWriter& writer, const MString& text) const override;
};

class UTF8Codec final : public Codec {
public:
    MString GetName() const override { return "utf8"; }
    MString Decode(const MCHARBuffer& bytes) const override;
    MCHARBuffer Encode(const MString& text, bool terminator) const override;
    bool ReadLine(MStreamByteReader& reader, MString& line) const override;
    void WriteString(MStreamByteWriter& writer, const MString& text) const override;
};

// UTF-16 little-endian; a stream starts with the byte-order mark FF FE.
class UTF16Codec final : public Codec {
public:
    MString GetName() const override { return "utf16"; }
    MString Decode(const MCHARBuffer& bytes) const override;
    MCHARBuffer Encode(const MString& text, bool terminator) const override;
    void ReadHeader(MStream& stream) const override;
    void WriteHeader(MStream& stream) const override;
    bool ReadLine(MStreamByteReader& reader, MString& line) const override;
    void WriteString(MStreamByteWriter& writer, const MString& text) const override;
};

struct CodePage;

// A single-byte character set: bytes below 0x80 are ASCII, the others come
// from the code page's table. Characters it cannot represent are dropped.
class TableCodec final : public Codec {
public:
    explicit TableCodec(const CodePage& page);
    MString GetName() const override;
    MString Decode(const MCHARBuffer& bytes) const override;
    MCHARBuffer Encode(const MString& text, bool terminator) const override;
    void WriteString(MStreamByteWriter& writer, const MString& text) const override;

private:
    // The byte of a character, false when the set has none.
    bool EncodeChar(char16_t c, uint8_t& b) const;

    struct ReverseEntry {
        char16_t character;
        uint8_t byte;
    };

    const CodePage& page_;
    ReverseEntry reverse_[128]; // bytes 0x80..0xFF sorted by character, for bisection
};

// The codec of an encoding name: empty for ASCII, "utf8"/"utf-8",
// "utf16"/"utf-16", or a code page's name or alias (ASCII case and accents
// ignored). Any other name throws "No codec found for encoding {0}.".
const Codec& GetCodec(const MString& name);

} // namespace MEncoding
