#pragma once

#include "foundation/containers/MList.h"
#include "foundation/text/MString.h"

#include <cstdint>

class MXMLItem;

// Walks the sub-items of one item that carry one name (or, for the prefix
// variant, whose names begin with it), in document order. The walk goes by
// index, so sub-items may be added or removed between steps.
class MXMLItemIterator {
public:
    MXMLItemIterator(MXMLItem* item, const MString& name) { Init(item, name); }

    void Init(MXMLItem* item, const MString& name);
    // The next matching sub-item; null after the last.
    MXMLItem* Next();
    // Throws "XML item iterator has not been initialized." when there is none.
    MXMLItem* GetCurrent() const;
    // The next step examines the current index again: for a caller that has
    // just removed the current sub-item.
    void Hold() { hold_ = true; }

protected:
    MXMLItemIterator(MXMLItem* item, const MString& name, bool matchPrefix);

private:
    bool Matches(const MXMLItem& item) const;

    MXMLItem* item_ = nullptr;
    MXMLItem* current_ = nullptr;
    MString name_;
    int32_t index_ = -1;
    bool hold_ = false;
    bool matchPrefix_ = false;
};

// The sub-items whose names begin with the name (ASCII case and accents ignored).
class MXMLItemPrefixIterator : public MXMLItemIterator {
public:
    MXMLItemPrefixIterator(MXMLItem* item, const MString& prefix) : MXMLItemIterator(item, prefix, true) {}
};

// Walks every descendant of an item depth first, parents before children.
class MXMLItemTreeIterator {
public:
    explicit MXMLItemTreeIterator(MXMLItem* root) { Init(root); }

    // The root is current; the walk has not begun.
    void Init(MXMLItem* root);
    // The next descendant; null after the last.
    MXMLItem* Next();
    // Throws "XML item iterator has not been initialized." when there is none.
    MXMLItem* GetCurrent() const;
    // Deletes the current item (a root with no parent is destroyed); the walk
    // goes on with the item that followed it.
    void DeleteCurrent();

private:
    struct Record {
        MXMLItem* item;
        int32_t index; // of the child being visited
    };

    MList<Record> stack_;
    MXMLItem* current_ = nullptr;
    bool skip_ = false;
};
