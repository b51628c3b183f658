// show_bench: frame times of the show, section by section, against the pipeline's floor.
//
//   show_bench [--size WxH] [--every SECONDS]
//
// Runs from the repository root (it reads data/shaders and bench/show/floor) and needs a
// display, e.g. xvfb-run -a -s "-screen 0 1280x720x24" build/bench/show/show_bench.
//
// 1. Start-up: wall time from constructing the production (window, context, every program
//    built from data/shaders) through its first update and render (glFinish).
// 2. The show: steps it from the start at 30 steps per second of show time and renders a
//    frame every SECONDS (default 0.25) of show time from -1 to 80; each rendered frame is
//    timed from the update through the render's swap to glFinish.
// 3. The floor: the same production with every program replaced by the minimal set in
//    bench/show/floor (same passes, clears, dispatches, UI pass and swap), stepped and timed
//    the same way in the same process.
// Then prints, per section of the score and overall, the mean and 95th percentile of both,
// with the process CPU time per frame (all of the renderer's threads) as a second view
// that depends less on other load on the machine, and the budget verdicts.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "main/demo.h"
#include "main/showrenderer.h"
#include "main/timeline.h"

namespace {

// The App does not say why a window could not be had; GLFW does.
void reportGlfwError(int code, const char* text) { std::cerr << "GLFW error " << code << ": " << text << "\n"; }

// A frame at show time t belongs to the section with from < t <= to.
constexpr const auto& sections = timeline::sections;
constexpr size_t sectionCount = std::size(sections);

constexpr double budgetMeanMs = 40.0;
constexpr double budgetP95Ms = 60.0;
constexpr double budgetStartupMs = 1000.0;

struct Sample {
    double wallMs;
    double cpuMs;
};

struct Figures {
    size_t frames = 0;
    double mean = 0;
    double p95 = 0;
    double cpuMean = 0;
};

Figures figuresOf(const std::vector<Sample>& samples) {
    Figures f;
    f.frames = samples.size();
    if (samples.empty()) return f;
    std::vector<double> wall;
    for (const Sample& s : samples) {
        wall.push_back(s.wallMs);
        f.mean += s.wallMs;
        f.cpuMean += s.cpuMs;
    }
    f.mean /= static_cast<double>(samples.size());
    f.cpuMean /= static_cast<double>(samples.size());
    std::sort(wall.begin(), wall.end());
    // Nearest rank: the smallest time that at least 95% of the frames do not exceed.
    const size_t rank = static_cast<size_t>(std::ceil(0.95 * static_cast<double>(wall.size())));
    f.p95 = wall[std::max<size_t>(rank, 1) - 1];
    return f;
}

double processCpuMs() { return 1000.0 * static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

double msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Frame times per section, from rendering the show from its start with the programs
// currently loaded in `demo`.
std::vector<std::vector<Sample>> timeShow(Demo& demo, double every) {
    std::vector<std::vector<Sample>> perSection(sectionCount);
    ShowRenderer renderer(demo);
    // One frame in the pre-roll first: the software renderer compiles its pipeline variants
    // for the state the passes leave behind on first use, a one-off that belongs to neither
    // section.
    renderer.renderAt(-2.0);
    const double rate = renderer.stepsPerSecond();
    for (double t = sections[0].from + every * 0.5; t < sections[sectionCount - 1].to; t += every) {
        // Frames are taken on grid steps, so each rendered step is one ordinary frame.
        const double onGrid = std::round((t - ShowRenderer::showStart) * rate) / rate + ShowRenderer::showStart;
        if (onGrid <= renderer.showTime() || onGrid > ShowRenderer::showEnd) continue;
        renderer.advanceTo(onGrid);
        const double cpuStart = processCpuMs();
        renderer.renderAt(onGrid);
        const Sample sample{renderer.lastFrameSeconds() * 1000.0, processCpuMs() - cpuStart};
        for (size_t s = 0; s < sectionCount; ++s)
            if (onGrid > sections[s].from && onGrid <= sections[s].to) perSection[s].push_back(sample);
    }
    return perSection;
}

std::string loadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string oneMinute;
    in >> oneMinute;
    return oneMinute.empty() ? "unknown" : oneMinute;
}

void printRow(const std::string& label, const Figures& show, const Figures& floor) {
    std::printf("%-10s %6zu %10.1f %9.1f %9.1f %11.1f %10.1f %9.1f\n", label.c_str(), show.frames, show.mean,
                show.p95, show.cpuMean, floor.mean, floor.p95, floor.cpuMean);
}

const char* verdict(bool ok) { return ok ? "within budget" : "OVER BUDGET"; }

}  // namespace

