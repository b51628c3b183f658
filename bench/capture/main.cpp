// capture_bench: what capturing costs on top of rendering the same frames.
//
//   capture_bench [--size WxH] [--fps N] [--from S] [--to S] [--rounds R] [--presets P,P...]
//
// Finds data/shaders and data/sound/track.wav as the executables do (the working directory,
// else the executable's directory; see main/offlineshow.h), encoding silence when the
// soundtrack is missing, and needs a display, e.g.
// xvfb-run -a -s "-screen 0 1280x720x24" build/bench/capture/capture_bench.
//
// Each round renders the span's frames (default show time 10 to 20 at 60 fps, 1280x720)
// twice or more with fresh offline renderers on one production: once alone (update and
// render of every frame, as the capture renders them), then once per x264 preset as the
// capture command does (read-back ring, encoder thread, H.264 and AAC into a temporary
// MP4). Rounds alternate the passes so that a change in the machine's load hits both.
// It prints per pass the wall time and process CPU time (all threads: the software
// renderer's and the encoder's) per frame, and the capture's cost over rendering alone in
// both; the one-minute load average at the start and end tells how busy the machine was.
// Target: a capture costs at most 25% more than rendering alone. Wall time is what the
// target means; CPU time is the view that other load on the machine disturbs less.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "capture/captureloop.h"
#include "capture/benchcommandline.h"
#include "capture/encoderthread.h"
#include "capture/framespan.h"
#include "capture/pixelreadback.h"
#include "capture/soundtrack.h"
#include "capture/videofile.h"
#include "common/stats.h"
#include "main/demo.h"
#include "main/offlineshow.h"
#include "main/showrenderer.h"
#include "platform/paths.h"

namespace {

constexpr double targetOverhead = 0.25;

struct Cost {
    double wall = 0.0;
    double cpu = 0.0;
    int64_t frames = 0;
};

template <typename Pass>
Cost measure(Pass&& pass) {
    const double cpu = benchstats::processCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    Cost cost;
    cost.frames = pass();
    cost.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cost.cpu = benchstats::processCpuSeconds() - cpu;
    return cost;
}

}  // namespace

