/*
 * Exercises the XML item class through its public calls: case-insensitive attribute storage and
 * lookup, typed and clamped reads, the one-entry caches filled by successful HasAttribute and
 * HasSubItem tests, copying, assigning and merging trees, sub-item searches, hex and compressed
 * payloads kept in the item text, owned user objects and the random Mix of two trees. Children are
 * made with new and handed to their parent, which the user slot test shows releases them with
 * itself. Results are compared as text through the support helpers Tree, Attributes and U8, and
 * expected failures through the message MessageOf captures.
 */
#include "foundation/xml/MXMLItem.h"
#include "foundation/core/MException.h"
#include "foundation/core/MObject.h"
#include "foundation/streams/MMemoryStream.h"
#include "foundation/system/MRandom.h"
#include "foundation/xml/MXMLItemIterator.h"
#include "tests/foundation/xml/XmlTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

namespace {

using test::Attributes;
using test::MessageOf;
using test::Tree;
using test::U8;

// Exact text thrown by the nameless GetAttribute when the attribute cache is empty; tests compare
// whole messages, so any change in wording breaks them.
const char* const NoAttributeCached
    = "There is no attribute in the cache. Previous call to HasAttribute probably did not succeed.";
// The sub-item counterpart, thrown by the nameless GetSubItem when no successful HasSubItem filled
// its cache.
const char* const NoSubItemCached
    = "There is no subitem in the cache. Previous call to HasSubItem probably did not succeed.";

// An attached object that counts its own deletion.
class Tracked : public MObject {
public:
    // Keeps a reference to a counter owned by the test, so the counter must outlive every Tracked
    // made from it.
    explicit Tracked(int& deleted) : deleted_(deleted) {}
    // Counts each destruction; the user slot test expects two, one from the root's holder and one
    // from the child's.
    ~Tracked() override { ++deleted_; }

private:
    int& deleted_;
};

} // namespace

TEST(MXMLItem, KeepsAttributesSortedAndFindsThemIgnoringCase)
{
    MXMLItem item("e");
    item.SetAttribute("b", "1");
    item.SetAttribute("A", "2");
    item.SetAttribute("c", "3");
    // Names come back ordered ignoring case: A before b before c, although they were inserted as
    // b, A, c.
    EXPECT_EQ(Attributes(item), "A=2 b=1 c=3");
    // A successful test caches the found entry, which the nameless GetAttribute on the next line
    // reads.
    ASSERT_TRUE(item.HasAttribute("B"));
    EXPECT_EQ(U8(item.GetAttribute()), "1");
    // "a" hits the existing "A" entry, so only its value is replaced.
    item.SetAttribute("a", "changed");
    EXPECT_EQ(Attributes(item), "A=changed b=1 c=3")
        << "the stored name keeps the form it was first written in";
    EXPECT_EQ(U8(item.GetAttribute("C")), "3");
    EXPECT_FALSE(item.HasAttribute("d"));

    // The binary search finds every name among many, inserted in any order.
    MXMLItem many("m");
    for (int i = 0; i < 100; ++i) {
        // 37 and 100 share no factor, so k takes each of 0..99 exactly once in a scattered order:
        // 0, 37, 74, 11, 48 and so on.
        const int k = (i * 37) % 100;
        // Three-digit padded names such as "050" make alphabetical order equal numeric order, so
        // index k must hold the name for k.
        many.SetAttribute(MString::FromIntPadded(k, 3), k);
    }
    ASSERT_EQ(many.GetAttributeCount(), 100);
    for (int k = 0; k < 100; ++k) {
        EXPECT_EQ(U8(many.GetAttributeAt(k).first), U8(MString::FromIntPadded(k, 3)));
        EXPECT_EQ(many.GetAttribute(MString::FromIntPadded(k, 3), -1), k);
    }
    EXPECT_FALSE(many.HasAttribute("100"));
    EXPECT_FALSE(many.HasAttribute(""));
    many.RemoveAttribute("050");
    EXPECT_FALSE(many.HasAttribute("050"));
    EXPECT_EQ(many.GetAttributeCount(), 99);
}

