/*
 * Tests how MBitmap stores pixels: the three storage kinds and their starting contents, pixel and
 * index addressing, which sizings keep pixels, empty results for zero or negative sizes, clip
 * clamping, copies, TakeDataOf, and who deletes texture records and attached data. TextureRecord
 * adds one to a caller's counter when destroyed, so a test sees exactly when the bitmap deleted
 * it. GreyPalette rewrites one shared array with the same entries on each call.
 */
#include "graphics/bitmap/MBitmap.h"
#include "tests/graphics/bitmap/ImageTestSupport.h"

#include <gtest/gtest.h>

#include <ostream>

// Lets EXPECT_EQ print MColor values as four channel numbers in this file.
static std::ostream& operator<<(std::ostream& out, const MColor& c)
{
    return out << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}

namespace {

// Counts its own destructions, to show who deletes a texture record.
struct TextureRecord : MObject {
    // The record holds a reference, so the counter must outlive every record made with it.
    explicit TextureRecord(int& deleted) : deleted_(deleted) {}
    ~TextureRecord() override { ++deleted_; }
    int& deleted_;
};

bool EveryPixelIs(const MBitmap& bitmap, MColor color)
{
    for (int32_t y = 0; y < bitmap.GetHeight(); ++y)
        for (int32_t x = 0; x < bitmap.GetWidth(); ++x)
            if (bitmap.GetPixel(x, y) != color)
                return false;
    return true;
}

// An empty bitmap has no size or data, the inverted clip (0, 0, -1, -1) and no palette mode.
void ExpectEmpty(const MBitmap& bitmap)
{
    EXPECT_TRUE(bitmap.IsEmpty());
    EXPECT_EQ(bitmap.GetWidth(), 0);
    EXPECT_EQ(bitmap.GetHeight(), 0);
    EXPECT_EQ(bitmap.GetClipRect(), MRect(0, 0, -1, -1));
    EXPECT_EQ(bitmap.GetData(), nullptr);
    EXPECT_EQ(bitmap.GetDataSize(), 0);
    EXPECT_FALSE(bitmap.IsPaletteMode());
}

// Entry i is (i, i, i, 255 - i): entry 7 has alpha 248, 50 has 205 and 200 has 55.
MColor grey[MBitmap::PaletteSize];
const MColor* GreyPalette()
{
    for (int i = 0; i < MBitmap::PaletteSize; ++i)
        grey[i] = MColor(uint8_t(i), uint8_t(i), uint8_t(i), uint8_t(255 - i));
    return grey;
}

} // namespace

TEST(MBitmap, StorageKindsStartWithTheirColours)
{
    MBitmap heap(3, 2);
    EXPECT_EQ(heap.GetSize(), MPoint(3, 2));
    EXPECT_EQ(heap.GetRect(), MRect(0, 0, 2, 1));
    EXPECT_EQ(heap.GetClipRect(), MRect(0, 0, 2, 1));
    // 3 x 2 pixels of 4 bytes each.
    EXPECT_EQ(heap.GetDataSize(), 24);
    EXPECT_TRUE(EveryPixelIs(heap, MColor(255, 255, 255, 255)));

    MBitmap system;
    system.SetSizeWithSystemBitmap(MPoint(4, 3));
    EXPECT_EQ(system.GetSize(), MPoint(4, 3));
    // A system bitmap starts fully transparent black, unlike the opaque white heap bitmap.
    EXPECT_TRUE(EveryPixelIs(system, MColor(0, 0, 0, 0)));
    EXPECT_FALSE(system.IsPaletteMode());

    MBitmap palette;
    palette.SetSizeWithPalette(MPoint(5, 3), GreyPalette());
    EXPECT_TRUE(palette.IsPaletteMode());
    // 15 index bytes, one per pixel, plus 256 palette entries of 4 bytes.
    EXPECT_EQ(palette.GetDataSize(), 5 * 3 + 1024);
    EXPECT_EQ(palette.GetClipRect(), MRect(0, 0, 4, 2));
    EXPECT_EQ(palette.GetPaletteEntry(7), MColor(7, 7, 7, 248));
    EXPECT_TRUE(EveryPixelIs(palette, MColor(0, 0, 0, 255))) << "every index starts at 0";
    *palette.GetIndexAddress(4, 2) = 200;
    EXPECT_EQ(palette.GetIndex(4, 2), 200);
    EXPECT_EQ(palette.GetIndexPlane()[4 + 5 * 2], 200) << "plane rows are width bytes long";
    EXPECT_EQ(palette.GetPixel(4, 2), MColor(200, 200, 200, 55));

    MBitmap white;
    white.SetSizeWithPalette(MPoint(2, 2), nullptr);
    EXPECT_TRUE(EveryPixelIs(white, MColor())) << "without a palette every entry is opaque white";
    EXPECT_EQ(white.GetPaletteEntry(255), MColor());
}

