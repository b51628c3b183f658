// song_bench: how long the editor takes from a save of the song file with one note changed
// at show time 40 s to playing the new render of the song there, and what the render beside
// the frames costs them.
//
//   song_bench [--size WxH] [--rounds N]
//
// Finds data/shaders, the score, the song file and the rendered soundtrack
// (data/sound/track.wav) as the executables do (main/offlineshow.h). The song is copied into a
// temporary folder with one bell note added at 40 s (bar 14, beat 3, a second long, where
// nothing else plays the bell), and the editor opens at 1280x720 (--size) at 40 s on the
// soundtrack, watching that copy. Once its render of the song at start-up has been taken,
// it loops the bar holding 40 s and plays; after 3 s of playing, each of --rounds rounds
// (default 5) saves the song with that note at another pitch, the way an editor saves (a
// file written beside it, renamed over it), and runs the frame loop until the editor has
// taken the new render, then 1 s more. The music plays on SDL's disk driver into /dev/null
// unless SDL_AUDIODRIVER names another, so the device takes samples at real-time pace.
//
// For each round it prints the time from the save to the end of the frame that took the new
// render, and to the new note heard at the playhead: one device buffer later, which the
// device plays before the new music (the goal: at most 1.5 s); and the frames from the one
// before the save to five after the take, each as a ratio to the frame before it: the median
// and the worst (the goal: no frame over twice the one before). Then the same over all
// rounds, and, to compare, the ratios of 3 s of frames before the first save. Every frame is
// finished (glFinish) before it is timed. Exit status: 0 when every goal is met, 1 otherwise
// (or when the data or a display is missing), 2 for a bad command line.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "common/stats.h"
#include "editor/editor.h"
#include "main/offlineshow.h"
#include "platform/datafolder.h"
#include "platform/paths.h"
#include "song/benchcommandline.h"
#include "synth/songfile.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Each frame's duration as a ratio to the one before it.
std::vector<double> ratios(const std::vector<double>& frames) {
    std::vector<double> out;
    for (size_t k = 1; k < frames.size(); ++k) out.push_back(frames[k] / frames[k - 1]);
    return out;
}

// The song text `song` with a bell phrase of one note, `note`, at 40 s (bar 14 beat 3 of the
// show's tempo map) for two beats, after its last phrase line. Empty when it has no phrase.
std::string withBellNote(const std::string& song, const std::string& note) {
    const size_t last = song.rfind("\nphrase ");
    if (last == std::string::npos) return "";
    const size_t end = song.find('\n', last + 1);
    std::string text = song;
    text.insert(end == std::string::npos ? text.size() : end, "\nphrase bell 14:3 14:5 1/2 " + note + " . . .");
    return text;
}

bool write(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

// How long a round waits for the editor to take a render before it gives up.
constexpr double giveUpSeconds = 120.0;
// The goals.
constexpr double heardGoalSeconds = 1.5;
constexpr double frameRatioGoal = 2.0;

struct Round {
    double saveToTaken = 0.0;
    std::vector<double> ratios;
    double frameBefore = 0.0;
    double worstFrame = 0.0;
};

}  // namespace

