#pragma once

#include "foundation/containers/MStringList.h"

#include <filesystem>
#include <initializer_list>

namespace test {

// The folder of the built sample product and its installer.
inline const std::filesystem::path SampleBuild = std::filesystem::path(TARNWICK_SAMPLE_BUILD);

// A command line's arguments.
inline MStringList Arguments(std::initializer_list<const char*> list)
{
    MStringList arguments;
    for (const char* argument : list)
        arguments.Add(MString::FromUTF8(argument));
    return arguments;
}

} // namespace test
