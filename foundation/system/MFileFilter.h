#pragma once

#include "foundation/containers/MList.h"
#include "foundation/containers/MStringList.h"
#include "foundation/text/MString.h"

#include <cstdint>

// Which files a dialog, browser or loader accepts: an ordered list of
// entries, each a description and a set of extensions (without their dots).
// Extensions compare as MString does, so case does not matter.
class MFileFilter {
public:
    class Entry {
    public:
        // The extensions text is split at ";", empty parts dropped; an empty
        // text gives an entry that matches every file.
        Entry(const MString& description, const MString& extensions);

        bool Matches(const MString& extension) const;
        const MString& GetDescription() const { return description_; }
        int32_t GetExtensionCount() const { return extensions_.GetCount(); }
        // The first in sorted order; empty when there is none.
        MString GetFirstExtension() const;
        // In sorted order.
        const MStringList& GetExtensions() const { return extensions_; }

    private:
        MString description_;
        MStringList extensions_; // sorted, for the binary search
    };

    void Add(const MString& description, const MString& extensions)
    {
        AddEntry(new Entry(description, extensions));
    }
    // The filter takes ownership.
    void AddEntry(Entry* entry) { entries_.Add(entry); }
    int32_t GetEntryCount() const { return entries_.GetCount(); }
    // No range check.
    const Entry* GetEntry(int32_t index) const { return entries_.GetItem(index); }
    void Clear() { entries_.DeleteAll(); }
    // The first entry, in list order, that matches; null when none does.
    const Entry* FindEntry(const MString& extension) const;
    // Whether an entry matches the path's extension.
    bool Matches(const MString& path) const;
    // Over all entries.
    int32_t GetExtensionCount() const;
    // The first extension of the first entry that has any; empty when none has.
    MString GetFirstExtension() const;

private:
    MList<Entry, MListOwnsItems> entries_;
};
