#include "foundation/xml/MXMLItemIterator.h"
#include "foundation/core/MException.h"
#include "foundation/xml/MXMLItem.h"
#include "tests/foundation/xml/XmlTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Names(MXMLItemTreeIterator& walk)
{
    std::string out;
    while (MXMLItem* item = walk.Next())
        out += item->GetName().ToUTF8();
    return out;
}

const char* const NotInitialized = "XML item iterator has not been initialized.";

} // namespace

TEST(MXMLItemIterator, WalksTheSubItemsOfOneName)
{
    MXMLItem root("root");
    auto* a1 = new MXMLItem(root, "a");
    new MXMLItem(root, "b");
    auto* a2 = new MXMLItem(root, "A");
    MXMLItemIterator it(&root, "a");
    EXPECT_EQ(test::MessageOf([&] { it.GetCurrent(); }), NotInitialized) << "before the first step";
    EXPECT_EQ(it.Next(), a1);
    EXPECT_EQ(it.GetCurrent(), a1);
    EXPECT_EQ(it.Next(), a2);
    EXPECT_EQ(it.Next(), nullptr);
    EXPECT_EQ(test::MessageOf([&] { it.GetCurrent(); }), NotInitialized) << "after the end";

    // Removing the current item and holding re-examines the same index.
    it.Init(&root, "a");
    EXPECT_EQ(it.Next(), a1);
    root.RemoveChild(a1);
    it.Hold();
    EXPECT_EQ(it.Next(), a2);
    EXPECT_EQ(it.Next(), nullptr);

    MXMLItemIterator none(nullptr, "a");
    EXPECT_EQ(none.Next(), nullptr);
}

TEST(MXMLItemIterator, PrefixVariantMatchesTheBeginningOfNames)
{
    MXMLItem root("root");
    auto* f1 = new MXMLItem(root, "file1");
    new MXMLItem(root, "fil");
    new MXMLItem(root, "dir");
    auto* f2 = new MXMLItem(root, "FILE.txt");
    auto* f3 = new MXMLItem(root, "file");
    MXMLItemPrefixIterator it(&root, "file");
    EXPECT_EQ(it.Next(), f1);
    EXPECT_EQ(it.Next(), f2);
    EXPECT_EQ(it.Next(), f3);
    EXPECT_EQ(it.Next(), nullptr);
}

TEST(MXMLItemTreeIterator, WalksParentsBeforeChildren)
{
    MXMLItem root("r");
    auto* x = new MXMLItem(root, "x");
    new MXMLItem(x, "y");
    new MXMLItem(root, "z");
    MXMLItemTreeIterator walk(&root);
    EXPECT_EQ(walk.GetCurrent(), &root);
    EXPECT_EQ(Names(walk), "xyz");
    EXPECT_EQ(test::MessageOf([&] { walk.GetCurrent(); }), NotInitialized);
    EXPECT_EQ(walk.Next(), nullptr) << "stays at the end";
}

TEST(MXMLItemTreeIterator, DeleteCurrentContinuesWithTheFollowingItem)
{
    struct Case {
        const char* deleted; // the name deleted when the walk reaches it
        std::string visited; // the names the walk returns
        std::string left; // the names left in the tree, depth first
    };
    // r { x { y1 y2 } z { w } v }: items with sub-items or attributes are
    // pushed on the walk's stack, leaves are not.
    const Case cases[] = {
        {"y1", "xy1y2zwv", "xy2zwv"}, // a leaf that is not the last child
        {"y2", "xy1y2zwv", "xy1zwv"}, // the last leaf of its parent
        {"x", "xzwv", "zwv"}, // an inner item: its sub-items are not visited
        {"z", "xy1y2zv", "xy1y2v"},   {"w", "xy1y2zwv", "xy1y2zv"}, {"v", "xy1y2zwv", "xy1y2zw"},
    };
    for (const Case& c : cases) {
        MXMLItem root("r");
        auto* x = new MXMLItem(root, "x");
        new MXMLItem(x, "y1");
        auto* y2 = new MXMLItem(x, "y2");
        y2->SetAttribute("a", "1"); // pushed although it has no sub-items
        auto* z = new MXMLItem(root, "z");
        new MXMLItem(z, "w");
        new MXMLItem(root, "v");
        MXMLItemTreeIterator walk(&root);
        std::string visited;
        while (MXMLItem* item = walk.Next()) {
            visited += item->GetName().ToUTF8();
            if (item->GetName() == c.deleted)
                walk.DeleteCurrent();
        }
        EXPECT_EQ(visited, c.visited) << c.deleted;
        MXMLItemTreeIterator check(&root);
        EXPECT_EQ(Names(check), c.left) << c.deleted;
    }
}

TEST(MXMLItemTreeIterator, DeletingTheRootEndsTheWalk)
{
    auto* root = new MXMLItem("r");
    new MXMLItem(root, "c");
    MXMLItemTreeIterator walk(root);
    walk.DeleteCurrent(); // destroys the root
    EXPECT_EQ(walk.Next(), nullptr);

    MXMLItem parent("p");
    auto* inner = new MXMLItem(parent, "inner");
    new MXMLItem(inner, "c");
    MXMLItemTreeIterator sub(inner);
    sub.DeleteCurrent(); // removed from its parent
    EXPECT_EQ(parent.GetChildCount(), 0);
    EXPECT_EQ(sub.Next(), nullptr);
}
