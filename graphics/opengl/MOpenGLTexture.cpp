/*
 * Turns bitmaps and alpha masks into OpenGL textures and keeps one texture descriptor per image,
 * so an unchanged image is not uploaded again. CreateDescriptor decides whether the image's
 * descriptor must be reset. CreateTexture, Get and GetAlphaMaskTexture then upload through Upload
 * or UploadAlphaMask, and both end in FinishUpload, which checks the GL error and sets filtering
 * and wrapping. Get handles source rectangles of patterns and of images above the maximum texture
 * size by keeping sorted sub-textures under the image's descriptor. Every call goes through the GL
 * backend's function table, so a context must be current.
 */
#include "graphics/opengl/MOpenGLTexture.h"

#include "foundation/core/MException.h"
#include "foundation/core/MMemory.h"
#include "graphics/bitmap/MAlphaMask.h"
#include "graphics/bitmap/MBitmap.h"
#include "graphics/opengl/MDrawerOpenGL.h"
#include "platform/opengl/GLFunctions.h"

#include <algorithm>
#include <vector>

using namespace platform::opengl;

namespace {

const GLFunctions& GL() { return GetGLBackend().Functions(); }

// Orders rectangles lexicographically by x1, y1, x2, y2; this is the order FindSubTexture's binary
// search and Get's insertion keep subTextures_ sorted in.
int32_t CompareRects(const MRect& a, const MRect& b)
{
    const int32_t pa[4] = {a.x1, a.y1, a.x2, a.y2};
    const int32_t pb[4] = {b.x1, b.y1, b.x2, b.y2};
    for (int i = 0; i < 4; ++i)
        if (pa[i] != pb[i])
            return pa[i] < pb[i] ? -1 : 1;
    return 0;
}

// Rows of the padded texture: row y takes image row min(y, height - 1) and
// each row repeats its last element, so linear filtering at the image's edge
// never sees a foreign colour.
template <typename T>
std::vector<T> PaddedCopy(const MPoint& imageSize, const MPoint& textureSize, auto row)
{
    // Example: a 3x3 image in a 4x4 texture fills column 3 with each row's pixel 2, and row 3
    // repeats image row 2.
    std::vector<T> buffer(size_t(textureSize.x) * size_t(textureSize.y));
    for (int32_t y = 0; y < textureSize.y; ++y) {
        const T* source = row(std::min(y, imageSize.y - 1));
        T* destination = buffer.data() + size_t(textureSize.x) * y;
        std::copy(source, source + imageSize.x, destination);
        std::fill(destination + imageSize.x, destination + textureSize.x, source[imageSize.x - 1]);
    }
    return buffer;
}

MPoint PowerOfTwoSize(const MPoint& size, int32_t minimum)
{
    return MPoint(std::max(MRoundUpToPowerOfTwo(size.x), minimum),
                  std::max(MRoundUpToPowerOfTwo(size.y), minimum));
}

} // namespace

// rect_ starts as the empty rectangle (0,0,-1,-1) until CreateDescriptor or Get sets it.
MOpenGLTexture::MOpenGLTexture() : rect_(0, 0, -1, -1) { GL().GenTextures(1, &name_); }

MOpenGLTexture::~MOpenGLTexture()
{
    // The GL name is released only while a shared context exists; the owned sub-textures are
    // deleted either way.
    if (MDrawerOpenGL::HasSharedContext())
        GL().DeleteTextures(1, &name_);
    DeleteSubTextures();
}

void MOpenGLTexture::DeleteSubTextures() { subTextures_.DeleteAll(); }