TEST(MXMLItem, TypedAttributesWriteAndReadTheirText)
{
    MXMLItem item("e");
    item.SetAttribute("int", -42);
    item.SetAttribute("i64", int64_t(-9000000000));
    // The largest unsigned 64-bit value must come back as all twenty digits.
    item.SetAttribute("u64", uint64_t(18446744073709551615u));
    item.SetAttribute("double", 0.1);
    item.SetAttribute("third", 1.0 / 3.0);
    item.SetAttribute("float", 0.5f);
    item.SetAttribute("big", 4294967297.0);
    EXPECT_EQ(U8(item.GetAttribute("int")), "-42");
    EXPECT_EQ(U8(item.GetAttribute("i64")), "-9000000000");
    EXPECT_EQ(U8(item.GetAttribute("u64")), "18446744073709551615");
    // 0.1 is written as "0.1" rather than with binary rounding digits, while 1/3 is cut to twelve
    // decimals and the float keeps six.
    EXPECT_EQ(U8(item.GetAttribute("double")), "0.1");
    EXPECT_EQ(U8(item.GetAttribute("third")), "0.333333333333");
    EXPECT_EQ(U8(item.GetAttribute("float")), "0.500000");

    EXPECT_EQ(item.GetAttribute("int", 0), -42);
    EXPECT_EQ(item.GetAttribute("i64", int64_t(0)), -9000000000);
    // 4294967297 is 2^32 + 1; read as an int only the low 32 bits remain, which give 1.
    EXPECT_EQ(item.GetAttribute("big", 0), 1) << "the low 32 bits of the 64-bit value";
    EXPECT_DOUBLE_EQ(item.GetAttribute("double", 0.0), 0.1);
    EXPECT_FLOAT_EQ(item.GetAttribute("float", 0.0f), 0.5f);
    EXPECT_EQ(item.GetAttribute("missing", 7), 7);
    EXPECT_EQ(item.GetAttribute("missing", int64_t(8)), 8);
    EXPECT_DOUBLE_EQ(item.GetAttribute("missing", 2.5), 2.5);
    EXPECT_EQ(U8(item.GetAttribute("missing", "default")), "default");
    item.SetAttribute("text", "abc");
    EXPECT_EQ(item.GetAttribute("text", 5), 0) << "text that is no number converts as it does";

    struct Clamp {
        const char* text; // null: the attribute is missing
        int defaultValue;
        int expected;
    };
    // Each row reads v clamped to 0..10: 99 becomes 10, -3 becomes 0, 4 stays; when v is missing
    // the default 5 is returned, and a default of 20 is clamped to 10 as well.
    const Clamp clamps[] = {{"99", 5, 10}, {"-3", 5, 0}, {"4", 5, 4}, {nullptr, 5, 5}, {nullptr, 20, 10}};
    for (const Clamp& c : clamps) {
        MXMLItem clamped("c");
        if (c.text)
            clamped.SetAttribute("v", c.text);
        EXPECT_EQ(clamped.GetAttributeClamped("v", c.defaultValue, 0, 10), c.expected)
            << (c.text ? c.text : "missing");
    }
}

TEST(MXMLItem, RequiredLookupsNameWhatIsMissing)
{
    MXMLItem item("e");
    // Each message carries the requested name in parentheses, so the failing lookup can be told
    // apart.
    EXPECT_EQ(MessageOf([&] { item.GetAttribute("width"); }), "Could not find required attribute (width).");
    EXPECT_EQ(MessageOf([&] { item.GetSubItem("child"); }), "Could not find required subitem (child).");
}

TEST(MXMLItem, CachesAnswerOnlyAfterASuccessfulTest)
{
    MXMLItem item("e");
    EXPECT_EQ(MessageOf([&] { item.GetAttribute(); }), NoAttributeCached) << "a fresh item";
    EXPECT_EQ(MessageOf([&] { item.GetSubItem(); }), NoSubItemCached) << "a fresh item";
    item.SetAttribute("a", "1");
    new MXMLItem(item, "s");
    EXPECT_FALSE(item.HasAttribute("b"));
    EXPECT_EQ(MessageOf([&] { item.GetAttribute(); }), NoAttributeCached) << "after a failed test";
    EXPECT_FALSE(item.HasSubItem("t"));
    EXPECT_EQ(MessageOf([&] { item.GetSubItem(); }), NoSubItemCached) << "after a failed test";
    // The test matches "S" ignoring case and caches the child, which keeps its stored name "s".
    ASSERT_TRUE(item.HasSubItem("S"));
    EXPECT_EQ(U8(item.GetSubItem()->GetName()), "s");
}

