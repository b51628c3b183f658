// rebuild_bench: how long an author waits between saving a shader file and seeing the
// result, and what each program's rebuild costs.
//
//   rebuild_bench [--help] [--novel-only] [--startup-only [--beside]] [--startup-floor]
//
// Finds data/shaders as the executables do (the working directory, else the executable's
// directory; see main/offlineshow.h), copies it into a temporary directory and works there,
// so the data is never touched; it needs a display, e.g.
// xvfb-run -a -s "-screen 0 1280x720x24" build/bench/rebuild/rebuild_bench.
//
// 0. Novel edits: the production at 1280x720, paused at 12 s, with the editor's rebuild on
//    save; scene-gates.glsl saved with a constant changed to a value never compiled before,
//    three times. Timed from the save to the end of the first frame drawn with both rebuilt
//    "map" programs, with the longest frame in between and the median frame before the save.
//    Run twice, in child processes: with Mesa's shader cache on (as users run) and off
//    (MESA_SHADER_CACHE_DISABLE=true). --novel-only runs this part alone, in this process,
//    with the environment as given.
//    Then start-up: a production opened at 1280x720 and its first frame drawn, timed from
//    the process's start, in three fresh child processes with the shader cache on (what a
//    user's second start finds), once with its programs built in place (playback and the
//    offline tools) and once built beside (the editor); then the floor under both, in
//    three more: the window with its context, the three layers and one presented frame,
//    which any start-up pays before a program of its own. --startup-only runs one start
//    in this process (built beside with --beside), --startup-floor one floor.
// 1. Save to picture (an edit the cache may know): the production at 1280x720, playing, with the editor's rebuild on
//    save. For each of a few files, three saves by write-and-rename, each followed by the
//    frame loop (poll, advance, render, glFinish) until the first frame drawn after the
//    rebuild; timed from the save to that frame's glFinish, with the rebuild's share.
//    Then an included file is broken, three times each for two files: timed from the save
//    to the end of the first frame that shows its error (the editor's error box, drawn
//    over the picture, holding the compiler's message mapped to the included file's line),
//    and from the repairing save to the first frame drawn with the rebuilt programs.
// 2. Per program: every program of the production rebuilt alone three times (its build
//    and set-up, then glFinish), each followed by one frame; the medians of the build time
//    and of what that frame took beyond a frame without a rebuild (the driver finishes the
//    compile at a program's first use, so the build alone does not tell the whole cost).
// Edits append a fresh comment. Mesa's shader cache keys the compiled code on the shader
// without its comments, so run with MESA_SHADER_CACHE_DISABLE=true to pay what a real edit
// costs; without it the figures are those of an edit the cache already knows.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "common/stats.h"
#include "editor/overlay/erroroverlay.h"
#include "editor/rebuild/liverebuild.h"
#include "logger/logger.h"
#include "main/demo.h"
#include "main/offlineshow.h"
#include "platform/paths.h"
#include "rebuild/benchcommandline.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int runs = 3;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A temporary copy of the shader folder `source` (data/shaders in the working directory),
// entered as the working directory for the object's life, so the edits never touch the real
// files; the object's end goes back to where it started and removes the copy, on every way
// out of the measurement.
class ScratchShaders {
public:
    ScratchShaders(const fs::path& source, const std::string& name)
        : home(fs::current_path()),
          root(fs::temp_directory_path() / (name + "." + std::to_string(Clock::now().time_since_epoch().count()))) {
        fs::create_directories(root / "data");
        fs::copy(source, root / "data" / "shaders", fs::copy_options::recursive);
        fs::current_path(root);
    }
    ~ScratchShaders() {
        std::error_code ignored;
        fs::current_path(home, ignored);
        fs::remove_all(root, ignored);
    }
    ScratchShaders(const ScratchShaders&) = delete;
    ScratchShaders& operator=(const ScratchShaders&) = delete;

private:
    fs::path home;
    fs::path root;
};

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

struct BrokenFigures {
    std::string file;
    std::string programs;
    double saveToErrorMs;
    double repairToFrameMs;
};

std::string joined(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& item : items) out += (out.empty() ? "" : ", ") + item;
    return out;
}

struct NovelFigures {
    double frameBeforeMs;
    double saveToPictureMs;
    double longestFrameMs;
    int frames;
};

// The constant scene-gates.glsl's mirror gain starts from, and the values given to it: a
// random start (the on-disk cache outlives a run) and a step of 1e-7, which single
// precision still tells apart, so no two edits compile the same program.
constexpr const char* gainConstant = "0.2 + 0.35 * smoothstep";

