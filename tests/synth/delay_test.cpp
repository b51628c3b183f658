#include "synth/delay.h"

#include <gtest/gtest.h>

#include <cmath>

#include "measure.h"
#include "synth/timing.h"

using namespace synth;

namespace {

// Where the largest magnitude of `x` lies within [from, to).
std::size_t loudest(const std::vector<float>& x, std::size_t from, std::size_t to) {
    std::size_t best = from;
    for (std::size_t i = from; i < to; ++i) {
        if (std::fabs(x[i]) > std::fabs(x[best])) best = i;
    }
    return best;
}

}  // namespace

TEST(PingPongDelay, EchoesBounceBetweenTheSidesAndFade) {
    const std::size_t d = sampleRate / 4;
    PingPongDelay delay(0.25, 0.5f, 15000.0);
    StereoBuffer bus(5 * d);
    bus.left[10] = 1.0f;
    bus.right[10] = 1.0f;
    delay.process(viewOf(bus));
    // Nothing comes back before the first repeat, which is on the left...
    EXPECT_EQ(measure::peak(bus.left.data(), d), 0.0);
    EXPECT_EQ(measure::peak(bus.right.data(), 2 * d), 0.0);
    EXPECT_NEAR(static_cast<double>(loudest(bus.left, d, 2 * d)), d + 10.0, 3.0);
    // ...the second on the right, the third on the left again, each quieter.
    EXPECT_NEAR(static_cast<double>(loudest(bus.right, 2 * d, 3 * d)), 2 * d + 10.0, 3.0);
    EXPECT_NEAR(static_cast<double>(loudest(bus.left, 2 * d, 4 * d)), 3 * d + 10.0, 3.0);
    const double first = measure::peak(bus.left.data() + d, d);
    const double second = measure::peak(bus.right.data() + 2 * d, d);
    const double third = measure::peak(bus.left.data() + 3 * d, d);
    EXPECT_LT(second, first * 0.6);
    EXPECT_LT(third, second * 0.6);
    EXPECT_GT(third, first * 0.1);
}

TEST(PingPongDelay, CarriesItsEchoesAcrossCalls) {
    PingPongDelay whole(0.1, 0.4f, 5000.0);
    PingPongDelay split(0.1, 0.4f, 5000.0);
    StereoBuffer a(sampleRate);
    a.left[5] = 1.0f;
    StereoBuffer b = a;
    whole.process(viewOf(a));
    split.process(viewOf(b, 0, 1000));
    split.process(viewOf(b, 1000));
    EXPECT_EQ(a.left, b.left);
    EXPECT_EQ(a.right, b.right);
}
