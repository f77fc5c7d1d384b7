/*
 * Converts an MString to a UTF-8 std::string so that tests can compare it with literals.
 */
#pragma once

#include "foundation/text/MString.h"

#include <string>

namespace test {

inline std::string Utf8(const MString& s) { return s.ToUTF8(); }

} // namespace test