std::string novelConstant(unsigned step, unsigned base) {
    std::ostringstream out;
    out.precision(9);
    out << std::fixed << 0.2 + static_cast<double>(base + step) * 1e-7;
    return out.str();
}

// Section 0, in this process: novel edits of scene-gates.glsl with the editor's rebuild on save.
int novelEdits(const fs::path& source) {
    std::vector<NovelFigures> figures;
    {
        const ScratchShaders scratch(source, "rebuild_bench.novel");
        const LogSink console = setLogSink([](const LogRecord&) {});
        const std::unique_ptr<Demo> opened = openOfflineShow("rebuild_bench", 1280, 720);
        if (!opened) return 1;
        Demo& demo = *opened;
        demo.setPlaying(false);
        demo.placeShowTime(12.0);
        LiveRebuild live(demo);
        const Clock::time_point start = Clock::now();
        // The editor's frame: rebuild on save first, then the picture; its length.
        auto frame = [&] {
            const Clock::time_point begin = Clock::now();
            live.poll(secondsSince(start));
            demo.advance(secondsSince(start));
            demo.render();
            glFinish();
            return secondsSince(begin) * 1000.0;
        };
        for (int i = 0; i < 5; ++i) frame();
        const fs::path path = fs::path("data") / "shaders" / "scene-gates.glsl";
        const std::string original = readFile(path);
        const size_t at = original.find(gainConstant);
        if (at == std::string::npos) {
            std::cerr << "rebuild_bench: scene-gates.glsl has no \"" << gainConstant << "\" to edit\n";
            return 1;
        }
        const unsigned base = std::random_device{}() % 1000000u;
        for (int run = 0; run < runs; ++run) {
            std::vector<double> before;
            for (int i = 0; i < 7; ++i) before.push_back(frame());
            const GLuint oldA = demo.mapShaderA.programId;
            const GLuint oldB = demo.mapShaderB.programId;
            std::string edited = original;
            edited.replace(at, 3, novelConstant(static_cast<unsigned>(run), base));
            const Clock::time_point saved = Clock::now();
            saveByRename(path, edited);
            double longest = 0.0;
            int frames = 0;
            while (demo.mapShaderA.programId == oldA || demo.mapShaderB.programId == oldB) {
                longest = std::max(longest, frame());
                ++frames;
                if (secondsSince(saved) > 60.0 || !demo.buildErrors().empty()) {
                    std::cerr << "rebuild_bench: the novel edit of scene-gates.glsl gave no new picture\n";
                    for (const std::string& line : demo.buildErrors()) std::cerr << line << "\n";
                    return 1;
                }
            }
            // The frame that swapped may have drawn the new programs already; the picture is
            // new once a frame has drawn with both.
            const GLuint newA = demo.mapShaderA.programId;
            const GLuint newB = demo.mapShaderB.programId;
            longest = std::max(longest, frame());
            ++frames;
            if (demo.mapShaderA.programId != newA || demo.mapShaderB.programId != newB) {
                std::cerr << "rebuild_bench: the programs changed again after the novel edit\n";
                return 1;
            }
            figures.push_back({benchstats::median(before), secondsSince(saved) * 1000.0, longest, frames});
        }
        setLogSink(console);
    }

    const char* disabled = std::getenv("MESA_SHADER_CACHE_DISABLE");
    const bool cacheOff = disabled != nullptr && (std::string(disabled) == "true" || std::string(disabled) == "1");
    std::printf("  shader cache %s\n", cacheOff ? "off" : "on");
    for (const NovelFigures& f : figures)
        std::printf("    frame before %6.0f ms   save->new picture %6.0f ms   longest frame %6.0f ms (%.1fx)   %d frames\n",
                    f.frameBeforeMs, f.saveToPictureMs, f.longestFrameMs, f.longestFrameMs / f.frameBeforeMs,
                    f.frames);
    std::fflush(stdout);
    return 0;
}

