/*
 * Implements the element tree: attributes kept in name order so lookups can use a binary search,
 * sub-item searches and deep copies, byte payloads stored in the text as hexadecimal (optionally
 * deflated), and a random cross-over of two items. HasAttribute and HasSubItem fill one-entry
 * caches that the argument-less GetAttribute and GetSubItem read. The methods here that change
 * attributes or sub-items empty the matching cache, because it points into those lists. Clear must
 * run before CopyContentsOf, which overwrites but does not remove sub-items.
 */
#include "foundation/xml/MXMLItem.h"

#include "foundation/core/MException.h"
#include "foundation/streams/MDispatchStream.h"
#include "foundation/streams/MMemoryStream.h"
#include "foundation/streams/MStream.h"
#include "foundation/streams/MZLibStream.h"
#include "foundation/system/MRandom.h"
#include "foundation/text/MNumberText.h"
#include "foundation/text/MStringFormatter.h"
#include "foundation/text/MTranslation.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace {

int CompareNames(const MAttribute& attribute, const MString& name)
{
    // The only ordering used both by InsertAttribute and by the binary search in FindAttribute; if
    // the two disagreed, lookups would miss stored attributes.
    return MCompareStrings(attribute.first, name);
}

[[noreturn]] void ThrowMissing(const char* pattern, const MString& name)
{
    // The pattern is translated before the name goes into {0}, so the name itself appears
    // untranslated.
    throw MException(MStringFormatter(TranslateText(pattern)).Arg(name).ToString(), MErrorGeneral);
}

bool IsDescendantOf(const MXMLItem* item, const MXMLItem* ancestor)
{
    // The walk starts at the item itself, so an item counts as its own descendant.
    for (const MXMLItem* p = item; p; p = p->GetParent())
        if (p == ancestor)
            return true;
    return false;
}

} // namespace

MXMLItem::MXMLItem(const MString& name) : name_(name) {}

MXMLItem::MXMLItem(MXMLItem* parent, const MString& name) : name_(name)
{
    // A null parent leaves the item a detached root.
    if (parent)
        parent->AddChild(this);
}

// The caches start empty, since the other item's caches would point at its own attributes and
// sub-items.
MXMLItem::MXMLItem(const MXMLItem& other)
    : MTreeNode<MXMLItem>(other),
      name_(other.name_),
      text_(other.text_),
      attributes_(other.attributes_)
{
}

MXMLItem::~MXMLItem() = default;

void MXMLItem::Clear()
{
    // The caches go first because they point into the attributes and sub-items about to be
    // deleted.
    DropCaches();
    attributes_.DeleteAll();
    text_.Clear();
    DeleteChildren();
}

void MXMLItem::CopyContentsOf(const MXMLItem& other)
{
    name_ = other.name_;
    text_ = other.text_;
    attributes_ = other.attributes_;
    CopySubItems(other);
}

void MXMLItem::Assign(const MXMLItem& other)
{
    // Without this, Clear would delete the very item being copied.
    if (&other == this)
        return;
    if (IsDescendantOf(&other, this)) {
        // Clearing this item would delete the source: copy it out first.
        MXMLItem copy(other);
        // The copy constructor carries no sub-items, so they are deep-copied separately before
        // Clear deletes the originals.
        copy.CopySubItems(other);
        Clear();
        CopyContentsOf(copy);
        return;
    }
    Clear();
    CopyContentsOf(other);
}

void MXMLItem::CopySubItems(const MXMLItem& other)
{
    subItemCache_ = nullptr;
    // Existing sub-items stay; the copies are appended after them.
    CopyChildren(other, GetParent(), GetLevel());
}

void MXMLItem::MergeFrom(const MXMLItem& other)
{
    // The other's values replace same-name values here; sub-items are appended, not merged, so
    // same-name sub-items end up twice.
    for (int32_t i = 0; i < other.attributes_.GetCount(); ++i)
        SetAttribute(other.attributes_.GetItem(i)->first, other.attributes_.GetItem(i)->second);
    CopySubItems(other);
}

// --- Attributes -------------------------------------------------------------

int32_t MXMLItem::FindAttribute(const MString& name) const
{
    // With duplicate names from TakeAttributes, which one is found depends on where the search
    // lands.
    return attributes_.BinarySearch(name, CompareNames);
}

