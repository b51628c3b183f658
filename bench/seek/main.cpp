// seek_bench: how long the editor takes to seek, and to show an edit of the score, at
// 1280x720.
//
//   seek_bench [--size WxH] [--rounds N]
//
// Opens the editor at show time -3 and first steps through the whole show once (a seek to
// the end, so every beat has its copy), reporting the cost of a simulation step and of a
// shown frame. Then it seeks to times spread over the show, each one already reached, in
// an order that jumps back and forth, and prints the mean, 95th percentile and worst wall
// time of a seek, up to its frame being drawn and finished (glFinish). The goal is under
// 1 s for every seek.
//
// Then it edits the score the way the editor's keys do (through Editor::applyScore, undo
// and redo), with the playhead at 33.27 after a seek and the time display hidden, and
// times each from the call until the picture at the playhead is presented: the one frame
// the frame loop draws next (finishing the seek the change started, else the frame at the
// playhead), then glFinish; over --rounds rounds:
//   - an edit on a channel the particles follow: B3's key at 31 given a new value (setKey),
//     which forgets the copies of the simulation state from 31's beat on and steps the show
//     again from the copy before it;
//   - the undo of that edit and its redo;
//   - an edit after the playhead's kept step: a key on A1 at the playhead, which changes
//     nothing before it, so only the tracks are sampled again.
// Each line gives the median, lowest and highest time, the ratios of the median and the
// highest to the median seek (the particle edit, its undo and its redo have a goal: a median
// of at most 1.5 median seeks), whether the goals are met, how many grid steps were taken again,
// and whether the first round's picture is the one it should be: the edit's and the redo's
// the same as a seek away and back to the playhead gives with the edited score, the undo's
// the same as before the edit. The exit status is 0 when every goal is met, 1 otherwise.
//
// Finds data/shaders and data/score.txt as the executables do (the working directory, else
// the executable's directory; see main/offlineshow.h); needs a display.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "common/stats.h"
#include "editor/editor.h"
#include "main/offlineshow.h"
#include "timeline/timeline.h"
#include "score/scoreedits.h"
#include "seek/benchcommandline.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The playhead of the edits, and the key the particle edit changes (B3's at 31).
constexpr double playhead = 33.27;
constexpr KeyRef particleKey{ScoreList::B, 3, 1};
constexpr float particleKeyTime = 31.0f;
// The lane of the edit after the kept step (A1, exposure).
constexpr LaneRef laterLane{ScoreList::A, 1};

std::vector<unsigned char> picture(int width, int height) {
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// How many times the median seek an edit on a particle channel, its undo and its redo may
// take (medians).
constexpr double particleEditGoal = 1.5;

// The frame the editor's frame loop draws next: the seek an edit started, finished and
// shown at its target (the playhead), or else the frame at the playhead.
void nextFrame(Editor& editor) {
    if (editor.seeking()) {
        editor.finishSeek();
    } else {
        editor.present(playhead);
    }
}

// One change of the score, timed from the call until the picture at the playhead is
// presented and finished: the one frame after it. Returns the wall time; `restepped` gets
// the grid steps the frame had to take again.
double timedChange(Editor& editor, const std::function<void()>& change, int64_t& restepped) {
    const int64_t before = editor.simulationStep();
    const auto start = Clock::now();
    change();
    const int64_t from = editor.simulationStep();
    nextFrame(editor);
    glFinish();
    const double seconds = secondsSince(start);
    restepped = editor.simulationStep() - std::min(from, before);
    return seconds;
}

// The picture a seek away from the playhead and back to it gives with the score in use.
std::vector<unsigned char> pictureAfterSeek(Editor& editor, int width, int height) {
    editor.seek(20.0);
    editor.finishSeek();
    editor.seek(playhead);
    editor.finishSeek();
    editor.present(playhead);
    glFinish();
    return picture(width, height);
}

}  // namespace

