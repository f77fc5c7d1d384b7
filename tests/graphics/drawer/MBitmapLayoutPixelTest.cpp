#include "graphics/bitmap/MBitmap.h"
#include "graphics/drawer/MBitmapLayout.h"
#include "graphics/drawer/MDrawerToMBitmap.h"
#include "tests/support/GoldenImage.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

const MColor White(255, 255, 255, 255);
const MColor Red(200, 20, 30, 255);
const MColor Green(20, 180, 40, 255);

MStyleRectangle Square20(int32_t cornerType)
{
    MStyleRectangle s;
    s.rect = MRect(0, 0, 19, 19);
    s.borderColor = Red;
    s.fillColor = Green;
    s.gradientColor = Green;
    s.lineWidth = 4;
    s.cornerType = cornerType;
    return s;
}

// The style rectangle on a white 20 x 20 target.
MBitmap PaintedSquare20(int32_t cornerType)
{
    MBitmap target(20, 20);
    target.Fill(White);
    MDrawerToMBitmap drawer;
    drawer.SetTarget(&target);
    drawer.PaintStyleRectangle(Square20(cornerType));
    EXPECT_EQ(target.GetClipRect(), MRect(0, 0, 19, 19)) << "the clip is restored";
    return target;
}

std::string Text(MColor c) { return c.ToString().ToUTF8(); }

// Compares every pixel; the first differences name their positions.
void ExpectPixels(const MBitmap& actual, const std::function<MColor(int, int)>& expected, const char* name)
{
    int differences = 0;
    for (int y = 0; y < actual.GetHeight(); ++y)
        for (int x = 0; x < actual.GetWidth(); ++x)
            if (!(actual.GetPixel(x, y) == expected(x, y)) && ++differences <= 8)
                ADD_FAILURE() << name << ": pixel (" << x << ", " << y << ") is "
                              << Text(actual.GetPixel(x, y)) << ", expected " << Text(expected(x, y));
    EXPECT_EQ(differences, 0) << name;
}

} // namespace

TEST(MBitmapLayoutPixels, RoundBorderCornersWidth4)
{
    const MBitmap target = PaintedSquare20(1);

    // Each corner box holds the part of the disc of radius 4 around the
    // point 4 pixels in from both of its edges that falls inside it.
    struct Corner {
        MRect box;
        MPoint centre;
    };
    const Corner corners[] = {{MRect(0, 0, 3, 3), MPoint(4, 4)},
                              {MRect(0, 16, 3, 19), MPoint(4, 15)},
                              {MRect(16, 16, 19, 19), MPoint(15, 15)},
                              {MRect(16, 0, 19, 3), MPoint(15, 4)}};
    MBitmap discs(20, 20);
    discs.Fill(White);
    MDrawerToMBitmap discDrawer;
    discDrawer.SetTarget(&discs);
    for (const Corner& c : corners) {
        discs.SetClipRect(c.box);
        discDrawer.FillCircle(c.centre, 4, Red, MColorOp::Alphablend);
    }
    ASSERT_NE(discs.GetPixel(3, 3), White) << "the disc covers the inner corner of its box";
    ASSERT_EQ(discs.GetPixel(0, 0), White) << "and leaves the outer corner";
    ExpectPixels(
        target,
        [&](int x, int y) {
            for (const Corner& c : corners)
                if (c.box.Contains(x, y))
                    return discs.GetPixel(x, y);
            if (x >= 4 && x <= 15 && y >= 4 && y <= 15)
                return Green;
            return Red; // the four strips between the corner boxes
        },
        "corner type 1");
}

TEST(MBitmapLayoutPixels, BevelledCornersWidth4)
{
    const MBitmap target = PaintedSquare20(3);
    // Row i of the top and bottom four runs from 3 - i to 15 + i: row 0 from
    // 3 to 15, row 3 from 0 to 18. The sides fill rows 4 to 15.
    ExpectPixels(
        target,
        [](int x, int y) {
            const int i = y < 4 ? y : 19 - y;
            if (i < 4)
                return x >= 3 - i && x <= 15 + i ? Red : White;
            return x < 4 || x > 15 ? Red : Green;
        },
        "corner type 3");
}

