#include "synth/saturation.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace synth;

TEST(Saturate, IsAnOddRisingCurveCloseToTanhThatEndsAtOne) {
    float previous = saturate(-5.0f);
    EXPECT_EQ(previous, -1.0f);
    for (float x = -5.0f; x <= 5.0f; x += 0.001f) {
        const float y = saturate(x);
        // Where the curve flattens out, rounding may wobble by an ulp.
        ASSERT_GE(y, previous - 1e-6f) << x;
        ASSERT_NEAR(y, -saturate(-x), 1e-6f) << x;
        ASSERT_NEAR(y, std::tanh(x), 0.024f) << x;
        previous = y;
    }
    EXPECT_EQ(saturate(3.0f), 1.0f);
    EXPECT_EQ(saturate(50.0f), 1.0f);
    // Unity slope at the origin: small signals pass unchanged.
    EXPECT_NEAR(saturate(0.01f), 0.01f, 1e-5f);
}
