#include "platform/UserGroups.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <grp.h>
#include <map>
#include <mutex>
#include <pwd.h>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

std::mutex lookupMutex;
GroupMembersLookup replacedLookup;
std::string configurationFile;

constexpr size_t LargestEntryBuffer = size_t(1) << 24;

// The user database's entries can be larger than any first guess.
template <typename Call>
int WithGrowingBuffer(std::vector<char>& buffer, Call call)
{
    int result;
    while ((result = call(buffer.data(), buffer.size())) == ERANGE && buffer.size() < LargestEntryBuffer)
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

GroupEntry EntryOf(const struct group& found)
{
    GroupEntry entry {found.gr_name, {}};
    for (char** name = found.gr_mem; name && *name; ++name)
        entry.listed.emplace_back(*name);
    return entry;
}

std::optional<UserEntry> UserNamed(const std::string& name)
{
    std::vector<char> buffer(4096);
    passwd entry;
    passwd* found = nullptr;
    WithGrowingBuffer(buffer, [&](char* data, size_t size) {
        return getpwnam_r(name.c_str(), &entry, data, size, &found);
    });
    if (!found)
        return std::nullopt;
    return UserEntry {found->pw_name, unsigned(found->pw_uid), unsigned(found->pw_gid)};
}

// Every entry of a walk over a database (the users' or the groups'), which
// shares one position within the process.
template <typename Entry, typename Next, typename Take>
void WalkDatabase(void (*start)(), void (*end)(), Next next, Take take)
{
    static std::mutex walkMutex;
    std::lock_guard walk(walkMutex);
    std::vector<char> buffer(4096);
    start();
    for (;;) {
        Entry entry;
        Entry* found = nullptr;
        const int result = next(&entry, buffer.data(), buffer.size(), &found);
        if (result == ERANGE && buffer.size() < LargestEntryBuffer) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (result != 0 || !found)
            break;
        take(*found);
    }
    end();
}

std::vector<UserEntry> AllUsers()
{
    std::vector<UserEntry> users;
    WalkDatabase<passwd>(setpwent, endpwent, getpwent_r, [&](const passwd& user) {
        users.push_back({user.pw_name, unsigned(user.pw_uid), unsigned(user.pw_gid)});
    });
    return users;
}

// Every entry with the group's id: a walk finds the second entries that a
// look-up by id never reaches; the look-up finds an entry of a source that
// lists none in a walk.
std::vector<GroupEntry> EntriesWithId(unsigned group)
{
    std::vector<GroupEntry> entries;
    WalkDatabase<struct group>(setgrent, endgrent, getgrent_r, [&](const struct group& found) {
        if (unsigned(found.gr_gid) == group)
            entries.push_back(EntryOf(found));
    });
    std::vector<char> buffer;
    struct group entry;
    if (const struct group* found = FindGroup(group, entry, buffer)) {
        GroupEntry byId = EntryOf(*found);
        if (std::none_of(entries.begin(), entries.end(), [&](const GroupEntry& walked) {
                return walked.name == byId.name && walked.listed == byId.listed;
            }))
            entries.push_back(std::move(byId));
    }
    return entries;
}

// The name service configuration as the system reads it: a file that is
// missing names no source (files, then); one that cannot be read counts as
// naming one that cannot be walked.
NameServices SystemNameServices()
{
    std::string path;
    {
        std::lock_guard lock(lookupMutex);
        path = configurationFile.empty() ? "/etc/nsswitch.conf" : configurationFile;
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return {.walksEveryEntry = errno == ENOENT};
    std::string text;
    char block[4096];
    for (size_t got; (got = std::fread(block, 1, sizeof block, file)) > 0;)
        text.append(block, got);
    const bool read = !std::ferror(file);
    std::fclose(file);
    return read ? ReadNameServices(text) : NameServices {.walksEveryEntry = false};
}

// The blanks between the words of a line, as the C library takes them: C
// white space; a newline alone ends a line.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// The sources that one line names for a database, none for a line that
// starts with an action, from which the C library reads no source; nothing for
// a line with an action whose bracket is not closed, which the C library does
// not read as its words say.
using Sources = std::optional<std::vector<std::string>>;
using NameServiceLines = std::map<std::string, std::vector<Sources>>;

// The name service configuration's lines by database, read as the C library
// reads them: a line ends at a newline, and its words at a NUL byte; it is a
// comment only where its first word starts with "#" (a "#" later in a line is
// one more word); the database's name ends at a colon or a blank, and every
// blank and colon after it is skipped; the sources are the words after them,
// separated by blanks and by actions in brackets ("[NOTFOUND=return]"), and a
// line whose first word after the name is an action names none.
NameServiceLines ReadNameServiceLines(const std::string& text)
{
    NameServiceLines lines;
    for (size_t at = 0; at < text.size();) {
        const size_t lineEnd = std::min(text.find('\n', at), text.size());
        const size_t end = std::min(text.find('\0', at), lineEnd);
        const auto skipBlanks = [&] {
            while (at < end && IsBlank(text[at]))
                ++at;
        };
        // A word ends at a blank or an action; the database's name also at its colon.
        const auto word = [&](bool name) {
            const size_t start = at;
            while (at < end && !IsBlank(text[at]) && text[at] != '[' && !(name && text[at] == ':'))
                ++at;
            return text.substr(start, at - start);
        };
        skipBlanks();
        if (at < end && text[at] != '#') {
            const std::string database = word(true);
            while (at < end && (IsBlank(text[at]) || text[at] == ':'))
                ++at;
            Sources sources(std::in_place);
            for (skipBlanks(); sources && at < end; skipBlanks()) {
                if (text[at] != '[')
                    sources->push_back(word(false));
                else if (sources->empty())
                    break;
                else if (const size_t close = text.find(']', at); close < end)
                    at = close + 1;
                else
                    sources.reset();
            }
            lines[database].push_back(std::move(sources));
        }
        at = lineEnd + 1;
    }
    return lines;
}

std::optional<std::vector<long>> SystemGroupMembers(unsigned group)
{
    const NameServices services = SystemNameServices();
    if (!services.groupsLookedUp)
        return std::nullopt;
    const std::vector<GroupEntry> entries = EntriesWithId(group);
    if (entries.empty())
        return std::nullopt;
    // No user can be named, so none is known to be the only member.
    if (!services.usersLookedUp)
        return std::vector<long> {-1};
    const bool walked = services.walksEveryEntry;
    // Where a source does not list its users in a walk, the walk still lists
    // those of the others (the files), whose primary groups count; the rest
    // are found by name: those listed, and the one a private group is named
    // after.
    std::vector<UserEntry> users = AllUsers();
    std::vector<std::string> names;
    for (const GroupEntry& entry : entries) {
        names.insert(names.end(), entry.listed.begin(), entry.listed.end());
        if (!walked)
            names.push_back(entry.name);
    }
    for (const std::string& name : names)
        if (std::none_of(users.begin(), users.end(),
                         [&](const UserEntry& user) { return user.name == name; }))
            if (std::optional<UserEntry> user = UserNamed(name))
                users.push_back(*user);
    return GroupMembers(group, entries, users, walked);
}

} // namespace

std::vector<long> GroupMembers(unsigned group, const std::vector<GroupEntry>& entries,
                               const std::vector<UserEntry>& users, bool usersWalked)
{
    const auto named = [&](const std::string& name) {
        return std::find_if(users.begin(), users.end(),
                            [&](const UserEntry& user) { return user.name == name; });
    };
    std::vector<long> members;
    for (const UserEntry& user : users)
        if (user.primaryGroup == group)
            members.push_back(long(user.id));
    if (!usersWalked) {
        // Who else has it as primary group is unknown, but for a private group.
        const auto isPrivateTo = [&](const UserEntry& user) {
            return user.primaryGroup == group
                && std::any_of(entries.begin(), entries.end(),
                               [&](const GroupEntry& entry) { return entry.name == user.name; })
                && std::all_of(entries.begin(), entries.end(), [&](const GroupEntry& entry) {
                       return std::all_of(entry.listed.begin(), entry.listed.end(),
                                          [&](const std::string& listed) { return listed == user.name; });
                   });
        };
        if (std::none_of(users.begin(), users.end(), isPrivateTo))
            members.push_back(-1);
    }
    for (const GroupEntry& entry : entries)
        for (const std::string& name : entry.listed) {
            const auto user = named(name);
            members.push_back(user == users.end() ? -1 : long(user->id));
        }
    return members;
}

NameServices ReadNameServices(const std::string& configuration)
{
    const NameServiceLines lines = ReadNameServiceLines(configuration);
    const auto linesOf = [&](const char* database) {
        const auto found = lines.find(database);
        return found == lines.end() ? std::vector<Sources>() : found->second;
    };
    const auto walkable = [](const std::string& source) {
        return source == "files" || source == "db" || source == "systemd";
    };
    // The "+" entries of the files that compat reads come from a source of
    // their own: nis, unless the database's compat line names another.
    const auto compatWalkable = [&](const char* compatDatabase) {
        const std::vector<Sources> named = linesOf(compatDatabase);
        return !named.empty() && std::all_of(named.begin(), named.end(), [&](const Sources& sources) {
            return sources && !sources->empty() && std::all_of(sources->begin(), sources->end(), walkable);
        });
    };
    const auto linesWalkable = [&](const char* database, const char* compatDatabase) {
        for (const Sources& sources : linesOf(database)) {
            if (!sources || sources->empty())
                return false;
            for (const std::string& source : *sources)
                if (!walkable(source) && !(source == "compat" && compatWalkable(compatDatabase)))
                    return false;
        }
        return true;
    };
    const auto namesSources = [&](const char* database) {
        const std::vector<Sources> named = linesOf(database);
        return std::none_of(named.begin(), named.end(),
                            [](const Sources& sources) { return sources && sources->empty(); });
    };
    // The groups of a login (initgroups) count with the groups' own entries.
    return {.walksEveryEntry = linesWalkable("passwd", "passwd_compat")
                && linesWalkable("group", "group_compat") && linesWalkable("initgroups", "group_compat"),
            .usersLookedUp = namesSources("passwd"),
            .groupsLookedUp = namesSources("group")};
}

void SetNameServiceConfigurationFile(std::string path)
{
    std::lock_guard lock(lookupMutex);
    configurationFile = std::move(path);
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
    if (!SystemNameServices().groupsLookedUp)
        return {};
    std::vector<char> buffer;
    struct group entry;
    const struct group* found = FindGroup(group, entry, buffer);
    return found ? std::string(found->gr_name) : std::string();
}

std::string UserHomeDirectory()
{
    if (!SystemNameServices().usersLookedUp)
        return {};
    std::vector<char> buffer(4096);
    passwd entry;
    passwd* found = nullptr;
    while (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE)
        buffer.resize(buffer.size() * 2);
    return found && found->pw_dir ? std::string(found->pw_dir) : std::string();
}

} // namespace platform
