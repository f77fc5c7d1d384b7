#pragma once

#include <cstdint>
#include <string>

namespace test {

// A small resource library with one resource "r" holding "ok".
inline std::string SmallLibraryWithOneResource()
{
    const std::string index
        = "<solution><resources><resource id=\"r\" offset=\"0\" size=\"2\"/></resources></solution>";
    std::string bytes(4, '\0');
    for (uint32_t value : {uint32_t(index.size()), uint32_t(2)})
        for (int i = 0; i < 4; ++i)
            bytes.push_back(char(value >> (8 * i)));
    return bytes + index + "ok";
}

} // namespace test
