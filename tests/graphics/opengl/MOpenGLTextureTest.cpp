/*
 * Checks how the OpenGL drawer uploads bitmaps and alpha masks as textures, reading the fake
 * OpenGL's log. TexImage2D counts show when an image is uploaded again, and its size arguments and
 * texel data show the chosen texture size and padding. TexCoord and Vertex calls show how the
 * image is mapped onto the quad. MDrawerOpenGL::SetExactTextureSizes is process-wide; the fixture
 * sets it back to true before and after every case, so tests that turn it off leave no trace.
 */
#include "graphics/opengl/MOpenGLTexture.h"
#include "graphics/bitmap/MAlphaMask.h"
#include "graphics/bitmap/MBitmap.h"
#include "tests/graphics/opengl/OpenGLTestSupport.h"

using namespace platform::opengl;

namespace {

using Textures = FakeGLTest;

// Red is x and green is y, truncated to 8 bits, with blue 7. Each pixel of a bitmap up to 256 wide
// and high is distinct, so uploaded texels can be traced to their source pixel.
MBitmap Gradient(int32_t width, int32_t height)
{
    MBitmap bitmap(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            *bitmap.GetPixelAddress(x, y) = MColor(uint8_t(x), uint8_t(y), 7, 255);
    return bitmap;
}

// An unchanged bitmap drawn twice is uploaded once. Filling it makes the next draw upload again,
// and a whole-bitmap pattern then reuses that upload.
TEST_F(Textures, UnchangedBitmapUploadsOnce)
{
    StartFrame(50, 50);
    MBitmap bitmap = Gradient(10, 10);
    drawer.BitBlt(MRect(0, 0, 9, 9), &bitmap, MPoint(0, 0), 255, MColorOp::Alphablend);
    drawer.BitBlt(MRect(5, 5, 14, 14), &bitmap, MPoint(0, 0), 255, MColorOp::Alphablend);
    EXPECT_EQ(Count("TexImage2D"), 1);
    // Changing the pixels invalidates the uploaded texture.
    bitmap.Fill(MColor(1, 2, 3, 255));
    drawer.BitBlt(MRect(0, 0, 9, 9), &bitmap, MPoint(0, 0), 255, MColorOp::Alphablend);
    EXPECT_EQ(Count("TexImage2D"), 2);
    // The repeat flag counts only at upload: the whole bitmap as a pattern reuses it.
    drawer.PatBlt(MRect(0, 0, 29, 29), &bitmap, bitmap.GetRect(), 255, MColorOp::Alphablend);
    // The pattern does not trigger a third upload, so the repeat flag is not part of what forces
    // one.
    EXPECT_EQ(Count("TexImage2D"), 2);
}

// With exact sizes off, a 100x30 bitmap goes into a 128x32 texture. The coordinate scale is 100 /
// 128 = 0.78125 across and 30 / 32 = 0.9375 down, and the padding repeats the last real column and
// row.
TEST_F(Textures, PaddedTextureRepeatsTheLastColumnAndRow)
{
    StartFrame(200, 50);
    // The fixture restores the flag to true after this case.
    MDrawerOpenGL::SetExactTextureSizes(false);
    MBitmap bitmap = Gradient(100, 30);
    drawer.BitBlt(MRect(0, 0, 99, 29), &bitmap, MPoint(0, 0), 255, MColorOp::Alphablend);
    auto* texture = static_cast<MOpenGLTexture*>(bitmap.GetTextureDescriptor());
    ASSERT_NE(texture, nullptr);
    // 128 and 32 are the powers of two at or above 100 and 30.
    EXPECT_EQ(texture->GetTextureSize(), MPoint(128, 32));
    EXPECT_DOUBLE_EQ(texture->GetScaleX(), 0.78125);
    EXPECT_DOUBLE_EQ(texture->GetScaleY(), 0.9375);
    const auto uploads = Calls("TexImage2D");
    ASSERT_EQ(uploads.size(), 1u);
    const auto& texels = uploads[0]->colors;
    ASSERT_EQ(texels.size(), 128u * 32u);
    // Row 0's padding columns 100 to 127 all copy column 99.
    for (int x = 100; x < 128; ++x)
        EXPECT_EQ(texels[x], texels[99]) << x;
    // Padding row 31 copies the last bitmap row, 29, column by column.
    EXPECT_EQ(texels[31 * 128 + 5], bitmap.GetPixel(5, 29).GetWord());
    // The whole image maps to texture coordinates 0 to the scale.
    const auto coords = Calls("TexCoord");
    // TexCoord 2 is the far corner of the quad, so it carries the full scale.
    EXPECT_FLOAT_EQ(coords[2]->args[0], 0.78125f);
    EXPECT_FLOAT_EQ(coords[2]->args[1], 0.9375f);
}

// A repeated pattern is resampled to fill the power-of-two texture, so the scale stays 1. Texture
// coordinates then count pattern repeats.
TEST_F(Textures, RepeatedPatternIsScaledToPowersOfTwo)
{
    StartFrame(200, 50);
    MDrawerOpenGL::SetExactTextureSizes(false);
    MBitmap bitmap = Gradient(100, 30);
    drawer.PatBlt(MRect(0, 0, 199, 49), &bitmap, bitmap.GetRect(), 255, MColorOp::Alphablend);
    auto* texture = static_cast<MOpenGLTexture*>(bitmap.GetTextureDescriptor());
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetTextureSize(), MPoint(128, 32));
    EXPECT_EQ(texture->GetScaleX(), 1.0);
    EXPECT_EQ(texture->GetScaleY(), 1.0);
    // 200 pixels of a 100-pixel pattern: texture coordinate 2.
    EXPECT_FLOAT_EQ(Calls("TexCoord")[2]->args[0], 2.0f);
}

// The fake reports GL_INVALID_VALUE after the exact 10x6 upload. The drawer then turns exact sizes
// off globally and uploads again at 16x8, the next powers of two.
TEST_F(Textures, FailedExactUploadSwitchesToPowersOfTwo)
{
    StartFrame(50, 50);
    // The error is attached to TexImage2D, so it appears after that call.
    fakegl::Get().errorAfter["TexImage2D"] = GL_INVALID_VALUE;
    MBitmap bitmap = Gradient(10, 6);
    drawer.BitBlt(MRect(0, 0, 9, 5), &bitmap, MPoint(0, 0), 255, MColorOp::Alphablend);
    EXPECT_FALSE(MDrawerOpenGL::HasExactTextureSizes());
    const auto uploads = Calls("TexImage2D");
    ASSERT_EQ(uploads.size(), 2u);
    // In glTexImage2D the width and height are arguments 3 and 4.
    EXPECT_EQ(uploads[1]->args[3], 16);
    EXPECT_EQ(uploads[1]->args[4], 8);
}

// A 3x2 mask is uploaded as a single-channel GL_ALPHA texture of 4x4: the 2-pixel height is raised
// to 4 as well.
TEST_F(Textures, AlphaMasksUseAtLeastFourTexels)
{
    StartFrame(50, 50);
    MAlphaMask mask;
    mask.SetSize(MPoint(3, 2));
    drawer.AlphaMask(MRect(0, 0, 2, 1), &mask, MPoint(0, 0), MColor(0, 0, 0, 255), MColorOp::Alphablend);
    const auto uploads = Calls("TexImage2D");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0]->args[2], GL_ALPHA);
    // Width 3 rounds up to 4.
    EXPECT_EQ(uploads[0]->args[3], 4);
    EXPECT_EQ(uploads[0]->args[4], 4);
    // Outside the clip nothing is fetched or drawn.
    fakegl::Get().calls.clear();
    // Marking the mask changed would normally force an upload. Destination (60,60) lies outside
    // the 50x50 frame's clip, so not a single GL call may follow.
    mask.SetChanged(1);
    drawer.AlphaMask(MRect(60, 60, 62, 61), &mask, MPoint(0, 0), MColor(0, 0, 0, 255), MColorOp::Alphablend);
    EXPECT_EQ(fakegl::Get().calls.size(), 0u);
}

