/*
 * Tests MCursor's ownership rules with objects that count their own deletion through an int the
 * test owns. Set takes ownership of the image, and setting the same pointer again does not delete
 * it. Setting a new image deletes the old one and the attached data stored under NativeTag. Clear
 * deletes the image and every attached entry, owned or plain, and leaves the hot spot and minimum
 * alpha as they were. The cursor's destructor releases both the image and the attached data.
 */
#include "graphics/bitmap/MCursor.h"

#include <gtest/gtest.h>

namespace {

// Counts its own deletion, to show who releases what.
class CountedBitmap : public MBitmap {
public:
    explicit CountedBitmap(int* deleted) : MBitmap(4, 4), deleted_(deleted) {}
    // Each deletion adds one to the counter, so a count of 2 means two objects were deleted, and a
    // double delete of one object would show as an extra count.
    ~CountedBitmap() override { ++*deleted_; }

private:
    int* deleted_;
};

class CountedObject : public MObject {
public:
    explicit CountedObject(int* deleted) : deleted_(deleted) {}
    ~CountedObject() override { ++*deleted_; }

private:
    int* deleted_;
};

// The tag the cursor's native cursor is stored under in its attached data; the tests below expect
// a new image to drop the entry under this tag.
constexpr uint32_t NativeTag = 0x57334344; // 'W3CD'

} // namespace

TEST(MCursor, SetStoresTheValuesAndTakesTheImage)
{
    int deleted = 0;
    {
        MCursor cursor;
        EXPECT_EQ(cursor.GetImage(), nullptr);
        auto* image = new CountedBitmap(&deleted);
        // 65535 would not fit a signed 16-bit value, so reading it back unchanged shows the hot
        // spot is held unsigned.
        cursor.Set(image, 65535, 7, 128);
        EXPECT_EQ(cursor.GetImage(), image);
        EXPECT_EQ(cursor.GetHotX(), 65535) << "the hot spot is unsigned";
        EXPECT_EQ(cursor.GetHotY(), 7);
        EXPECT_EQ(cursor.GetMinAlpha(), 128);
        // Setting the same image again keeps it.
        cursor.Set(image, 1, 2, 3);
        EXPECT_EQ(deleted, 0);
        EXPECT_EQ(cursor.GetHotX(), 1);
    }
    EXPECT_EQ(deleted, 1) << "the destructor deletes the image";
}

TEST(MCursor, ClearReleasesTheAttachedDataAndTheImage)
{
    int images = 0, natives = 0;
    MCursor cursor;
    cursor.Set(new CountedBitmap(&images), 3, 4, 200);
    // An owned holder deletes its object when removed; the plain entry under tag 1 holds just a
    // number.
    cursor.GetAttachedData().Set(NativeTag, MTaggedHolder::Owned(new CountedObject(&natives)));
    cursor.GetAttachedData().Set(1, MTaggedHolder::Plain(uintptr_t(99)));
    cursor.Clear();
    EXPECT_EQ(images, 1);
    EXPECT_EQ(natives, 1);
    EXPECT_EQ(cursor.GetImage(), nullptr);
    EXPECT_FALSE(cursor.GetAttachedData().Contains(NativeTag));
    EXPECT_FALSE(cursor.GetAttachedData().Contains(1));

    // Without an image only the attached data changes.
    cursor.GetAttachedData().Set(NativeTag, MTaggedHolder::Owned(new CountedObject(&natives)));
    cursor.Clear();
    EXPECT_EQ(natives, 2);
    EXPECT_EQ(images, 1);
    // The hot spot and minimum alpha from the earlier Set survive both calls to Clear.
    EXPECT_EQ(cursor.GetHotX(), 3);
    EXPECT_EQ(cursor.GetHotY(), 4);
    EXPECT_EQ(cursor.GetMinAlpha(), 200);
}

TEST(MCursor, ANewImageDropsTheOldOneAndItsNativeCursor)
{
    int images = 0, natives = 0;
    {
        MCursor cursor;
        cursor.Set(new CountedBitmap(&images), 0, 0, 128);
        cursor.GetAttachedData().Set(NativeTag, MTaggedHolder::Owned(new CountedObject(&natives)));
        auto* second = new CountedBitmap(&images);
        cursor.Set(second, 5, 5, 1);
        EXPECT_EQ(images, 1) << "the old image is deleted";
        EXPECT_EQ(natives, 1) << "the native cursor of the old image goes with it";
        EXPECT_EQ(cursor.GetImage(), second);
        cursor.GetAttachedData().Set(NativeTag, MTaggedHolder::Owned(new CountedObject(&natives)));
    }
    EXPECT_EQ(images, 2);
    EXPECT_EQ(natives, 2) << "the destructor releases the attached data";
}
