#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace test {

// The numbers of a line that an envelope oracle script printed ("nan" too).
inline std::vector<double> OracleNumbers(const std::string& text)
{
    std::istringstream in(text);
    std::vector<double> numbers;
    for (std::string word; in >> word;)
        numbers.push_back(std::stod(word));
    return numbers;
}

} // namespace test
