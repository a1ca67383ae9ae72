#pragma once
// Component-wise comparison of vectors, shared by the tests that check poses and directions.
#include "engine/math/Vector.h"

#include <gtest/gtest.h>

namespace EngineTests {

inline void ExpectNear(const Engine::Vector3& actual, const Engine::Vector3& expected,
                       float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

} // namespace EngineTests
