// editor_bench: what the editor's own drawing costs the frame, at 1280x720.
//
//   editor_bench [--size WxH] [--frames N] [--at SECONDS]
//
// Opens the editor on the soundtrack (played on SDL's disk driver into /dev/null unless
// SDL_AUDIODRIVER names another driver, so that no sound card is needed) and waits until the
// music's reading is complete, so that the sound lane draws its waveform and no analysis
// runs beside the frames. Without the soundtrack it goes on without music and says so.
//
// Every row is a ratio measured in the same run, one value per measured frame, printed as
// its median and its worst case against the row's goal (the median must meet it):
//   - the frame with the track view shown against it hidden, paused at --at and playing
//     from there: the two states take turns frame by frame, and each frame with the view
//     is divided by the mean of the frames without it on either side, so that a change of
//     the machine's load or of the picture over the run touches both alike; the goal is
//     1.1 at most;
//   - the editor's own drawing (P's "editor" row: the track view, the readout, the strip,
//     the pass table, the error box and the help) as a share of the frame, with every lane
//     of the track view shown, paused and playing, and paused with the help open; the goal
//     is 10 % at most. P measures each pass between two glFinish calls, so these frames are
//     the editor's frames with P on;
//   - with the track view shown, the frame at a preview scale of 1/2 and of 1/4 against the
//     frame at full size, taking turns as above, paused and playing (the goal: below 1), and
//     the frame at 1/2 in milliseconds, whose mean (not median) is to be at most 16.7 ms,
//     60 frames a second.
// The particle edit against the seek is seek_bench's.
// A row is a Row: a name, its values and its goal; more rows (other configurations) are
// made the same way and added to the table.
//
// Every frame is the editor's present() at a show time the benchmark gives (30 a second
// while playing), finished (glFinish) before it is timed. The exit status is 0 when every
// row meets its goal, 1 otherwise (or when the data or a display is missing), 2 for a bad
// command line. Finds data/ as the executables do (main/offlineshow.h); needs a display.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "common/stats.h"
#include "editor/benchcommandline.h"
#include "editor/editor.h"
#include "main/offlineshow.h"

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Frames a second while playing: about what the editor draws on this machine.
constexpr double playingRate = 30.0;
// Frames drawn in a state before it is measured: caches filled, the driver's programs built.
constexpr int warmUpFrames = 5;
// How long the music's reading may take before the benchmark goes on without it.
constexpr double analysisWaitSeconds = 120.0;

// One line of the table: one value per measured frame, the median of which must be at most
// `goal`; `scale` and `unit` print them ("x" ratios as they are, "%" shares times 100).
struct Row {
    std::string name;
    std::vector<double> values;
    double goal = 0.0;
    double scale = 1.0;
    const char* unit = "x";
    // What the row's frames took, for the reader: "shown 27.1 ms, hidden 25.8 ms".
    std::string note;
    // False when a frame gave no value (P had no figures for it): the row fails.
    bool complete = true;
    // The goal is on the mean instead of the median (a frame rate is a mean).
    bool onMean = false;

    double measure() const { return onMean ? benchstats::mean(values) : benchstats::median(values); }
    bool met() const { return complete && !values.empty() && measure() <= goal; }
};

// The editor driven at show times of the benchmark's choosing.
class Driver {
public:
    Driver(Editor& editor, double at) : editor(editor), at(at) {}

    // Paused at `at`, or playing on from it at playingRate frames a second.
    void setPlaying(bool on) {
        editor.play(on);
        time = at;
    }
    // One frame, finished: its wall time in milliseconds.
    double frame() {
        if (editor.playing()) time += 1.0 / playingRate;
        const Clock::time_point start = Clock::now();
        editor.present(time);
        glFinish();
        glfwPollEvents();
        return millisecondsSince(start);
    }
    void warmUp() {
        for (int i = 0; i < warmUpFrames; ++i) frame();
    }
    void showTrackView(bool on) {
        if (editor.trackViewVisible() != on) press(GLFW_KEY_T);
    }
    void press(int key) { editor.onKey(key, 0, GLFW_PRESS, 0); }

