#pragma once

#include "foundation/containers/MList.h"
#include "graphics/bitmap/MAlphaMask.h"

#include <cstdint>
#include <memory>

// One rendered glyph of a font at its size and style.
class MFontGlyph {
public:
    MFontGlyph() = default;
    MFontGlyph(const MFontGlyph&) = delete;
    MFontGlyph& operator=(const MFontGlyph&) = delete;

    // Not rendered any more; the mask goes.
    void Invalidate()
    {
        rendered = false;
        mask.reset();
    }
    int32_t GetAdvance() const { return advance; }
    int32_t GetVerticalAdvance() const { return verticalAdvance; }

    bool rendered = false;
    int32_t advance = 0; // pixels, character spacing included
    int32_t verticalAdvance = 0;
    int32_t left = 0; // mask column 0 from the pen position
    int32_t top = 0; // mask row 0 from the top of the text line
    std::unique_ptr<MAlphaMask> mask; // null when the glyph has no pixels
};

// The glyphs of character codes from 256 up: 64 buckets by the code's low six
// bits, each sorted by code. Records never move, so their pointers stay
// valid until the hash is cleared; the hash owns them.
class MFontGlyphHash {
public:
    static constexpr int32_t BucketCount = 64;

    MFontGlyphHash() = default;
    MFontGlyphHash(const MFontGlyphHash&) = delete;
    MFontGlyphHash& operator=(const MFontGlyphHash&) = delete;
    ~MFontGlyphHash() { Clear(); }

    // Null when the code has no record.
    MFontGlyph* Find(uint32_t code) const;
    // Takes ownership; the code must not be present yet.
    void Insert(uint32_t code, MFontGlyph* glyph);
    // Deletes every record.
    void Clear();
    int32_t GetInsertCount() const { return insertCount_; }

private:
    struct Entry {
        uint32_t code;
        MFontGlyph* glyph;
    };
    MList<Entry> buckets_[BucketCount];
    int32_t insertCount_ = 0;
};
