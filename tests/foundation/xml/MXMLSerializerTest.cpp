/*
 * Tests the serializer that moves fields between an object and an XML item in the direction chosen
 * at construction, so one Exchange routine both stores and loads. Fields given a default are
 * written only when they differ and take the default when absent, while the forms without a
 * default always write and leave the field alone when absent. Ranged doubles clamp on load, byte
 * and float arrays use numbered names that may also be sub-items with a required value attribute,
 * and a nested serializer works on a named sub-item.
 */
#include "foundation/xml/MXMLSerializer.h"
#include "foundation/xml/MXMLItem.h"
#include "tests/foundation/xml/XmlTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>

using test::MessageOf;
using test::Tree;

namespace {

// The fields of a persisted class, exchanged by one routine both ways.
struct Settings {
    bool flag = false;
    bool on = true;
    int count = 3;
    double gain = 0.5;
    double ranged = 2.0;
    MString label = "none";
    uint8_t bytes[3] = {0, 0, 0};
    int nested = 0;

    // The same calls serve storing and loading; their order does not show in the item, whose
    // attributes are kept sorted by name.
    void Exchange(MXMLSerializer& s)
    {
        s.Exchange("flag", flag);
        s.Exchange("on", on, true);
        s.Exchange("count", count, 3);
        s.Exchange("gain", gain, 0.5);
        // On load a present value is clamped to 1..4; a missing one takes the default 2.0.
        s.Exchange("ranged", ranged, 2.0, 1.0, 4.0);
        s.Exchange("label", label, "none");
        // One attribute per byte, named b0, b1 and b2; bytes equal to 0 are left out.
        s.Exchange(bytes, 3, "b");
        // Works on a sub-item named Inner, which storing creates even when nothing is written into
        // it.
        MXMLSerializer inner(s, "Inner");
        inner.Exchange("value", nested, 0);
    }
};

} // namespace

TEST(MXMLSerializer, DefaultsAreStoredAsNoAttribute)
{
    MXMLItem item("Settings");
    item.SetAttribute("count", "99"); // a stale value is removed when the field is at its default
    Settings defaults;
    MXMLSerializer store(&item, true);
    EXPECT_TRUE(store.IsStoring());
    defaults.Exchange(store);
    // Every field is at its default, so only the Inner sub-item remains and the stale count is
    // gone.
    EXPECT_EQ(Tree(item), "Settings{Inner}");

    Settings loaded;
    loaded.count = 7;
    loaded.label = "changed";
    loaded.bytes[1] = 9;
    MXMLSerializer load(&item, false);
    // Absent attributes reset fields to their defaults, overwriting 7, "changed" and 9.
    loaded.Exchange(load);
    EXPECT_EQ(loaded.count, 3);
    EXPECT_EQ(loaded.label.ToUTF8(), "none");
    EXPECT_EQ(loaded.bytes[1], 0);
    EXPECT_TRUE(loaded.on);
}

TEST(MXMLSerializer, ValuesRoundTrip)
{
    Settings changed;
    changed.flag = true;
    changed.on = false;
    changed.count = -12;
    changed.gain = 0.1;
    changed.ranged = 3.5;
    changed.label = "Name";
    changed.bytes[0] = 0xFF;
    changed.bytes[2] = 7;
    changed.nested = 4;
    MXMLItem item("Settings");
    MXMLSerializer store(&item, true);
    changed.Exchange(store);
    // Byte 0xFF is written as -1, so bytes are stored as signed values, and bools as 1 or 0.
    EXPECT_EQ(Tree(item),
              "Settings(b0=-1 b2=7 count=-12 flag=1 gain=0.1 label=Name on=0 ranged=3.5){Inner(value=4)}");

    Settings loaded;
    MXMLSerializer load(&item, false);
    loaded.Exchange(load);
    EXPECT_TRUE(loaded.flag);
    EXPECT_FALSE(loaded.on);
    EXPECT_EQ(loaded.count, -12);
    EXPECT_DOUBLE_EQ(loaded.gain, 0.1);
    EXPECT_DOUBLE_EQ(loaded.ranged, 3.5);
    EXPECT_EQ(loaded.label.ToUTF8(), "Name");
    EXPECT_EQ(loaded.bytes[0], 0xFF);
    EXPECT_EQ(loaded.bytes[1], 0);
    EXPECT_EQ(loaded.bytes[2], 7);
    EXPECT_EQ(loaded.nested, 4);

    // A string equal to the default in another letter case is the default.
    MXMLItem folded("s");
    MString label = "NONE";
    MXMLSerializer(&folded, true).Exchange("label", label, "none");
    EXPECT_EQ(folded.GetAttributeCount(), 0);
}