    Editor& editor;

private:
    double at;
    double time = 0.0;
};

// `frames` frames in one state, each between two in another, as ratios to the mean of those
// two, so that a change of the machine's load or of the picture over the run touches both
// alike; `enter(true)` puts the editor in the state measured, `enter(false)` in the other.
// `measured` and `other` name them in the note.
Row alternatingRow(Driver& driver, const std::string& name, int frames, double goal,
                   const std::function<void(bool)>& enter, const char* measured, const char* other) {
    enter(true);
    driver.warmUp();
    enter(false);
    driver.warmUp();
    std::vector<double> others{driver.frame()};
    std::vector<double> measures;
    Row row;
    row.name = name;
    row.goal = goal;
    for (int i = 0; i < frames; ++i) {
        enter(true);
        measures.push_back(driver.frame());
        enter(false);
        others.push_back(driver.frame());
        row.values.push_back(measures.back() / (0.5 * (others[others.size() - 2] + others.back())));
    }
    char note[128];
    std::snprintf(note, sizeof note, "frame %s %.1f ms, %s %.1f ms (medians)", measured, benchstats::median(measures),
                  other, benchstats::median(others));
    row.note = note;
    return row;
}

// The track view shown against hidden; the goal is 1.1 at most.
Row trackViewRow(Driver& driver, const std::string& name, int frames) {
    return alternatingRow(
        driver, name, frames, 1.1, [&](bool on) { driver.showTrackView(on); }, "with it", "without");
}

// `frames` frames with P on, each the editor pass's share of the frame's wall time.
Row editorShareRow(Driver& driver, const std::string& name, int frames) {
    driver.editor.showPassTimes(true);
    driver.warmUp();
    Row row;
    row.name = name;
    row.goal = 0.10;
    row.scale = 100.0;
    row.unit = "%";
    std::vector<double> editorMs;
    std::vector<double> frameMs;
    for (int i = 0; i < frames; ++i) {
        const double wall = driver.frame();
        const std::optional<PassTimes>& times = driver.editor.passTimer()->latest();
        if (!times || !times->ran[static_cast<size_t>(Pass::Editor)]) {
            row.complete = false;
            continue;
        }
        editorMs.push_back(times->ms[static_cast<size_t>(Pass::Editor)]);
        frameMs.push_back(wall);
        row.values.push_back(editorMs.back() / wall);
    }
    driver.editor.showPassTimes(false);
    char note[96];
    std::snprintf(note, sizeof note, "editor %.2f ms of %.1f ms (medians)", benchstats::median(editorMs),
                  benchstats::median(frameMs));
    row.note = note;
    if (!row.complete) row.note += "; some frames had no figures";
    return row;
}

// The preview at `scale` against full size; the goal is that it costs less.
Row previewRatioRow(Driver& driver, const std::string& name, float scale, int frames) {
    return alternatingRow(
        driver, name, frames, 1.0, [&](bool on) { driver.editor.setPreviewScale(on ? scale : 1.0f); }, "at it",
        "at full size");
}

// `frames` frames at preview `scale`, in milliseconds; their mean is to be at most a
// sixtieth of a second.
Row previewFrameRow(Driver& driver, const std::string& name, float scale, int frames) {
    driver.editor.setPreviewScale(scale);
    driver.warmUp();
    Row row;
    row.name = name;
    row.goal = 1000.0 / 60.0;
    row.unit = "ms";
    row.onMean = true;
    for (int i = 0; i < frames; ++i) row.values.push_back(driver.frame());
    driver.editor.setPreviewScale(1.0f);
    char note[64];
    std::snprintf(note, sizeof note, "mean %.1f ms", benchstats::mean(row.values));
    row.note = note;
    return row;
}

