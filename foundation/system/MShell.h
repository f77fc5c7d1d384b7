#pragma once

#include <functional>

// Called once a shortcut's folder is opened and judged, before anything in it
// is read, written or deleted, so that tests can change the folder's path at
// that moment; empty (the default) calls nothing.
void MSetShortcutFolderHookForTesting(std::function<void()> hook);
