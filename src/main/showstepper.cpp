#include "main/showstepper.h"

#include "main/demo.h"

ShowStepper::ShowStepper(Demo& d) : demo(d), frameGuard(d) {
    // Show time 0 at clock 0: from here on the clock handed in is the show time itself.
    demo.placeShowTime(demo.clock());
}

void ShowStepper::keep(double time) {
    demo.step(time);
    // The frame loop's render uploads "AppInfo"; the next step's passes read it.
    demo.uploadAppInfo();
}

void ShowStepper::keepDrawn(double time, const std::function<void()>& inspect, PassTimer* timer) {
    demo.step(time, Demo::Feed::Score, timer);
    demo.render(timer);
    if (inspect) inspect();
}

void ShowStepper::drawUndone(double time, const std::function<void()>& update, const std::function<void()>& inspect,
                             PassTimer* timer) {
    frameGuard.save();
    if (update) {
        update();
    } else {
        demo.step(time, Demo::Feed::Score, timer);
    }
    demo.render(timer);
    if (inspect) inspect();
    frameGuard.restore();
}