TEST(MXMLItem, EveryRemovalEmptiesTheCaches)
{
    struct Case {
        const char* what;
        std::function<void(MXMLItem&)> change;
        bool attribute; // which cache is expected empty
    };
    MXMLItem donor("other");
    donor.SetAttribute("x", "9");
    // Each row starts from an item whose attribute and sub-item caches are both filled, applies
    // one change and expects the named cache empty, so any removal path that left a stale entry
    // fails its row.
    const Case cases[] = {
        {"RemoveAttribute", [](MXMLItem& i) { i.RemoveAttribute("a"); }, true},
        {"Clear (attributes)", [](MXMLItem& i) { i.Clear(); }, true},
        {"Clear (sub-items)", [](MXMLItem& i) { i.Clear(); }, false},
        {"Assign (attributes)", [&](MXMLItem& i) { i.Assign(donor); }, true},
        {"Assign (sub-items)", [&](MXMLItem& i) { i.Assign(donor); }, false},
        {"RemoveSubItems", [](MXMLItem& i) { i.RemoveSubItems("s"); }, false},
        {"child Delete", [](MXMLItem& i) { i.GetChild(0)->Delete(); }, false},
        {"RemoveChild", [](MXMLItem& i) { i.RemoveChild(i.GetChild(0)); }, false},
        {"DeleteChildren", [](MXMLItem& i) { i.DeleteChildren(); }, false},
        {"tree iterator DeleteCurrent",
         [](MXMLItem& i) {
             // The first Next returns the child s, so DeleteCurrent removes it from i through the
             // iterator.
             MXMLItemTreeIterator walk(&i);
             walk.Next();
             walk.DeleteCurrent();
         },
         false},
        {"Mix (attributes)",
         [](MXMLItem& i) {
             // Even mixing with an item that has no attributes must leave the attribute cache
             // empty.
             MXMLItem other("e");
             i.Mix(other);
         },
         true},
        {"Mix (sub-items)",
         [](MXMLItem& i) {
             MXMLItem other("e");
             new MXMLItem(other, "s");
             i.Mix(other);
         },
         false},
    };
    for (const Case& c : cases) {
        MXMLItem item("e");
        item.SetAttribute("a", "1");
        new MXMLItem(item, "s");
        ASSERT_TRUE(item.HasAttribute("a"));
        ASSERT_TRUE(item.HasSubItem("s"));
        c.change(item);
        if (c.attribute)
            EXPECT_EQ(MessageOf([&] { item.GetAttribute(); }), NoAttributeCached) << c.what;
        else
            EXPECT_EQ(MessageOf([&] { item.GetSubItem(); }), NoSubItemCached) << c.what;
    }
}

