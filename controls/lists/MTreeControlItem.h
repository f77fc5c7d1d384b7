#pragma once

#include "controls/lists/MListBoxBase.h"
#include "foundation/containers/MTreeNode.h"
#include "foundation/core/MTaggedHolder.h"
#include "ui/value/MContent.h"

class MXMLItem;

// A tree row: the node links, the feature byte (enabled, open and with a
// check box at first), a single-line caption and the owner's value.
class MTreeControlItem : public MTreeNode<MTreeControlItem>, public MListBoxItemBaseWithFeatures {
public:
    MTreeControlItem();
    explicit MTreeControlItem(const MString& text);

    // The caption's attributes, "check", "hascheckbox", "enabled" and "open",
    // then one child per "item" element. Returns the last item marked
    // "selected" in document order, or null.
    MTreeControlItem* LoadXml(MXMLItem& element);

    // The operations the tree template calls.
    MTreeControlItem* GetLastChild() const
    {
        return GetChildCount() ? GetChild(GetChildCount() - 1) : nullptr;
    }
    bool HasNoChildren() const { return GetChildCount() == 0; }
    bool CanWalkChildren() const { return true; }
    bool IsDescendantOf(const MTreeControlItem* item) const;
    const MContent& GetCaption() const { return caption; }
    MString GetText() const { return caption.GetText(); }

    MContent caption;
    MTaggedHolder userValue;
};
