/*
 * Creates and destroys the hidden background window through the platform window system, turning a
 * failed creation into an MException.
 */
#include "foundation/system/MBackgroundWindow.h"

#include "foundation/core/MException.h"
#include "foundation/text/MTranslation.h"
#include "platform/window/WindowSystem.h"

platform::window::WindowHandle CreateTemporaryBackgroundWindow()
{
    platform::window::WindowHandle window = platform::window::CreateBackgroundWindow();
    // A null handle means creation failed.
    if (!window)
        throw MException(TranslateText("Could not create temporary background window."));
    return window;
}

void DestroyTemporaryBackgroundWindow(platform::window::WindowHandle window)
{
    if (window)
        platform::window::DestroyWindow(window);
}
