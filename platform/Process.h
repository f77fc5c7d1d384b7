#pragma once

#include <string>
#include <vector>

namespace platform {

// Starts a program with an argument vector (the first element is the program's
// own name), never through a shell. With searchPath the file is looked up in
// PATH, otherwise it is taken as given. Waiting gives the program's exit code (a
// program ended by a signal gives 128 + the signal); a program not waited for
// is reaped in the background, so it leaves no zombie. A directory that is not
// empty becomes the child's working directory (the caller's stays); a relative
// file is found from there. The child inherits only standard input, output and
// error. False with errno set when the program could not be started.
bool SpawnProcess(const std::string& file, const std::vector<std::string>& arguments, bool searchPath,
                  bool wait, int& exitCode, const std::string& directory = {});

} // namespace platform