int main(int argc, char** argv) {
    seekbench::Options asked;
    const commandline::Outcome line = seekbench::parseCommandLine(argc, argv, asked);
    if (line.action != commandline::Outcome::Action::Run) return commandline::report(line, std::cout, std::cerr);
    const int width = asked.width;
    const int height = asked.height;
    const int rounds = asked.rounds;

    EditorOptions options;
    options.width = width;
    options.height = height;
    options.at = timeline::showStart;
    if (!enterShowData()) return 1;
    // No music: the benchmark measures the picture's side only.
    Editor editor(options, shaderFolder, "bench\\seek\\no-music.wav");
    if (!showWindowOpened(editor.production(), "seek_bench")) return 1;

    const std::string loadAtStart = benchstats::loadAverage();
    auto start = Clock::now();
    editor.seek(timeline::showEnd);
    editor.finishSeek();
    glFinish();
    const double whole = secondsSince(start);
    const double steps = static_cast<double>(editor.simulationStep());
    std::printf("first pass -3..80 s: %.2f s for %.0f steps (%.2f ms a step, frame included)\n", whole, steps,
                1000.0 * whole / steps);

    start = Clock::now();
    constexpr int frames = 20;
    for (int i = 0; i < frames; ++i) editor.frame();
    glFinish();
    std::printf("paused frame at %dx%d: %.1f ms", width, height, 1000.0 * secondsSince(start) / frames);
    editor.onKey(GLFW_KEY_H, 0, GLFW_PRESS, 0);
    start = Clock::now();
    for (int i = 0; i < frames; ++i) editor.frame();
    glFinish();
    std::printf(" (%.1f ms without the time display)\n", 1000.0 * secondsSince(start) / frames);
    editor.onKey(GLFW_KEY_H, 0, GLFW_PRESS, 0);

    // Times all over the show, visited out of order: each seek goes back or far ahead.
    std::vector<double> targets;
    for (int i = 0; i < 40; ++i) {
        const double share = static_cast<double>((i * 17) % 40) / 40.0;
        targets.push_back(timeline::showStart + share * (timeline::showEnd - timeline::showStart) + 2.9);
    }
    std::vector<double> times;
    for (double target : targets) {
        start = Clock::now();
        editor.seek(std::min(target, timeline::showEnd));
        editor.finishSeek();
        glFinish();
        times.push_back(secondsSince(start));
    }
    const benchstats::Spread seekSpread = benchstats::spreadOf(times);
    const double p95 = benchstats::percentile(times, 0.95);
    std::printf(
        "seek to a time already reached (%zu seeks, each under a beat's worth of steps): mean %.0f ms, p95 %.0f ms, "
        "worst %.0f ms (goal: under 1000 ms)\n",
        times.size(), 1000.0 * benchstats::mean(times), 1000.0 * p95, 1000.0 * seekSpread.high);
    bool allMet = seekSpread.high < 1.0;

    std::printf("seek to a time already reached: median %.0f ms, min %.0f ms, max %.0f ms (the reference below)\n",
                1000.0 * seekSpread.median, 1000.0 * seekSpread.low, 1000.0 * seekSpread.high);

    // The edits: paused at the playhead, without the time display (its frame time would
    // make every picture differ).
    editor.onKey(GLFW_KEY_H, 0, GLFW_PRESS, 0);
    editor.seek(playhead);
    editor.finishSeek();
    editor.present(playhead);
    glFinish();
    const std::vector<unsigned char> original = picture(width, height);

    // `ratioGoal`: the most its median may be, in median seeks (0: no such goal).
    const auto report = [&](const char* what, const std::vector<double>& rounds, int64_t restepped, bool pictureRight,
                            const char* pictureWhat, double ratioGoal) {
        const benchstats::Spread s = benchstats::spreadOf(rounds);
        const double ratio = s.median / seekSpread.median;
        const bool met = s.high < 1.0 && (ratioGoal == 0.0 || ratio <= ratioGoal);
        allMet = allMet && met && pictureRight;
        std::printf(
            "%s (%zu rounds, %lld steps taken again): median %.0f ms, min %.0f ms, max %.0f ms; median %.2fx and max "
            "%.2fx the median seek",
            what, rounds.size(), static_cast<long long>(restepped), 1000.0 * s.median, 1000.0 * s.low,
            1000.0 * s.high, ratio, s.high / seekSpread.median);
        if (ratioGoal > 0.0) std::printf(" (goal: median at most %.2fx)", ratioGoal);
        std::printf("; goals met: %s; picture %s: %s\n", met ? "yes" : "no", pictureWhat, pictureRight ? "yes" : "no");
    };

    std::vector<double> edits;
    std::vector<double> undos;
    std::vector<double> redos;
    int64_t editSteps = 0;
    int64_t undoSteps = 0;
    int64_t redoSteps = 0;
    bool editRight = false;
    bool undoRight = false;
    bool redoRight = false;
    for (int r = 0; r < rounds; ++r) {
        // A value the key has not had in this run: every round is a real change.
        const float value = 0.8f - 0.01f * static_cast<float>(r);
        const Score edited = setKey(editor.document().score(), particleKey, particleKeyTime, value).score;
        edits.push_back(timedChange(editor, [&] { editor.applyScore(edited); }, editSteps));
        const std::vector<unsigned char> editPicture = r == 0 ? picture(width, height) : std::vector<unsigned char>{};
        undos.push_back(timedChange(editor, [&] { editor.undo(); }, undoSteps));
        if (r == 0) undoRight = picture(width, height) == original;
        redos.push_back(timedChange(editor, [&] { editor.redo(); }, redoSteps));
        if (r == 0) {
            redoRight = picture(width, height) == editPicture;
            // The edit's picture against a seek's with the edited score (the redo's too).
            const std::vector<unsigned char> seekPicture = pictureAfterSeek(editor, width, height);
            editRight = editPicture == seekPicture && editPicture != original;
            redoRight = redoRight && editRight;
        }
    }
    report("edit on a particle channel (B3's key at 31, playhead at 33.27)", edits, editSteps, editRight,
           "as a seek there gives, and changed", particleEditGoal);
    report("undo of it", undos, undoSteps, undoRight, "as before the edit", particleEditGoal);
    report("redo of it", redos, redoSteps, redoRight, "as the edit's", particleEditGoal);

    // Back to the committed score, then a key on A1 at the playhead in each round, undone
    // between rounds.
    while (editor.document().canUndo()) editor.undo();
    editor.finishSeek();
    editor.present(playhead);
    glFinish();
    const Score committed = editor.document().score();
    std::vector<double> laters;
    int64_t laterSteps = 0;
    bool laterRight = false;
    for (int r = 0; r < rounds; ++r) {
        const float value = 1.0f + 0.01f * static_cast<float>(r);
        const Score edited =
            insertKey(committed, laterLane, Keyframe{static_cast<float>(playhead), value, Step}).score;
        laters.push_back(timedChange(editor, [&] { editor.applyScore(edited); }, laterSteps));
        if (r == 0) {
            const std::vector<unsigned char> editPicture = picture(width, height);
            laterRight = editPicture != original && editPicture == pictureAfterSeek(editor, width, height);
        }
        editor.undo();
        nextFrame(editor);
        glFinish();
    }
    report("edit after the kept step (a key on A1 at the playhead)", laters, laterSteps, laterRight,
           "as a seek there gives, and changed", 0.0);
    std::printf("load average (1 min): %s at the start, %s at the end\n", loadAtStart.c_str(),
                benchstats::loadAverage().c_str());
    return allMet ? 0 : 1;
}