int main(int argc, char** argv) {
    songbench::Options asked;
    const commandline::Outcome line = songbench::parseCommandLine(argc, argv, asked);
    if (line.action != commandline::Outcome::Action::Run) return commandline::report(line, std::cout, std::cerr);
    if (!enterShowData()) return 1;
    for (const char* needed : {soundtrackFile, synth::songFile}) {
        if (!fs::exists(nativePath(needed))) {
            std::cerr << "song_bench: no " << nativePath(needed) << " (build the target soundtrack first)\n";
            return 1;
        }
    }
    if (!std::getenv("SDL_AUDIODRIVER")) {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    }
    std::ostringstream committed;
    committed << std::ifstream(nativePath(synth::songFile), std::ios::binary).rdbuf();
    const std::string notes[] = {"b5", "c6", "d6"};
    if (withBellNote(committed.str(), notes[0]).empty()) {
        std::cerr << "song_bench: the song has no phrase to put a note after\n";
        return 1;
    }

    std::error_code ignored;
    const fs::path work =
        fs::temp_directory_path() / ("song_bench." + std::to_string(Clock::now().time_since_epoch().count()));
    fs::create_directories(work);
    const fs::path song = work / "song.txt";
    if (!write(song, withBellNote(committed.str(), notes[0]))) {
        std::cerr << "song_bench: cannot write " << song.string() << "\n";
        fs::remove_all(work, ignored);
        return 1;
    }

    int status = 1;
    {
        EditorOptions options;
        options.width = asked.width;
        options.height = asked.height;
        options.at = 40.0;
        Editor editor(options, shaderFolder, "", timegrid::StepGrid::defaultStepsPerSecond, scoreFile, song.string());
        if (!showWindowOpened(editor.production(), "song_bench")) {
            fs::remove_all(work, ignored);
            return 1;
        }
        editor.finishSeek();
        // One frame of the loop, finished and timed.
        const auto frame = [&] {
            const auto start = Clock::now();
            editor.frame();
            glFinish();
            glfwPollEvents();
            return secondsSince(start);
        };
        const auto framesFor = [&](double seconds, std::vector<double>& into) {
            const auto start = Clock::now();
            while (secondsSince(start) < seconds) into.push_back(frame());
        };
        // The render at start-up, a whole one, is what later saves are rendered against.
        const auto opened = Clock::now();
        while (editor.songTakes() < 1 && secondsSince(opened) < giveUpSeconds) frame();
        if (!editor.musicPlays() || editor.songTakes() < 1) {
            std::cerr << "song_bench: the editor plays no render of the song (" << editor.soundtrackProblem()
                      << (editor.songErrors().empty() ? "" : editor.songErrors().front())
                      << "; is there an audio device?)\n";
            fs::remove_all(work, ignored);
            return 1;
        }
        std::printf("the song's first render (whole) taken %.1f s after the editor opened; device buffer %.0f ms at "
                    "%d Hz; %dx%d\n",
                    secondsSince(opened), 1000.0 * editor.musicStream().bufferSeconds(), editor.musicStream().rate(),
                    asked.width, asked.height);

        editor.toggleLoop();
        editor.play(true);
        std::vector<double> calm;
        framesFor(3.0, calm);
        std::vector<Round> rounds;
        bool allTaken = true;
        const double buffer = editor.musicStream().bufferSeconds();
        for (int r = 0; r < asked.rounds; ++r) {
            const fs::path written = work / "saving.txt";
            if (!write(written, withBellNote(committed.str(), notes[1 + r % 2]))) {
                std::cerr << "song_bench: cannot write " << written.string() << "\n";
                allTaken = false;
                break;
            }
            std::vector<double> frames;
            framesFor(0.3, frames);
            const size_t beforeSave = frames.size();
            const auto save = Clock::now();
            fs::rename(written, song);
            Round round;
            bool taken = false;
            while (!taken && secondsSince(save) < giveUpSeconds) {
                frames.push_back(frame());
                taken = editor.songTakes() == r + 2;
            }
            round.saveToTaken = secondsSince(save);
            if (!taken) {
                allTaken = false;
                std::printf("round %d: the new render was not taken within %.0f s%s%s\n", r + 1, giveUpSeconds,
                            editor.songErrors().empty() ? "" : ": ",
                            editor.songErrors().empty() ? "" : editor.songErrors().front().c_str());
                break;
            }
            const size_t takenAt = frames.size();
            framesFor(1.0, frames);
            // From the frame before the save to five frames after the take.
            const size_t from = beforeSave - 1;
            const size_t to = std::min(frames.size(), takenAt + 5);
            round.ratios = ratios(std::vector<double>(frames.begin() + static_cast<std::ptrdiff_t>(from),
                                                      frames.begin() + static_cast<std::ptrdiff_t>(to)));
            round.frameBefore = frames[from];
            round.worstFrame = *std::max_element(frames.begin() + static_cast<std::ptrdiff_t>(beforeSave),
                                                 frames.begin() + static_cast<std::ptrdiff_t>(to));
            const benchstats::Spread spread = benchstats::spreadOf(round.ratios);
            std::printf(
                "round %d: save to taken %.0f ms, to heard %.0f ms; %zu frames from the save to 5 after the take, each "
                "to the one before: median %.2f, worst %.2f (frame before the save %.1f ms, longest after it %.1f "
                "ms)\n",
                r + 1, 1000.0 * round.saveToTaken, 1000.0 * (round.saveToTaken + buffer), round.ratios.size(),
                spread.median, spread.high, 1000.0 * round.frameBefore, 1000.0 * round.worstFrame);
            rounds.push_back(round);
        }
        editor.play(false);

        std::vector<double> heard;
        std::vector<double> all;
        for (const Round& round : rounds) {
            heard.push_back(round.saveToTaken + buffer);
            all.insert(all.end(), round.ratios.begin(), round.ratios.end());
        }
        const benchstats::Spread heardSpread = benchstats::spreadOf(heard);
        const benchstats::Spread ratioSpread = benchstats::spreadOf(all);
        const benchstats::Spread calmSpread = benchstats::spreadOf(ratios(calm));
        const bool inTime = allTaken && heardSpread.high <= heardGoalSeconds;
        const bool smooth = allTaken && ratioSpread.high <= frameRatioGoal;
        std::printf("save to the new note heard at 40 s over %zu rounds: median %.0f ms, worst %.0f ms (goal: at most "
                    "%.0f ms): %s\n",
                    rounds.size(), 1000.0 * heardSpread.median, 1000.0 * heardSpread.high, 1000.0 * heardGoalSeconds,
                    inTime ? "met" : "NOT met");
        std::printf("frames while rendering, each to the one before: median %.2f, worst %.2f (goal: at most %.0f): %s\n",
                    ratioSpread.median, ratioSpread.high, frameRatioGoal, smooth ? "met" : "NOT met");
        std::printf(
            "for comparison, %zu frames of playing before the first save: median %.2f, worst %.2f (median frame %.1f "
            "ms); load average %s\n",
            calm.size(), calmSpread.median, calmSpread.high, 1000.0 * benchstats::median(calm),
            benchstats::loadAverage().c_str());
        status = inTime && smooth ? 0 : 1;
    }
    fs::remove_all(work, ignored);
    return status;
}
