/*
 * Keeps glyph records in 64 buckets picked by the code's low six bits, each sorted by code: Find
 * binary-searches a bucket, Insert walks to the first larger code and Clear deletes every record.
 */
#include "graphics/font/MFontGlyph.h"

MFontGlyph* MFontGlyphHash::Find(uint32_t code) const
{
    // Code 0x141 (321) uses bucket 1, since 321 & 63 is 1.
    const MList<Entry>& bucket = buckets_[code & (BucketCount - 1)];
    const int32_t i = bucket.BinarySearch(code, [](const Entry& e, uint32_t key) {
        return e.code < key ? -1 : e.code > key ? 1 : 0;
    });
    return i < 0 ? nullptr : bucket.GetItem(i).glyph;
}

void MFontGlyphHash::Insert(uint32_t code, MFontGlyph* glyph)
{
    MList<Entry>& bucket = buckets_[code & (BucketCount - 1)];
    int32_t i = 0;
    while (i < bucket.GetCount() && bucket.GetItem(i).code < code)
        ++i;
    bucket.Insert(i, Entry {code, glyph});
    ++insertCount_;
}

void MFontGlyphHash::Clear()
{
    for (MList<Entry>& bucket : buckets_) {
        for (int32_t i = 0; i < bucket.GetCount(); ++i)
            delete bucket.GetItem(i).glyph;
        bucket.FreeStorage();
    }
    insertCount_ = 0;
}
