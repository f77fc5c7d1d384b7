#pragma once

#include <string>

namespace platform {

// Loads a shared library with its symbols resolved at once; null on failure,
// with the loader's reason in LibraryErrorText.
void* OpenLibrary(const std::string& path);
void CloseLibrary(void* handle);
// The address of an exported symbol; null when the library has none.
void* FindLibrarySymbol(void* handle, const std::string& name);
// The loader's text for the last failure of this thread; empty when none.
std::string LibraryErrorText();

// The file of a loaded library, or of the program itself for a null handle;
// empty when the system cannot tell, as for a program whose file has been
// replaced or removed since it started.
std::string ModuleFilePath(void* handle);
// A path that opens the running program's own file, whatever its name has
// come to name since the program started.
std::string RunningProgramFile();
// The running program's file is still there, but the system cannot give its
// path: it is longer than a path may have (MaxPathBytes).
bool IsRunningProgramPathTooLong();

} // namespace platform