TEST(MXMLSerializer, LoadingReadsTextTheWayThePartSays)
{
    struct Case {
        const char* text;
        bool flag;
        uint8_t byte;
    };
    // The flag follows the byte's low eight bits: 256 gives 0 and false, -1 gives 255 and true, 2
    // gives 2 and true.
    const Case cases[]
        = {{"1", true, 1}, {"0", false, 0}, {"2", true, 2}, {"256", false, 0}, {"-1", true, 255}};
    for (const Case& c : cases) {
        MXMLItem item("s");
        item.SetAttribute("flag", c.text);
        item.SetAttribute("b0", c.text);
        bool flag = !c.flag;
        uint8_t byte = 99;
        MXMLSerializer load(&item, false);
        load.Exchange("flag", flag);
        load.Exchange(&byte, 1, "b");
        EXPECT_EQ(flag, c.flag) << c.text;
        EXPECT_EQ(byte, c.byte) << c.text;
    }

    // Ranged doubles are clamped when read, a missing one is the default as it is.
    MXMLItem item("s");
    item.SetAttribute("high", "9");
    item.SetAttribute("low", "-9");
    double high = 0, low = 0, missing = 0;
    MXMLSerializer load(&item, false);
    load.Exchange("high", high, 2.0, 1.0, 4.0);
    load.Exchange("low", low, 2.0, 1.0, 4.0);
    load.Exchange("missing", missing, 7.0, 1.0, 4.0);
    EXPECT_EQ(high, 4.0);
    EXPECT_EQ(low, 1.0);
    EXPECT_EQ(missing, 7.0);

    // Bytes may come as sub-items whose "value" attribute is required.
    MXMLItem bytes("s");
    (new MXMLItem(bytes, "b0"))->SetAttribute("value", "5");
    bytes.SetAttribute("b1", "6");
    uint8_t read[2] = {0, 0};
    // b0 comes from a sub-item's value and b1 from an attribute, so both forms can mix in one
    // array.
    MXMLSerializer(&bytes, false).Exchange(read, 2, "b");
    EXPECT_EQ(read[0], 5);
    EXPECT_EQ(read[1], 6);
    new MXMLItem(bytes, "b2");
    uint8_t three[3];
    // A b2 sub-item without a value attribute throws rather than falling back to an attribute or
    // 0.
    EXPECT_EQ(MessageOf([&] { MXMLSerializer(&bytes, false).Exchange(three, 3, "b"); }),
              "Could not find required attribute (value).");
}

TEST(MXMLSerializer, ForwardsToTheItem)
{
    MXMLItem item("s");
    MXMLSerializer s(&item, true);
    s.SetAttribute("a", "x");
    s.SetAttribute("i", 5);
    s.SetAttribute("d", 0.25);
    EXPECT_TRUE(s.HasAttribute("A"));
    // HasAttribute through the serializer fills the item's cache, which the nameless GetAttribute
    // reads.
    EXPECT_EQ(s.GetAttribute().ToUTF8(), "x");
    EXPECT_EQ(s.GetAttribute("i", 0), 5);
    EXPECT_EQ(s.GetAttribute("d", 0.0), 0.25);
    EXPECT_EQ(s.GetAttribute("none", "dflt").ToUTF8(), "dflt");
    MXMLItem* sub = s.GetOrAddSubItem("sub");
    EXPECT_EQ(sub, item.FindSubItem("sub"));
    // The case-insensitive match returns the existing sub-item instead of adding a second one.
    EXPECT_EQ(s.GetOrAddSubItem("SUB"), sub);
    EXPECT_EQ(s.GetItem(), &item);
}

TEST(MXMLSerializer, PlainFormsAlwaysStoreAndLoadOnlyWhatIsPresent)
{
    struct Plain {
        double gain = 0.0;
        int count = 0;
        uint64_t seed = 0;
        MString name;

        void Exchange(MXMLItem& item, bool storing)
        {
            MXMLSerializer s(&item, storing);
            s.Exchange("gain", gain);
            s.Exchange("count", count);
            s.Exchange("seed", seed);
            s.Exchange("name", name);
        }
    };
    Plain stored;
    MXMLItem item("s");
    stored.Exchange(item, true);
    EXPECT_EQ(Tree(item), "s(count=0 gain=0 name= seed=0)") << "values at zero are still written";

    stored = {1.0 / 3, -7, 0xFEDCBA9876543210u /* above 2^63 */, "Path"};
    stored.Exchange(item, true);
    EXPECT_EQ(Tree(item), "s(count=-7 gain=0.333333333333 name=Path seed=18364758544493064720)");

    Plain loaded {5, 5, 5, "kept"};
    loaded.Exchange(item, false);
    MXMLItem empty("s");
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(loaded.gain, 0.333333333333) << pass;
        EXPECT_EQ(loaded.count, -7);
        EXPECT_EQ(loaded.seed, stored.seed);
        EXPECT_EQ(loaded.name.ToUTF8(), "Path");
        loaded.Exchange(empty, false); // a missing attribute keeps the value
    }
}

TEST(MXMLSerializer, FloatArrays)
{
    float values[4] = {0.0f, 1.0f / 3, -1234567.0f, 1e-7f};
    MXMLItem item("s");
    MXMLSerializer(&item, true).ExchangeArray("X", values, 4);
    EXPECT_EQ(Tree(item), "s(X0=0 X1=0.333333 X2=-1.23457e+06 X3=1e-07)") << "6 significant digits";

    // A sub-item's "value" wins over the attribute; nothing at all gives 0.
    item.SetAttribute("X0", "2.5");
    (new MXMLItem(item, "X1"))->SetAttribute("value", "0.75");
    item.RemoveAttribute("X3");
    float loaded[4] = {9, 9, 9, 9};
    // X2 reads back as -1234570 because only six significant digits were stored; X3 has neither
    // attribute nor sub-item, so it becomes 0.
    MXMLSerializer(&item, false).ExchangeArray("X", loaded, 4);
    EXPECT_EQ(loaded[0], 2.5f);
    EXPECT_EQ(loaded[1], 0.75f);
    EXPECT_EQ(loaded[2], -1234570.0f);
    EXPECT_EQ(loaded[3], 0.0f);

    // An X2 sub-item without value throws although an X2 attribute exists, since the sub-item is
    // checked first.
    new MXMLItem(item, "X2");
    EXPECT_EQ(MessageOf([&] { MXMLSerializer(&item, false).ExchangeArray("X", loaded, 4); }),
              "Could not find required attribute (value).");
}
