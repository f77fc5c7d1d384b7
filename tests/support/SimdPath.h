#pragma once

#include "foundation/core/MNumeric.h"

#include <gtest/gtest.h>

#include <string>

namespace test {

// For its scope, foundation's SIMD flags are either the processor's or all
// clear, so that a test runs one path of the SIMD operations; the flags are
// restored afterwards.
class SimdPath {
public:
    explicit SimdPath(bool simd) : saved_(MGetSimdFeatures())
    {
        MSimdFeatures features;
        if (simd) {
            MDetectSimdFeatures();
            features = MGetSimdFeatures();
        }
        MSetSimdFeaturesForTesting(features);
    }
    ~SimdPath() { MSetSimdFeaturesForTesting(saved_); }
    SimdPath(const SimdPath&) = delete;
    SimdPath& operator=(const SimdPath&) = delete;

private:
    MSimdFeatures saved_;
};

// Names the instances of a test parameterised by the SIMD switch.
inline std::string SimdPathName(const testing::TestParamInfo<bool>& info)
{
    return info.param ? "Sse" : "Scalar";
}

} // namespace test
