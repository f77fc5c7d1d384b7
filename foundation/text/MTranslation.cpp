/*
 * Keeps one process-wide translation dictionary behind an atomic pointer and implements the
 * dictionary's bucketed storage. Add and Find both pick a bucket from the case-insensitive hashes
 * of source and context and both order entries with CompareEntry, so a bucket that Add keeps
 * sorted is one that Find can binary-search. TranslateText falls back to the given text whenever
 * there is no dictionary or no entry.
 */
#include "foundation/text/MTranslation.h"

#include "foundation/text/MTranslationDictionary.h"

#include <atomic>

namespace {

std::atomic<MTranslationDictionary*> dictionary {nullptr};

int Bucket(const MString& source, const MString& context)
{
    // BucketCount is a power of two, so the mask keeps the index in 0..255; a combined hash of
    // 0x1234 lands in bucket 0x34.
    return int((source.GetHashNoCase() ^ context.GetHashNoCase())
               & (MTranslationDictionary::BucketCount - 1));
}

struct Key {
    const MString& source;
    const MString& context;
};

int CompareEntry(const MTranslationEntry& entry, const Key& key)
{
    // Source decides first and context only on a tie; Add inserts and Find searches by this same
    // order.
    const int c = MCompareStrings(entry.source, key.source);
    return c != 0 ? c : MCompareStrings(entry.context, key.context);
}

} // namespace

void MTranslationDictionary::Add(const MString& source, const MString& context, const MString& translation)
{
    auto& bucket = buckets_[Bucket(source, context)];
    const Key key {source, context};
    int32_t i = 0;
    // A linear scan to the first entry not less than the key; inserting there keeps the bucket
    // sorted.
    while (i < bucket.GetCount() && CompareEntry(*bucket.GetItem(i), key) < 0)
        ++i;
    if (i < bucket.GetCount() && CompareEntry(*bucket.GetItem(i), key) == 0) {
        // Same key: only the translation changes and count_ stays, so count_ counts distinct keys.
        bucket.GetItem(i)->translation = translation;
        return;
    }
    bucket.Insert(i, new MTranslationEntry {source, context, translation});
    ++count_;
}

const MString* MTranslationDictionary::Find(const MString& source, const MString& context) const
{
    const auto& bucket = buckets_[Bucket(source, context)];
    const int32_t i = bucket.BinarySearch(Key {source, context}, CompareEntry);
    return i < 0 ? nullptr : &bucket.GetItem(i)->translation;
}

void MSetTranslationDictionary(MTranslationDictionary* replacement)
{
    // The old dictionary is deleted after the swap; a null argument only removes it.
    delete dictionary.exchange(replacement);
}

MTranslationDictionary* MGetTranslationDictionary() { return dictionary.load(); }

MString TranslateText(const MString& text, const MString& context)
{
    const MTranslationDictionary* d = dictionary.load();
    if (!d)
        return text;
    const MString* translation = d->Find(text, context);
    return translation ? *translation : text;
}
