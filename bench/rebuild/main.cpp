// rebuild_bench: how long an author waits between saving a shader file and seeing the
// result, and what each program's rebuild costs.
//
//   rebuild_bench
//
// Runs from the repository root (it copies data/shaders into a temporary directory and
// works there, so the repository is never touched) and needs a display, e.g.
// xvfb-run -a -s "-screen 0 1280x720x24" build/bench/rebuild/rebuild_bench.
//
// 1. Save to picture: the production at 1280x720, playing, with the editor's rebuild on
//    save. For each of a few files, three saves by write-and-rename, each followed by the
//    frame loop (poll, advance, render, glFinish) until the first frame drawn after the
//    rebuild; timed from the save to that frame's glFinish, with the rebuild's share.
// 2. Per program: every program of the production rebuilt alone three times (its build
//    and set-up, then glFinish); the median.
// Before every build a fresh comment is appended to the files it compiles, so that the
// driver's shader cache never answers in place of a compile, as after a real edit.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "editor/liverebuild.h"
#include "main/demo.h"
#include "platform/paths.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int runs = 3;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// An editor's safe save: a temporary file renamed over the original.
void saveByRename(const fs::path& path, const std::string& text) {
    const fs::path temporary = path.string() + ".swp";
    std::ofstream(temporary, std::ios::binary) << text;
    fs::rename(temporary, path);
}

struct SaveFigures {
    std::string file;
    std::string programs;
    double saveToFrameMs;
    double rebuildMs;
};

}  // namespace

int main() {
    const fs::path source = fs::current_path() / "data" / "shaders";
    if (!fs::is_directory(source)) {
        std::cerr << "rebuild_bench: run it from the repository root (no data/shaders here)\n";
        return 1;
    }
    const fs::path scratch = fs::temp_directory_path() / ("rebuild_bench." + std::to_string(Clock::now().time_since_epoch().count()));
    fs::create_directories(scratch / "data");
    fs::copy(source, scratch / "data" / "shaders", fs::copy_options::recursive);
    fs::current_path(scratch);

    std::vector<SaveFigures> saves;
    std::vector<std::pair<std::string, double>> perProgram;
    {
        // The production's own log would drown the figures.
        std::cerr.setstate(std::ios::failbit);
        Demo demo(1280, 720, "rebuild bench", false);
        if (!demo.initialized) {
            std::cerr.clear();
            std::cerr << "rebuild_bench: no window or GL context\n";
            return 1;
        }
        demo.setPlaying(true);
        LiveRebuild live(demo);
        const Clock::time_point start = Clock::now();
        auto frame = [&] {
            std::optional<Demo::RebuildReport> report = live.poll(secondsSince(start));
            demo.advance(3.0 + secondsSince(start));
            demo.render();
            glFinish();
            return report;
        };
        for (int i = 0; i < 5; ++i) frame();

        const char* files[] = {"filter.frag.glsl", "scene-gates.glsl", "update.comp.glsl", "formations.glsl"};
        int edit = 0;
        for (const char* file : files) {
            const fs::path path = fs::path("data") / "shaders" / file;
            const std::string original = readFile(path);
            for (int run = 0; run < runs; ++run) {
                const Clock::time_point saved = Clock::now();
                saveByRename(path, original + "\n// edit " + std::to_string(++edit) + "\n");
                std::optional<Demo::RebuildReport> report;
                while (!report) report = frame();
                // The frame that polled the rebuild drew with the new programs.
                std::string programs;
                for (const std::string& p : report->rebuilt) programs += (programs.empty() ? "" : ", ") + p;
                saves.push_back({file, programs, secondsSince(saved) * 1000.0, live.lastRebuildSeconds() * 1000.0});
                for (int i = 0; i < 2; ++i) frame();
            }
            saveByRename(path, original);
            while (!frame()) {
            }
        }

        for (const Demo::Program& program : demo.programs()) {
            // The stage files: includes are compiled as part of them.
            std::vector<std::pair<fs::path, std::string>> stages;
            for (const std::string& file : program.shader->lastFiles()) {
                const fs::path path = nativePath(file);
                const std::string name = path.filename().string();
                if (fs::exists(path) && name.find(program.shader->name + ".") == 0) stages.emplace_back(path, readFile(path));
            }
            std::vector<double> times;
            for (int run = 0; run < runs; ++run) {
                for (const auto& [path, text] : stages) saveByRename(path, text + "\n// edit " + std::to_string(++edit) + "\n");
                const Clock::time_point begin = Clock::now();
                program.build();
                glFinish();
                times.push_back(secondsSince(begin) * 1000.0);
            }
            for (const auto& [path, text] : stages) saveByRename(path, text);
            perProgram.emplace_back(program.label, median(times));
        }
        std::cerr.clear();
    }
    fs::current_path(source.parent_path().parent_path());
    fs::remove_all(scratch);

    std::printf("Save to first frame with the new program (1280x720, write-and-rename save, %d runs each)\n", runs);
    std::printf("  %-22s %-52s %12s %12s\n", "file", "programs rebuilt", "save->frame", "rebuild");
    for (const SaveFigures& s : saves)
        std::printf("  %-22s %-52s %9.0f ms %9.0f ms\n", s.file.c_str(), s.programs.c_str(), s.saveToFrameMs, s.rebuildMs);
    std::vector<double> all;
    for (const SaveFigures& s : saves) all.push_back(s.saveToFrameMs);
    std::printf("  median save->frame %.0f ms, worst %.0f ms\n", median(all), *std::max_element(all.begin(), all.end()));
    std::printf("\nRebuild time per program (build and set-up to glFinish, median of %d)\n", runs);
    for (const auto& [label, ms] : perProgram) std::printf("  %-22s %9.1f ms\n", label.c_str(), ms);
    return 0;
}
