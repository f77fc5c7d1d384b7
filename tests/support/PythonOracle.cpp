#include "tests/support/PythonOracle.h"
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace test {

namespace {

// One shell word, whatever the text holds.
std::string Quoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

} // namespace

std::string RunPythonScript(const std::string& script, const std::vector<std::string>& arguments)
{
    // The system interpreter, isolated from the environment: it has Debian's
    // modules and data, which another python3 on the PATH may lack.
    const TempDir work;
    const std::filesystem::path output = work.Path() / "stdout";
    std::string command = "/usr/bin/python3 -I " + Quoted(std::string(TARNWICK_TESTS_DIR) + "/" + script);
    for (const std::string& argument : arguments)
        command += " " + Quoted(argument);
    command += " > " + Quoted(output.string());
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("the python3 script failed: " + command);

    std::ifstream in(output, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace test
