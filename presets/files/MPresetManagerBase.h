#pragma once

#include "foundation/events/MEvent.h"
#include "foundation/xml/MXMLItem.h"

#include <cstdint>

class MControl;
struct MDateTime;

// What every preset manager shares, whatever its owner: the preset file
// (named after the id, kept in the per-user data folder), the compressed form
// in which presets are stored, and the identifier by which the current preset
// is remembered. Apart from the file name and path the operations are static.
//
// A preset file holds "Directory" folders (told apart by "Name") and "preset"
// elements (told apart by "name") at any depth below its root. Every name is
// compared as MString equality compares: ASCII case and accents ignored.
class MPresetManagerBase : public MEventTarget {
public:
    using ItemList = MXMLItem::ItemList;

    // The decoded document of one stored preset may not grow beyond this.
    static constexpr int64_t MaxDecodedPresetSize = int64_t(16) << 20;

    MPresetManagerBase() = default;
    ~MPresetManagerBase() override;

    const MString& GetId() const { return id_; }
    void SetId(const MString& id) { id_ = id; }
    const MString& GetProbabilitySuffix() const { return probabilitySuffix_; }

    // The id followed by "presets.xml".
    MString GetPresetFileName() const;
    // The file in the per-user data folder; a copy left in the folder above it
    // by older versions is merged in and deleted first (failures leave it for
    // the next time). A file name that is not one plain path component throws
    // (code 2) before any file is touched.
    MString GetPresetFilePath() const;

    // Merges the source file's presets into the target file without
    // replacing any and saves the target when something was added; gives the
    // merge count.
    static int32_t MergePresetFile(const MString& targetPath, const MString& sourcePath,
                                   int32_t exchangeIndex);
    // Replaces every plain named preset below the root by its compressed form
    // and gives how many; an unnamed preset stops the walk and gives 0.
    static int32_t CompressPresets(MXMLItem& root);
    // Appends the "preset" elements of the tree, each folder's own presets
    // before those of its sub-folders. dropRandomizers leaves out the first
    // top-level "Randomizer" and "Randomizer Multi" folders with everything
    // inside them.
    static void CollectPresets(MXMLItem& tree, ItemList& list, bool dropRandomizers);
    // The position in the list of the preset an identifier names, or -1.
    static int32_t FindPresetIndex(MXMLItem& root, const ItemList& list, const MString& id);
    // "Folder~Sub~name" for a named preset, "~" and its list position otherwise.
    static MString BuildPresetId(MXMLItem& preset, const ItemList& list);

    // The stored preset as a document of its own: a deep copy of a plain
    // preset, or the element decoded from a compressed one. Damaged data
    // throws; so does a document inflating beyond MaxDecodedPresetSize.
    static void DecodeStoredPreset(MXMLItem& stored, MXMLItem& decoded);
    // A zlib-compressed document (or a plain one when the bytes are no zlib
    // data) read from the stream's position, inflating no further than
    // MaxDecodedPresetSize; damaged compressed data throws.
    static void DecodeCompressedDocument(MStream& bytes, MXMLItem& decoded);
    // Sets "SharedAttribute0", "SharedAttribute1", ... (up to 99) on the
    // decoded preset, each from the stored preset or else its parent, until
    // the first number found on neither.
    static void CopySharedAttributeValues(MXMLItem& stored, MXMLItem& decoded);

    // Online exchange (presets/exchange). The exchange receives the presets
    // that other users sent since the last exchange, merges them into the
    // preset file and sends the user's own new presets; it gives the merge
    // count and throws on failure. It runs when the stamp in the document's
    // root is older than the interval, and never without an address.
    int32_t PerformOnlineExchange(const MString& address, MControl* parent);
    static bool IsOnlineExchangeDue(MXMLItem& root, const MString& address, int32_t intervalDays,
                                    const MDateTime& now);

protected:
    MString id_;
    MString probabilitySuffix_; // appended to "Probability" by the randomizer
};