bool MOpenGLTexture::CreateDescriptor(MBaseBitmap* image, MOpenGLTexture*& texture)
{
    texture = nullptr;
    // An empty image gets no descriptor, so texture stays null and callers return null.
    if (image->GetWidth() <= 0 || image->GetHeight() <= 0)
        return false;
    auto* descriptor = static_cast<MOpenGLTexture*>(image->GetTextureDescriptor());
    // Unchanged with a descriptor means false, but texture still points at the existing descriptor
    // for callers to reuse.
    if (!image->IsChanged() && descriptor) {
        texture = descriptor;
        return false;
    }
    // The changed flag is cleared first, so the next call with an unchanged image reuses this
    // descriptor.
    image->SetChanged(0);
    if (!descriptor) {
        descriptor = new MOpenGLTexture;
        image->SetTextureDescriptor(descriptor);
    }
    descriptor->rect_ = image->GetRect();
    descriptor->uploaded_ = false;
    // Sub-textures were cut from the old pixels, so they are dropped whenever the image changed.
    descriptor->DeleteSubTextures();
    texture = descriptor;
    return true;
}

MOpenGLTexture* MOpenGLTexture::CreateTexture(MBitmap* bitmap, bool repeat)
{
    MOpenGLTexture* texture = nullptr;
    const bool changed = CreateDescriptor(bitmap, texture);
    // Also uploads when unchanged but never uploaded, e.g. a descriptor that Get's sub-texture
    // path created without uploading itself.
    if (texture && (changed || !texture->uploaded_)) {
        texture->bitmap_ = bitmap;
        texture->Upload(bitmap, repeat);
    }
    return texture;
}

int32_t MOpenGLTexture::FindSubTexture(const MRect& rect) const
{
    // Returns the match's index, or -(insertion point)-1. For example, a search ending with low 2
    // returns -3, which Get turns back into 2.
    int32_t low = 0;
    int32_t high = subTextures_.GetCount() - 1;
    while (low <= high) {
        const int32_t middle = (low + high) / 2;
        const int32_t c = CompareRects(subTextures_.GetItem(middle)->rect_, rect);
        if (c == 0)
            return middle;
        if (c < 0)
            low = middle + 1;
        else
            high = middle - 1;
    }
    return -low - 1;
}

MOpenGLTexture* MOpenGLTexture::Get(MBitmap* bitmap, MRect& sourceRect, bool repeat)
{
    // A request for the whole bitmap uses the bitmap's own texture and leaves sourceRect
    // unchanged.
    if (CompareRects(sourceRect, bitmap->GetRect()) == 0)
        return CreateTexture(bitmap, repeat);
    const int32_t maximum = MDrawerOpenGL::GetMaxTextureSize();
    // A non-repeating part of a bitmap that fits the size limit is drawn from the whole-bitmap
    // texture, with sourceRect still in bitmap pixels.
    if (!repeat && bitmap->GetWidth() <= maximum && bitmap->GetHeight() <= maximum)
        return CreateTexture(bitmap, false);
    MOpenGLTexture* descriptor = nullptr;
    CreateDescriptor(bitmap, descriptor);
    if (!descriptor)
        return nullptr;
    int32_t index = descriptor->FindSubTexture(sourceRect);
    MOpenGLTexture* texture;
    if (index >= 0) {
        texture = descriptor->subTextures_.GetItem(index);
    } else {
        texture = new MOpenGLTexture;
        texture->bitmap_ = bitmap;
        texture->rect_ = sourceRect;
        // Inserting at -index-1 keeps subTextures_ in CompareRects order for later binary
        // searches.
        descriptor->subTextures_.Insert(-index - 1, texture);
        MBitmap part(sourceRect.GetWidth(), sourceRect.GetHeight());
        MBitmapRegionCopy(part, *bitmap, part.GetRect(), MPoint(sourceRect.x1, sourceRect.y1));
        texture->Upload(&part, repeat);
    }
    // A non-repeating sub-texture holds exactly the requested pixels, so the caller's rectangle
    // becomes the whole sub-image starting at the origin.
    if (!repeat)
        sourceRect = MRect(0, 0, texture->imageSize_.x - 1, texture->imageSize_.y - 1);
    return texture;
}

