#pragma once

#include "foundation/containers/MList.h"
#include "foundation/containers/MStringList.h"
#include "graphics/font/MFontDescriptor.h"

#include <cstdint>

// Every installed font file with its family and style, sorted by
// MCompareSystemFonts after a scan. Owns its entries. Used under the font
// engine's lock.
class MSystemFontList {
public:
    void Add(MFontDescriptor* descriptor) { entries_.Add(descriptor); }
    // Empties the list, so the next use scans again.
    void Clear()
    {
        entries_.DeleteAll();
        scanned_ = false;
    }
    bool IsScanned() const { return scanned_; }
    void SetScanned() { scanned_ = true; }
    void Sort();
    // The index of some entry of the family (not necessarily the first), -1 when none.
    int32_t FindFamily(const MString& family) const;
    int32_t GetCount() const { return entries_.GetCount(); }
    MFontDescriptor& GetItem(int32_t i) const { return *entries_.GetItem(i); }

private:
    MList<MFontDescriptor, MListOwnsItems> entries_;
    bool scanned_ = false;
};

// The process's one list.
MSystemFontList& MGetSystemFontList();

int MCompareSystemFonts(const MFontDescriptor& a, const MFontDescriptor& b);

// The font file that serves a family and style, answered from the cache file
// "SystemFonts.cache" or else from the system font list (remembering the
// answer in the file). Throws when no file serves the request.
void GetSystemFontDescriptor(const MString& family, bool bold, bool italic, bool anyStyle,
                             MFontDescriptor& result);

// How lookups treat the cache file. Direct: each new answer is written at
// once, the data folders made as needed. Held: the file is read where it
// exists, but nothing is made, copied or written; new answers are kept in
// memory and written when the writes become Direct again. Never: likewise
// nothing is made or written, what was kept is dropped, and the writes stay
// Never for the rest of the process. A program that may yet be refused before
// it changes anything holds them until it knows.
enum class MSystemFontCacheWrites { Direct, Held, Never };
void MSetSystemFontCacheWrites(MSystemFontCacheWrites writes);

// The cache file's attribute name for a family and style ("TimesNewRomanB0").
MString MSystemFontCacheKey(const MString& family, bool bold, bool italic);

// The installed families that stand in for a family of the other platform,
// in order ("Arial": "Liberation Sans" and its bold italic family, then the
// "DejaVu Sans" families); empty when there are none. Where none has the
// style asked for, the first one installed serves it.
MStringList MSubstituteFontFamilies(const MString& family);

// The folders the scan lists, in order: the system's font folder, the
// sandboxed fonts folder, then the program's own "Fonts" data folder (made
// only while the cache's writes are direct).
MStringList MSystemFontFolders();
// "No fonts are available on the system." with the folders looked in and a
// font package to install.
MString MNoSystemFontsMessage();