TEST(MBitmap, PixelAddressesWalkRows)
{
    MBitmap b(4, 3);
    *b.GetPixelAddress(3, 1) = MColor(1, 2, 3, 4);
    // Rows are packed: (3, 1) of a 4-wide bitmap is pixel 1 * 4 + 3 = 7, and the address after a
    // row's last pixel is the next row's first.
    EXPECT_EQ(b.GetPixelAddress(3, 1), reinterpret_cast<MColor*>(b.GetData()) + 7);
    EXPECT_EQ(MBitmap::NextPixelAddress(b.GetPixelAddress(3, 1)), b.GetPixelAddress(MPoint(0, 2)));
    EXPECT_EQ(b.GetPixelDirect(3, 1), MColor(1, 2, 3, 4));
    EXPECT_EQ(b.GetPixel(3, 1), MColor(1, 2, 3, 4));
    EXPECT_EQ(b.GetData()[7 * 4], 3) << "blue is the first byte";
}

// Same size and storage kind keep pixels and clip; a new size or kind refills with MColor() and
// resets the clip, and resizing a palette bitmap to its own size with a palette keeps the indices.
TEST(MBitmap, SizingKeepsOrReplacesPixels)
{
    MBitmap b(4, 4);
    *b.GetPixelAddress(1, 1) = MColor(1, 2, 3, 4);
    b.SetClipRect(MRect(1, 1, 2, 2));
    b.SetSize(MPoint(4, 4));
    EXPECT_EQ(b.GetPixel(1, 1), MColor(1, 2, 3, 4)) << "the same size keeps the pixels";
    EXPECT_EQ(b.GetClipRect(), MRect(1, 1, 2, 2)) << "and the clip";
    b.SetSizeWithSystemBitmap(MPoint(4, 4));
    EXPECT_EQ(b.GetPixel(1, 1), MColor(1, 2, 3, 4)) << "the same size and kind keep the pixels";

    b.SetSize(5, 4);
    EXPECT_TRUE(EveryPixelIs(b, MColor()));
    EXPECT_EQ(b.GetClipRect(), MRect(0, 0, 4, 3));

    b.SetSizeWithPalette(MPoint(5, 4), GreyPalette());
    EXPECT_TRUE(b.IsPaletteMode()) << "palette mode is a new storage kind even at the same size";
    *b.GetIndexAddress(0, 0) = 9;
    b.SetSizeWithPalette(MPoint(5, 4), GreyPalette());
    EXPECT_EQ(b.GetIndex(0, 0), 9);
    b.SetSize(5, 4);
    EXPECT_FALSE(b.IsPaletteMode());
    EXPECT_TRUE(EveryPixelIs(b, MColor()));

    b.SetChanged(1);
    b.SetSize(2, 2);
    EXPECT_TRUE(b.IsChanged()) << "sizing leaves the changed mark alone";
}

TEST(MBitmap, ZeroAndNegativeSizesLeaveAnEmptyBitmap)
{
    // Each size empties the bitmap through all three sizing calls, starting from a 3 x 3 bitmap
    // each time, down to INT32_MIN.
    const MPoint sizes[] = {{0, 0}, {0, 5}, {5, 0}, {-1, 5}, {5, -1}, {-3, -3}, {INT32_MIN, 2}};
    for (const MPoint& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.x << " x " << size.y);
        MBitmap b(3, 3);
        b.SetSize(size);
        ExpectEmpty(b);
        b.SetSize(3, 3);
        b.SetSizeWithSystemBitmap(size);
        ExpectEmpty(b);
        b.SetSize(3, 3);
        b.SetSizeWithPalette(size, GreyPalette());
        ExpectEmpty(b);
    }
    MBitmap fresh;
    ExpectEmpty(fresh);
}

