#pragma once

#include "foundation/containers/MList.h"
#include "foundation/core/MObject.h"
#include "foundation/core/MPoint.h"
#include "foundation/core/MRect.h"

#include <cstdint>

class MAlphaMask;
class MBaseBitmap;
class MBitmap;

// One OpenGL texture holding an image, or one rectangle of it, with the
// numbers that map image pixels to texture coordinates. An image owns its
// texture through its texture descriptor and uploads again only after it
// changed; rectangles for patterns and oversized images are sub-textures of
// that descriptor, found by binary search. Everything runs with a window's
// context current; textures are shared by all windows.
class MOpenGLTexture : public MObject {
public:
    MOpenGLTexture();
    ~MOpenGLTexture() override;
    MOpenGLTexture(const MOpenGLTexture&) = delete;
    MOpenGLTexture& operator=(const MOpenGLTexture&) = delete;

    // Makes sure the image has a descriptor; true (with it in texture) when it
    // was made or reset because the image changed, false otherwise.
    static bool CreateDescriptor(MBaseBitmap* image, MOpenGLTexture*& texture);
    // The bitmap's own descriptor, uploaded when new; null for an empty bitmap.
    static MOpenGLTexture* CreateTexture(MBitmap* bitmap, bool repeat);
    // The texture to draw sourceRect of the bitmap with; may rewrite sourceRect
    // to the rectangle inside the returned texture. Null on failure.
    static MOpenGLTexture* Get(MBitmap* bitmap, MRect& sourceRect, bool repeat);
    static MOpenGLTexture* GetAlphaMaskTexture(MAlphaMask* mask);

    void Upload(MBitmap* image, bool repeat);
    void UploadAlphaMask(MAlphaMask* mask);

    uint32_t GetName() const { return name_; }
    bool IsUploaded() const { return uploaded_; }
    MPoint GetImageSize() const { return imageSize_; }
    MPoint GetTextureSize() const { return textureSize_; }
    double GetScaleX() const { return scaleX_; }
    double GetScaleY() const { return scaleY_; }
    const MRect& GetRect() const { return rect_; }
    int32_t GetSubTextureCount() const { return subTextures_.GetCount(); }
    MOpenGLTexture* GetSubTexture(int32_t i) const { return subTextures_.GetItem(i); }

private:
    void FinishUpload();
    void DeleteSubTextures();
    // The index of the sub-texture of rect, or where it would go (as -index - 1).
    int32_t FindSubTexture(const MRect& rect) const;

    MBitmap* bitmap_ = nullptr;
    MAlphaMask* mask_ = nullptr;
    uint32_t name_ = 0;
    bool uploaded_ = false;
    MPoint imageSize_;
    MPoint textureSize_;
    double scaleX_ = 1.0;
    double scaleY_ = 1.0;
    MRect rect_;
    MList<MOpenGLTexture, MListOwnsItems> subTextures_;
};
