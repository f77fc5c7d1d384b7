/*
 * Checks the small value types: integer and double points, byte flags, a flag set addressed by bit
 * index, and a value link that either holds its own byte or points at an owner's variable. The
 * MValueLink tests trace how Assign returns whether anything changed and how copies avoid pointing
 * into the source object.
 */
#include "foundation/core/MException.h"
#include "foundation/core/MFlags.h"
#include "foundation/core/MPoint.h"
#include "foundation/core/MValueLink.h"

#include <gtest/gtest.h>

TEST(MPoint, ArithmeticAndConversions)
{
    EXPECT_EQ(MPoint(3, 4) + MPoint(1, -6), MPoint(4, -2));
    EXPECT_EQ(MPoint(3, 4) - MPoint(1, -6), MPoint(2, 10));
    EXPECT_EQ(MPoint(7), MPoint(7, 7));
    EXPECT_TRUE(MPoint(1, 2) != MPoint(1, 3));
    EXPECT_FALSE(MPoint(1, 2) != MPoint(1, 2));
    // Conversion from doubles truncates each coordinate toward zero, so -2.9 becomes -2.
    EXPECT_EQ(MPoint(MPointDouble(2.9, -2.9)), MPoint(2, -2)) << "truncated toward zero";

    const MPointDouble d = MPointDouble(1.5, 2.0) + MPoint(1, 1);
    EXPECT_EQ(d.x, 2.5);
    EXPECT_EQ(d.y, 3.0);
    EXPECT_EQ(d.Scale(2).x, 5.0);
    // Inequality of double points uses the absolute tolerance, so a 1e-21 difference counts as
    // equal.
    EXPECT_FALSE(MPointDouble(0, 0) != MPointDouble(1e-21, 0)) << "within the tolerance";
    EXPECT_TRUE(MPointDouble(0, 0) != MPointDouble(0, 1e-19));
}

TEST(MByteFlags, SetTestAndFields)
{
    MByteFlags f(0x80);
    f.Set(0x05, true);
    EXPECT_EQ(f.GetByte(), 0x85);
    EXPECT_TRUE(f.HasAll(0x84));
    EXPECT_FALSE(f.HasAll(0x06));
    EXPECT_EQ(f.GetMasked(0x0F), 0x05);
    // Set with false clears every bit of the mask: 0x85 without 0x81 leaves 0x04.
    f.Set(0x81, false);
    EXPECT_EQ(f.GetByte(), 0x04);
    // Only the low two bits of the argument are used: 0xFE contributes 10 binary, so 0x04 becomes
    // 0x06.
    f.SetTwoBitField(0xFE);
    EXPECT_EQ(f.GetByte(), 0x06) << "only bits 0 and 1 are replaced";
    MByteFlags copy = f;
    EXPECT_EQ(copy.GetByte(), 0x06);
}

TEST(MFlagManager, FlagsMapToBitsOfBytes)
{
    MFlagManager<16> flags;
    // SetFlag returns whether the bit changed, which the repeated call below shows as false.
    EXPECT_TRUE(flags.SetFlag(9, true));
    EXPECT_FALSE(flags.SetFlag(9, true)) << "repeating a set changes nothing";
    EXPECT_TRUE(flags.GetFlag(9));
    EXPECT_FALSE(flags.GetFlag(1));
    // Flag 9 is bit 1 of the second byte, read as the mask 0x0200 across the bytes.
    EXPECT_TRUE(flags.HasAll(0x0200));
    EXPECT_FALSE(flags.HasAll(0x0201));
    EXPECT_TRUE(flags.SetFlag(0, true));
    EXPECT_TRUE(flags.HasAll(0x0201));
    EXPECT_TRUE(flags.SetFlag(9, false));
    EXPECT_FALSE(flags.HasAll(0x0200));

    MFlagManager<32> wide;
    EXPECT_TRUE(wide.SetFlag(31, true));
    EXPECT_TRUE(wide.GetFlag(31));
    EXPECT_FALSE(wide.GetFlag(23));

    // Indexes below 0 or at the set's size throw instead of touching memory.
    for (int i : {-1, 32})
        EXPECT_THROW(wide.SetFlag(i, true), MException) << "flag " << i << " lies outside the set";
    EXPECT_THROW(flags.GetFlag(16), MException);
}

TEST(MValueLink, OwnByteAndOwnerVariable)
{
    MValueLink plain;
    EXPECT_TRUE(plain.UsesOwnValue());
    EXPECT_FALSE(plain.HasValue());
    EXPECT_EQ(plain.GetValue(), 0);

    // A null variable pointer falls back to the link's own byte and reports no value.
    EXPECT_TRUE(MValueLink(static_cast<uint8_t*>(nullptr)).UsesOwnValue());
    EXPECT_FALSE(MValueLink(static_cast<uint8_t*>(nullptr)).HasValue());

    uint8_t member = 7;
    MValueLink bound(&member);
    EXPECT_FALSE(bound.UsesOwnValue());
    EXPECT_TRUE(bound.HasValue());
    EXPECT_EQ(bound.GetValue(), 7);

    // Assigning a value to a bound link writes the owner's variable.
    EXPECT_TRUE(bound.Assign(MValueLink(uint8_t(1))));
    EXPECT_EQ(member, 1);
    EXPECT_FALSE(bound.Assign(MValueLink(uint8_t(1)))) << "the variable already held 1";

    // A link with no value sends a bound link back to its own byte.
    EXPECT_TRUE(bound.Assign(MValueLink()));
    EXPECT_TRUE(bound.UsesOwnValue());
    EXPECT_FALSE(bound.Assign(MValueLink()));

    // Binding to a variable, then to the same one again.
    MValueLink link(uint8_t(3));
    EXPECT_TRUE(link.Assign(MValueLink(&member)));
    EXPECT_EQ(link.GetValue(), 1);
    EXPECT_FALSE(link.Assign(MValueLink(&member)));
}

TEST(MValueLink, CopiesNeverPointAtTheSourcesOwnByte)
{
    uint8_t member = 5;
    auto source = std::make_unique<MValueLink>(uint8_t(9));
    // Copies of a link that holds its own byte copy the byte, so they stay valid after the source
    // is destroyed.
    MValueLink copy(*source);
    MValueLink assigned;
    assigned = *source;
    source.reset();
    EXPECT_TRUE(copy.UsesOwnValue());
    EXPECT_EQ(copy.GetValue(), 9);
    EXPECT_TRUE(copy.HasValue());
    EXPECT_EQ(assigned.GetValue(), 9);

    MValueLink bound(&member);
    // A copy of a bound link points at the same owner variable, so later writes to it show
    // through.
    MValueLink boundCopy(bound);
    member = 6;
    EXPECT_EQ(boundCopy.GetValue(), 6) << "the copy points to the same variable";
}
