#pragma once

#include "foundation/core/MException.h"
#include "foundation/streams/MMemoryStream.h"

#include <functional>
#include <string>

namespace test {

// The code of the MException an operation throws (its message into message),
// or -1 when it throws nothing.
inline int64_t CodeOf(const std::function<void()>& operation, std::string* message = nullptr)
{
    try {
        operation();
    } catch (const MException& e) {
        if (message)
            *message = e.GetMessage().ToUTF8();
        return e.GetCode();
    }
    return -1;
}

// The bytes of a memory stream, up to its size.
inline std::string Contents(MMemoryStream& stream)
{
    return std::string(reinterpret_cast<const char*>(stream.GetData()), size_t(stream.GetSize()));
}

} // namespace test
