/*
 * Sets and clears the cursor's image and hot spot.
 */
#include "graphics/bitmap/MCursor.h"

void MCursor::Set(MBitmap* image, uint16_t hotX, uint16_t hotY, uint8_t minAlpha)
{
    // The held image passed again is kept as is, with its attached data.
    if (image_.get() != image) {
        if (image_)
            Clear();
        image_.reset(image);
    }
    hotX_ = hotX;
    hotY_ = hotY;
    minAlpha_ = minAlpha;
}

void MCursor::Clear()
{
    attachedData_.Clear();
    image_.reset();
}