TEST(MXMLItem, ConstructorsCopiesAndClear)
{
    MXMLItem root("root");
    auto* a = new MXMLItem(&root, "a");
    // The cast picks the pointer-parent constructor with null, giving an item with no parent that
    // the test must delete itself.
    MXMLItem* none = new MXMLItem(static_cast<MXMLItem*>(nullptr), "loose");
    EXPECT_EQ(none->GetParent(), nullptr);
    delete none;
    a->SetAttribute("k", "v");
    a->SetText("text");
    new MXMLItem(a, "deep");
    new MXMLItem(root, "b");
    // Tree writes the name, attributes in parentheses, text in quotes and children in braces
    // separated by spaces.
    EXPECT_EQ(Tree(root), "root{a(k=v)\"text\"{deep} b}");

    const MXMLItem copy(*a);
    EXPECT_EQ(Tree(copy), "a(k=v)\"text\"") << "a copy takes name, text and attributes only";
    EXPECT_EQ(copy.GetParent(), nullptr);

    MXMLItem target("t");
    new MXMLItem(target, "old");
    // The target's own child "old" is dropped and replaced by a deep copy of root's tree, name
    // included.
    target.Assign(root);
    EXPECT_EQ(Tree(target), "root{a(k=v)\"text\"{deep} b}");
    EXPECT_EQ(root.GetChildCount(), 2) << "the source is unchanged";

    // Assigning an item its own descendant copies it out before clearing.
    target.Assign(*target.GetChild(0));
    EXPECT_EQ(Tree(target), "a(k=v)\"text\"{deep}");

    MXMLItem merged("m");
    merged.SetAttribute("k", "old");
    merged.SetAttribute("z", "kept");
    new MXMLItem(merged, "first");
    // MergeFrom overwrites k, keeps z which a lacks, and appends copies of a's sub-items after
    // "first".
    merged.MergeFrom(*a);
    EXPECT_EQ(Tree(merged), "m(k=v z=kept){first deep}");
    // Only the two sub-items present at the start are copied, so the appended copies are not
    // copied again.
    merged.CopySubItems(merged);
    EXPECT_EQ(Tree(merged), "m(k=v z=kept){first deep first deep}") << "copying from itself ends";

    EXPECT_FALSE(root.IsEmpty());
    root.Clear();
    EXPECT_EQ(Tree(root), "root");
    EXPECT_TRUE(root.IsEmpty());
    MXMLItem named("n");
    named.SetText("only text");
    EXPECT_TRUE(named.IsEmpty()) << "name and text do not count";
}

TEST(MXMLItem, SubItemSearches)
{
    MXMLItem root("root");
    auto* a1 = new MXMLItem(root, "a");
    auto* b = new MXMLItem(root, "b");
    auto* a2 = new MXMLItem(root, "A");
    a2->SetAttribute("id", "2");
    b->SetAttribute("id", "2");
    EXPECT_EQ(root.FindSubItem("a"), a1);
    EXPECT_EQ(root.FindSubItem("c"), nullptr);
    EXPECT_EQ(root.GetSubItem("B"), b);
    // The filtered search skips a (no id) and b (other name) and returns A, whose id is 2.
    EXPECT_EQ(root.FindSubItem("a", "id", "2"), a2);
    EXPECT_EQ(root.FindSubItem("a", "id", "3"), nullptr);
    EXPECT_EQ(root.GetOrAddSubItem("a"), a1);
    // A name not found appends a new child at the end, index 3 after a, b and A.
    MXMLItem* added = root.GetOrAddSubItem("c");
    EXPECT_EQ(root.GetChild(3), added);
    EXPECT_EQ(root.GetOrAddSubItem("a", "id", "2"), a2);
    // No child named a has id 3, so a new one is appended with that attribute already set.
    MXMLItem* a3 = root.GetOrAddSubItem("a", "id", "3");
    EXPECT_EQ(Tree(*a3), "a(id=3)");
    EXPECT_EQ(Tree(root), "root{a b(id=2) A(id=2) c a(id=3)}");

    // Removes every child named a ignoring case: a, A and a(id=3), leaving b and c linked.
    root.RemoveSubItems("a");
    EXPECT_EQ(Tree(root), "root{b(id=2) c}") << "sibling links stay consistent";
}

TEST(MXMLItem, CollectSubItemsInDocumentOrder)
{
    MXMLItem root("root");
    auto* x1 = new MXMLItem(root, "x");
    auto* inner = new MXMLItem(x1, "x");
    auto* other = new MXMLItem(root, "y");
    auto* x3 = new MXMLItem(other, "x");
    auto* x4 = new MXMLItem(root, "x");
    MXMLItem::ItemList list;
    // Matches are collected depth first at every level, so the x inside the first x precedes the x
    // inside y; the name "X" matches ignoring case.
    root.CollectSubItems("X", list);
    ASSERT_EQ(list.GetCount(), 4);
    EXPECT_EQ(list.GetItem(0), x1);
    EXPECT_EQ(list.GetItem(1), inner);
    EXPECT_EQ(list.GetItem(2), x3);
    EXPECT_EQ(list.GetItem(3), x4);
}

