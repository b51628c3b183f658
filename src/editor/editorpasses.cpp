// The pass timer's life in the editor: P attaches one to the production and shows what
// each pass of the drawn frames costs; P again drops it.
#include "editor/editor.h"

#include <chrono>

#include "logger/logger.h"

const char* Editor::passMethodName(PassTimer::Method method) {
    return method == PassTimer::Method::TimerQueries ? "queries" : "cpu";
}

void Editor::collectPassFigures() {
    if (!passTiming) return;
    // The figures of the frames closed so far (this one closes after the swap), taken on
    // every frame, the time display hidden or not, so that old ones age out.
    const double now = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    if (passTiming->latest()) {
        figures.add(*passTiming->latest(), now);
    } else {
        figures.expire(now);
    }
}

void Editor::showPassTimes(bool on) {
    if (on == passTimesShown()) return;
    if (!on) {
        passTiming.reset();
        figures.clear();
        LOG(Info) << "Pass timings off";
        return;
    }
    passTiming = std::make_unique<PassTimer>(passMethod);
    LOG(Info) << "Pass timings on (" << passMethodName(passMethod) << ")"
              << (showOverlay ? "" : ", hidden with the time display (H shows it)");
}

