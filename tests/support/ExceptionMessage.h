#pragma once

#include "foundation/core/MException.h"

#include <cstdint>
#include <functional>
#include <string>

namespace test {

// The message of the MException an operation throws (its code into code when
// given); "no exception" when it throws none.
inline std::string ExceptionMessage(const std::function<void()>& operation, uint32_t* code = nullptr)
{
    try {
        operation();
    } catch (const MException& e) {
        if (code)
            *code = e.GetCode();
        return e.GetMessage().ToUTF8();
    }
    return "no exception";
}

} // namespace test