TEST(MXMLItem, HexDataKeepsTheStreamPosition)
{
    const uint8_t bytes[] = {0x00, 0x7F, 0x80, 0xFF, 0x0A};
    MMemoryStream source(bytes, sizeof bytes);
    // The position is moved away from the start so the test can show SetHexData reads the stream
    // from its beginning.
    source.Seek(3, MSeekBegin);
    MXMLItem item("data");
    item.SetHexData(source);
    EXPECT_EQ(U8(item.GetText()), "007F80FF0A") << "the whole stream, whatever its position";

    MMemoryStream target;
    // After two bytes the position is 2; the decoded bytes go there, the position returns to 2 and
    // the size grows to 2 + 5 = 7.
    target.Write("xy", 2);
    item.GetHexData(target);
    EXPECT_EQ(target.GetPosition(), 2);
    ASSERT_EQ(target.GetSize(), 7);
    EXPECT_EQ(0, std::memcmp(target.GetData() + 2, bytes, sizeof bytes));
}

TEST(MXMLItem, UserSlotIsReleasedWithTheItem)
{
    int deleted = 0;
    {
        MXMLItem root("root");
        auto* child = new MXMLItem(root, "c");
        // Owned hands the Tracked to the slot, which deletes it with its item; the child's goes
        // when root leaves the block.
        child->GetUserSlot() = MTaggedHolder::Owned(new Tracked(deleted));
        root.GetUserSlot() = MTaggedHolder::Owned(new Tracked(deleted));
    }
    EXPECT_EQ(deleted, 2);
}

TEST(MXMLItem, MixFollowsTheRandomDrawsOfTheGenerator)
{
    // Seed 11640 draws: text bit 1; x: 1 (take a copy of the other's x);
    // y (with a twin): 2 and bit 1 (delete it); w left in the other: bit 1
    // (copy without sub-items); attributes q: 0 (take), r: not 0 (leave).
    MXMLItem mine("a");
    mine.SetText("mine");
    mine.SetAttribute("p", "1");
    new MXMLItem(mine, "x");
    mine.GetChild(0)->SetAttribute("v", "1");
    new MXMLItem(mine, "y");
    new MXMLItem(mine, "y");
    mine.GetChild(2)->SetText("second");
    new MXMLItem(mine, "z");

    MXMLItem other("a");
    other.SetText("theirs");
    other.SetAttribute("q", "2");
    other.SetAttribute("r", "3");
    auto* x = new MXMLItem(other, "x");
    x->SetAttribute("v", "2");
    new MXMLItem(x, "kid");
    new MXMLItem(other, "y");
    auto* w = new MXMLItem(other, "w");
    w->SetAttribute("k", "1");
    new MXMLItem(w, "dropped");

    // Mix draws from the global generator, so this seed fixes every choice listed above; a
    // different sequence of draws changes the expected trees.
    MRandom::GetGlobal().Seed(11640);
    mine.Mix(other);
    EXPECT_EQ(Tree(mine), "a(p=1 q=2)\"theirs\"{x(v=2){kid} y\"second\" z w(k=1)}");
    EXPECT_EQ(Tree(other), "a(q=2 r=3)\"theirs\"{w(k=1){dropped}}") << "what matched was taken out";

    // Seed 5: text bit 0; x: a value from 3 to 7 (mix the two x recursively):
    // inner text bit 1, the other's kid copied (bit 1), its v taken (0).
    MXMLItem left("a");
    left.SetText("left");
    new MXMLItem(left, "x");
    left.GetChild(0)->SetAttribute("v", "1");
    MXMLItem right("a");
    auto* rx = new MXMLItem(right, "x");
    rx->SetText("deep");
    rx->SetAttribute("v", "2");
    new MXMLItem(rx, "kid");
    MRandom::GetGlobal().Seed(5);
    left.Mix(right);
    EXPECT_EQ(Tree(left), "a\"left\"{x(v=2)\"deep\"{kid}}");
    EXPECT_EQ(Tree(right), "a");

    left.Mix(left); // mixing with itself changes nothing
    EXPECT_EQ(Tree(left), "a\"left\"{x(v=2)\"deep\"{kid}}");
}