// A pattern taken from part of a bitmap uploads only that rectangle as a sub-texture of the
// bitmap's descriptor. The same rectangle used twice shares one sub-texture.
TEST_F(Textures, PatternRectanglesBecomeOrderedSubTextures)
{
    StartFrame(50, 50);
    MBitmap bitmap = Gradient(20, 20);
    drawer.PatBlt(MRect(0, 0, 9, 9), &bitmap, MRect(5, 5, 8, 8), 255, MColorOp::Alphablend);
    drawer.PatBlt(MRect(0, 0, 9, 9), &bitmap, MRect(5, 5, 8, 8), 255, MColorOp::Alphablend);
    auto* descriptor = static_cast<MOpenGLTexture*>(bitmap.GetTextureDescriptor());
    ASSERT_NE(descriptor, nullptr);
    // The second identical PatBlt found the existing sub-texture rather than adding one.
    EXPECT_EQ(descriptor->GetSubTextureCount(), 1);
    EXPECT_EQ(Count("TexImage2D"), 1) << "only the rectangle is uploaded";
    drawer.PatBlt(MRect(0, 0, 9, 9), &bitmap, MRect(1, 2, 3, 4), 255, MColorOp::Alphablend);
    drawer.PatBlt(MRect(0, 0, 9, 9), &bitmap, MRect(5, 1, 8, 8), 255, MColorOp::Alphablend);
    ASSERT_EQ(descriptor->GetSubTextureCount(), 3);
    // The sub-textures are not kept in the order of first use. Here they follow the left edge,
    // then the top: (1,2) before (5,1) before (5,5).
    EXPECT_EQ(descriptor->GetSubTexture(0)->GetRect(), MRect(1, 2, 3, 4));
    EXPECT_EQ(descriptor->GetSubTexture(1)->GetRect(), MRect(5, 1, 8, 8));
    EXPECT_EQ(descriptor->GetSubTexture(2)->GetRect(), MRect(5, 5, 8, 8));
    // The sub-texture holds the rectangle's pixels.
    const auto uploads = Calls("TexImage2D");
    // The first texel of the rectangle's upload is the bitmap pixel at the rectangle's corner
    // (5,5).
    EXPECT_EQ(uploads[0]->colors[0], bitmap.GetPixel(5, 5).GetWord());
    // A change of the image drops them.
    bitmap.SetChanged(1);
    MOpenGLTexture* texture = nullptr;
    EXPECT_TRUE(MOpenGLTexture::CreateDescriptor(&bitmap, texture));
    // All three sub-textures were dropped, not only the one first used.
    EXPECT_EQ(texture->GetSubTextureCount(), 0);
}

