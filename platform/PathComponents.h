#pragma once

#include <string>
#include <vector>

namespace platform {

// Puts the components of a path text (empty ones dropped) on the stack of
// components still to walk, its first on top: a link's target text goes in
// front of what followed the link.
inline void PushPathComponents(std::vector<std::string>& pending, const std::string& text)
{
    for (size_t end = text.size(); end > 0;) {
        const size_t start = text.rfind('/', end - 1);
        const size_t from = start == std::string::npos ? 0 : start + 1;
        if (end > from)
            pending.push_back(text.substr(from, end - from));
        if (start == std::string::npos)
            break;
        end = start;
    }
}

} // namespace platform