TEST(MBitmapLayoutPixels, OversizedCornersReadNothingOutsideTheSource)
{
    // Corners wider than half the image and the destination: the inverted
    // pieces draw nothing; the sanitizer sees any read outside the source.
    MBitmap image(6, 6), target(10, 10);
    image.Fill(Red);
    target.Fill(White);
    MDrawerToMBitmap drawer;
    drawer.SetTarget(&target);
    for (uint8_t fill : {uint8_t(0), uint8_t(1), uint8_t(2), uint8_t(3)})
        drawer.PaintBitmapLayout(MRect(0, 0, 8, 8), &image, MRect(0, 0, 5, 5), MPoint(5, 5), fill, fill, fill,
                                 MColorOp::Alphablend, 255);
    EXPECT_EQ(target.GetPixel(9, 9), White);
}

namespace {

// A small skin image: a dark frame with cut-out corners, a light inner ring
// and a translucent shaded centre.
MBitmap SkinImage()
{
    MBitmap image(12, 12);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            const int d = std::min(std::min(x, y), std::min(11 - x, 11 - y));
            const bool corner = (x == 0 || x == 11) && (y == 0 || y == 11);
            MColor c = corner ? MColor(0, 0, 0, 0)
                : d == 0      ? MColor(40, 60, 90, 255)
                : d == 1      ? MColor(200, 210, 230, 255)
                              : MColor(uint8_t(120 + 10 * x), 140, uint8_t(160 + 5 * y), 180);
            *image.GetPixelAddress(x, y) = c;
        }
    return image;
}

MBitmap Checkered(int width, int height)
{
    MBitmap b(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            *b.GetPixelAddress(x, y) = ((x / 4 + y / 4) % 2) ? MColor(230, 230, 230, 255) : White;
    return b;
}

} // namespace

TEST(MBitmapLayoutPixels, GoldenNinePieceLayouts)
{
    MBitmap skin = SkinImage();
    MBitmap target = Checkered(100, 52);
    MDrawerToMBitmap drawer;
    drawer.SetTarget(&target);
    // Wider than high, a large square, and narrower than the two corners.
    const MRect destinations[] = {MRect(2, 2, 31, 21), MRect(36, 2, 83, 49), MRect(88, 2, 96, 31)};
    for (const MRect& d : destinations)
        drawer.PaintBitmapLayout(d, &skin, MRect(0, 0, 11, 11), MPoint(4, 4), MBitmapFill::Stretch,
                                 MBitmapFill::VPattern, MBitmapFill::HPattern, MColorOp::Alphablend, 255);
    EXPECT_TRUE(test::MatchesGolden(target, "layouts/nine_piece.png"));
}

TEST(MBitmapLayoutPixels, GoldenStyleRectangles)
{
    MBitmap target = Checkered(116, 28);
    MDrawerToMBitmap drawer;
    drawer.SetTarget(&target);
    struct Shape {
        int32_t cornerType, lineWidth, cornerSize;
        bool gradient;
    };
    const Shape shapes[] = {{0, 1, 6, false}, {1, 4, 0, true}, {2, 3, 7, false}, {3, 4, 0, true}};
    for (int i = 0; i < 4; ++i) {
        MStyleRectangle s;
        s.rect = MRect(2 + 28 * i, 2, 25 + 28 * i, 25);
        s.borderColor = MColor(30, 40, 160, 255);
        s.fillColor = MColor(240, 200, 60, 160);
        s.gradientColor = shapes[i].gradient ? MColor(240, 80, 60, 160) : s.fillColor;
        s.gradientType = 2;
        s.lineWidth = shapes[i].lineWidth;
        s.cornerSize = shapes[i].cornerSize;
        s.cornerType = shapes[i].cornerType;
        drawer.PaintStyleRectangle(s);
    }
    EXPECT_TRUE(test::MatchesGolden(target, "layouts/style_rectangles.png"));
}