// One start-up in this process: from `processStart` to the production opened (its
// programs built as `builds` says), and to its first frame finished.
int startup(Clock::time_point processStart, Demo::Builds builds) {
    double openedMs = 0.0;
    double firstFrameMs = 0.0;
    const LogSink console = setLogSink([](const LogRecord&) {});
    {
        const auto opened = std::make_unique<Demo>(1280, 720, "rebuild_bench", false, shaderFolder, builds);
        if (!showWindowOpened(*opened, "rebuild_bench")) return 1;
        openedMs = secondsSince(processStart) * 1000.0;
        opened->advance(0.0);
        opened->render();
        glFinish();
        firstFrameMs = secondsSince(processStart) * 1000.0;
    }
    setLogSink(console);
    std::printf("    opened %6.0f ms   first frame %6.0f ms\n", openedMs, firstFrameMs);
    std::fflush(stdout);
    return 0;
}

// What every start-up of the production pays before any program or picture of its own, in
// this process: the window with its OpenGL 4.5 core context, the three float layers of the
// production's size (the driver gives each one zeroed memory) and one presented frame.
int startupFloor(Clock::time_point processStart) {
    if (!glfwInit()) return 1;
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 5);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    GLFWwindow* window = glfwCreateWindow(1280, 720, "rebuild_bench floor", nullptr, nullptr);
    if (window == nullptr) {
        glfwTerminate();
        return 1;
    }
    glfwMakeContextCurrent(window);
    if (gladLoadGL(glfwGetProcAddress) == 0) return 1;
    glFinish();
    const double contextMs = secondsSince(processStart) * 1000.0;
    const LogSink console = setLogSink([](const LogRecord&) {});
    {
        const GlFilter layers(1280, 720);
        for (const auto& layer : layers.framebuffers) {
            layer->bind();
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glFinish();
        const double layersMs = secondsSince(processStart) * 1000.0;
        glClear(GL_COLOR_BUFFER_BIT);
        glfwSwapBuffers(window);
        glFinish();
        const double frameMs = secondsSince(processStart) * 1000.0;
        std::printf("    window and context %6.0f ms   layers %6.0f ms   first frame %6.0f ms\n", contextMs, layersMs,
                    frameMs);
    }
    setLogSink(console);
    glfwDestroyWindow(window);
    glfwTerminate();
    std::fflush(stdout);
    return 0;
}

// This executable again in a fresh child process, with `options` and, before them, the
// environment settings `environment` ("NAME=value ..." or empty); its figures go to this
// process's standard output.
int runChild(const char* self, const std::string& environment, const std::string& options) {
#ifdef _WIN32
    (void)self;
    (void)environment;
    (void)options;
    std::printf("  (not measured here: needs a POSIX shell)\n");
    return 0;
#else
    std::fflush(stdout);
    const std::string command = environment + " '" + self + "' " + options;
    return std::system(command.c_str()) == 0 ? 0 : 1;
#endif
}

}  // namespace