// x1 and y1 are raised to at least 0 and x2 and y2 lowered to at most 9, with no reordering: (20,
// 20, 30, 30) becomes the empty (20, 20, 9, 9), and the inverted (5, 5, 4, 4) stays.
TEST(MBitmap, ClipRectangleStaysInsideTheImage)
{
    MBitmap b(10, 10);
    struct Case {
        MRect given, clip;
    };
    const Case cases[]
        = {{{-5, -5, 1000, 1000}, {0, 0, 9, 9}}, {{2, 3, 4, 5}, {2, 3, 4, 5}},
           {{9, 9, 20, 20}, {9, 9, 9, 9}},       {{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, {0, 0, 9, 9}},
           {{5, 5, 4, 4}, {5, 5, 4, 4}},         {{20, 20, 30, 30}, {20, 20, 9, 9}}};
    for (const Case& c : cases) {
        b.SetClipRect(c.given);
        EXPECT_EQ(b.GetClipRect(), c.clip) << c.given;
        EXPECT_EQ(b.GetClipRight(), c.clip.x2);
        EXPECT_EQ(b.GetClipBottom(), c.clip.y2);
    }
    b.SetClipRect(MRect(20, 20, 30, 30));
    EXPECT_FALSE(b.IsInClipRect(9, 9)) << "a clip beyond the image admits nothing";
    b.ResetClipRect();
    EXPECT_EQ(b.GetClipRect(), MRect(0, 0, 9, 9));
    EXPECT_TRUE(b.IsInClipRect(MPoint(9, 0)));
    EXPECT_FALSE(b.IsInClipRect(10, 0));

    MBitmap empty;
    empty.SetClipRect(MRect(-5, -5, 5, 5));
    EXPECT_TRUE(empty.GetClipRect().IsEmpty());
}

// The copy has its own pixels; Assign copies a palette bitmap with its own plane and palette,
// keeps a bitmap assigned to itself and empties the target for an empty source.
TEST(MBitmap, CopiesOwnTheirPixels)
{
    MBitmap source(3, 2);
    *source.GetPixelAddress(2, 1) = MColor(9, 8, 7, 6);
    source.SetClipRect(MRect(1, 1, 1, 1));
    MBitmap copy(source);
    EXPECT_EQ(copy.GetSize(), MPoint(3, 2));
    EXPECT_EQ(copy.GetClipRect(), MRect(0, 0, 2, 1)) << "a copy's clip is the whole image";
    EXPECT_EQ(copy.GetPixel(2, 1), MColor(9, 8, 7, 6));
    *source.GetPixelAddress(2, 1) = MColor();
    EXPECT_EQ(copy.GetPixel(2, 1), MColor(9, 8, 7, 6));

    MBitmap palette;
    palette.SetSizeWithPalette(MPoint(3, 3), GreyPalette());
    *palette.GetIndexAddress(1, 2) = 50;
    MBitmap target(7, 7);
    target.Assign(palette);
    EXPECT_TRUE(target.IsPaletteMode());
    EXPECT_EQ(target.GetSize(), MPoint(3, 3));
    EXPECT_NE(target.GetIndexPlane(), palette.GetIndexPlane());
    EXPECT_EQ(target.GetPixel(1, 2), MColor(50, 50, 50, 205));
    *palette.GetIndexAddress(1, 2) = 60;
    *palette.GetPaletteEntryAddress(50) = MColor();
    EXPECT_EQ(target.GetIndex(1, 2), 50) << "the copy has its own index plane";
    EXPECT_EQ(target.GetPixel(1, 2), MColor(50, 50, 50, 205)) << "and its own palette";

    target.Assign(target);
    EXPECT_EQ(target.GetIndex(1, 2), 50) << "assigning a bitmap to itself keeps it";
    MBitmap empty;
    target.Assign(empty);
    ExpectEmpty(target);
    target.CopyFrom(source);
    EXPECT_EQ(target.GetSize(), MPoint(3, 2));
}

// TakeDataOf hands over the data pointer, palette mode, size and texture record without deleting
// any, with a whole-image clip, and leaves the source empty; Free then deletes the record once,
// and a second Free changes nothing.
TEST(MBitmap, TakeDataOfMovesEverything)
{
    int deleted = 0;
    MBitmap source;
    source.SetSizeWithPalette(MPoint(2, 2), GreyPalette());
    *source.GetIndexAddress(1, 1) = 3;
    source.SetTextureDescriptor(new TextureRecord(deleted));
    uint8_t* const data = source.GetData();

    MBitmap target(5, 5);
    target.TakeDataOf(source);
    EXPECT_EQ(target.GetData(), data);
    EXPECT_TRUE(target.IsPaletteMode());
    EXPECT_EQ(target.GetSize(), MPoint(2, 2));
    EXPECT_EQ(target.GetClipRect(), MRect(0, 0, 1, 1));
    EXPECT_EQ(target.GetIndex(1, 1), 3);
    EXPECT_NE(target.GetTextureDescriptor(), nullptr);
    ExpectEmpty(source);
    EXPECT_EQ(source.GetTextureDescriptor(), nullptr);
    EXPECT_EQ(deleted, 0);

    target.Free();
    EXPECT_EQ(deleted, 1) << "Free deletes the texture record";
    ExpectEmpty(target);
    target.Free();
    ExpectEmpty(target);
    EXPECT_EQ(deleted, 1);
}

// A new bitmap is unchanged at current point (0, 0); the integer and double current points are
// kept apart, since setting the double one leaves (3, -4).
TEST(MBitmap, BaseStateAndAttachedData)
{
    int deleted = 0;
    {
        MBitmap b(2, 2);
        EXPECT_FALSE(b.IsChanged());
        EXPECT_EQ(b.GetPoint(), MPoint(0, 0));
        b.SetCurrentPoint(MPoint(3, -4));
        b.SetCurrentPoint(MPointDouble(0.5, -1e9));
        EXPECT_EQ(b.GetCurrentPoint(), MPoint(3, -4));
        EXPECT_EQ(b.GetCurrentPointDouble(), MPointDouble(0.5, -1e9));
        // Attached data set as Owned is deleted with the bitmap, counted in the final 3.
        b.GetAttachedData().Set(0x54455354, MTaggedHolder::Owned(new TextureRecord(deleted)));
        b.SetTextureDescriptor(new TextureRecord(deleted));
        b.SetTextureDescriptor(new TextureRecord(deleted));
        EXPECT_EQ(deleted, 1) << "a replaced texture record is deleted";
    }
    EXPECT_EQ(deleted, 3) << "the destructor releases the texture record and the attached data";
}
