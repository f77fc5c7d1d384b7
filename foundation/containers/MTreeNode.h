#pragma once

#include "foundation/containers/MList.h"
#include "foundation/core/MStandardErrors.h"

#include <cstdint>
#include <memory>

// "The node cannot become a child here." (code 2).
[[noreturn]] void MThrowNodeCannotBeChild();

// The node part of tree items (XML items, list and tree items): parent, sibling
// links, depth and an owned list of children. Node is the derived item type,
// so children are deleted as what they are. A copy of a node is a fresh,
// unlinked node without children.
template <typename Node>
class MTreeNode {
public:
    MTreeNode() = default;
    MTreeNode(const MTreeNode&) {}
    MTreeNode& operator=(const MTreeNode&) { return *this; }
    ~MTreeNode() = default;

    Node* GetParent() const { return parent_; }
    Node* GetNext() const { return next_; }
    Node* GetPrevious() const { return previous_; }
    int32_t GetLevel() const { return level_; }
    // No range check: 0 <= i < GetChildCount().
    Node* GetChild(int32_t i) const { return children_.GetItem(i); }
    int32_t GetChildCount() const { return children_.GetCount(); }

    // Appends a child and takes ownership of it; it must not have a parent yet.
    void AddChild(Node* child);
    // Unlinks and deletes a child; "Index out of range." when it is not a child of this node.
    void RemoveChild(Node* child);
    // A child asks its parent to delete it; a root deletes itself.
    void Delete();
    void DeleteChildren() { children_.DeleteAll(); }
    // Sets this node's parent and level, then appends copies of the source's
    // children (each copy-constructed, its children copied recursively).
    void CopyChildren(const Node& source, Node* parent, int32_t level);

private:
    Node* Self() { return static_cast<Node*>(this); }
    void LinkChildren();

    Node* parent_ = nullptr;
    Node* next_ = nullptr;
    Node* previous_ = nullptr;
    int32_t level_ = 0;
    MList<Node, MListOwnsItems> children_;
};

template <typename Node>
void MTreeNode<Node>::AddChild(Node* child)
{
    // A node in another parent's list would be deleted twice; an ancestor of
    // this node would close a cycle that no deletion ever ends.
    bool refused = !child || child->parent_;
    for (const Node* n = Self(); n && !refused; n = n->parent_)
        refused = n == child;
    if (refused)
        MThrowNodeCannotBeChild();
    Node* previous = children_.IsEmpty() ? nullptr : children_.GetLastItem();
    // Appended before anything is linked: a failed append deletes the child
    // and must leave no sibling pointing at it.
    children_.Add(child);
    child->parent_ = Self();
    child->level_ = level_ + 1;
    child->next_ = nullptr;
    child->previous_ = previous;
    if (previous)
        previous->next_ = child;
}

template <typename Node>
void MTreeNode<Node>::RemoveChild(Node* child)
{
    const int32_t i = children_.IndexOf(child);
    if (i < 0)
        MThrowIndexOutOfRange();
    if (child->previous_)
        child->previous_->next_ = child->next_;
    if (child->next_)
        child->next_->previous_ = child->previous_;
    children_.DeleteAt(i);
}

template <typename Node>
void MTreeNode<Node>::Delete()
{
    if (parent_)
        parent_->RemoveChild(Self());
    else
        delete Self();
}

template <typename Node>
void MTreeNode<Node>::CopyChildren(const Node& source, Node* parent, int32_t level)
{
    parent_ = parent;
    level_ = level;
    // Counted first: the source may be this node or one of its descendants.
    const int32_t count = source.GetChildCount();
    for (int32_t i = 0; i < count; ++i) {
        const Node& original = *source.GetChild(i);
        auto copy = std::make_unique<Node>(original);
        Node* added = copy.get();
        children_.Add(copy.release());
        added->CopyChildren(original, Self(), level_ + 1);
    }
    LinkChildren();
}

template <typename Node>
void MTreeNode<Node>::LinkChildren()
{
    const int32_t n = children_.GetCount();
    for (int32_t i = 0; i < n; ++i) {
        Node* child = children_.GetItem(i);
        child->previous_ = i > 0 ? children_.GetItem(i - 1) : nullptr;
        child->next_ = i + 1 < n ? children_.GetItem(i + 1) : nullptr;
    }
}
