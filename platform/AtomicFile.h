#pragma once

#include <string>

namespace platform {

// The steps of replacing a file safely: write the new contents into a
// temporary file in the target's folder, then ReplaceFileAtomically.

// Creates a new, empty file with a unique name in the folder of target and
// returns its path; empty (errno set) when none can be created. The file has
// mode 0644, or the permissions of target when target exists, without write
// for group and others and without the set-id and sticky bits.
std::string CreateTemporaryFileBeside(const std::string& target);

// Flushes the temporary file to disk and renames it over target, then flushes
// the folder entry. Readers see either the old or the new file, never a part.
// False (errno set) when a step fails; target is then unchanged.
bool ReplaceFileAtomically(const std::string& temporary, const std::string& target);

// Removes a temporary file that is no longer wanted; errors are ignored.
void RemoveTemporaryFile(const std::string& temporary);

// Removes the temporary files beside target that processes no longer running
// left behind (killed while writing). The caller holds the lock under which
// target is written. Errors are ignored.
void RemoveStaleTemporaryFiles(const std::string& target);

} // namespace platform
