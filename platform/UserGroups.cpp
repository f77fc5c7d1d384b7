#include "platform/UserGroups.h"

#include <cerrno>
#include <grp.h>
#include <mutex>
#include <pwd.h>
#include <utility>

namespace platform {

namespace {

std::mutex lookupMutex;
GroupMembersLookup replacedLookup;

// The user database's entries can be larger than any first guess.
template <typename Call>
int WithGrowingBuffer(std::vector<char>& buffer, Call call)
{
    int result;
    while ((result = call(buffer.data(), buffer.size())) == ERANGE && buffer.size() < (size_t(1) << 24))
        buffer.resize(buffer.size() * 2);
    return result;
}

long UserIdOfName(const char* name)
{
    std::vector<char> buffer(4096);
    passwd entry;
    passwd* found = nullptr;
    WithGrowingBuffer(buffer,
                      [&](char* data, size_t size) { return getpwnam_r(name, &entry, data, size, &found); });
    return found ? long(found->pw_uid) : -1;
}

std::optional<std::vector<long>> SystemGroupMembers(unsigned group)
{
    std::vector<char> buffer(4096);
    struct group entry;
    struct group* found = nullptr;
    WithGrowingBuffer(buffer, [&](char* data, size_t size) {
        return getgrgid_r(gid_t(group), &entry, data, size, &found);
    });
    if (!found)
        return std::nullopt;
    std::vector<long> members;
    for (char** name = found->gr_mem; name && *name; ++name)
        members.push_back(UserIdOfName(*name));
    // The walk over all users shares one position within the process.
    static std::mutex walkMutex;
    std::lock_guard walk(walkMutex);
    std::vector<char> userBuffer(4096);
    setpwent();
    for (;;) {
        passwd user;
        passwd* next = nullptr;
        const int result = getpwent_r(&user, userBuffer.data(), userBuffer.size(), &next);
        if (result == ERANGE && userBuffer.size() < (size_t(1) << 24)) {
            userBuffer.resize(userBuffer.size() * 2);
            continue;
        }
        if (result != 0 || !next)
            break;
        if (next->pw_gid == gid_t(group))
            members.push_back(long(next->pw_uid));
    }
    endpwent();
    return members;
}

} // namespace

void SetGroupMembersLookup(GroupMembersLookup lookup)
{
    std::lock_guard lock(lookupMutex);
    replacedLookup = std::move(lookup);
}

bool IsOwnersOwnGroup(unsigned group, unsigned owner)
{
    GroupMembersLookup lookup;
    {
        std::lock_guard lock(lookupMutex);
        lookup = replacedLookup;
    }
    const std::optional<std::vector<long>> members = lookup ? lookup(group) : SystemGroupMembers(group);
    if (!members || members->empty())
        return false;
    for (const long member : *members)
        if (member != long(owner))
            return false;
    return true;
}

} // namespace platform
