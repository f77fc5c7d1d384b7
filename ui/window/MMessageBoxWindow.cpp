#include "ui/window/MMessageBoxWindow.h"

#include "foundation/core/MException.h"
#include "graphics/bitmap/MBitmap.h"
#include "graphics/drawer/MDrawerToMBitmap.h"
#include "graphics/font/MFont.h"
#include "graphics/font/MFontEngine.h"
#include "graphics/font/MTextLayout.h"
#include "platform/MessageBox.h"
#include "platform/window/WindowSystem.h"
#include "platform/window/X11MessageBox.h"

#include <algorithm>

namespace pw = platform::window;

namespace {

constexpr int32_t Margin = 16;
constexpr int32_t ButtonWidth = 80;
constexpr int32_t ButtonHeight = 26;
constexpr int32_t MinimumWidth = 240;
constexpr double FontPixels = 13;
const MColor Face(240, 240, 240, 255);
const MColor Ink(0, 0, 0, 255);
const MColor Frame(112, 112, 112, 255);

// What the open box shows, hung on its window's user data.
struct Box {
    MBitmap pixels;
    bool done = false;
};

void Draw(Box& box, MFont& font, const MString& text)
{
    const int32_t width = box.pixels.GetWidth(), height = box.pixels.GetHeight();
    box.pixels.Fill(Face);
    MDrawerToMBitmap drawer;
    drawer.SetTarget(&box.pixels);
    drawer.AlignedTextOut(&font,
                          MRect(Margin, Margin, width - Margin - 1, height - 2 * Margin - ButtonHeight), text,
                          0, Ink, MColorOp::Copy);
    const MRect button((width - ButtonWidth) / 2, height - Margin - ButtonHeight,
                       (width + ButtonWidth) / 2 - 1, height - Margin - 1);
    drawer.Rectangle(button, Frame, MColorOp::Copy);
    drawer.AlignedTextOut(&font, button, MString("OK"), MTextLayoutCenter | MTextLayoutVCenter, Ink,
                          MColorOp::Copy);
}

bool OnButton(const Box& box, pw::Point client)
{
    const int32_t width = box.pixels.GetWidth(), height = box.pixels.GetHeight();
    return client.x >= (width - ButtonWidth) / 2 && client.x < (width + ButtonWidth) / 2
        && client.y >= height - Margin - ButtonHeight && client.y < height - Margin;
}

pw::LRESULT BoxProcedure(pw::WindowHandle window, uint32_t message, pw::WPARAM wParam, pw::LPARAM lParam)
{
    auto* box = reinterpret_cast<Box*>(pw::GetUserData(window));
    if (!box)
        return pw::DefWindowProc(window, message, wParam, lParam);
    switch (message) {
    case pw::WM_PAINT: {
        const pw::Rect part = pw::BeginPaint(window);
        pw::Present(window, reinterpret_cast<const uint32_t*>(box->pixels.GetPixelAddress(0, 0)),
                    box->pixels.GetWidth(), box->pixels.GetHeight(), box->pixels.GetWidth() * 4, part);
        pw::EndPaint(window);
        return 0;
    }
    case pw::WM_LBUTTONUP:
        box->done = box->done || OnButton(*box, pw::PointFromParam(lParam));
        return 0;
    case pw::WM_KEYDOWN:
        box->done = box->done || wParam == pw::WPARAM(pw::VK_RETURN) || wParam == pw::WPARAM(pw::VK_ESCAPE)
            || wParam == pw::WPARAM(pw::VK_SPACE);
        return 0;
    case pw::WM_CLOSE:
        box->done = true;
        return 0;
    default:
        return pw::DefWindowProc(window, message, wParam, lParam);
    }
}

// Runs the box in the layer's message loop until OK; a WM_QUIT that arrives
// meanwhile ends the box and is posted again for the program's own loop.
bool ShowInWindow(const std::string& text, const std::string& caption)
{
    if (pw::GetBackendKind() != pw::BackendKind::X11)
        return false;
    if (!pw::IsGuiThread())
        return pw::ShowX11MessageBox(text, caption);
    Box box;
    pw::WindowHandle window = nullptr;
    try {
        MInitFontEngine();
        MFont font;
        font.OpenSystemFont(MString("DejaVu Sans"), false, false, true);
        font.SetSize(-FontPixels, 0);
        const MString message = MString::FromUTF8(text);
        const MPoint size = font.GetTextSize(message);
        const int32_t width = std::clamp(size.x + 2 * Margin, MinimumWidth, 1600);
        const int32_t height = std::min(size.y, 1000) + 3 * Margin + ButtonHeight;
        box.pixels.SetSize(width, height);
        Draw(box, font, message);
        pw::RegisterWindowClass("TarnwickMessageBox", 0, &BoxProcedure);
        const pw::Rect work = pw::GetPrimaryMonitor().work;
        window = pw::CreateWindow("TarnwickMessageBox", caption.empty() ? "Message" : caption,
                                  pw::WS_EX_TOOLWINDOW, pw::WS_POPUP, work.left + (work.Width() - width) / 2,
                                  work.top + (work.Height() - height) / 2, width, height);
    } catch (const MException&) {
        window = nullptr; // no font: the plain box shows the text
    }
    if (!window)
        return pw::ShowX11MessageBox(text, caption);
    pw::SetUserData(window, reinterpret_cast<uintptr_t>(&box));
    pw::ShowWindow(window, pw::SW_SHOW);
    pw::Message message;
    bool quit = false;
    while (!box.done) {
        if (!pw::GetMessage(message, nullptr, 0, 0)) {
            quit = true;
            break;
        }
        pw::TranslateMessage(message);
        pw::DispatchMessage(message);
    }
    pw::SetUserData(window, 0);
    pw::DestroyWindow(window);
    if (quit)
        pw::PostQuitMessage(int32_t(message.wParam));
    return true;
}

} // namespace

void InstallMessageBoxWindow() { platform::SetMessageBoxWindow(&ShowInWindow); }