TEST(MXMLItem, CompressedDataInAllThreeModes)
{
    const std::string shortData = "preset";
    std::string longData;
    // Builds a long payload of twenty thousand varied letters to test beside the six-byte short
    // one.
    for (int i = 0; i < 20000; ++i)
        longData += char('a' + (i * 7919) % 26);
    for (const std::string& data : {shortData, longData}) {
        MXMLItem item("preset");
        item.SetCompressedData(data.data(), int32_t(data.size()));
        const std::string text = U8(item.GetText());
        EXPECT_EQ(text.find_first_not_of("0123456789ABCDEF"), std::string::npos) << "upper-case hexadecimal";
        const int32_t n = int32_t(data.size());
        // All three modes return the full length when the buffer size matches the stored data
        // exactly.
        for (const int32_t mode : {0, 1, 2}) {
            std::string out(data.size(), '?');
            EXPECT_EQ(item.GetCompressedData(out.data(), n, mode), n) << mode;
            EXPECT_EQ(out, data) << mode;
        }
        // Asked for more.
        std::string more(data.size() + 4, '?');
        // Mode 0 throws whenever the requested size differs from the stored size, larger or
        // smaller.
        EXPECT_EQ(MessageOf([&] { item.GetCompressedData(more.data(), n + 4, 0); }),
                  "Value doesn't have correct format.");
        // Mode 1 returns the count actually written, n, and leaves the four extra bytes as '?'.
        EXPECT_EQ(item.GetCompressedData(more.data(), n + 4, 1), n);
        EXPECT_EQ(more, data + "????") << "mode 1 leaves the rest alone";
        EXPECT_EQ(item.GetCompressedData(more.data(), n + 4, 2), n);
        EXPECT_EQ(more, data + std::string(4, '\0')) << "mode 2 fills the rest with zero bytes";
        // Asked for fewer.
        std::string fewer(data.size() - 1, '?');
        EXPECT_EQ(MessageOf([&] { item.GetCompressedData(fewer.data(), n - 1, 0); }),
                  "Value doesn't have correct format.");
        // With a smaller buffer mode 1 writes only n - 1 bytes, the leading part of the data.
        EXPECT_EQ(item.GetCompressedData(fewer.data(), n - 1, 1), n - 1);
        EXPECT_EQ(fewer, data.substr(0, data.size() - 1));
    }
}

TEST(MXMLItem, DamagedCompressedDataGivesNothing)
{
    const std::string data = "some bytes worth keeping, some bytes worth keeping";
    MXMLItem good("p");
    good.SetCompressedData(data.data(), int32_t(data.size()));
    const std::string text = U8(good.GetText());
    struct Case {
        const char* what;
        std::string text;
    };
    // Each row damages the text differently: empty, cut in half, prefixed with letters that are
    // not hexadecimal, valid hex that is not compressed data, or one hex digit changed.
    const Case cases[] = {
        {"empty", ""},
        {"truncated", text.substr(0, text.size() / 2)},
        {"not hexadecimal", "XYZ" + text},
        {"not zlib", "00112233445566778899AABBCCDDEEFF"},
        {"flipped byte", text.substr(0, 10) + (text[10] == '0' ? "1" : "0") + text.substr(11)},
    };
    for (const Case& c : cases) {
        MXMLItem item("p");
        item.SetText(MString::FromUTF8(c.text));
        std::string out(data.size(), '?');
        // Mode 0 reports damage by throwing; only a non-empty message is required, not a fixed
        // text.
        EXPECT_NE(MessageOf([&] { item.GetCompressedData(out.data(), int32_t(out.size()), 0); }), "")
            << c.what;
        for (const int32_t mode : {1, 2}) {
            out.assign(data.size(), '?');
            // Modes 1 and 2 both return 0 and zero the whole buffer, so no partial output is left
            // behind.
            EXPECT_EQ(item.GetCompressedData(out.data(), int32_t(out.size()), mode), 0) << c.what;
            EXPECT_EQ(out, std::string(data.size(), '\0')) << c.what << " mode " << mode;
        }
    }
}
