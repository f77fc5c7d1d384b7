#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

// Who belongs to a group of the system's user database, for the rule on what
// another user could have written.
namespace platform {

// One entry of the user database: a user's name, id and primary group.
struct UserEntry {
    std::string name;
    unsigned id = 0;
    unsigned primaryGroup = 0;
};

// One entry of the group database: a group's name and the users it lists by
// name. A group id may have several entries (made with "groupadd -o").
struct GroupEntry {
    std::string name;
    std::vector<std::string> listed;
};

// The users of a group from every entry with its id and the user entries:
// those whose primary group it is and those any entry lists by name, as user
// ids; -1 stands for a member who cannot be named (a listed name that names
// no user). Where the user database cannot be walked whole (usersWalked
// false: users holds those that a walk lists and those looked up by name),
// who else has the group as primary group is unknown (-1), except in a
// user's private group: an entry named as a user whose primary group it is,
// and no entry listing anyone else, which is that user's alone.
std::vector<long> GroupMembers(unsigned group, const std::vector<GroupEntry>& entries,
                               const std::vector<UserEntry>& users, bool usersWalked = true);

// What the system's look-ups can tell of the user and group databases, from
// the name service configuration's text, read as the C library reads it.
// A walk lists every entry only where its passwd, group and initgroups lines
// (the groups of a login) name no source other than files, db, systemd and
// compat, which read every entry in a walk; compat only where its own source
// for the "+" entries (passwd_compat, group_compat, by default nis) is one of
// the others. A directory service such as sss or ldap answers look-ups by name
// and id but may list none. A missing passwd or group line means files, a
// missing initgroups line the group line's sources; a line whose actions the
// C library cannot read, and a line that names no source (nothing after its
// name, or an action first), count as naming a source that cannot be walked.
// Where a passwd or group line names no source, the C library fails on any
// look-up in that database (it ends the process), so it is never asked.
struct NameServices {
    bool walksEveryEntry = true;
    bool usersLookedUp = true;
    bool groupsLookedUp = true;
};
NameServices ReadNameServices(const std::string& configuration);

// Replaces the name service configuration file that the system's look-up
// reads with ReadNameServices (tests); an empty path restores
// /etc/nsswitch.conf.
void SetNameServiceConfigurationFile(std::string path);

// The same read from the system's user database; nothing when the group
// cannot be looked up.
using GroupMembersLookup = std::function<std::optional<std::vector<long>>(unsigned group)>;

// Replaces the system's look-up (tests show groups without touching the
// system's); an empty function restores it.
void SetGroupMembersLookup(GroupMembersLookup lookup);

// The group is the owner's own: its members are the owner and nobody else. A
// group with no member at all, or one that cannot be looked up, is not.
bool IsOwnersOwnGroup(unsigned group, unsigned owner);

// The group's name; empty when the system has no name for it or cannot look
// groups up.
std::string GroupName(unsigned group);

// The home folder the user database gives the effective user; empty when none
// or when the system cannot look users up.
std::string UserHomeDirectory();

} // namespace platform
