/*
 * Tests MTreeNode through a Node subclass that logs its name to a global multiset when destroyed,
 * and MCellGrid with a small Cell struct. The Tree fixture builds root with children a, b and c,
 * and gives b the children b1 and b2. TearDown deletes whatever root remains, then clears the log
 * pointer. ExpectLinked walks the tree recursively and checks parent, level and sibling links
 * against the child order after each change.
 */
#include "foundation/containers/MTreeNode.h"
#include "foundation/containers/MCellGrid.h"
#include "foundation/core/MException.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Global, so that the Node destructor can reach the current test's log; outside a Tree test it is
// null and destruction logs nothing.
std::multiset<std::string>* deletedNames = nullptr;

// A tree item with a name; a copy takes the name but not the children.
class Node : public MTreeNode<Node> {
public:
    explicit Node(std::string name) : name_(std::move(name)) {}
    Node(const Node&) = default;
    ~Node()
    {
        if (deletedNames)
            deletedNames->insert(name_);
    }
    const std::string& name() const { return name_; }

private:
    std::string name_;
};

class Tree : public ::testing::Test {
protected:
    // root: a, b (with b1, b2), c
    void SetUp() override
    {
        deletedNames = &deleted;
        root = new Node("root");
        for (const char* n : {"a", "b", "c"})
            root->AddChild(new Node(n));
        // A raw pointer into the tree; once b is deleted it must not be used again.
        b = root->GetChild(1);
        b->AddChild(new Node("b1"));
        b->AddChild(new Node("b2"));
    }
    void TearDown() override
    {
        // A test that deletes the root itself sets root to null, so the root is not deleted twice.
        if (root)
            root->Delete();
        deletedNames = nullptr;
    }
    static std::string Names(const Node* parent)
    {
        std::string names;
        for (int i = 0; i < parent->GetChildCount(); ++i)
            names += parent->GetChild(i)->name() + " ";
        return names;
    }
    // Sibling links mirror the order of the children list.
    static void ExpectLinked(const Node* parent)
    {
        const int n = parent->GetChildCount();
        for (int i = 0; i < n; ++i) {
            const Node* child = parent->GetChild(i);
            EXPECT_EQ(child->GetParent(), parent) << child->name();
            EXPECT_EQ(child->GetLevel(), parent->GetLevel() + 1) << child->name();
            EXPECT_EQ(child->GetPrevious(), i > 0 ? parent->GetChild(i - 1) : nullptr) << child->name();
            EXPECT_EQ(child->GetNext(), i + 1 < n ? parent->GetChild(i + 1) : nullptr) << child->name();
            ExpectLinked(child);
        }
    }

    std::multiset<std::string> deleted;
    Node* root = nullptr;
    Node* b = nullptr;
};

} // namespace

TEST_F(Tree, AddChildLinksParentSiblingsAndLevel)
{
    EXPECT_EQ(root->GetLevel(), 0);
    EXPECT_EQ(root->GetParent(), nullptr);
    EXPECT_EQ(Names(root), "a b c ");
    EXPECT_EQ(b->GetChild(1)->GetLevel(), 2);
    ExpectLinked(root);
}

TEST_F(Tree, RemovingTheMiddleChildLinksItsNeighbours)
{
    // RemoveChild deletes the removed node together with its whole subtree rather than just
    // unlinking it.
    root->RemoveChild(b);
    EXPECT_EQ(deleted, (std::multiset<std::string> {"b", "b1", "b2"})) << "the subtree goes with it";
    EXPECT_EQ(Names(root), "a c ");
    EXPECT_EQ(root->GetChild(0)->GetNext(), root->GetChild(1));
    EXPECT_EQ(root->GetChild(1)->GetPrevious(), root->GetChild(0));
    ExpectLinked(root);
}

TEST_F(Tree, DeleteAsksTheParentAndRootsDeleteThemselves)
{
    // Delete on a child goes through its parent, which removes and deletes it; on the root, Delete
    // destroys the whole tree.
    root->GetChild(2)->Delete();
    b->GetChild(0)->Delete();
    EXPECT_EQ(deleted, (std::multiset<std::string> {"c", "b1"}));
    EXPECT_EQ(Names(root), "a b ");
    EXPECT_EQ(Names(b), "b2 ");
    ExpectLinked(root);
    root->Delete();
    root = nullptr;
    EXPECT_EQ(deleted, (std::multiset<std::string> {"a", "b", "b1", "b2", "c", "root"}));
}

