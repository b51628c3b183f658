// framerender: renders frames of the show at given show times to PNG files.
//
//   framerender [--size WxH] [--out DIR] [--rate STEPS] TIME...
//
// Runs the production in a window of the given size (default 1280x720) from the directory
// that holds data/shaders, steps the show from its start at STEPS steps per second of show
// time (default 30) and writes the frame at each TIME (seconds of show time, -3 to 80) to
// DIR/frame_<time>.png (DIR defaults to "frames"). The same time and rate always give the
// same picture, whichever other times are rendered in the same run. Needs a display; on a
// machine without one: xvfb-run -a -s "-screen 0 1920x1080x24" framerender ...
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "main/demo.h"
#include "main/showrenderer.h"
#include "pngfile.h"

namespace {

// The App does not say why a window could not be had; GLFW does.
void reportGlfwError(int code, const char* text) { std::cerr << "GLFW error " << code << ": " << text << "\n"; }

struct Options {
    int width = 1280;
    int height = 720;
    std::string outDir = "frames";
    double rate = ShowRenderer::defaultStepsPerSecond;
    std::vector<double> times;
};

void usage() {
    std::cerr << "usage: framerender [--size WxH] [--out DIR] [--rate STEPS] TIME...\n"
                 "  TIME   show time in seconds, from -3 to 80 (the show starts at 0)\n"
                 "  --size output size in pixels (default 1280x720)\n"
                 "  --out  directory for frame_<time>.png (default frames)\n"
                 "  --rate simulation steps per second of show time (default 30)\n"
                 "Run it from the directory that holds data/shaders, with a display\n"
                 "(for instance under xvfb-run -a -s \"-screen 0 1920x1080x24\").\n";
}

bool parseNumber(const std::string& text, double& value) {
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return !text.empty() && end == text.c_str() + text.size();
}

bool parseSize(const std::string& text, int& width, int& height) {
    char extra = 0;
    return std::sscanf(text.c_str(), "%dx%d%c", &width, &height, &extra) == 2 && width > 0 && height > 0 &&
           width <= 8192 && height <= 8192;
}

bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--size" && hasValue) {
            if (!parseSize(argv[++i], options.width, options.height)) {
                std::cerr << "framerender: bad size " << argv[i] << " (expected WxH)\n";
                return false;
            }
        } else if (arg == "--out" && hasValue) {
            options.outDir = argv[++i];
        } else if (arg == "--rate" && hasValue) {
            if (!parseNumber(argv[++i], options.rate) || !(options.rate > 0.0) ||
                options.rate > ShowRenderer::maxStepsPerSecond) {
                std::cerr << "framerender: the rate must lie in (0, " << ShowRenderer::maxStepsPerSecond << "]\n";
                return false;
            }
        } else if (arg == "-h" || arg == "--help") {
            return false;
        } else {
            double time = 0.0;
            // Negative times look like options; anything numeric is a time.
            if (!parseNumber(arg, time)) {
                std::cerr << "framerender: unknown argument " << arg << "\n";
                return false;
            }
            if (!(time >= ShowRenderer::showStart && time <= ShowRenderer::showEnd)) {
                std::cerr << "framerender: show time " << arg << " is outside " << ShowRenderer::showStart << " .. "
                          << ShowRenderer::showEnd << "\n";
                return false;
            }
            options.times.push_back(time);
        }
    }
    if (options.times.empty()) {
        std::cerr << "framerender: no show time given\n";
        return false;
    }
    return true;
}

std::string fileName(double time) {
    char name[64];
    std::snprintf(name, sizeof name, "frame_%07.3f.png", time);
    return name;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        usage();
        return 2;
    }
    if (!std::filesystem::is_directory("data/shaders")) {
        std::cerr << "framerender: no data/shaders here; run it from the repository root\n";
        return 1;
    }
    std::error_code error;
    std::filesystem::create_directories(options.outDir, error);
    if (error) {
        std::cerr << "framerender: cannot create " << options.outDir << ": " << error.message() << "\n";
        return 1;
    }

    // The show only moves forward, so the frames are taken in time order.
    std::vector<double> times = options.times;
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());

    glfwSetErrorCallback(reportGlfwError);
    Demo demo(options.width, options.height, "framerender", false);
    if (!demo.initialized) {
        std::cerr << "framerender: no window with an OpenGL 4.5 core context (is there a display?)\n";
        return 1;
    }
    ShowRenderer renderer(demo, options.rate);
    int failures = 0;
    for (double time : times) {
        ShowFrame frame = renderer.capture(time);
        const std::string path = (std::filesystem::path(options.outDir) / fileName(time)).string();
        if (frame.width != options.width || frame.height != options.height) {
            // The window did not get the requested size (a screen smaller than the window).
            std::cerr << "framerender: the window is " << frame.width << "x" << frame.height << ", not "
                      << options.width << "x" << options.height << "; use a larger screen\n";
            return 1;
        }
        std::string message;
        if (!writePng(path, frame, message)) {
            std::cerr << "framerender: cannot write " << path << ": " << message << "\n";
            ++failures;
            continue;
        }
        std::cout << path << "  show time " << time << "\n";
    }
    return failures == 0 ? 0 : 1;
}
