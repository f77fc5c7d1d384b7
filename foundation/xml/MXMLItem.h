#pragma once

#include "foundation/containers/MList.h"
#include "foundation/containers/MTreeNode.h"
#include "foundation/core/MSlotCache.h"
#include "foundation/xml/MAttribute.h"

#include <cstdint>

class MStream;
class MTextWriter;
class MMLEntityTable;

// The in-memory XML element: a name, one text, attributes kept sorted by name
// and owned sub-items in document order. There is no document type: a whole
// document is loaded into and saved from its document element.
//
// HasAttribute and HasSubItem remember what they found in a one-entry cache
// that GetAttribute() and GetSubItem() read; any change of the attributes
// (or the sub-items) empties that cache. Names are compared ignoring ASCII
// case and accents. Items are not synchronised.
class MXMLItem : public MTreeNode<MXMLItem> {
public:
    using AttributeList = MList<MAttribute, MListOwnsItems>;
    using ItemList = MList<MXMLItem*>;

    MXMLItem() = default;
    explicit MXMLItem(const MString& name);
    // Appended as the last sub-item of the parent when there is one.
    MXMLItem(MXMLItem* parent, const MString& name);
    MXMLItem(MXMLItem& parent, const MString& name) : MXMLItem(&parent, name) {}
    // Name, text and attributes only: no sub-items, no parent.
    MXMLItem(const MXMLItem& other);
    MXMLItem& operator=(const MXMLItem&) = delete;
    ~MXMLItem();

    // Attributes, text and sub-items go; name, parent and level stay.
    void Clear();
    // A deep copy of the other item's name, text, attributes and sub-items.
    void Assign(const MXMLItem& other);
    // Appends deep copies of the other item's sub-items.
    void CopySubItems(const MXMLItem& other);
    // Sets every attribute of the other item here, then copies its sub-items.
    void MergeFrom(const MXMLItem& other);

    const MString& GetName() const { return name_; }
    void SetName(const MString& name) { name_ = name; }
    const MString& GetText() const { return text_; }
    void SetText(const MString& text) { text_ = text; }
    // Neither attributes nor sub-items (name and text do not count).
    bool IsEmpty() const { return attributes_.IsEmpty() && GetChildCount() == 0; }

    // Attributes
    int32_t GetAttributeCount() const { return attributes_.GetCount(); }
    const MAttribute& GetAttributeAt(int32_t i) const { return *attributes_.GetItem(i); }
    // Replaces the value (the stored name keeps its form) or inserts at the sorted place.
    void SetAttribute(const MString& name, const MString& value);
    void SetAttribute(const MString& name, int value);
    void SetAttribute(const MString& name, int64_t value);
    void SetAttribute(const MString& name, uint64_t value);
    // 12 significant digits.
    void SetAttribute(const MString& name, double value);
    // Fixed point with 6 decimals.
    void SetAttribute(const MString& name, float value);
    void RemoveAttribute(const MString& name);
    bool HasAttribute(const MString& name);
    // The value found by the last successful HasAttribute.
    MString GetAttribute() const;
    // A missing attribute throws "Could not find required attribute ({0}).".
    MString GetAttribute(const MString& name);
    MString GetAttribute(const MString& name, const MString& defaultValue);
    MString GetAttribute(const MString& name, const char* defaultValue)
    {
        return GetAttribute(name, MString(defaultValue));
    }
    // The low 32 bits of the decimal value.
    int GetAttribute(const MString& name, int defaultValue);
    int64_t GetAttribute(const MString& name, int64_t defaultValue);
    double GetAttribute(const MString& name, double defaultValue);
    float GetAttribute(const MString& name, float defaultValue);
    int GetAttributeClamped(const MString& name, int defaultValue, int minimum, int maximum);

    // Sub-items: searches take the first match among the direct sub-items.
    bool HasSubItem(const MString& name);
    // The sub-item found by the last successful HasSubItem.
    MXMLItem* GetSubItem() const;
    // A missing sub-item throws "Could not find required subitem ({0}).".
    MXMLItem* GetSubItem(const MString& name) const;
    MXMLItem* FindSubItem(const MString& name) const;
    MXMLItem* GetOrAddSubItem(const MString& name);
    // The first sub-item of the name whose attribute equals the value. Each
    // candidate is tested with its own HasAttribute, so its cache changes.
    MXMLItem* FindSubItem(const MString& name, const MString& attribute, const MString& value) const;
    MXMLItem* GetOrAddSubItem(const MString& name, const MString& attribute, const MString& value);
    void RemoveSubItems(const MString& name);
    // Every descendant of the name, parents before their own descendants.
    void CollectSubItems(const MString& name, ItemList& list) const;

    // The tree node's changes of the sub-items, with the sub-item cache emptied.
    void AddChild(MXMLItem* child);
    void RemoveChild(MXMLItem* child);
    void DeleteChildren();

    // Byte data carried in the text as upper-case hexadecimal.
    void SetHexData(MStream& stream);
    // Writes the bytes at the stream's position and seeks back there.
    void GetHexData(MStream& stream) const;
    // The bytes deflated, then as hexadecimal text.
    void SetCompressedData(const void* data, int32_t size);
    // How GetCompressedData answers data that is not size bytes long.
    enum CompressedDataMode : int32_t {
        CompressedExact = 0, // throws on a size mismatch and on damaged data
        CompressedPartial = 1, // returns the count read; damaged data zero-fills and gives 0
        CompressedZeroFill = 2, // the same, with the rest of the buffer zero-filled
    };
    int32_t GetCompressedData(void* buffer, int32_t size, int32_t mode) const;

    // A random cross-over with the other item, which gives up what it contributes.
    void Mix(MXMLItem& other);

    MTaggedHolder& GetUserSlot() { return userSlot_; }

    // Documents
    // Clears the item and parses a document into it; false when the input had no "<" at all.
    bool LoadFromStream(MStream& stream);
    void LoadFromFile(const MString& path);
    // A zlib-compressed document, or a plain one when the data is not compressed.
    void LoadCompressed(MStream& stream);
    void LoadCompressedFromFile(const MString& path);
    void SaveToStream(MStream& stream, bool compact, const MString& encoding);
    // Writes a temporary file beside the path and renames it over the path, so
    // a failure leaves the old file as it was.
    void SaveToFile(const MString& path, bool compact, const MString& encoding);
    void SaveCompressed(MStream& stream, const MString& encoding);
    void SaveCompressedToFile(const MString& path, const MString& encoding);
    void WriteIndented(MTextWriter& writer, const MMLEntityTable& entities, int32_t depth) const;
    void WriteCompact(MTextWriter& writer, const MMLEntityTable& entities, int32_t depth) const;

    // Moves the attributes of a parsed tag into the item, each to its sorted place.
    void TakeAttributes(AttributeList& attributes);

private:
    // The index of the attribute, -1 when absent.
    int32_t FindAttribute(const MString& name) const;
    // Takes ownership and inserts at the sorted place.
    void InsertAttribute(MAttribute* attribute);
    void DropCaches()
    {
        attributeCache_ = nullptr;
        subItemCache_ = nullptr;
    }
    void CopyContentsOf(const MXMLItem& other);

    MString name_;
    MString text_;
    AttributeList attributes_;
    MAttribute* attributeCache_ = nullptr;
    MXMLItem* subItemCache_ = nullptr;
    MTaggedHolder userSlot_;
};
