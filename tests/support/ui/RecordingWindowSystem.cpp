/*
 * Stands in for the native window layer, keeping one Native record per control in a map. Most
 * mutating calls create the record on first touch through operator[], while the queries use find
 * and answer with defaults for unknown windows. Most state changes append a line to log, which
 * Joined concatenates with newlines and Clear empties together with invalidations, updates and
 * cursors. A modal run calls the test's modalLoop between two log lines, and painting goes into a
 * per-window back buffer that follows the window's size. The mouse is kept in screen coordinates
 * and converted through the window's position.
 */
#include "tests/support/ui/RecordingWindowSystem.h"

#include "ui/control/MControl.h"

#include <sstream>

namespace test {

namespace {

std::string Text(const MRect& r)
{
    std::ostringstream s;
    // The format is "(x1,y1,x2,y2)" with parentheses, unlike RecordingStyle's bare form.
    s << "(" << r.x1 << "," << r.y1 << "," << r.x2 << "," << r.y2 << ")";
    return s.str();
}

std::string Name(MControl* window) { return window->GetId().ToUTF8(); }

} // namespace

void RecordingWindowSystem::Clear()
{
    log.clear();
    invalidations.clear();
    updates = 0;
    cursors.clear();
}

std::string RecordingWindowSystem::Joined() const
{
    std::string s;
    for (const std::string& line : log)
        s += line + "\n";
    return s;
}

void RecordingWindowSystem::GetClassInfo(MWindowSystemClassInfo& info)
{
    info.number = 0;
    info.description = MString("Recording window system");
}

MRect RecordingWindowSystem::GetWorkArea(const MPoint*) { return workArea; }

void RecordingWindowSystem::CreateNativeWindow(MControl* window, const MString&, bool, MPoint position,
                                               MPoint size, bool)
{
    Native& native = natives[window];
    // The existing record is reused if there is one, so only the rectangle is reset. The size
    // becomes an inclusive rectangle: position (10,20) with size 100 x 50 gives (10,20,109,69).
    native.rect = MRect(position.x, position.y, position.x + size.x - 1, position.y + size.y - 1);
    log.push_back("Create " + Name(window));
}

void RecordingWindowSystem::DestroyNativeWindow(MControl* window)
{
    // Erasing the record drops the back buffer and its drawer, and a capture held by this window
    // is released.
    natives.erase(window);
    if (capture == window)
        capture = nullptr;
    log.push_back("Destroy " + Name(window));
}

bool RecordingWindowSystem::IsNativeWindowVisible(MControl* window)
{
    const auto it = natives.find(window);
    return it != natives.end() && it->second.visible;
}

void RecordingWindowSystem::MoveNativeWindow(MControl* window, MPoint point)
{
    Native& native = natives[window];
    // Offsetting keeps the size. The control's position is updated too, so cursor conversions
    // follow the move.
    native.rect.Offset(point.x - native.rect.x1, point.y - native.rect.y1);
    window->SetPosition(point);
    log.push_back("Move " + Name(window) + " " + std::to_string(point.x) + "," + std::to_string(point.y));
}

void RecordingWindowSystem::SetNativeWindowRect(MControl* window, MRect rect)
{
    natives[window].rect = rect;
    log.push_back("Rect " + Name(window) + " " + Text(rect));
}

MRect RecordingWindowSystem::GetNativeWindowRect(MControl* window)
{
    const auto it = natives.find(window);
    return it == natives.end() ? MRect() : it->second.rect;
}

void RecordingWindowSystem::MaximizeWindow(MControl* window)
{
    Native& native = natives[window];
    // A second maximise does nothing and logs nothing, so savedRect keeps the rectangle from
    // before the first one.
    if (native.maximized)
        return;
    native.maximized = true;
    native.savedRect = native.rect;
    native.rect = workArea;
    log.push_back("Maximize " + Name(window));
}

void RecordingWindowSystem::RestoreWindow(MControl* window)
{
    Native& native = natives[window];
    // Leaving the minimised state clears both flags but keeps the current rectangle. Leaving the
    // maximised state restores the saved rectangle unless it is empty. "Restore" is logged even
    // when neither flag was set.
    if (native.minimized) {
        native.minimized = false;
        native.maximized = false;
    } else if (native.maximized) {
        native.maximized = false;
        if (!native.savedRect.IsEmpty())
            native.rect = native.savedRect;
    }
    log.push_back("Restore " + Name(window));
}

void RecordingWindowSystem::MinimizeWindow(MControl* window)
{
    // The rectangle and the maximised flag stay as they are; a later RestoreWindow clears both
    // flags.
    natives[window].minimized = true;
    log.push_back("Minimize " + Name(window));
}

bool RecordingWindowSystem::IsWindowMaximized(MControl* window)
{
    const auto it = natives.find(window);
    return it != natives.end() && it->second.maximized;
}

bool RecordingWindowSystem::IsWindowMinimized(MControl* window)
{
    const auto it = natives.find(window);
    return it != natives.end() && it->second.minimized;
}

void RecordingWindowSystem::ShowNativeWindow(MControl* window)
{
    natives[window].visible = true;
    log.push_back("Show " + Name(window));
}

void RecordingWindowSystem::HideNativeWindow(MControl* window)
{
    natives[window].visible = false;
    log.push_back("Hide " + Name(window));
}

void RecordingWindowSystem::ActivateWindow(MControl* window)
{
    foreground = window;
    log.push_back("Activate " + Name(window));
}

void RecordingWindowSystem::RunModalLoop(MControl* window)
{
    log.push_back("ModalLoop " + Name(window));
    // With no modalLoop set, "ModalLoopEnd" follows "ModalLoop" directly.
    if (modalLoop)
        modalLoop(window);
    log.push_back("ModalLoopEnd " + Name(window));
}

void RecordingWindowSystem::EndModalLoop(MControl* window, int32_t result)
{
    // The first non-zero result is kept, yet every call is logged with the result it was given.
    if (window->GetModalResult() == 0)
        window->SetModalResult(result);
    log.push_back("EndModal " + Name(window) + " " + std::to_string(result));
}

void RecordingWindowSystem::DrawDragFrame(MControl*, int32_t x, int32_t y, int32_t width, int32_t height,
                                          uintptr_t)
{
    // Width and height become an inclusive rectangle: x 5, y 5, width 10, height 4 give
    // (5,5,14,8).
    log.push_back("Frame " + Text(MRect(x, y, x + width - 1, y + height - 1)));
}

void RecordingWindowSystem::InvalidateNativeRect(MControl* window, int32_t left, int32_t top, int32_t right,
                                                 int32_t bottom)
{
    // The rectangle is stored exactly as handed over and logged in the same "(…)" form as
    // inclusive rectangles.
    invalidations.push_back(MRect(left, top, right, bottom));
    log.push_back("Invalidate " + Name(window) + " " + Text(MRect(left, top, right, bottom)));
}

MBitmap& RecordingWindowSystem::BackBuffer(MControl* window)
{
    Native& native = natives[window];
    // The bitmap and its drawer are created once per window, and the drawer stays bound to that
    // bitmap.
    if (!native.backBuffer) {
        native.backBuffer = std::make_unique<MBitmap>();
        native.drawer = std::make_unique<MDrawerToMBitmap>();
        native.drawer->SetTarget(native.backBuffer.get());
    }
    const MPoint size = window->GetSize();
    // The buffer is resized only when the window's size changes, and then it is cleared to
    // transparent black; at an unchanged size the contents carry over between paints.
    if (native.backBuffer->GetWidth() != size.x || native.backBuffer->GetHeight() != size.y) {
        native.backBuffer->SetSize(size);
        native.backBuffer->Fill(MColor(0, 0, 0, 0));
    }
    return *native.backBuffer;
}

MDrawer* RecordingWindowSystem::GetWindowDrawer(MControl* window)
{
    MBitmap& buffer = BackBuffer(window);
    MDrawerToMBitmap* drawer = natives[window].drawer.get();
    // The clip is reset to the whole buffer on every call, so a clip narrowed during an earlier
    // paint does not carry over.
    drawer->SetClipRect(MRect(0, 0, buffer.GetWidth() - 1, buffer.GetHeight() - 1));
    return drawer;
}

// The screen position minus the window's position gives window coordinates: the mouse at (150,80)
// over a window at (100,50) reads (50,30). SetWindowCursorPos does the reverse and always reports
// success.
MPoint RecordingWindowSystem::GetWindowCursorPos(MControl* window) { return mouse - window->GetPosition(); }

bool RecordingWindowSystem::SetWindowCursorPos(MControl* window, MPoint point)
{
    mouse = point + window->GetPosition();
    return true;
}

} // namespace test