// Source point (8,8) of a 10x10 bitmap leaves 2x2 pixels. The quad therefore ends at (1.5,1.5),
// half a pixel beyond pixel (1,1), and starts at texture coordinate 8 / 10 = 0.8.
TEST_F(Textures, BlitsDrawOnlyWhatTheSourceHas)
{
    StartFrame(50, 50);
    MBitmap bitmap = Gradient(10, 10);
    drawer.BitBlt(MRect(0, 0, 19, 19), &bitmap, MPoint(8, 8), 255, MColorOp::Alphablend);
    const auto vertices = Calls("Vertex");
    ASSERT_EQ(vertices.size(), 4u);
    // Vertex 2 is the far corner of the quad.
    EXPECT_EQ(vertices[2]->args, (std::vector<double> {1.5, 1.5}));
    // Exact sizes are on, so 8 of 10 texels gives 0.8 directly.
    EXPECT_FLOAT_EQ(Calls("TexCoord")[0]->args[0], 0.8f);
    // An empty bitmap is not drawn.
    fakegl::Get().calls.clear();
    MBitmap empty;
    drawer.BitBlt(MRect(0, 0, 19, 19), &empty, MPoint(0, 0), 255, MColorOp::Alphablend);
    drawer.StretchBlt(MRect(0, 0, 19, 19), &empty, MRect(0, 0, -1, -1), 255, MColorOp::Alphablend);
    drawer.PatBlt(MRect(0, 0, 19, 19), &empty, MRect(0, 0, -1, -1), 255, MColorOp::Alphablend);
    // None of the three blit kinds begins a primitive or uploads a texture for an empty bitmap.
    EXPECT_EQ(Count("Begin"), 0);
    EXPECT_EQ(Count("TexImage2D"), 0);
}

} // namespace
