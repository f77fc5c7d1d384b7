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

// The users of a group from its entry and the user entries: those whose
// primary group it is and those it lists by name, as user ids (-1 for a
// listed name that names no user).
std::vector<long> GroupMembers(unsigned group, const std::vector<std::string>& listed,
                               const std::vector<UserEntry>& users);

// The same read from the system's user database; nothing when the group
// cannot be looked up.
using GroupMembersLookup = std::function<std::optional<std::vector<long>>(unsigned group)>;

// Replaces the system's look-up (tests show groups without touching the
// system's); an empty function restores it.
void SetGroupMembersLookup(GroupMembersLookup lookup);

// The group is the owner's own: its members are the owner and nobody else. A
// group with no member at all, or one that cannot be looked up, is not.
bool IsOwnersOwnGroup(unsigned group, unsigned owner);

// The group's name; empty when the system has no name for it.
std::string GroupName(unsigned group);

} // namespace platform
