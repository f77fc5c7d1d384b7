#pragma once

#include "foundation/core/MObject.h"
#include "foundation/core/MSlotCache.h"
#include "graphics/bitmap/MBitmap.h"

#include <cstdint>
#include <memory>

// A mouse cursor independent of the window system: an image, its hot spot and
// the alpha from which a pixel is solid. The window system keeps the native
// cursor it makes from the image in the attached data, so clearing the cursor
// drops that too.
class MCursor : public MObject {
public:
    MCursor() = default;
    MCursor(const MCursor&) = delete;
    MCursor& operator=(const MCursor&) = delete;
    ~MCursor() override { Clear(); }

    // Takes the image over. A cursor that held another image is cleared
    // first, so neither the old image nor a native cursor made from it stays.
    void Set(MBitmap* image, uint16_t hotX, uint16_t hotY, uint8_t minAlpha);
    // Releases the attached data and deletes the image.
    void Clear();

    MBitmap* GetImage() const { return image_.get(); }
    uint16_t GetHotX() const { return hotX_; }
    uint16_t GetHotY() const { return hotY_; }
    // A pixel whose alpha is at least this is part of the cursor.
    uint8_t GetMinAlpha() const { return minAlpha_; }
    MSlotCache8& GetAttachedData() { return attachedData_; }

private:
    std::unique_ptr<MBitmap> image_;
    uint16_t hotX_ = 0;
    uint16_t hotY_ = 0;
    uint8_t minAlpha_ = 0;
    MSlotCache8 attachedData_;
};
