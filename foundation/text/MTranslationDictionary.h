#pragma once

#include "foundation/containers/MList.h"
#include "foundation/core/MTaggedHolder.h"
#include "foundation/text/MString.h"

struct MTranslationEntry {
    MString source;
    MString context;
    MString translation;
};

// Translations keyed by (source, context), compared as strings compare (ASCII
// case ignored, accents folded). Entries are spread over 256 buckets by the
// texts' hashes; each bucket stays sorted for binary search.
class MTranslationDictionary {
public:
    static constexpr int BucketCount = 256;

    // Adds an entry, or replaces the translation of an existing key.
    void Add(const MString& source, const MString& context, const MString& translation);
    // The translation of the key, or null.
    const MString* Find(const MString& source, const MString& context) const;
    int32_t GetCount() const { return count_; }
    // Data the loader of a dictionary attaches to it.
    MTaggedHolder& GetHolder() { return holder_; }

private:
    MList<MTranslationEntry, MListOwnsItems> buckets_[BucketCount];
    int32_t count_ = 0;
    MTaggedHolder holder_;
};