void MXMLItem::SetAttribute(const MString& name, const MString& value)
{
    attributeCache_ = nullptr;
    const int32_t found = FindAttribute(name);
    if (found >= 0) {
        attributes_.GetItem(found)->second = value;
        return;
    }
    InsertAttribute(new MAttribute(name, value));
}

void MXMLItem::InsertAttribute(MAttribute* attribute)
{
    // Before the first attribute whose name is not less than the new one.
    int32_t lo = 0, hi = attributes_.GetCount();
    // Lower bound: for names a, c, d and a new c, mid 1 compares equal so hi becomes 1, mid 0 is
    // less so lo becomes 1, and the new c goes in before the old one.
    while (lo < hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        if (CompareNames(*attributes_.GetItem(mid), attribute->first) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    attributes_.Insert(lo, attribute);
}

void MXMLItem::SetAttribute(const MString& name, int value) { SetAttribute(name, MString::FromInt64(value)); }

void MXMLItem::SetAttribute(const MString& name, int64_t value)
{
    SetAttribute(name, MString::FromInt64(value));
}

void MXMLItem::SetAttribute(const MString& name, uint64_t value)
{
    SetAttribute(name, MString::FromUInt64(value));
}

void MXMLItem::SetAttribute(const MString& name, double value)
{
    SetAttribute(name, MString::FromDouble(value, 12));
}

void MXMLItem::SetAttribute(const MString& name, float value)
{
    SetAttribute(name, MString::FromDouble(value, 6));
}

void MXMLItem::RemoveAttribute(const MString& name)
{
    // The cache is emptied even when the name is absent.
    attributeCache_ = nullptr;
    const int32_t found = FindAttribute(name);
    if (found >= 0)
        attributes_.DeleteAt(found);
}

bool MXMLItem::HasAttribute(const MString& name)
{
    const int32_t found = FindAttribute(name);
    // A failed lookup empties the cache, so GetAttribute() cannot return a value from an earlier
    // search.
    attributeCache_ = found >= 0 ? attributes_.GetItem(found) : nullptr;
    return attributeCache_ != nullptr;
}

MString MXMLItem::GetAttribute() const
{
    // Unlike the missing-attribute message, this one is not translated.
    if (!attributeCache_)
        throw MException(MString("There is no attribute in the cache. Previous call to HasAttribute probably "
                                 "did not succeed."),
                         MErrorGeneral);
    return attributeCache_->second;
}

MString MXMLItem::GetAttribute(const MString& name)
{
    // Goes through HasAttribute, so the cache is left pointing at the attribute found.
    if (!HasAttribute(name))
        ThrowMissing("Could not find required attribute ({0}).", name);
    return GetAttribute();
}

MString MXMLItem::GetAttribute(const MString& name, const MString& defaultValue)
{
    // A present but empty attribute gives the empty string, not the default.
    return HasAttribute(name) ? GetAttribute() : defaultValue;
}

namespace {

template <typename T>
T ParsedOr(MXMLItem& item, const MString& name, T defaultValue)
{
    // Only absence yields the default; a present value is parsed as it stands.
    if (!item.HasAttribute(name))
        return defaultValue;
    T value;
    MFromString(item.GetAttribute(), value);
    return value;
}

} // namespace

int MXMLItem::GetAttribute(const MString& name, int defaultValue)
{
    return ParsedOr(*this, name, defaultValue);
}

int64_t MXMLItem::GetAttribute(const MString& name, int64_t defaultValue)
{
    return ParsedOr(*this, name, defaultValue);
}

double MXMLItem::GetAttribute(const MString& name, double defaultValue)
{
    return ParsedOr(*this, name, defaultValue);
}

float MXMLItem::GetAttribute(const MString& name, float defaultValue)
{
    return ParsedOr(*this, name, defaultValue);
}

int MXMLItem::GetAttributeClamped(const MString& name, int defaultValue, int minimum, int maximum)
{
    // The default is clamped too: with minimum 1 and maximum 10, a value of 25 gives min(25, 10) =
    // 10, and an absent attribute with default 0 gives max(1, 0) = 1.
    return std::max(minimum, std::min(GetAttribute(name, defaultValue), maximum));
}

void MXMLItem::TakeAttributes(AttributeList& attributes)
{
    attributeCache_ = nullptr;
    // Each goes to its sorted place, so the lookups' binary search finds it;
    // a name the tag repeats is kept twice.
    for (int32_t i = 0; i < attributes.GetCount(); ++i)
        InsertAttribute(new MAttribute(std::move(*attributes.GetItem(i))));
    // The entries were moved from, so only their emptied shells are freed here.
    attributes.DeleteAll();
}

// --- Sub-items --------------------------------------------------------------

bool MXMLItem::HasSubItem(const MString& name)
{
    // A miss empties the cache as well.
    subItemCache_ = FindSubItem(name);
    return subItemCache_ != nullptr;
}

MXMLItem* MXMLItem::GetSubItem() const
{
    if (!subItemCache_)
        throw MException(
            MString(
                "There is no subitem in the cache. Previous call to HasSubItem probably did not succeed."),
            MErrorGeneral);
    return subItemCache_;
}

MXMLItem* MXMLItem::GetSubItem(const MString& name) const
{
    // Unlike GetAttribute(name), this leaves the sub-item cache untouched.
    MXMLItem* item = FindSubItem(name);
    if (!item)
        ThrowMissing("Could not find required subitem ({0}).", name);
    return item;
}

MXMLItem* MXMLItem::FindSubItem(const MString& name) const
{
    // Direct sub-items only, in document order.
    for (int32_t i = 0; i < GetChildCount(); ++i)
        if (GetChild(i)->name_ == name)
            return GetChild(i);
    return nullptr;
}

MXMLItem* MXMLItem::GetOrAddSubItem(const MString& name)
{
    if (MXMLItem* item = FindSubItem(name))
        return item;
    // The constructor appends through AddChild, which empties the sub-item cache.
    return new MXMLItem(this, name);
}

MXMLItem* MXMLItem::FindSubItem(const MString& name, const MString& attribute, const MString& value) const
{
    for (int32_t i = 0; i < GetChildCount(); ++i) {
        MXMLItem* item = GetChild(i);
        // GetAttribute() reads the cache that HasAttribute has just set on this candidate, so the
        // order of the tests matters.
        if (item->name_ == name && item->HasAttribute(attribute) && item->GetAttribute() == value)
            return item;
    }
    return nullptr;
}

MXMLItem* MXMLItem::GetOrAddSubItem(const MString& name, const MString& attribute, const MString& value)
{
    if (MXMLItem* item = FindSubItem(name, attribute, value))
        return item;
    auto* item = new MXMLItem(this, name);
    item->SetAttribute(attribute, value);
    return item;
}

void MXMLItem::RemoveSubItems(const MString& name)
{
    // Going backwards keeps the indices of unvisited sub-items from shifting when one is removed.
    for (int32_t i = GetChildCount() - 1; i >= 0; --i)
        if (GetChild(i)->name_ == name)
            RemoveChild(GetChild(i));
}

void MXMLItem::CollectSubItems(const MString& name, ItemList& list) const
{
    for (int32_t i = 0; i < GetChildCount(); ++i) {
        MXMLItem* item = GetChild(i);
        // The match is listed before its own sub-items are searched, so a match nested inside
        // another match is listed after it.
        if (item->name_ == name)
            list.Add(item);
        item->CollectSubItems(name, list);
    }
}

void MXMLItem::AddChild(MXMLItem* child)
{
    // The cache may point at the child being changed, so it is emptied before the tree node acts.
    subItemCache_ = nullptr;
    MTreeNode<MXMLItem>::AddChild(child);
}

void MXMLItem::RemoveChild(MXMLItem* child)
{
    subItemCache_ = nullptr;
    MTreeNode<MXMLItem>::RemoveChild(child);
}

void MXMLItem::DeleteChildren()
{
    subItemCache_ = nullptr;
    MTreeNode<MXMLItem>::DeleteChildren();
}

// --- Byte data --------------------------------------------------------------

void MXMLItem::SetHexData(MStream& stream) { text_ = stream.ReadAllHex(); }

void MXMLItem::GetHexData(MStream& stream) const
{
    // Restoring the position lets the caller read the bytes back from where they were written.
    const int64_t position = stream.GetPosition();
    stream.WriteHex(text_);
    stream.Seek(position, MSeekBegin);
}

void MXMLItem::SetCompressedData(const void* data, int32_t size)
{
    MMemoryStream memory;
    MHexaStream hex(memory);
    // Writes pass through deflate, then hexadecimal encoding, into memory; a negative size writes
    // nothing.
    MZLibStream zlib(&hex, true);
    zlib.Write(data, std::max(size, 0));
    // The deflate stream is finished before closing so its end marker reaches the hexadecimal
    // text.
    zlib.Terminate();
    zlib.Close();
    MString text;
    text.AppendBytes(reinterpret_cast<const char*>(memory.GetData()), int32_t(memory.GetSize()));
    text_ = text;
}

int32_t MXMLItem::GetCompressedData(void* buffer, int32_t size, int32_t mode) const
{
    size = std::max(size, 0);
    const MCHARBuffer digits = text_.ToCHARBuffer(false);
    // The reverse chain: the digits as bytes, decoded from hexadecimal, then inflated.
    MMemoryStream memory(digits);
    MHexaStream hex(memory);
    MZLibStream zlib(&hex, false);
    if (mode == CompressedExact) {
        // Room for one byte more tells "more data" from "exactly size bytes": the
        // stream reaches its end inside this one read, where a second read would
        // find the data exhausted and throw.
        const int32_t room = size < INT32_MAX ? size + 1 : size;
        std::vector<uint8_t> bytes(static_cast<size_t>(room));
        // For size 100, room is 101: exactly 100 bytes of data reads 100, while longer data reads
        // 101 and shorter data fewer, both throwing. At INT32_MAX no extra byte fits, so longer
        // data is not told apart.
        if (zlib.Read(bytes.data(), room) != size)
            throw MException(TranslateText("Value doesn't have correct format."), MErrorGeneral);
        std::memcpy(buffer, bytes.data(), size_t(size));
        return size;
    }
    int32_t count = 0;
    try {
        // In the partial modes count may fall short of size; only the zero-fill mode clears the
        // rest.
        count = zlib.Read(buffer, size);
    } catch (const MException&) {
        // Damaged data gives nothing at all.
        std::memset(buffer, 0, size_t(size));
        return 0;
    }
    if (mode == CompressedZeroFill)
        std::memset(static_cast<uint8_t*>(buffer) + count, 0, size_t(size - count));
    return count;
}

// --- Mixing -----------------------------------------------------------------

void MXMLItem::Mix(MXMLItem& other)
{
    if (&other == this)
        return;
    // Children and attributes are about to be removed, replaced or added.
    DropCaches();
    if (MRandomBit())
        text_ = other.text_;
    for (int32_t i = 0; i < GetChildCount(); ++i) {
        MXMLItem* item = GetChild(i);
        const MString name = item->name_;
        // A twin is a following sub-item with the same name; only then may this one be dropped or
        // duplicated.
        const bool twin = i + 1 < GetChildCount() && GetChild(i + 1)->name_ == name;
        MXMLItem* match = other.FindSubItem(name);
        if (!match)
            continue;
        // 0 keeps the item, 1 replaces it with a copy of the match, 2 with a twin removes it or
        // appends a copy of the match, and any other value mixes the two recursively.
        const int32_t r = MRandomIndex(8);
        if (r == 1) {
            item->Assign(*match);
        } else if (r == 2 && twin) {
            if (MRandomBit()) {
                RemoveChild(item);
                --i; // the next sub-item has moved into this index
            } else {
                (new MXMLItem(this, name))->Assign(*match);
            }
        } else if (r != 0) {
            item->Mix(*match);
        }
        // The used match leaves the other item, so a later same-name sub-item here meets the
        // other's next one, and the loop below sees only what was not used.
        other.RemoveChild(match);
    }
    for (int32_t i = 0; i < other.GetChildCount(); ++i)
        if (MRandomBit())
            AddChild(new MXMLItem(*other.GetChild(i)));
    // Each attribute is taken when MRandomIndex(3) gives 0, replacing any value of the same name.
    for (int32_t i = 0; i < other.attributes_.GetCount(); ++i)
        if (MRandomIndex(3) == 0)
            SetAttribute(other.attributes_.GetItem(i)->first, other.attributes_.GetItem(i)->second);
}
