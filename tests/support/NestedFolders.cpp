/*
 * Makes, lists and removes a chain of folders, each named by NestedFolderName, that may lie deeper
 * than a path can name, by walking it one descriptor at a time. OpenNested is the shared walk:
 * MakeNestedFolders lets it create each missing level, NamesInNestedFolder only opens the levels,
 * and RemoveNestedFolders leaves the walk to rm.
 */
#include "tests/support/NestedFolders.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace test {

namespace {

// The nested folder at the depth given, opened; -1 where it is not there.
int OpenNested(const std::filesystem::path& below, int depth, bool make)
{
    int folder = open(below.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Depth 0 gives the folder below itself; a failed openat leaves -1, which ends the loop and is
    // returned.
    for (int level = 0; level < depth && folder >= 0; ++level) {
        // EEXIST is accepted, so making the chain again reuses the levels already there.
        if (make && mkdirat(folder, NestedFolderName().c_str(), 0755) != 0 && errno != EEXIST) {
            close(folder);
            return -1;
        }
        const int next
            = openat(folder, NestedFolderName().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // Only the child stays open after each step, so one descriptor is held however deep the
        // chain.
        close(folder);
        folder = next;
    }
    return folder;
}

} // namespace

const std::string& NestedFolderName()
{
    static const std::string name(250, 'd');
    return name;
}

void MakeNestedFolders(const std::filesystem::path& below, int depth)
{
    const int folder = OpenNested(below, depth, true);
    if (folder < 0)
        throw std::runtime_error("cannot make the nested folders below " + below.string());
    close(folder);
}

std::vector<std::string> NamesInNestedFolder(const std::filesystem::path& below, int depth)
{
    const int folder = OpenNested(below, depth, false);
    if (folder < 0)
        throw std::runtime_error("no nested folder of that depth below " + below.string());
    DIR* listing = fdopendir(folder);
    std::vector<std::string> names;
    while (const dirent* entry = readdir(listing))
        if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
            names.push_back(entry->d_name);
    closedir(listing);
    std::sort(names.begin(), names.end());
    return names;
}

void RemoveNestedFolders(const std::filesystem::path& below)
{
    // rm walks the tree by descriptor, so no path it builds is too long.
    const std::string folder = (below / NestedFolderName()).string();
    // Each quote becomes '\'' so the path stays one shell word: a'b turns into 'a'\''b'.
    std::string quoted = "'";
    for (char c : folder)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    if (std::system(("rm -rf -- " + quoted + "'").c_str()) != 0)
        throw std::runtime_error("cannot remove the nested folders below " + below.string());
}

} // namespace test
