#pragma once

#include "foundation/text/MString.h"

#include <cstdint>
#include <utility>
#include <vector>

class MBitmap;
class MStream;

// A string table of 32 buckets chosen by the case-insensitive hash, each kept
// sorted by key; iteration runs over the buckets in order, each in key order.
class MDocumentationTable {
public:
    using Entry = std::pair<MString, MString>;
    static constexpr int32_t BucketCount = 32;

    // False when the key is there already (the value is then left as it was).
    bool Add(const MString& key, const MString& value);
    const MString* Find(const MString& key) const;
    int32_t GetCount() const { return count_; }
    template <typename Visit>
    void ForEach(Visit&& visit) const
    {
        for (const auto& bucket : buckets_)
            for (const Entry& entry : bucket)
                visit(entry.first, entry.second);
    }

private:
    std::vector<Entry> buckets_[BucketCount];
    int32_t count_ = 0;
};

// The state of one documentation run: the generator that writes the help
// pages and screenshots of a window fills it in and hands it to every control
// it documents.
class MDocumentationContext {
public:
    explicit MDocumentationContext(MStream* stream) : stream(stream) {}

    // True when the key was there already; otherwise it is inserted in order.
    bool AddDocumentedWindow(const MString& key);
    void Write(const MString& text);

    std::vector<MString> documentedWindows; // sorted
    MStream* stream;
    MBitmap* screenshot = nullptr;
    MString imagesFolder;
    MDocumentationTable usedControls;
    int32_t depth = 0;
    int32_t windowDepth = 0;
    int32_t headingLevel = 1;
    bool inSubWindow = false;
};

// The names of the documentation texts written before a window's
// documentation (0), after it (1) and at the end of the page (2).
std::vector<MString>& MGetDocumentationTexts(int32_t which);

// The help mark-up's own tags as HTML (spans with classes, headings, line breaks).
MString MSTMLToHTML(const MString& text);
