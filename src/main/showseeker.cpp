/*
 * Takes grid steps through the stepper and records the last one kept, which is where stepUpTo
 * continues. Frames drawn undone leave that record alone.
 */
#include "main/showseeker.h"

#include "main/demo.h"

ShowSeeker::ShowSeeker(Demo& demo, double stepsPerSecond)
    : steps(stepsPerSecond, showSpan(demo.score()).start), stepper(demo) {}

void ShowSeeker::takeStep(int64_t k) {
    stepper.keep(steps.timeOf(k));
    // Set before the callback, so lastStep() already answers k inside it.
    last = k;
    if (afterStep) afterStep(k);
}

void ShowSeeker::takeStepDrawn(int64_t k, const std::function<void()>& inspect, PassTimer* timer) {
    stepper.keepDrawn(steps.timeOf(k), inspect, timer);
    last = k;
    if (afterStep) afterStep(k);
}

bool ShowSeeker::stepUpTo(int64_t toStep, std::chrono::steady_clock::time_point deadline) {
    while (last < toStep) {
        takeStep(last + 1);
        // Checked after a step, so even an expired deadline lets one step through, and finishing
        // late still returns true.
        if (last < toStep && std::chrono::steady_clock::now() >= deadline) return false;
    }
    return true;
}

void ShowSeeker::drawUndone(double time, const std::function<void()>& update, const std::function<void()>& inspect,
                            PassTimer* timer) {
    stepper.drawUndone(time, update, inspect, timer);
}
