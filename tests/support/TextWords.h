#pragma once

// Texts compared whatever their line breaks: a message box's lines against
// the message they show.

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace test {

inline std::vector<std::string> Words(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// The text's characters in order, its spaces and line breaks left out.
inline std::string WithoutSpaces(std::string text)
{
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\n'; }),
               text.end());
    return text;
}

} // namespace test
