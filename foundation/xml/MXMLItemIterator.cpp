/*
 * Two index-based walks over an item tree. MXMLItemIterator scans one item's children, comparing
 * each name with the stored one either in full or over the stored name's length.
 * MXMLItemTreeIterator visits all descendants using a stack of (item, child index) records. Both
 * remember the last item returned for GetCurrent, and both can go on after the current item is
 * removed (Hold, or DeleteCurrent setting skip_) without stepping past the child that moved into
 * its index.
 */
#include "foundation/xml/MXMLItemIterator.h"

#include "foundation/core/MException.h"
#include "foundation/xml/MXMLItem.h"

namespace {

[[noreturn]] void ThrowNotInitialized()
{
    throw MException(MString("XML item iterator has not been initialized."), MErrorGeneral);
}

} // namespace

MXMLItemIterator::MXMLItemIterator(MXMLItem* item, const MString& name, bool matchPrefix)
    : matchPrefix_(matchPrefix)
{
    Init(item, name);
}

void MXMLItemIterator::Init(MXMLItem* item, const MString& name)
{
    item_ = item;
    name_ = name;
    current_ = nullptr;
    // Set to -1 because Next increments before it searches, so the first call examines child 0.
    index_ = -1;
    hold_ = false;
}

bool MXMLItemIterator::Matches(const MXMLItem& item) const
{
    if (matchPrefix_)
        return item.GetName().Compare(name_, name_.GetLength()) == 0;
    return item.GetName() == name_;
}

MXMLItem* MXMLItemIterator::Next()
{
    // After Hold the index stays where it is, so the child that slid into a removed child's place
    // is examined; otherwise the search starts just past the last match.
    if (!hold_)
        ++index_;
    hold_ = false;
    current_ = nullptr;
    if (!item_)
        return nullptr;
    // A match leaves index_ on that child for the next call to step past; no match leaves index_
    // at the child count, so later calls return null.
    for (; index_ < item_->GetChildCount(); ++index_) {
        if (Matches(*item_->GetChild(index_))) {
            current_ = item_->GetChild(index_);
            break;
        }
    }
    return current_;
}

MXMLItem* MXMLItemIterator::GetCurrent() const
{
    if (!current_)
        ThrowNotInitialized();
    return current_;
}

void MXMLItemTreeIterator::Init(MXMLItem* root)
{
    stack_.DeleteAll();
    // A null root leaves the stack empty, so the first Next returns null.
    if (root)
        stack_.Add({root, -1});
    current_ = root;
    skip_ = false;
}

MXMLItem* MXMLItemTreeIterator::Next()
{
    for (;;) {
        if (stack_.IsEmpty()) {
            current_ = nullptr;
            return nullptr;
        }
        Record& top = stack_.GetLastItem();
        // After a deletion the item that followed has moved into the index.
        if (skip_)
            skip_ = false;
        else
            ++top.index;
        if (top.index < top.item->GetChildCount())
            break;
        stack_.RemoveAt(stack_.GetCount() - 1);
    }
    const Record& top = stack_.GetLastItem();
    current_ = top.item->GetChild(top.index);
    // Only an item that is not empty gets a record. With a root holding A (which has child A1) and
    // B, Next returns A, then A1, then B once A's record runs out and is popped.
    if (!current_->IsEmpty())
        stack_.Add({current_, -1});
    return current_;
}

MXMLItem* MXMLItemTreeIterator::GetCurrent() const
{
    if (!current_)
        ThrowNotInitialized();
    return current_;
}

void MXMLItemTreeIterator::DeleteCurrent()
{
    MXMLItem* item = GetCurrent();
    // An item with attributes or sub-items has its own record on the stack;
    // one without was never pushed and the top is its parent's.
    if (!stack_.IsEmpty() && stack_.GetLastItem().item == item)
        stack_.RemoveAt(stack_.GetCount() - 1);
    current_ = nullptr;
    skip_ = true;
    // The item is deleted last, after its record is off the stack, so no record points to it.
    // current_ is null, so a second DeleteCurrent before Next throws.
    item->Delete();
}
