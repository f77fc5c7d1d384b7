// The OpenGL drawer's bitmaps, alpha masks and text: each drawn as a texture.
#include "graphics/opengl/MDrawerOpenGL.h"

#include "graphics/bitmap/MAlphaMask.h"
#include "graphics/bitmap/MBitmap.h"
#include "graphics/drawer/MDrawingBoundary.h"
#include "graphics/font/MTextLayout.h"
#include "graphics/opengl/MOpenGLTexture.h"

#include <algorithm>
#include <optional>

using namespace platform::opengl;

// Texture coordinates are textureRect's pixel edges times the texture's scale over its image size;
// the quad is dst grown by half a pixel on each side, so with dst.x1 = 0 and dst.x2 = 9 it runs
// from -0.5 to 9.5 and covers all ten pixel centres.
void MDrawerOpenGL::DrawTexture(const MRect& dst, const MRect& textureRect, MOpenGLTexture* texture,
                                MColorOp op)
{
    // Without a texture nothing is drawn, and the clip and blend mode stay as they were.
    if (!texture)
        return;
    const GLFunctions& gl = GL();
    ApplyClip();
    SetBlendMode(op);
    const double sx = texture->GetScaleX() / texture->GetImageSize().x;
    const double sy = texture->GetScaleY() / texture->GetImageSize().y;
    const auto u1 = float(textureRect.x1 * sx);
    const auto v1 = float(textureRect.y1 * sy);
    // The rectangle is inclusive, so the far coordinate is the edge after x2 (and after y2 below).
    const auto u2 = float((textureRect.x2 + 1) * sx);
    const auto v2 = float((textureRect.y2 + 1) * sy);
    const float x1 = float(dst.x1) - 0.5f;
    const float y1 = float(dst.y1) - 0.5f;
    const float x2 = float(dst.x2) + 0.5f;
    const float y2 = float(dst.y2) + 0.5f;
    gl.BindTexture(GL_TEXTURE_2D, texture->GetName());
    gl.Begin(GL_QUADS);
    gl.TexCoord2f(u1, v1);
    gl.Vertex2f(x1, y1);
    gl.TexCoord2f(u2, v1);
    gl.Vertex2f(x2, y1);
    gl.TexCoord2f(u2, v2);
    gl.Vertex2f(x2, y2);
    gl.TexCoord2f(u1, v2);
    gl.Vertex2f(x1, y2);
    gl.End();
    // The texture is bound only for this one quad.
    gl.BindTexture(GL_TEXTURE_2D, 0);
}

// The vertex colour is white with the given alpha. Texture coordinates come from textureRect when
// given, otherwise from srcRect as it stands after MOpenGLTexture::Get.
void MDrawerOpenGL::DrawBitmap(const MRect& dst, MBitmap* src, MRect srcRect, bool repeat,
                               const std::optional<MRect>& textureRect, uint8_t alpha, MColorOp op)
{
    MDrawingBoundary("MDrawerOpenGL::DrawBitmap", [&] {
        MOpenGLTexture* texture = MOpenGLTexture::Get(src, srcRect, repeat);
        GL().Color4ub(255, 255, 255, alpha);
        DrawTexture(dst, textureRect ? *textureRect : srcRect, texture, op);
    });
}

void MDrawerOpenGL::PatBlt(MRect dst, MBitmap* src, MRect srcRect, uint8_t alpha, MColorOp op)
{
    // The repeating texture's coordinates span dst's own size in source pixels, so the source
    // tiles across dst rather than stretching to fit it.
    DrawBitmap(dst, src, srcRect, true, MRect(0, 0, dst.GetWidth() - 1, dst.GetHeight() - 1), alpha, op);
}

