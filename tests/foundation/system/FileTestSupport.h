#pragma once

#include "foundation/core/MException.h"
#include "foundation/text/MString.h"
#include "tests/support/ExternalTool.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

namespace test {

// A fresh directory below the test sandbox root, removed on destruction.
class SandboxDir {
public:
    SandboxDir()
    {
        const char* root = std::getenv("TARNWICK_SYSTEM_ROOT");
        EXPECT_TRUE(root && *root) << "the test main sets the sandbox root";
        static int counter = 0;
        path_ = std::filesystem::path(root ? root : "/nonexistent") / ("work" + std::to_string(++counter));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~SandboxDir()
    {
        std::error_code ignored;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    SandboxDir(const SandboxDir&) = delete;
    SandboxDir& operator=(const SandboxDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // A path below the directory in the framework's form.
    MString operator[](const std::string& relative) const
    {
        return MString::FromUTF8(relative.empty() ? path_.string() : (path_ / relative).string());
    }

private:
    std::filesystem::path path_;
};

// Writes the file, making the folders above it first.
inline void MakeFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    WriteFile(path, bytes);
}

// Every entry below a directory (links not followed): its relative path and,
// for files, the bytes, for links, "-> target", for directories "/".
inline std::map<std::string, std::string> Snapshot(const std::filesystem::path& root)
{
    std::map<std::string, std::string> entries;
    for (auto it = std::filesystem::recursive_directory_iterator(root); it != decltype(it)(); ++it) {
        const std::string name = it->path().lexically_relative(root).string();
        if (it->is_symlink())
            entries[name] = "-> " + std::filesystem::read_symlink(it->path()).string();
        else if (it->is_directory())
            entries[name] = "/";
        else
            entries[name] = ReadFile(it->path());
    }
    return entries;
}

// The message of the MException that the call throws, checked to carry the
// code; empty when the call throws nothing.
template <typename Call>
std::string MessageOf(Call call, uint32_t code = MErrorGeneral)
{
    try {
        call();
    } catch (const MException& e) {
        EXPECT_EQ(e.GetCode(), code) << e.GetMessage().ToUTF8();
        return e.GetMessage().ToUTF8();
    }
    return std::string();
}

} // namespace test