TEST_F(Tree, DeleteChildrenKeepsTheNode)
{
    b->DeleteChildren();
    EXPECT_EQ(b->GetChildCount(), 0);
    EXPECT_EQ(deleted, (std::multiset<std::string> {"b1", "b2"}));
    // Adding a child after DeleteChildren shows that the emptied node still links new children
    // correctly.
    b->AddChild(new Node("b3"));
    ExpectLinked(root);
}

TEST_F(Tree, RemovingANodeThatIsNotAChildThrowsAndChangesNothing)
{
    Node* b1 = b->GetChild(0);
    // b1 is a grandchild of root, not a child, so RemoveChild must throw.
    EXPECT_THROW(root->RemoveChild(b1), MException);
    EXPECT_TRUE(deleted.empty());
    ExpectLinked(root);
}

TEST_F(Tree, AChildWithAParentCannotBeAddedAgain)
{
    Node* a = root->GetChild(0);
    EXPECT_THROW(b->AddChild(a), MException);
    // Adding the node to itself, adding null, or adding an ancestor below its own descendant must
    // each throw and leave the links unchanged.
    EXPECT_THROW(root->AddChild(root), MException);
    EXPECT_THROW(root->AddChild(nullptr), MException);
    EXPECT_THROW(b->GetChild(0)->AddChild(root), MException) << "the root is an ancestor of b1";
    EXPECT_EQ(root->GetParent(), nullptr);
    EXPECT_EQ(b->GetChild(0)->GetChildCount(), 0);
    EXPECT_EQ(Names(root), "a b c ");
    EXPECT_EQ(Names(b), "b1 b2 ");
}

TEST_F(Tree, CopyChildrenCopiesTheSubtreeWithNewLevels)
{
    Node other("other");
    Node holder("holder");
    // holder takes &other as its parent and level 4, and gets deep copies of root's children, so
    // a, b and c sit at level 5 and b1 at level 6.
    holder.CopyChildren(*root, &other, 4);
    EXPECT_EQ(holder.GetParent(), &other);
    EXPECT_EQ(holder.GetLevel(), 4);
    EXPECT_EQ(Names(&holder), "a b c ");
    EXPECT_EQ(Names(holder.GetChild(1)), "b1 b2 ");
    EXPECT_EQ(holder.GetChild(1)->GetChild(0)->GetLevel(), 6);
    EXPECT_NE(holder.GetChild(1), b);
    ExpectLinked(&holder);

    // Copying a node's own children doubles them.
    b->CopyChildren(*b, root, 1);
    EXPECT_EQ(Names(b), "b1 b2 b1 b2 ");
    ExpectLinked(root);
}

namespace {
struct Cell {
    int minWidth = 0;
    int minHeight = 0;
    bool stretch = true;
    void* control = nullptr;
};
} // namespace

TEST(MCellGrid, ResizeKeepsTheCellsThatStillFit)
{
    MCellGrid<Cell> grid;
    grid.Resize(2, 3);
    EXPECT_EQ(grid.GetColumnCount(), 2);
    EXPECT_EQ(grid.GetRowCount(), 3);
    // New cells take Cell's default member values.
    EXPECT_TRUE(grid.At(1, 2).stretch);
    EXPECT_EQ(grid.At(1, 2).control, nullptr);
    grid.At(1, 1).minWidth = 7;
    grid.At(0, 2).minHeight = 5;

    // Going to 3 columns and 2 rows keeps the cells in columns 0 and 1 of rows 0 and 1 and drops
    // row 2.
    grid.Resize(3, 2);
    EXPECT_EQ(grid.At(1, 1).minWidth, 7);
    EXPECT_EQ(grid.At(2, 1).minWidth, 0) << "a new cell";
    EXPECT_TRUE(grid.At(2, 0).stretch);
    grid.Resize(3, 3);
    EXPECT_EQ(grid.At(0, 2).minHeight, 0) << "a dropped row comes back as new cells";

    // A negative column count clamps to zero columns.
    grid.Resize(-1, 4);
    EXPECT_EQ(grid.GetColumnCount(), 0);
    grid.Clear();
    EXPECT_EQ(grid.GetRowCount(), 0);
    EXPECT_EQ(grid.GetColumnCount(), 0);
}
