#pragma once

// What the tests of the README's commands (scripts/run-installer.sh) share:
// the sample's build behind a link, stand-in installations, their uninstall
// entry, and the processes the commands may leave.
#include "tests/setup/program/SetupProgramFixture.h"

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace test {

// The sample's build named through a link in the folder: the update servers
// that the README's commands start for it name the link, not the build that
// other tests share.
fs::path LinkedSampleBuild(const fs::path& folder);

// The processes that the test's commands left, as the test picks them by
// their folder in /proc and their command line: each is named and ended, so
// that none outlives the test.
std::vector<std::string>
EndProcessesLeft(const std::function<bool(const fs::path& process, const std::string& commandLine)>& picked);

// The update servers still running for the build.
std::vector<std::string> ServersLeftRunning(const fs::path& build);

// The C source built as a library to preload, "<name>.so" beside it.
fs::path CompiledPreload(const fs::path& source, const std::string& name, const std::string& options = "");

// The machine store given, holding the sample's uninstall entry that names
// the folder (a path of ASCII characters) as its installation, the value as
// the store keeps it: hexadecimal UTF-16LE.
void UninstallEntry(const fs::path& store, const fs::path& main);

// A sandbox holding a stand-in for an installation: "setup.state" and, as
// its "setup.exe", a shell script run in the sandbox root, so that the
// README's uninstall command is seen around an installer that does what the
// script says; and the machine folder that an installation for all users
// makes, by which the command knows a sandbox root, with the uninstall entry
// that names the installation.
void StandInInstallation(const fs::path& sandbox, const std::string& script);

// The processes whose environment holds the entry (such as the TMPDIR given
// to a command, which everything that it starts inherits).
std::vector<std::string> ProcessesLeftWith(const std::string& entry);

// A library preloaded into the README's command, for the programs that open
// what lies in the sandbox: opening an entry named "slow" (or as
// SLOW_OPEN_NAME says) waits for good (as on a disk that does not answer),
// once the process id is written to the file that SLOW_OPEN_MARKER names; a regular file named "swapped"
// becomes a FIFO the moment it is opened, as if swapped since it was looked at.
fs::path SlowOpenLibrary(const fs::path& folder);

// A library preloaded into the README's command: reading the access list of
// an entry named as UNREADABLE_LIST_NAME says (also through /proc/self/fd)
// fails with EIO, as on a disk that fails.
fs::path UnreadableAccessListLibrary(const fs::path& folder);

// The advice that follows a refusal for what another user could have written.
std::string RunAsTheOwner(const fs::path& written);
// The advice where the runner owns what another user could have written:
// what to take away from it.
std::string TakeAway(const std::string& what);
// Gives the entry and everything below it to the user "nobody".
void GiveAway(const fs::path& entry);

} // namespace test
