// capture: the show to a video file with its soundtrack.
//
//   capture [--size WxH] [--fps N] [--from S] [--to S] [--quality Q] OUT.mp4|OUT.mkv
//
// Renders frame k at show time -3 + k/fps with the offline renderer (the same pictures as
// framerender at the same times and rate), encodes the frames to H.264 and the soundtrack
// data/sound/track.wav to AAC, with WAV time w at video time w (video time 0 is show time
// -3, or the span's first frame with --from). Finds its data as the executables do (the
// working directory, else the executable's directory; see main/offlineshow.h); OUT is
// relative to the working directory it was started in. Needs a display that holds the
// window.
//
// The file is written under OUT.part and renamed to OUT when it is complete, so OUT is
// never a half-written file. Ctrl-C (or SIGTERM) stops the rendering: the frames done are
// finished into a playable OUT, or, when none was done, nothing is left behind.
//
// Exit status: 0 done; 2 bad command line, a size the screen or GL cannot hold, or an
// output that cannot be written (all found before rendering); 1 any other failure (no
// display, missing data, an encoder error); 130 interrupted.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "capture/captureloop.h"
#include "capture/encoderthread.h"
#include "capture/framespan.h"
#include "capture/options.h"
#include "capture/pixelreadback.h"
#include "capture/progress.h"
#include "capture/soundtrack.h"
#include "capture/videofile.h"
#include "main/demo.h"
#include "main/offlineshow.h"
#include "main/showrenderer.h"
#include "platform/console.h"
#include "platform/paths.h"

namespace {

constexpr int exitFailure = 1;
constexpr int exitBadInput = commandline::exitBadCommandLine;
constexpr int exitInterrupted = 130;

// Frames in flight between the renderer and the encoder's reading of them.
constexpr int framesInFlight = 3;
// Picture buffers between the read-back and the encoder thread.
constexpr int encoderQueue = 3;

std::atomic<bool> stopRequested{false};

extern "C" void requestStop(int) { stopRequested.store(true); }

// Why the window cannot be captured at the requested size; empty when it can.
std::string sizeProblem(const Demo& demo, int width, int height) {
    const GLFWvidmode* mode = glfwGetVideoMode(glfwGetPrimaryMonitor());
    int x = 0;
    int y = 0;
    glfwGetWindowPos(demo.window, &x, &y);
    if (mode && (x + width > mode->width || y + height > mode->height || x < 0 || y < 0)) {
        return "the screen (" + std::to_string(mode->width) + "x" + std::to_string(mode->height) + ") cannot hold a " +
               std::to_string(width) + "x" + std::to_string(height) + " window";
    }
    GLint viewport[2] = {0, 0};
    GLint renderbuffer = 0;
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
    const int limit = std::min({viewport[0], viewport[1], renderbuffer});
    if (width > limit || height > limit) return "OpenGL here draws at most " + std::to_string(limit) + " pixels a side";
    int w = 0;
    int h = 0;
    glfwGetFramebufferSize(demo.window, &w, &h);
    if (w != width || h != height) {
        return "the window got " + std::to_string(w) + "x" + std::to_string(h) + " pixels, not " +
               std::to_string(width) + "x" + std::to_string(height);
    }
    return {};
}

std::string seconds(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f s", value);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    capture::Options options;
    const commandline::Outcome line = capture::parseCommandLine(argc, argv, options);
    if (line.action != commandline::Outcome::Action::Run) return commandline::report(line, std::cout, std::cerr);
    const capture::FrameSpan span = capture::frameSpan(options.from, options.to, options.fps);
    // The output as the user named it (for messages), and where it is: finding the data
    // may change the working directory.
    const std::filesystem::path named = options.output;
    std::error_code fsError;
    const std::filesystem::path output = std::filesystem::absolute(named, fsError);
    const std::filesystem::path partial = output.string() + ".part";

    if (fsError || std::filesystem::is_directory(output, fsError)) {
        std::cerr << "capture: cannot write " << named.string() << ": "
                  << (fsError ? fsError.message() : "it is a directory") << "\n";
        return exitBadInput;
    }
    if (!enterShowData()) return exitFailure;
    capture::routeLibraryMessages();
    capture::Soundtrack sound;
    std::string error;
    if (!capture::readSoundtrack(nativePath(soundtrackPath(compiledScore())), sound, error)) {
        std::cerr << "capture: no soundtrack: " << error << "\n";
        return exitFailure;
    }

    // From here on an interruption is noticed and the temporary file removed.
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);

    capture::VideoSettings settings;
    settings.width = options.width;
    settings.height = options.height;
    settings.fps = options.fps;
    settings.quality = options.quality;
    settings.preset = capture::defaultPreset;
    settings.threads = capture::defaultThreads;
    settings.sampleRate = sound.rate;
    capture::VideoFile file;
    auto discard = [&] {
        file.abandon();
        std::filesystem::remove(partial, fsError);
    };
    if (!file.open(partial.string(), options.container, settings, error)) {
        std::cerr << "capture: cannot write " << named.string() << ": " << error << "\n";
        std::filesystem::remove(partial, fsError);
        return exitBadInput;
    }

    const std::unique_ptr<Demo> demo = openOfflineShow("capture", options.width, options.height);
    if (!demo) {
        discard();
        return exitFailure;
    }
    if (const std::string problem = sizeProblem(*demo, options.width, options.height); !problem.empty()) {
        discard();
        std::cerr << "capture: cannot capture at " << options.width << "x" << options.height << ": " << problem << "\n";
        return exitBadInput;
    }

    ShowRenderer renderer(*demo, capture::simulationRate(options.fps));
    capture::PixelReadback readback(options.width, options.height, framesInFlight);
    capture::EncoderThread encoder(file, sound, span, readback.frameBytes(), encoderQueue);

    std::cerr << "capture: " << span.count << " frames at " << options.fps << " fps (show time "
              << span.showTime(span.first) << " to " << span.showTime(span.first + span.count) << "), " << options.width
              << "x" << options.height << " to " << named.string() << "\n";
    const auto start = std::chrono::steady_clock::now();
    auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    const bool terminal = standardErrorIsTerminal();
    capture::ProgressLine progress(std::cerr, span.count, terminal);
    progress.update(0, 0.0);
    const capture::LoopResult loop = capture::captureFrames(renderer, span, readback, encoder, stopRequested,
                                                            [&] { progress.update(encoder.encoded(), elapsed()); });
    // On a terminal the progress line is still open.
    if (loop.interrupted) std::cerr << (terminal ? "\n" : "") << "capture: interrupted; finishing the frames done\n";
    const bool finished = encoder.finish(error);
    progress.finish(finished ? loop.frames : encoder.encoded(), elapsed());

    // A file without pictures is of no use, whether or not its trailer could be written.
    if (loop.interrupted && loop.frames == 0) {
        discard();
        std::cerr << "capture: interrupted before the first frame; nothing written\n";
        return exitInterrupted;
    }
    if (loop.failed || !finished) {
        discard();
        std::cerr << "capture: failed: " << (loop.error.empty() ? error : loop.error) << "; nothing written\n";
        return exitFailure;
    }
    std::filesystem::rename(partial, output, fsError);
    if (fsError) {
        discard();
        std::cerr << "capture: cannot write " << named.string() << ": " << fsError.message() << "\n";
        return exitFailure;
    }
    std::cerr << "capture: wrote " << named.string() << ": " << loop.frames << " frames, "
              << seconds(static_cast<double>(loop.frames) / options.fps) << (loop.interrupted ? " (interrupted)" : "")
              << "\n";
    return loop.interrupted ? exitInterrupted : 0;
}
