#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace test {

// Sets (or with nullopt removes) an environment variable for the life of the scope.
class EnvironmentScope {
public:
    EnvironmentScope(const char* name, std::optional<std::string> value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            previous_ = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~EnvironmentScope()
    {
        if (previous_)
            setenv(name_, previous_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> previous_;
};

} // namespace test
