#pragma once

#include <string>
#include <vector>

namespace test {

// The standard output of a python3 script kept below tests/ (a path relative
// to that folder), run by the system interpreter with the given arguments.
// Tests use it to compute expected data from an independent source. Throws
// std::runtime_error when the script cannot run or fails.
std::string RunPythonScript(const std::string& script, const std::vector<std::string>& arguments = {});

} // namespace test
