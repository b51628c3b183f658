#include "main/playback.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "main/demo.h"
#include "platform/audiostream.h"
#include "platform/stopsignal.h"

namespace {

// Holds the timer at 0 until the first sample is heard, then sets it to the time since.
// True once aligned.
bool alignClock(const AudioStream& sound) {
    const double heard = sound.sinceFirstSample();
    if (heard < 0.0) {
        glfwSetTime(0.0);
        return false;
    }
    glfwSetTime(heard);
    return true;
}

}  // namespace

PlaybackEnd runPlayback(Demo& demo, AudioStream& sound, const std::function<void()>& afterFrame) {
    bool aligned = false;
    bool soundPlays = sound.isOpen();
    if (soundPlays) {
        sound.play();
    } else {
        glfwSetTime(0.0);
        aligned = true;
    }
    while (!glfwWindowShouldClose(demo.window)) {
        if (stopRequested() != StopRequest::None) return PlaybackEnd::Stopped;
        if (soundPlays && sound.deviceLost()) {
            // The timer carries on as it is: aligned, it already is the show's clock, and
            // held at 0 before the first sample, it starts the show from there.
            soundPlays = false;
            aligned = true;
        }
        if (!aligned) aligned = alignClock(sound);
        demo.update();
        if (demo.showEnded()) return PlaybackEnd::ShowEnded;
        demo.render();
        if (afterFrame) afterFrame();
        glfwPollEvents();
    }
    return PlaybackEnd::WindowClosed;
}
