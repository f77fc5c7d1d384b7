#include "platform/DynamicLibrary.h"

#include <cerrno>
#include <climits>
#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

void* OpenLibrary(const std::string& path) { return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL); }

void CloseLibrary(void* handle)
{
    if (handle)
        dlclose(handle);
}

void* FindLibrarySymbol(void* handle, const std::string& name)
{
    return handle ? dlsym(handle, name.c_str()) : nullptr;
}

std::string LibraryErrorText()
{
    const char* text = dlerror();
    return text ? text : "";
}

std::string RunningProgramFile() { return "/proc/self/exe"; }

std::string ModuleFilePath(void* handle)
{
    if (handle) {
        link_map* map = nullptr;
        if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name)
            return {};
        return map->l_name;
    }
    // The kernel's link to the running program's file. Once that file has
    // been replaced or removed, the link reads its old path with " (deleted)"
    // added, and the old path may name another file by then: the path counts
    // only while it names the file that runs.
    std::string path(PATH_MAX, '\0');
    const ssize_t n = readlink(RunningProgramFile().c_str(), path.data(), path.size());
    if (n <= 0 || size_t(n) >= path.size())
        return {};
    path.resize(size_t(n));
    struct stat running = {}, named = {};
    if (stat(RunningProgramFile().c_str(), &running) != 0 || stat(path.c_str(), &named) != 0
        || running.st_dev != named.st_dev || running.st_ino != named.st_ino)
        return {};
    return path;
}

bool IsRunningProgramPathTooLong()
{
    char path[PATH_MAX];
    if (readlink(RunningProgramFile().c_str(), path, sizeof path) >= 0 || errno != ENAMETOOLONG)
        return false;
    // A file removed since the start has no name at all.
    struct stat running = {};
    return stat(RunningProgramFile().c_str(), &running) == 0 && running.st_nlink > 0;
}

} // namespace platform
