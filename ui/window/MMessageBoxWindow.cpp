/*
 * Shows a message box as a popup window of the window layer on the X11 back-end. It is installed
 * as the platform's message-box hook. ShowInWindow opens the font and has LayOutMessageBoxWindow
 * break and place the text on the primary monitor's work area. It paints the whole box once into a
 * bitmap, creates a popup window and runs the layer's message loop until the box is done.
 * BoxProcedure only presents that bitmap and watches for the OK button, a closing key or WM_CLOSE.
 * The Box lives on ShowInWindow's stack and reaches the procedure only through the window's user
 * data, which is set after creation and cleared before destruction.
 */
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

#include <vector>

namespace pw = platform::window;

namespace {

constexpr int32_t Margin = pw::MessageBoxMargin;
constexpr int32_t ButtonWidth = pw::MessageBoxButtonWidth;
constexpr int32_t ButtonHeight = pw::MessageBoxButtonHeight;
constexpr double FontPixels = 13;
const MColor Face(240, 240, 240, 255);
const MColor Ink(0, 0, 0, 255);
const MColor Frame(112, 112, 112, 255);
// The style marks a focused button so: a dark rounded frame 2 pixels inside it.
const MColor FocusFrame(60, 60, 60, 230);

// What the open box shows, hung on its window's user data.
struct Box {
    // The complete box, painted once by Draw before the window is shown; WM_PAINT only copies the
    // requested part of it to the window.
    MBitmap pixels;
    // Ends the loop in ShowInWindow; the procedure only ever sets it, so once true it stays true.
    bool done = false;
};

void Draw(Box& box, MFont& font, const std::vector<std::string>& lines)
{
    const int32_t width = box.pixels.GetWidth(), height = box.pixels.GetHeight();
    box.pixels.Fill(Face);
    MDrawerToMBitmap drawer;
    drawer.SetTarget(&box.pixels);
    const int32_t lineHeight = font.GetLineHeight();
    for (size_t i = 0; i < lines.size(); ++i) {
        // Lines are stacked down from the top margin: with Margin 10 and a line height of 16, line
        // i = 2 starts at y 42.
        const int32_t top = Margin + int32_t(i) * lineHeight;
        // MRect corners are inclusive, so the right edge is width - Margin - 1 to leave exactly
        // Margin pixels free.
        drawer.AlignedTextOut(&font, MRect(Margin, top, width - Margin - 1, top + lineHeight - 1),
                              MString::FromUTF8(lines[i]), MTextLayoutSingleLine, Ink, MColorOp::Copy);
    }
    // Centred horizontally and sitting Margin above the bottom edge; with width 300 and
    // ButtonWidth 80 it covers x 110 to 189 inclusive.
    const MRect button((width - ButtonWidth) / 2, height - Margin - ButtonHeight,
                       (width + ButtonWidth) / 2 - 1, height - Margin - 1);
    drawer.Rectangle(button, Frame, MColorOp::Copy);
    // OK is the box's one button and has the keyboard focus.
    drawer.RoundRectangle(MRect(button.x1 + 2, button.y1 + 2, button.x2 - 2, button.y2 - 2), 4, FocusFrame,
                          MColorOp::Alphablend);
    drawer.AlignedTextOut(&font, button, MString("OK"), MTextLayoutCenter | MTextLayoutVCenter, Ink,
                          MColorOp::Copy);
}

bool OnButton(const Box& box, pw::Point client)
{
    const int32_t width = box.pixels.GetWidth(), height = box.pixels.GetHeight();
    // Must test the same rectangle Draw paints, half-open here because Draw's corners are
    // inclusive: with the numbers above, x 189 is on the button and x 190 is not.
    return client.x >= (width - ButtonWidth) / 2 && client.x < (width + ButtonWidth) / 2
        && client.y >= height - Margin - ButtonHeight && client.y < height - Margin;
}

pw::LRESULT BoxProcedure(pw::WindowHandle window, uint32_t message, pw::WPARAM wParam, pw::LPARAM lParam)
{
    // User data is null until ShowInWindow sets it after CreateWindow and again after it clears
    // it, so messages in those spans get default handling.
    auto* box = reinterpret_cast<Box*>(pw::GetUserData(window));
    if (!box)
        return pw::DefWindowProc(window, message, wParam, lParam);
    switch (message) {
    case pw::WM_PAINT: {
        const pw::Rect part = pw::BeginPaint(window);
        // The bitmap rows are read as 32-bit pixels, hence the stride of width * 4 bytes; only the
        // update part is presented.
        pw::Present(window, reinterpret_cast<const uint32_t*>(box->pixels.GetPixelAddress(0, 0)),
                    box->pixels.GetWidth(), box->pixels.GetHeight(), box->pixels.GetWidth() * 4, part);
        pw::EndPaint(window);
        return 0;
    }
    case pw::WM_LBUTTONUP:
        // A release outside the button leaves the box open; the OR keeps an earlier close from
        // being undone.
        box->done = box->done || OnButton(*box, pw::PointFromParam(lParam));
        return 0;
    case pw::WM_KEYDOWN:
        box->done = box->done || pw::ClosesMessageBox(int32_t(wParam));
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
    // Only the X11 back-end uses this window; elsewhere false is returned and nothing is shown
    // here.
    if (pw::GetBackendKind() != pw::BackendKind::X11)
        return false;
    // The layer's message loop is only run on the GUI thread; other threads get the plain box
    // instead.
    if (!pw::IsGuiThread())
        return pw::ShowX11MessageBox(text, caption);
    Box box;
    pw::WindowHandle window = nullptr;
    try {
        MFont font;
        // Opening the font may throw MException, which the catch below turns into the plain-box
        // path.
        OpenMessageBoxFont(font);
        const pw::Rect work = pw::GetPrimaryMonitor().work;
        const pw::MessageBoxLayout layout = LayOutMessageBoxWindow(text, font, work.Width(), work.Height());
        box.pixels.SetSize(layout.width, layout.height);
        Draw(box, font, layout.lines);
        pw::RegisterWindowClass("TarnwickMessageBox", 0, &BoxProcedure);
        // An empty caption is replaced by "Message" for the title.
        window = pw::CreateWindow("TarnwickMessageBox", caption.empty() ? "Message" : caption,
                                  pw::WS_EX_TOOLWINDOW, pw::WS_POPUP, work.left + layout.x,
                                  work.top + layout.y, layout.width, layout.height);
    } catch (const MException&) {
        window = nullptr; // no font: the plain box shows the text
    }
    if (!window)
        return pw::ShowX11MessageBox(text, caption);
    // The Box is on this stack frame, so its address is handed over only for the loop and
    // withdrawn at 130 before the window is destroyed.
    pw::SetUserData(window, reinterpret_cast<uintptr_t>(&box));
    pw::ShowWindow(window, pw::SW_SHOW);
    pw::Message message;
    bool quit = false;
    while (!box.done) {
        // GetMessage returning false means a WM_QUIT was taken; the loop stops even though OK was
        // never pressed.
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
    // True even after a quit: the box was shown, and the caller must not show it again.
    return true;
}

} // namespace

// Makes ShowInWindow the platform's message-box window hook.
void InstallMessageBoxWindow() { platform::SetMessageBoxWindow(&ShowInWindow); }

void OpenMessageBoxFont(MFont& font)
{
    MInitFontEngine();
    font.OpenSystemFont(MString("DejaVu Sans"), false, false, true);
    font.SetSize(-FontPixels, 0);
}

pw::MessageBoxLayout LayOutMessageBoxWindow(const std::string& text, MFont& font, int32_t workWidth,
                                            int32_t workHeight)
{
    // Each line is measured in the box's font, and the font's line height is passed along, so the
    // layout matches what Draw paints.
    return pw::LayOutMessageBox(
        text, [&font](const std::string& line) { return font.GetTextWidth(MString::FromUTF8(line)); },
        font.GetLineHeight(), workWidth, workHeight);
}