int main(int argc, char** argv) {
    int width = 1280;
    int height = 720;
    double every = 0.25;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        char extra = 0;
        if (arg == "--size" && i + 1 < argc &&
            std::sscanf(argv[i + 1], "%dx%d%c", &width, &height, &extra) == 2 && width > 0 && height > 0) {
            ++i;
        } else if (arg == "--every" && i + 1 < argc && (every = std::atof(argv[i + 1])) > 0.0) {
            ++i;
        } else {
            std::cerr << "usage: show_bench [--size WxH] [--every SECONDS]\n"
                         "Run from the repository root, with a display.\n";
            return 2;
        }
    }
    if (!std::filesystem::is_directory("data/shaders") || !std::filesystem::is_directory("bench/show/floor")) {
        std::cerr << "show_bench: run it from the repository root (needs data/shaders and bench/show/floor)\n";
        return 1;
    }
    const std::string loadAtStart = loadAverage();

    glfwSetErrorCallback(reportGlfwError);
    double constructionMs = 0.0;
    double startupMs = 0.0;
    std::vector<std::vector<Sample>> show;
    std::vector<std::vector<Sample>> floor;
    // The show and then the floor, each in a production of its own built from its own
    // shader directory, one after the other in this process.
    const char* directories[] = {"data\\shaders", "bench\\show\\floor"};
    for (const char* directory : directories) {
        const bool isShow = directory == directories[0];
        const auto startupBegin = std::chrono::steady_clock::now();
        Demo demo(width, height, "show bench", false, directory);
        if (!demo.initialized) {
            std::cerr << "show_bench: no window with an OpenGL 4.5 core context (is there a display?)\n";
            return 1;
        }
        if (isShow) {
            constructionMs = msSince(startupBegin);
            // The first frame of the show: its first step, rendered and presented.
            ShowRenderer first(demo);
            first.renderAt(ShowRenderer::showStart);
            startupMs = msSince(startupBegin);
        }
        (isShow ? show : floor) = timeShow(demo, every);
    }

    std::printf("\nShow benchmark at %dx%d: a frame every %.3g s of show time, 30 simulation steps/s\n", width,
                height, every);
    std::printf("Load average (1 min) at start: %s, at end: %s. Times in ms per update + render (to glFinish);\n",
                loadAtStart.c_str(), loadAverage().c_str());
    std::printf("cpu = process CPU time per frame, all renderer threads.\n\n");
    std::printf("%-10s %6s %10s %9s %9s %11s %10s %9s\n", "section", "frames", "show mean", "show p95", "show cpu",
                "floor mean", "floor p95", "floor cpu");
    std::vector<Sample> allShow;
    std::vector<Sample> allFloor;
    for (size_t s = 0; s < sectionCount; ++s) {
        char label[32];
        std::snprintf(label, sizeof label, "%g..%g", sections[s].from, sections[s].to);
        printRow(label, figuresOf(show[s]), figuresOf(floor[s]));
        allShow.insert(allShow.end(), show[s].begin(), show[s].end());
        allFloor.insert(allFloor.end(), floor[s].begin(), floor[s].end());
    }
    const Figures overall = figuresOf(allShow);
    printRow("overall", overall, figuresOf(allFloor));

    std::printf("\nStart-up to the first presented frame: %.0f ms (construction %.0f ms, first frame %.0f ms)\n",
                startupMs, constructionMs, startupMs - constructionMs);
    std::printf("Budget: overall mean %.1f ms <= %.0f ms: %s; p95 %.1f ms <= %.0f ms: %s; start-up %.0f ms < %.0f ms: %s\n",
                overall.mean, budgetMeanMs, verdict(overall.mean <= budgetMeanMs), overall.p95, budgetP95Ms,
                verdict(overall.p95 <= budgetP95Ms), startupMs, budgetStartupMs, verdict(startupMs < budgetStartupMs));
    return 0;
}
