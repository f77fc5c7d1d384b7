#pragma once

#include "platform/opengl/GLFunctions.h"

#include <functional>

namespace platform::opengl {

// Fills every entry of the table by its OpenGL name through lookup; false
// when any stays missing.
bool FillGLFunctions(GLFunctions& functions, const std::function<void*(const char*)>& lookup);

} // namespace platform::opengl
