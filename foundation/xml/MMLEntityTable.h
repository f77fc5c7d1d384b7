#pragma once

#include "foundation/text/MString.h"

#include <cstdint>
#include <memory>

// A character of mark-up text that is written as "&" name ";".
struct MMLEntity {
    char character;
    const char* name;
};

// The program's entities: the five of XML and the line feed as "#10".
extern const MMLEntity MMLStandardEntities[6];

// The replacement of every character code 0-255 that has an entity.
struct MMLEntityLookup {
    bool replaced[256] = {};
    MString replacement[256];
};

// Decodes entities when reading mark-up and encodes them when writing it.
class MMLEntityTable {
public:
    // Over the program's six entities.
    MMLEntityTable();
    MMLEntityTable(const MMLEntity* entries, int32_t count);
    ~MMLEntityTable() { FreeLookup(); }
    MMLEntityTable(const MMLEntityTable&) = delete;
    MMLEntityTable& operator=(const MMLEntityTable&) = delete;

    // Every "&" followed by an entity's name (any letter case) becomes its
    // character, together with the one character after the name (the ";").
    // Other "&"s stay as they are.
    MString Unescape(const MString& text) const;
    // Every character that has an entity becomes "&" name ";".
    MString Escape(const MString& text) const;
    // A table by character code, so escaping is one pass over the text.
    void BuildLookup();
    void FreeLookup() { lookup_.reset(); }

private:
    MString EscapeWithLookup(const MString& text) const;

    int32_t count_;
    const MMLEntity* entries_;
    std::unique_ptr<MMLEntityLookup> lookup_;
};
