// Entry point: finds the data folder, builds the production in playback mode, starts the
// soundtrack and runs the frame loop until the window is asked to close.

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "logger/logger.h"
#include "main/demo.h"
#include "platform/datafolder.h"
#include "platform/platform.h"

int main() {
    if (std::string error; !enterDataFolder(error)) {
        LOG(Error) << error;
        return 1;
    }
    int result = 0;
    {
        Demo demo(1080, 720, "Brimo52 - Korvel12", true);
        if (!demo.initialized) {
            result = 1;
        } else {
            playSoundtrack("data\\sound\\track.wav");
            while (!glfwWindowShouldClose(demo.window)) {
                demo.update();
                demo.render();
                glfwPollEvents();
            }
        }
    }
    return result;
}