void printRow(const Row& row) {
    const benchstats::Spread spread = benchstats::spreadOf(row.values);
    std::printf("%-64s %7.2f%-2s %7.2f%-2s %7.2f%-2s  %-3s  %s\n", row.name.c_str(), spread.median * row.scale,
                row.unit, spread.high * row.scale, row.unit, row.goal * row.scale, row.unit, row.met() ? "yes" : "NO",
                row.note.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    editorbench::Options asked;
    const commandline::Outcome line = editorbench::parseCommandLine(argc, argv, asked);
    if (line.action != commandline::Outcome::Action::Run) return commandline::report(line, std::cout, std::cerr);
    if (!enterShowData()) return 1;
    if (!std::getenv("SDL_AUDIODRIVER")) {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    }
    const std::string loadAtStart = benchstats::loadAverage();

    EditorOptions options;
    options.width = asked.width;
    options.height = asked.height;
    options.at = asked.at;
    // The soundtrack the score names: the sound lane draws its waveform and onsets.
    Editor editor(options, shaderFolder, "");
    if (!showWindowOpened(editor.production(), "editor_bench")) return 1;
    editor.finishSeek();
    Driver driver(editor, asked.at);
    driver.setPlaying(false);
    const Clock::time_point waitStart = Clock::now();
    // The music is decoded beside the frames, then read: both take their time, and the
    // editor's own frame loop (frame(), not present()) takes the decoding when it is done.
    while ((!editor.musicAnalysis() || !editor.musicAnalysis()->complete) && editor.soundtrackProblem().empty() &&
           millisecondsSince(waitStart) < 1000.0 * analysisWaitSeconds) {
        editor.frame();
        glFinish();
        glfwPollEvents();
    }
    const bool music = editor.musicAnalysis() && editor.musicAnalysis()->complete;
    std::printf("editor at %dx%d, %s; load average %s at the start\n", asked.width, asked.height,
                music ? "the music read (the sound lane shows its waveform)"
                      : ("no music: " + editor.soundtrackProblem()).c_str(),
                loadAtStart.c_str());

    std::vector<Row> rows;
    const int frames = asked.frames;
    char at[32];
    std::snprintf(at, sizeof at, "%g s", asked.at);

    driver.setPlaying(false);
    rows.push_back(trackViewRow(driver, std::string("track view shown / hidden, paused at ") + at, frames));
    driver.setPlaying(true);
    rows.push_back(trackViewRow(driver, std::string("track view shown / hidden, playing from ") + at, frames));

    driver.setPlaying(false);
    driver.showTrackView(true);
    rows.push_back(editorShareRow(driver, "editor's drawing / frame, paused, track view shown", frames));
    driver.setPlaying(true);
    rows.push_back(editorShareRow(driver, "editor's drawing / frame, playing, track view shown", frames));
    driver.setPlaying(false);
    driver.press(GLFW_KEY_F1);
    rows.push_back(editorShareRow(driver, "editor's drawing / frame, paused, help open", frames));
    driver.press(GLFW_KEY_F1);

    driver.showTrackView(true);
    for (const bool playing : {false, true}) {
        driver.setPlaying(playing);
        const std::string when = playing ? std::string(", playing from ") + at : std::string(", paused at ") + at;
        rows.push_back(previewRatioRow(driver, "preview 1/2 / full size, track view shown" + when, 0.5f, frames));
        rows.push_back(previewRatioRow(driver, "preview 1/4 / full size, track view shown" + when, 0.25f, frames));
        rows.push_back(previewFrameRow(driver, "frame at preview 1/2, track view shown" + when, 0.5f, frames));
    }
    driver.setPlaying(false);

    std::printf("\n%-64s %9s %9s %9s  %-3s\n", "row", "median", "worst", "goal", "met");
    bool allMet = true;
    for (const Row& row : rows) {
        printRow(row);
        allMet = allMet && row.met();
    }
    std::printf("\n%d frames a row; load average %s at the start, %s at the end\n", frames, loadAtStart.c_str(),
                benchstats::loadAverage().c_str());
    return allMet ? 0 : 1;
}
