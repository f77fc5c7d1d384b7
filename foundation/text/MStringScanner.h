#pragma once

#include "foundation/core/MRefCountedObject.h"
#include "foundation/text/MString.h"
#include "foundation/text/MStringPlaceholder.h"

#include <cstdint>
#include <optional>

// One captured piece of the scanned text.
struct MStringScannerField {
    MString text;
    uint8_t flags = 0; // MStringPlaceholder::Hexadecimal, PlusSign
};

struct MStringScannerData {
    static constexpr int32_t MaxFields = 32;

    MStringScannerField fields[MaxFields];
    MString text;
    int32_t fieldCount = 0; // placeholders reached while matching
    int32_t indexCount = 0; // highest placeholder index plus 1
    int32_t next = 0; // field the next getter reads
};

// Matches a text against a pattern in the formatter's placeholder syntax and
// captures the text standing at each placeholder; typed getters then read the
// fields in index order. A mismatch is no error: it shows in GetFieldCount.
class MStringScanner : public MRefCountedObject<MStringScannerData> {
public:
    MStringScanner(const MString& pattern, const MString& text);

    int32_t GetFieldCount() const { return GetSharedData()->fieldCount; }

    MStringScanner& Get(int64_t& value);
    // A field without digits stores 0 and ends the reading: the field count drops to the fields read.
    MStringScanner& Get(int& value);
    MStringScanner& Get(short& value);
    MStringScanner& Get(char& value);
    MStringScanner& Get(double& value);
    MStringScanner& Get(float& value);

private:
    void Match(const MString& pattern);
    const MStringScannerField* NextField() const;
    // The next field as an integer, or nothing when no field is left.
    std::optional<int64_t> GetInteger();
};
