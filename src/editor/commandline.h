#pragma once
// The editor's command line, in the project's one command-line style
// (commandline/commandline.h):
//
//   brimo52-edit [--size WxH] [--at SECONDS] [--passes cpu|queries] [--latency MS]
//                [--no-scrub] [--preview-scale 1|0.5|0.25] [--help]
//
// GL-free: parsing only decides what the editor is to do; the entry point acts on it.

#include <array>

#include "commandline/commandline.h"

struct EditorOptions {
    // Window size in screen coordinates.
    int width = 1280;
    int height = 720;
    // Show time the editor opens at, paused.
    double at = 0.0;
    // How the pass figures (key P) are measured: by GPU timer queries rather than a
    // glFinish around each pass and the wall time between (main/passtimer.h).
    bool passQueries = false;
    // How much later than the audio device says the music is heard, in milliseconds: the
    // picture shows the music's position less this (negative: more). For a device that
    // reports its delay wrongly.
    double latencyMilliseconds = 0.0;
    // Dragging the playhead along the timeline strip plays grains of the music there while
    // paused (the scrub key toggles it).
    bool scrubSound = true;
    // The fraction of the picture's size the show's layers are rendered at (one of
    // previewScales): a preview that keeps editing fluid on a modest machine.
    float previewScale = 1.0f;
};

// The preview scales the editor offers, in the order its key cycles through them: the full
// picture, then half and a quarter of its size along each side.
inline constexpr std::array<float, 3> previewScales = {1.0f, 0.5f, 0.25f};

// Limits of --size, per side: below the lower one the slider column and the time display
// no longer fit; above the upper one no GL implementation here offers a framebuffer.
inline constexpr int minWindowSide = 320;
inline constexpr int maxWindowSide = 8192;
// Limits of --latency, in milliseconds either way: more than half a second is no device's
// delay but a mistake.
inline constexpr double maxLatencyMilliseconds = 500.0;

// Reads the arguments (argv[0] is skipped) into `options`, whose values on entry are the
// defaults the usage shows. Never throws and never prints. Refused, besides what every
// command line refuses: a size that is not two whole numbers joined by 'x' within
// [minWindowSide, maxWindowSide], and a time that is not a finite number within the show
// (-3 to 80), a --passes that is neither "cpu" nor "queries", a --latency that is
// not a finite number within [-maxLatencyMilliseconds, maxLatencyMilliseconds], and a
// --preview-scale that is not one of previewScales (written as any number: "0.50" is 0.5).
commandline::Outcome parseEditorCommandLine(int argc, const char* const* argv, EditorOptions& options);
