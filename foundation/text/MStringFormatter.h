#pragma once

#include "foundation/core/MRefCountedObject.h"
#include "foundation/text/MString.h"
#include "foundation/text/MStringPlaceholder.h"

#include <cstdint>

// Where one argument goes and how it is rendered.
struct MStringFormatterPlaceholder {
    int32_t position = -1; // in the result; -1 when the format has no such index
    uint8_t flags = 0; // MStringPlaceholder::Hexadecimal, PlusSign
    uint8_t width = 0; // minimum digits of integers
    uint8_t fill = ' ';
    uint8_t precision = 4; // decimals of doubles
    int8_t tie = 0; // placeholders of other indexes already at this position
};

struct MStringFormatterData {
    static constexpr int32_t MaxArguments = 32;

    MStringFormatterPlaceholder placeholders[MaxArguments];
    MString result;
    int32_t count = 0; // highest placeholder index plus 1
    int32_t next = 0; // index the next argument fills
};

// Builds text from a format with numbered placeholders such as "{0}",
// "{1;02}", "{0;.1}", "{2+}" or "{0x;02}"; the arguments are given in index
// order, each inserted where its placeholder stood. Copies share one record.
class MStringFormatter : public MRefCountedObject<MStringFormatterData> {
public:
    explicit MStringFormatter(const MString& format);

    MStringFormatter& Arg(const MString& value);
    MStringFormatter& Arg(int value) { return Arg(int64_t(value)); }
    MStringFormatter& Arg(short value) { return Arg(int64_t(value)); }
    MStringFormatter& Arg(signed char value) { return Arg(int64_t(value)); }
    MStringFormatter& Arg(unsigned int value) { return Arg(uint64_t(value)); }
    MStringFormatter& Arg(unsigned short value) { return Arg(uint64_t(value)); }
    MStringFormatter& Arg(unsigned char value) { return Arg(uint64_t(value)); }
    MStringFormatter& Arg(int64_t value);
    MStringFormatter& Arg(uint64_t value);
    MStringFormatter& Arg(double value);

    void ToString(MString& out) const;
    MString ToString() const;

private:
    void Parse(const MString& format);
    void Insert(const MString& text);
    const MStringFormatterPlaceholder* NextPlaceholder() const;
};
