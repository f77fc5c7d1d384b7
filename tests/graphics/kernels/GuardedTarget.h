#pragma once

#include "tests/graphics/kernels/GuardBand.h"

namespace test {

// The clip of the guarded target.
inline const MRect GuardedClip(8, 8, 55, 55);

} // namespace test
