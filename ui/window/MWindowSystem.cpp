/*
 * Gives the optional window-system operations their defaults: no native handle, no screenshot, no
 * cursor moves, nothing done.
 */
#include "ui/window/MWindowSystem.h"

uintptr_t MWindowSystem::GetNativeHandle(MControl*) { return 0; }
uintptr_t MWindowSystem::Unused13(uintptr_t) { return 0; }
bool MWindowSystem::GetWindowScreenShot(MControl*, MBitmap&) { return false; }
void MWindowSystem::RestoreDefaultCursor(uintptr_t) {}
bool MWindowSystem::SetWindowCursorPos(MControl*, MPoint) { return false; }