void MDrawerOpenGL::BitBlt(MRect dst, MBitmap* src, MPoint srcPos, uint8_t alpha, MColorOp op)
{
    // The copy stops at the bitmap's right and bottom edges: for a 50-wide bitmap with srcPos.x =
    // 40 and dst.x1 = 100, dst.x2 becomes at most 109, which is ten pixels.
    dst.x2 = std::min(dst.x2, dst.x1 + src->GetWidth() - srcPos.x - 1);
    dst.y2 = std::min(dst.y2, dst.y1 + src->GetHeight() - srcPos.y - 1);
    if (dst.IsEmpty())
        return;
    // The source rectangle is exactly as large as the clamped dst, so the pixels are copied one to
    // one.
    const MRect sourceRect(srcPos.x, srcPos.y, srcPos.x + dst.GetWidth() - 1, srcPos.y + dst.GetHeight() - 1);
    DrawBitmap(dst, src, sourceRect, false, std::nullopt, alpha, op);
}

void MDrawerOpenGL::AlphaMask(MRect dst, MAlphaMask* mask, MPoint srcPos, MColor color, MColorOp op)
{
    MDrawingBoundary("MDrawerOpenGL::AlphaMask", [&] {
        // A mask that lies wholly outside the clip returns before its texture is requested.
        if (dst.GetIntersection(clip_).IsEmpty())
            return;
        // As in BitBlt, dst is clamped so it never reads past the mask's right or bottom edge.
        dst.x2 = std::min(dst.x2, dst.x1 + mask->GetWidth() - srcPos.x - 1);
        dst.y2 = std::min(dst.y2, dst.y1 + mask->GetHeight() - srcPos.y - 1);
        if (dst.IsEmpty())
            return;
        MOpenGLTexture* texture = MOpenGLTexture::GetAlphaMaskTexture(mask);
        SetColor(color);
        DrawTexture(dst,
                    MRect(srcPos.x, srcPos.y, srcPos.x + dst.GetWidth() - 1, srcPos.y + dst.GetHeight() - 1),
                    texture, op);
    });
}

// The whole of srcRect is stretched over dst.
void MDrawerOpenGL::StretchBlt(MRect dst, MBitmap* src, MRect srcRect, uint8_t alpha, MColorOp op)
{
    DrawBitmap(dst, src, srcRect, false, std::nullopt, alpha, op);
}

// Scaled across, repeated down.
void MDrawerOpenGL::StretchBltH(MRect dst, MBitmap* src, MRect srcRect, uint8_t alpha, MColorOp op)
{
    // For example, a 20-wide srcRect on a 40-high dst gives coordinates 20 across (one scaled
    // copy) and 40 down (repeats).
    DrawBitmap(dst, src, srcRect, true, MRect(0, 0, srcRect.GetWidth() - 1, dst.GetHeight() - 1), alpha, op);
}

// Repeated across, scaled down.
void MDrawerOpenGL::StretchBltV(MRect dst, MBitmap* src, MRect srcRect, uint8_t alpha, MColorOp op)
{
    DrawBitmap(dst, src, srcRect, true, MRect(0, 0, dst.GetWidth() - 1, srcRect.GetHeight() - 1), alpha, op);
}

// The text is laid out inside rect, and each glyph that has a mask is drawn through AlphaMask at
// the mask's full size; AlphaMask opens its own drawing boundary inside this one.
void MDrawerOpenGL::AlignedTextOut(MFont* font, MRect rect, const MString& text, int32_t flags, MColor color,
                                   MColorOp op)
{
    MDrawingBoundary("MDrawerOpenGL::AlignedTextOut", [&] {
        const MTextRun run(text, font);
        MTextLayout layout;
        // Only the low eight bits of flags reach the layout.
        layout.Begin(rect.x1, rect.y1, rect.x2, rect.y2, run, uint8_t(flags));
        MTextLayoutGlyph glyph;
        while (layout.NextGlyph(glyph)) {
            if (glyph.mask)
                AlphaMask(MRect(glyph.x, glyph.y, glyph.x + glyph.mask->GetWidth() - 1,
                                glyph.y + glyph.mask->GetHeight() - 1),
                          glyph.mask, MPoint(0, 0), color, op);
        }
    });
}
