#include "main/showstepper.h"

#include <utility>

#include "main/demo.h"

ShowStepper::ShowStepper(Demo& d) : demo(d), frameGuard(d) {
    demo.setPlaying(true);
    // Show time 0 at clock 0: from here on the clock handed in is the show time itself.
    demo.placeShowTime(demo.clock());
}

void ShowStepper::keep(double time) {
    // A kept step draws nothing, so a pass timer would only forget its frame: set aside, it
    // costs the steps no pipeline drains.
    PassTimer* const timer = std::exchange(demo.passTimer, nullptr);
    demo.step(time);
    demo.passTimer = timer;
    // The frame loop's render uploads "AppInfo"; the next step's passes read it.
    demo.uploadAppInfo();
}

void ShowStepper::keepDrawn(double time, const std::function<void()>& inspect) {
    demo.step(time);
    demo.render();
    if (inspect) inspect();
}

void ShowStepper::drawUndone(double time, const std::function<void()>& update, const std::function<void()>& inspect) {
    frameGuard.save();
    if (update) {
        update();
    } else {
        demo.step(time);
    }
    demo.render();
    if (inspect) inspect();
    frameGuard.restore();
}
