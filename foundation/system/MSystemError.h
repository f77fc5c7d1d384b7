#pragma once

#include "foundation/text/MString.h"

// The system's text for the calling thread's last error, or "No error
// description available." when the system has none.
MString MGetLastErrorText();
