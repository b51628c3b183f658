/*
 * Sends a single click through the reverb and measures the tail that comes back. process() works
 * in place: the bus carries the click in and the reverb's output out, so the buffer's length sets
 * how much of the tail can be seen. Most checks compare the level in time windows taken with
 * windowDb() or measure::rms().
 */
#include "synth/reverb.h"

#include <gtest/gtest.h>

#include <cmath>

#include "measure.h"
#include "synth/timing.h"

using namespace synth;

namespace {

// The hall's answer to a click on the left.
StereoBuffer impulseResponse(double decaySeconds, double seconds) {
    Reverb hall(decaySeconds, 6000.0, 0.02);
    StereoBuffer bus(static_cast<std::size_t>(seconds * sampleRate));
    bus.left[0] = 1.0f;
    hall.process(viewOf(bus));
    return bus;
}

// Averages the power of both channels. The window must lie inside the buffer, as nothing here
// checks it.
double windowDb(const StereoBuffer& x, double from, double length) {
    const auto first = static_cast<std::size_t>(from * sampleRate);
    const auto count = static_cast<std::size_t>(length * sampleRate);
    const double left = measure::rms(x.left.data() + first, count);
    const double right = measure::rms(x.right.data() + first, count);
    return measure::db(std::sqrt(0.5 * (left * left + right * right)));
}

}  // namespace

TEST(Reverb, IsSilentUntilThePredelayHasPassed) {
    const StereoBuffer tail = impulseResponse(2.0, 0.5);
    const std::size_t predelay = static_cast<std::size_t>(0.02 * sampleRate);
    // These 882 frames include frame 0, where the click was, so the output must replace the input
    // and not add to it.
    EXPECT_EQ(measure::peak(tail.left.data(), predelay), 0.0);
    EXPECT_EQ(measure::peak(tail.right.data(), predelay), 0.0);
    EXPECT_GT(measure::peak(tail.left), 0.0);
}

TEST(Reverb, TheTailFallsAboutSixtyDecibelsInTheDecayTime) {
    const StereoBuffer tail = impulseResponse(2.0, 3.0);
    // The windows start 2 s apart, exactly the decay time, so an even decay would give 60 dB.
    const double early = windowDb(tail, 0.3, 0.2);
    const double late = windowDb(tail, 2.3, 0.2);
    // The damping makes the treble fall faster than the decay time says.
    EXPECT_GT(early - late, 55.0);
    EXPECT_LT(early - late, 80.0);
}

TEST(Reverb, ALongerDecayRingsLonger) {
    const StereoBuffer shortTail = impulseResponse(1.0, 2.0);
    const StereoBuffer longTail = impulseResponse(4.0, 2.0);
    // After 1.5 s a decay of 1 s has lost about 90 dB and one of 4 s about 22 dB, so 30 dB leaves
    // a wide margin.
    EXPECT_GT(windowDb(longTail, 1.5, 0.2) - windowDb(shortTail, 1.5, 0.2), 30.0);
}

TEST(Reverb, AClickOnOneSideFillsBothWithDifferentSignals) {
    const StereoBuffer tail = impulseResponse(2.0, 1.0);
    // Once the early echoes are over and the tail is diffuse.
    const std::size_t from = 2 * sampleRate / 5;
    const std::size_t count = sampleRate / 2;
    const double left = measure::rms(tail.left.data() + from, count);
    const double right = measure::rms(tail.right.data() + from, count);
    EXPECT_NEAR(measure::db(left), measure::db(right), 3.0);
    double product = 0.0;
    for (std::size_t i = from; i < from + count; ++i) product += static_cast<double>(tail.left[i]) * tail.right[i];
    // Divided by both levels this lies in -1..1: identical channels give 1, inverted ones -1 and
    // unrelated ones about 0.
    const double correlation = product / (count * left * right);
    EXPECT_LT(std::fabs(correlation), 0.3);
}
