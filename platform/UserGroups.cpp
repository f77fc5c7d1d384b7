#include "platform/UserGroups.h"

#include <algorithm>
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

// The group's entry, its texts kept in buffer; null when the system has none.
const struct group* FindGroup(unsigned group, struct group& entry, std::vector<char>& buffer)
{
    buffer.resize(4096);
    struct group* found = nullptr;
    WithGrowingBuffer(buffer, [&](char* data, size_t size) {
        return getgrgid_r(gid_t(group), &entry, data, size, &found);
    });
    return found;
}

std::optional<UserEntry> UserNamed(const char* name)
{
    std::vector<char> buffer(4096);
    passwd entry;
    passwd* found = nullptr;
    WithGrowingBuffer(buffer,
                      [&](char* data, size_t size) { return getpwnam_r(name, &entry, data, size, &found); });
    if (!found)
        return std::nullopt;
    return UserEntry {found->pw_name, unsigned(found->pw_uid), unsigned(found->pw_gid)};
}

std::vector<UserEntry> AllUsers()
{
    // The walk over all users shares one position within the process.
    static std::mutex walkMutex;
    std::lock_guard walk(walkMutex);
    std::vector<UserEntry> users;
    std::vector<char> buffer(4096);
    setpwent();
    for (;;) {
        passwd user;
        passwd* next = nullptr;
        const int result = getpwent_r(&user, buffer.data(), buffer.size(), &next);
        if (result == ERANGE && buffer.size() < (size_t(1) << 24)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (result != 0 || !next)
            break;
        users.push_back({next->pw_name, unsigned(next->pw_uid), unsigned(next->pw_gid)});
    }
    endpwent();
    return users;
}

std::optional<std::vector<long>> SystemGroupMembers(unsigned group)
{
    std::vector<char> buffer;
    struct group entry;
    const struct group* found = FindGroup(group, entry, buffer);
    if (!found)
        return std::nullopt;
    std::vector<std::string> listed;
    for (char** name = found->gr_mem; name && *name; ++name)
        listed.emplace_back(*name);
    std::vector<UserEntry> users = AllUsers();
    // A database that does not list its users in a walk still finds them by name.
    for (const std::string& name : listed)
        if (std::none_of(users.begin(), users.end(),
                         [&](const UserEntry& user) { return user.name == name; }))
            if (std::optional<UserEntry> user = UserNamed(name.c_str()))
                users.push_back(*user);
    return GroupMembers(group, listed, users);
}

} // namespace

std::vector<long> GroupMembers(unsigned group, const std::vector<std::string>& listed,
                               const std::vector<UserEntry>& users)
{
    std::vector<long> members;
    for (const UserEntry& user : users)
        if (user.primaryGroup == group)
            members.push_back(long(user.id));
    for (const std::string& name : listed) {
        const auto user = std::find_if(users.begin(), users.end(),
                                       [&](const UserEntry& entry) { return entry.name == name; });
        members.push_back(user == users.end() ? -1 : long(user->id));
    }
    return members;
}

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

std::string GroupName(unsigned group)
{
    std::vector<char> buffer;
    struct group entry;
    const struct group* found = FindGroup(group, entry, buffer);
    return found ? std::string(found->gr_name) : std::string();
}

} // namespace platform
