#pragma once

#include "platform/UserGroups.h"

#include <map>
#include <optional>
#include <vector>

namespace test {

// Groups as the rule on other users' writes sees them, for one scope: each
// group given has the members listed (user ids, primary and listed alike);
// any other group cannot be looked up. The system's groups are untouched.
class ScopedGroups {
public:
    explicit ScopedGroups(std::map<unsigned, std::vector<long>> groups)
    {
        platform::SetGroupMembersLookup([groups = std::move(groups)](unsigned group) {
            const auto found = groups.find(group);
            return found == groups.end() ? std::nullopt : std::optional<std::vector<long>>(found->second);
        });
    }
    ~ScopedGroups() { platform::SetGroupMembersLookup(nullptr); }
    ScopedGroups(const ScopedGroups&) = delete;
    ScopedGroups& operator=(const ScopedGroups&) = delete;
};

} // namespace test