int main(int argc, char** argv) {
    capturebench::Options options;
    const commandline::Outcome line = capturebench::parseCommandLine(argc, argv, options);
    if (line.action != commandline::Outcome::Action::Run) return commandline::report(line, std::cout, std::cerr);
    // The capture command's own quality.
    const capture::Options defaults;
    const int width = options.width;
    const int height = options.height;
    const int fps = options.fps;
    const int rounds = options.rounds;
    const std::vector<std::string>& presets = options.presets;
    const capture::FrameSpan& span = options.span;

    if (!enterShowData()) return 1;
    capture::routeLibraryMessages();
    capture::Soundtrack sound;
    std::string error;
    if (!capture::readSoundtrack(nativePath(soundtrackPath(compiledScore())), sound, error)) {
        std::cerr << "capture_bench: " << error << "; encoding silence\n";
        sound.rate = 44100;
    }
    const std::string load0 = benchstats::loadAverage();

    const std::unique_ptr<Demo> opened = openOfflineShow("capture_bench", width, height);
    if (!opened) return 1;
    Demo& demo = *opened;
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("capture_bench_" + std::to_string(std::time(nullptr)) + ".mp4");

    // Each pass steps a fresh renderer to the span's start before its clock starts.
    auto renderAlone = [&]() -> Cost {
        ShowRenderer renderer(demo, capture::simulationRate(fps));
        renderer.advanceTo(span.showTime(span.first));
        return measure([&] {
            for (int64_t k = 0; k < span.count; ++k) renderer.renderAt(span.showTime(span.first + k));
            return span.count;
        });
    };
    auto captureWith = [&](const std::string& preset) -> Cost {
        ShowRenderer renderer(demo, capture::simulationRate(fps));
        renderer.advanceTo(span.showTime(span.first));
        capture::VideoSettings settings;
        settings.width = width;
        settings.height = height;
        settings.fps = fps;
        settings.quality = defaults.quality;
        settings.preset = preset;
        settings.sampleRate = sound.rate;
        capture::VideoFile video;
        std::string failure;
        if (!video.open(file.string(), capture::Container::Mp4, settings, failure)) {
            std::cerr << "capture_bench: " << failure << "\n";
            std::exit(1);
        }
        // Everything the capture command does per frame is inside the measurement, the
        // trailer too.
        return measure([&] {
            capture::PixelReadback readback(width, height, 3);
            capture::EncoderThread encoder(video, sound, span, readback.frameBytes(), 3);
            const std::atomic<bool> never{false};
            const capture::LoopResult loop = capture::captureFrames(renderer, span, readback, encoder, never, {});
            if (loop.failed || !encoder.finish(failure)) {
                std::cerr << "capture_bench: capture failed: " << loop.error << failure << "\n";
                std::exit(1);
            }
            return loop.frames;
        });
    };

    std::map<std::string, Cost> totals;
    for (int round = 0; round < rounds; ++round) {
        std::vector<std::pair<std::string, Cost>> costs;
        costs.emplace_back("render alone", renderAlone());
        for (const std::string& preset : presets) costs.emplace_back("capture " + preset, captureWith(preset));
        for (const auto& [name, cost] : costs) {
            Cost& total = totals[name];
            total.wall += cost.wall;
            total.cpu += cost.cpu;
            total.frames += cost.frames;
            std::fprintf(stderr, "round %d: %-20s %7.2f ms/frame wall %7.2f ms/frame cpu\n", round + 1, name.c_str(),
                         1000.0 * cost.wall / cost.frames, 1000.0 * cost.cpu / cost.frames);
        }
    }
    std::filesystem::remove(file);
    const std::string load1 = benchstats::loadAverage();

    const Cost& alone = totals["render alone"];
    const double aloneWall = alone.wall / alone.frames;
    std::printf("capture_bench: %lld frames (show time %g to %g at %d fps), %dx%d, %d round(s)\n",
                static_cast<long long>(span.count), span.showTime(span.first), span.showTime(span.first + span.count),
                fps, width, height, rounds);
    std::printf("load average (1 min): %s at start, %s at end\n", load0.c_str(), load1.c_str());
    std::printf("%-20s %14s %14s  %s\n", "pass", "wall ms/frame", "cpu ms/frame", "cost over rendering alone");
    std::printf("%-20s %14.2f %14.2f\n", "render alone", 1000.0 * aloneWall, 1000.0 * alone.cpu / alone.frames);
    // Wall time is what the target is about; on a machine shared with other work it depends
    // on how the scheduler shares the cores, so the CPU time of the same passes is judged
    // too: on an otherwise idle machine whose cores the renderer fills, the two agree.
    for (const std::string& preset : presets) {
        const Cost& c = totals["capture " + preset];
        const double wallCost = (c.wall / c.frames) / aloneWall - 1.0;
        const double cpuCost = (c.cpu / c.frames) / (alone.cpu / alone.frames) - 1.0;
        char cost[48];
        std::snprintf(cost, sizeof cost, "%+.1f%% wall, %+.1f%% cpu", 100.0 * wallCost, 100.0 * cpuCost);
        std::printf("%-20s %14.2f %14.2f  %s\n", ("capture " + preset).c_str(), 1000.0 * c.wall / c.frames,
                    1000.0 * c.cpu / c.frames, cost);
        if (preset == capture::defaultPreset) {
            std::printf("target (the capture's preset, %s): at most %+.0f%%: wall %s, cpu %s\n", preset.c_str(),
                        100.0 * targetOverhead, wallCost <= targetOverhead ? "met" : "MISSED",
                        cpuCost <= targetOverhead ? "met" : "MISSED");
        }
    }
    return 0;
}