MOpenGLTexture* MOpenGLTexture::GetAlphaMaskTexture(MAlphaMask* mask)
{
    MOpenGLTexture* texture = nullptr;
    // Uploads only when the mask changed or is new; otherwise the existing descriptor is returned
    // as is.
    if (CreateDescriptor(mask, texture)) {
        texture->mask_ = mask;
        texture->UploadAlphaMask(mask);
    }
    return texture;
}

void MOpenGLTexture::Upload(MBitmap* image, bool repeat)
{
    const GLFunctions& gl = GL();
    uploaded_ = true;
    gl.BindTexture(GL_TEXTURE_2D, name_);
    imageSize_ = textureSize_ = image->GetSize();
    scaleX_ = scaleY_ = 1.0;
    // Palette bitmaps are uploaded from a true-colour copy.
    MBitmap trueColor;
    if (image->IsPaletteMode()) {
        trueColor.CopyFrom(*image);
        trueColor.ConvertToTrueColor();
        image = &trueColor;
    }
    // The exact size is tried first. If the GL reports an error, exact sizes are switched off for
    // every later upload, and this one falls back to power-of-two sizes.
    if (MDrawerOpenGL::HasExactTextureSizes()) {
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, imageSize_.x, imageSize_.y, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                      image->GetData());
        if (gl.GetError() == GL_NO_ERROR) {
            FinishUpload();
            return;
        }
    }
    MDrawerOpenGL::SetExactTextureSizes(false);
    textureSize_ = PowerOfTwoSize(imageSize_, 1);
    // A repeating pattern is stretched to fill the whole power-of-two texture so it wraps
    // seamlessly, which is why the scales stay 1.
    if (repeat) {
        MBitmap scaled;
        scaled.SetScaledCopy(*image, textureSize_);
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, textureSize_.x, textureSize_.y, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                      scaled.GetData());
    } else {
        const auto buffer = PaddedCopy<MColor>(imageSize_, textureSize_,
                                               [&](int32_t y) { return image->GetPixelAddress(0, y); });
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, textureSize_.x, textureSize_.y, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                      buffer.data());
        // The scales give the fraction of the texture the image covers, e.g. a 300-pixel-wide
        // image in a 512-wide texture gives 0.5859375.
        scaleX_ = double(imageSize_.x) / textureSize_.x;
        scaleY_ = double(imageSize_.y) / textureSize_.y;
    }
    FinishUpload();
}

void MOpenGLTexture::UploadAlphaMask(MAlphaMask* mask)
{
    const GLFunctions& gl = GL();
    uploaded_ = true;
    gl.BindTexture(GL_TEXTURE_2D, name_);
    imageSize_ = mask->GetSize();
    // Masks always use power-of-two sizes of at least 4, whatever the exact-size setting.
    textureSize_ = PowerOfTwoSize(imageSize_, 4);
    scaleX_ = double(imageSize_.x) / textureSize_.x;
    scaleY_ = double(imageSize_.y) / textureSize_.y;
    const auto buffer
        = PaddedCopy<uint8_t>(imageSize_, textureSize_, [&](int32_t y) { return mask->GetAddress(0, y); });
    // Mask rows are one byte per pixel, so the default 4-byte row alignment would misread widths
    // that are not multiples of 4.
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, textureSize_.x, textureSize_.y, 0, GL_ALPHA, GL_UNSIGNED_BYTE,
                  buffer.data());
    FinishUpload();
}

void MOpenGLTexture::FinishUpload()
{
    const GLFunctions& gl = GL();
    // A failed upload throws here, leaving the texture bound and uploaded_ already true.
    const GLenum error = gl.GetError();
    if (error != GL_NO_ERROR)
        throw MException(
            MString(), MString("Error loading OpenGL texture: ") + MString::FromUTF8(GLErrorText(error)), 0);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    // Wrapping is always REPEAT, which repeating patterns need; non-repeating images rely on the
    // edge padding instead.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    gl.BindTexture(GL_TEXTURE_2D, 0);
}
