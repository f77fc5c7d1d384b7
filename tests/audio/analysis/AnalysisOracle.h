#pragma once

#include "tests/support/PythonOracle.h"

#include <sstream>
#include <string>
#include <vector>

namespace test {

// One line of numbers per argument of analysis_oracle.py ("frame:4096",
// "sine:440:44100:16384", ...), all from one run of the script.
inline std::vector<std::vector<double>> AnalysisOracle(const std::vector<std::string>& arguments)
{
    std::istringstream text(RunPythonScript("audio/analysis/analysis_oracle.py", arguments));
    std::vector<std::vector<double>> lines;
    for (std::string line; std::getline(text, line);) {
        std::istringstream numbers(line);
        std::vector<double>& values = lines.emplace_back();
        for (double v; numbers >> v;)
            values.push_back(v);
    }
    if (lines.size() != arguments.size())
        throw std::runtime_error("analysis_oracle.py printed a line count other than its argument count");
    return lines;
}

inline std::vector<float> ToFloats(const std::vector<double>& values)
{
    return {values.begin(), values.end()};
}

} // namespace test