int main(int argc, char** argv) {
    const Clock::time_point processStart = Clock::now();
    rebuildbench::Options options;
    const commandline::Outcome line = rebuildbench::parseCommandLine(argc, argv, options);
    if (line.action != commandline::Outcome::Action::Run) return commandline::report(line, std::cout, std::cerr);
    // The children are started by this executable's path, found before the data folder is.
    std::error_code noLink;
    fs::path self = fs::read_symlink("/proc/self/exe", noLink);
    if (noLink) self = fs::absolute(argv[0]);
    if (!enterShowData()) return 1;
    const fs::path source = fs::current_path() / nativePath(shaderFolder);
    if (options.novelOnly) return novelEdits(source);
    if (options.startupOnly) return startup(processStart, options.beside ? Demo::Builds::Beside : Demo::Builds::Here);
    if (options.startupFloorOnly) return startupFloor(processStart);

    std::printf(
        "Novel edit of scene-gates.glsl (a constant never compiled before) to the first frame drawn with\n"
        "both rebuilt map programs (1280x720, paused at 12 s, write-and-rename save, %d runs each;\n"
        "goals: save->new picture at most 1 s, no frame longer than twice the frame before)\n",
        runs);
    // Section 0 with the shader cache on, then off.
    for (const char* cache : {"MESA_SHADER_CACHE_DISABLE=false", "MESA_SHADER_CACHE_DISABLE=true"}) {
        if (runChild(self.string().c_str(), cache, "--novel-only") != 0) return 1;
    }
    std::printf("\nStart-up to the first frame (1280x720, shader cache on, fresh processes; goal: at most 0.5 s)\n");
    const struct {
        const char* title;
        const char* options;
    } starts[] = {
        {"  programs built in place (playback and the offline tools)", "--startup-only"},
        {"  programs built beside, on the program warmer's worker (the editor)", "--startup-only --beside"},
        {"  the floor: a window, its context, the three layers and one frame, nothing else", "--startup-floor"},
    };
    for (const auto& start : starts) {
        std::printf("%s\n", start.title);
        for (int run = 0; run < runs; ++run) {
            if (runChild(self.string().c_str(), "", start.options) != 0) return 1;
        }
    }
    std::printf("\n");
    std::vector<SaveFigures> saves;
    std::vector<BrokenFigures> broken;
    struct ProgramFigures {
        std::string label;
        double buildMs;
        double firstUseMs;
    };
    std::vector<ProgramFigures> perProgram;
    {
        const ScratchShaders scratch(source, "rebuild_bench");
        // The production's own log would drown the figures.
        const LogSink console = setLogSink([](const LogRecord&) {});
        const std::unique_ptr<Demo> opened = openOfflineShow("rebuild_bench", 1280, 720);
        if (!opened) return 1;
        Demo& demo = *opened;
        demo.setPlaying(true);
        LiveRebuild live(demo);
        const Clock::time_point start = Clock::now();
        auto draw = [&] {
            demo.advance(3.0 + secondsSince(start));
            demo.render();
            glFinish();
        };
        // The editor's frame: rebuild on save first, then the picture.
        auto frame = [&] {
            std::optional<Demo::RebuildReport> report = live.poll(secondsSince(start));
            draw();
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
                // Timing a build that failed would measure the wrong thing.
                if (!report->failed.empty()) {
                    std::cerr << "rebuild_bench: the build after editing " << file << " failed\n";
                    for (const std::string& line : demo.buildErrors()) std::cerr << line << "\n";
                    return 1;
                }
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

        // A broken include: the editor's frame with its error box over the picture.
        auto frameWithErrors = [&] {
            std::optional<Demo::RebuildReport> report = live.poll(secondsSince(start));
            demo.advance(3.0 + secondsSince(start));
            demo.render();
            const std::vector<std::string> errors = demo.buildErrors();
            if (!errors.empty()) {
                nvgBeginFrame(demo.vg, static_cast<float>(demo.width), static_cast<float>(demo.height),
                              demo.pixelRatio());
                drawErrorOverlay(demo.vg, static_cast<float>(demo.width), static_cast<float>(demo.height), errors);
                nvgEndFrame(demo.vg);
            }
            glFinish();
            return report;
        };
        for (const char* file : {"palette.glsl", "scene-gates.glsl"}) {
            const fs::path path = fs::path("data") / "shaders" / file;
            const std::string original = readFile(path);
            std::string body = original;
            if (!body.empty() && body.back() != '\n') body += '\n';
            const long line = std::count(body.begin(), body.end(), '\n') + 1;
            const std::string mapped = "data/shaders/" + std::string(file) + ":" + std::to_string(line) + ":";
            for (int run = 0; run < runs; ++run) {
                const Clock::time_point saved = Clock::now();
                saveByRename(path, body + "const vec3 brokenEdit" + std::to_string(++edit) + " = undefinedThing;\n");
                std::optional<Demo::RebuildReport> report;
                while (!report) report = frameWithErrors();
                const double toError = secondsSince(saved) * 1000.0;
                // The figure counts only when the box held the message at the broken line.
                const std::vector<std::string> errors = demo.buildErrors();
                const bool shown = std::any_of(errors.begin(), errors.end(), [&](const std::string& e) {
                    return e.rfind(mapped, 0) == 0 && e.find("undefinedThing") != std::string::npos;
                });
                if (report->failed.empty() || !shown) {
                    std::cerr << "rebuild_bench: breaking " << file << " did not give an error at " << mapped << "\n";
                    for (const std::string& e : errors) std::cerr << e << "\n";
                    return 1;
                }
                const std::string programs = joined(report->failed);
                for (int i = 0; i < 2; ++i) frameWithErrors();
                const Clock::time_point repaired = Clock::now();
                saveByRename(path, original);
                report.reset();
                while (!report) report = frameWithErrors();
                if (!report->failed.empty() || !demo.buildErrors().empty()) {
                    std::cerr << "rebuild_bench: repairing " << file << " left errors\n";
                    for (const std::string& e : demo.buildErrors()) std::cerr << e << "\n";
                    return 1;
                }
                broken.push_back({file, programs, toError, secondsSince(repaired) * 1000.0});
                for (int i = 0; i < 2; ++i) frameWithErrors();
            }
        }

        // From here on the programs are rebuilt directly, without the watcher.
        std::vector<double> plainFrames;
        for (int i = 0; i < 7; ++i) {
            const Clock::time_point begin = Clock::now();
            draw();
            plainFrames.push_back(secondsSince(begin) * 1000.0);
        }
        const double plainFrameMs = benchstats::median(plainFrames);

        for (const Demo::Program& program : demo.programs()) {
            // The stage files: includes are compiled as part of them.
            std::vector<std::pair<fs::path, std::string>> stages;
            for (const std::string& file : program.shader->lastFiles()) {
                const fs::path path = nativePath(file);
                const std::string name = path.filename().string();
                if (fs::exists(path) && name.find(program.shader->name + ".") == 0)
                    stages.emplace_back(path, readFile(path));
            }
            std::vector<double> times;
            std::vector<double> firstUse;
            for (int run = 0; run < runs; ++run) {
                for (const auto& [path, text] : stages)
                    saveByRename(path, text + "\n// edit " + std::to_string(++edit) + "\n");
                const Clock::time_point begin = Clock::now();
                program.build();
                glFinish();
                times.push_back(secondsSince(begin) * 1000.0);
                if (!program.shader->lastLoadLinked()) {
                    std::cerr << "rebuild_bench: " << program.label << " failed to build\n";
                    return 1;
                }
                const Clock::time_point drawn = Clock::now();
                draw();
                firstUse.push_back(secondsSince(drawn) * 1000.0 - plainFrameMs);
            }
            for (const auto& [path, text] : stages) saveByRename(path, text);
            perProgram.push_back({program.label, benchstats::median(times), benchstats::median(firstUse)});
        }
        setLogSink(console);
    }

    if (std::getenv("MESA_SHADER_CACHE_DISABLE") == nullptr)
        std::printf(
            "Note: the driver's shader cache is on; MESA_SHADER_CACHE_DISABLE=true gives a real edit's cost\n\n");
    std::printf("Save to first frame with the new program (1280x720, write-and-rename save, %d runs each)\n", runs);
    std::printf("  %-22s %-52s %12s %12s\n", "file", "programs rebuilt", "save->frame", "rebuild");
    for (const SaveFigures& s : saves)
        std::printf("  %-22s %-52s %9.0f ms %9.0f ms\n", s.file.c_str(), s.programs.c_str(), s.saveToFrameMs,
                    s.rebuildMs);
    std::vector<double> all;
    for (const SaveFigures& s : saves) all.push_back(s.saveToFrameMs);
    const benchstats::Spread saveToFrame = benchstats::spreadOf(all);
    std::printf("  median save->frame %.0f ms, worst %.0f ms\n", saveToFrame.median, saveToFrame.high);
    std::printf(
        "\nBroken include to its error in the box, and its repair to the first frame with the rebuilt\n"
        "programs (1280x720, write-and-rename save, %d runs each; goal: the error within 1 s)\n",
        runs);
    std::printf("  %-22s %-52s %12s %12s\n", "file", "programs failed", "save->error", "repair");
    for (const BrokenFigures& b : broken)
        std::printf("  %-22s %-52s %9.0f ms %9.0f ms\n", b.file.c_str(), b.programs.c_str(), b.saveToErrorMs,
                    b.repairToFrameMs);
    std::vector<double> toError;
    std::vector<double> repairs;
    for (const BrokenFigures& b : broken) {
        toError.push_back(b.saveToErrorMs);
        repairs.push_back(b.repairToFrameMs);
    }
    const benchstats::Spread errorSpread = benchstats::spreadOf(toError);
    const benchstats::Spread repairSpread = benchstats::spreadOf(repairs);
    std::printf(
        "  median save->error %.0f ms, worst %.0f ms (%s the 1 s goal); median repair->frame %.0f ms, worst %.0f ms\n",
        errorSpread.median, errorSpread.high, errorSpread.high <= 1000.0 ? "within" : "outside", repairSpread.median,
        repairSpread.high);
    std::printf(
        "\nRebuild time per program (median of %d): build and set-up to glFinish; the next frame's\n"
        "time beyond a frame without a rebuild (the driver's compile at first use)\n",
        runs);
    std::printf("  %-22s %12s %12s\n", "program", "build", "first use");
    for (const ProgramFigures& p : perProgram)
        std::printf("  %-22s %9.1f ms %9.1f ms\n", p.label.c_str(), p.buildMs, p.firstUseMs);
    return 0;
}
