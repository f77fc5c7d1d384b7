/*
 * Sets up and tears down the built-in style scene and reads its windows back as pixels.
 * Construction follows member order: layer_ starts the headless window layer first and throws if
 * it fails, then the constructor body readies the font engine, the window switches, the global
 * resources and an MWindows that it makes global. Destruction clears that global state, and the
 * layer shuts down last as the first-declared member. Pump drains queued messages, while Presented
 * and SideBySide build bitmaps for image comparison.
 */
#include "tests/support/ui/BuiltInStyleScene.h"

#include "foundation/resources/MResourceLibrary.h"
#include "graphics/font/MFontEngine.h"
#include "platform/window/Headless.h"
#include "platform/window/WindowSystem.h"
#include "ui/window/MWindowSystemMSWindows.h"

#include <algorithm>
#include <stdexcept>

namespace test {

namespace pw = platform::window;

BuiltInStyleScene::Layer::Layer()
{
    // Throwing here stops construction before module_ and windows_ are built.
    if (!pw::Initialize(pw::BackendKind::Headless))
        throw std::runtime_error("the headless window layer did not start");
}

BuiltInStyleScene::Layer::~Layer() { pw::Shutdown(); }

BuiltInStyleScene::BuiltInStyleScene()
{
    // The application module would have started it.
    MInitFontEngine();
    // The switches are reset to their defaults first, so no earlier test's settings carry over,
    // and then OpenGL is turned off.
    MGetWindowsSwitches() = MWindowsSwitches();
    MGetWindowsSwitches().openGL = false;
    MLoadGlobalResources(module_);
    windows_.Initialize(&module_);
    MWindows::SetGlobal(&windows_);
}

BuiltInStyleScene::~BuiltInStyleScene()
{
    MWindows::SetGlobal(nullptr);
    MGetWindowsSwitches() = MWindowsSwitches();
}

void BuiltInStyleScene::Pump()
{
    // Repeats until a pass handles no message, so messages queued while handling others are
    // handled too.
    while (windows_.GetWindowSystem()->ProcessPendingMessages(0) > 0) {}
}

MBitmap BuiltInStyleScene::Presented(MControl* window)
{
    // Reads every pixel of the native window rectangle. Each packed value holds red in bits 16-23,
    // green in bits 8-15 and blue in bits 0-7, and alpha is forced to 255.
    const pw::WindowHandle handle = MWindowSystemMSWindows::GetHandle(window);
    const pw::Rect rect = pw::GetWindowRect(handle);
    MBitmap image(rect.Width(), rect.Height());
    for (int32_t y = 0; y < rect.Height(); ++y)
        for (int32_t x = 0; x < rect.Width(); ++x) {
            const uint32_t p = pw::headless::GetPresentedPixel(handle, pw::Point {x, y});
            *image.GetPixelAddress(x, y) = MColor(uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), 255);
        }
    return image;
}

MBitmap BuiltInStyleScene::SideBySide(std::initializer_list<const MBitmap*> images, int32_t gap,
                                      MColor background)
{
    // Width starts at one gap and adds each image plus a gap; height is the tallest image plus a
    // gap above and below. For example, a 10x5 and a 20x8 image with gap 2 give a width of 2+12+22
    // = 36 and a height of 8+4 = 12, with the images placed at x = 2 and x = 14.
    int32_t width = gap, height = 0;
    for (const MBitmap* image : images) {
        width += image->GetWidth() + gap;
        height = std::max(height, image->GetHeight());
    }
    MBitmap row(width, height + 2 * gap);
    for (int32_t y = 0; y < row.GetHeight(); ++y)
        for (int32_t x = 0; x < width; ++x)
            *row.GetPixelAddress(x, y) = background;
    int32_t left = gap;
    for (const MBitmap* image : images) {
        for (int32_t y = 0; y < image->GetHeight(); ++y)
            for (int32_t x = 0; x < image->GetWidth(); ++x)
                *row.GetPixelAddress(left + x, gap + y) = image->GetPixel(x, y);
        left += image->GetWidth() + gap;
    }
    return row;
}

} // namespace test
