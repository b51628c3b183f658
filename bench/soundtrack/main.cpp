// soundtrack_bench: how long the editor takes to play a new mix of the soundtrack saved over
// its file while the show plays, and what taking it costs the frames around it.
//
//   soundtrack_bench [--size WxH] [--rounds N] [--format wav|flac|ogg|mp3] [--rate HZ]
//                    [--minutes M]
//
// Finds data/shaders and the rendered soundtrack (data/sound/track.wav) as the executables
// do (main/offlineshow.h). Two mixes are made from the soundtrack with ffmpeg before anything
// is timed, in the format, at the rate (the soundtrack's own by default) and of the length
// (the soundtrack repeated to M minutes; by default the soundtrack as it is) asked for: the
// soundtrack itself and the same at half its level. The editor opens at 1280x720 on the
// soundtrack in that format at its own rate, in a temporary folder (so that mixes at
// another rate are resampled to the device's), and plays from show time 5; once it has
// played for 3 s, each round saves one of the mixes (the half level first, then in turn)
// over the file the way an editor saves (a file written beside it, renamed over it) and
// runs the frame loop until the editor has taken it, resampled it finely if it took a draft,
// and read it (waveform, spectrum, onsets, tempo), then 1.5 s more. The music plays on SDL's
// disk driver into /dev/null unless SDL_AUDIODRIVER names another, so the device takes
// samples at real-time pace with no sound card.
//
// For each round it prints the time from the save to the end of the frame that took the new
// music (the goal: under 1 s), the time until it was read, and the frames from the save to
// five frames after that, each as a ratio to the frame before it: the median and the worst
// (the goal: no frame over twice the one before). Then the same over all rounds, and, to
// compare, the ratios of 3 s of frames before the first save. Every frame is finished
// (glFinish) before it is timed. Exit status: 0 when every goal is met, 1 otherwise (or when
// the data or a display is missing), 2 for a bad command line.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "common/stats.h"
#include "editor/editor.h"
#include "main/offlineshow.h"
#include "platform/datafolder.h"
#include "platform/paths.h"
#include "soundtrack/benchcommandline.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The ffmpeg options that encode each format.
std::string encoding(const std::string& format) {
    if (format == "flac") return "-c:a flac -sample_fmt s16";
    if (format == "ogg") return "-c:a libvorbis -q:a 5";
    if (format == "mp3") return "-c:a libmp3lame -b:a 256k";
    return "-c:a pcm_s16le";
}

// Makes `to` from the soundtrack `from` with ffmpeg, at `gain`, in `format` at `rate` (0: the
// soundtrack's own). False, with ffmpeg's message on standard error, on failure.
bool makeMix(const fs::path& from, const fs::path& to, double gain, const std::string& format, int rate,
             double minutes) {
    std::string command = "ffmpeg -nostdin -y -loglevel error";
    if (minutes > 0.0) command += " -stream_loop -1";
    command += " -i '" + from.string() + "' -af volume=" + std::to_string(gain) + " " + encoding(format);
    if (rate > 0) command += " -ar " + std::to_string(rate);
    if (minutes > 0.0) command += " -t " + std::to_string(60.0 * minutes);
    command += " '" + to.string() + "'";
    return std::system(command.c_str()) == 0;
}

// Each frame's duration as a ratio to the one before it.
std::vector<double> ratios(const std::vector<double>& frames) {
    std::vector<double> out;
    for (size_t k = 1; k < frames.size(); ++k) out.push_back(frames[k] / frames[k - 1]);
    return out;
}

// How long a round waits for the editor to take and read a mix before it gives up.
constexpr double giveUpSeconds = 180.0;

struct Round {
    double saveToTaken = 0.0;
    // From the save until the new music was resampled finely and read.
    double settled = 0.0;
    std::vector<double> ratios;
    double frameBefore = 0.0;
    double worstFrame = 0.0;
};

}  // namespace

int main(int argc, char** argv) {
    soundtrackbench::Options asked;
    const commandline::Outcome line = soundtrackbench::parseCommandLine(argc, argv, asked);
    if (line.action != commandline::Outcome::Action::Run) return commandline::report(line, std::cout, std::cerr);
    if (!enterShowData()) return 1;
    const fs::path rendered = fs::absolute(nativePath(soundtrackFile));
    if (!fs::exists(rendered)) {
        std::cerr << "soundtrack_bench: no " << rendered.string() << " (build the target soundtrack first)\n";
        return 1;
    }
    if (!std::getenv("SDL_AUDIODRIVER")) {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    }

    std::error_code ignored;
    const fs::path work =
        fs::temp_directory_path() / ("soundtrack_bench." + std::to_string(Clock::now().time_since_epoch().count()));
    fs::create_directories(work);
    const std::string extension = "." + asked.format;
    const fs::path mixes[2] = {work / ("mix-a" + extension), work / ("mix-b" + extension)};
    const fs::path track = work / ("track" + extension);
    // The editor starts on the soundtrack at its own rate, so that mixes at another rate are
    // resampled to the device's.
    if (!makeMix(rendered, track, 1.0, asked.format, 0, 0.0) ||
        !makeMix(rendered, mixes[0], 1.0, asked.format, asked.rate, asked.minutes) ||
        !makeMix(rendered, mixes[1], 0.5, asked.format, asked.rate, asked.minutes)) {
        std::cerr << "soundtrack_bench: ffmpeg could not make the mixes\n";
        fs::remove_all(work, ignored);
        return 1;
    }
    char length[32] = "the soundtrack's length";
    if (asked.minutes > 0.0) std::snprintf(length, sizeof length, "%.1f min", asked.minutes);
    std::printf("mixes: %s at %s, %s, %.1f MB each; audio driver %s\n", asked.format.c_str(),
                asked.rate > 0 ? (std::to_string(asked.rate) + " Hz").c_str() : "the soundtrack's rate", length,
                static_cast<double>(fs::file_size(mixes[0])) / 1e6, std::getenv("SDL_AUDIODRIVER"));

    int status = 0;
    {
        EditorOptions options;
        options.width = asked.width;
        options.height = asked.height;
        options.at = 5.0;
        Editor editor(options, shaderFolder, track.string());
        if (!showWindowOpened(editor.production(), "soundtrack_bench")) {
            fs::remove_all(work, ignored);
            return 1;
        }
        editor.finishSeek();
        if (!editor.musicPlays()) {
            std::cerr << "soundtrack_bench: the editor has no music (" << editor.soundtrackProblem()
                      << "; is there an audio device?)\n";
            fs::remove_all(work, ignored);
            return 1;
        }
        std::printf("the editor plays %.1f s of music at %d Hz, at %dx%d\n", editor.musicStream().duration(),
                    editor.musicStream().rate(), asked.width, asked.height);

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

        editor.play(true);
        std::vector<double> calm;
        framesFor(3.0, calm);
        std::vector<Round> rounds;
        bool allTaken = true;
        for (int r = 0; r < asked.rounds; ++r) {
            const fs::path written = work / ("saving" + extension);
            fs::copy_file(mixes[(r + 1) % 2], written, fs::copy_options::overwrite_existing);
            std::vector<double> frames;
            framesFor(0.3, frames);
            const size_t beforeSave = frames.size();
            const auto save = Clock::now();
            fs::rename(written, track);
            Round round;
            bool taken = false;
            while (!taken && secondsSince(save) < giveUpSeconds) {
                frames.push_back(frame());
                taken = editor.soundtrackTakes() == r + 1;
            }
            round.saveToTaken = secondsSince(save);
            if (!taken) {
                allTaken = false;
                std::printf("round %d: the new mix was not taken within %.0f s (%s)\n", r + 1, giveUpSeconds,
                            editor.soundtrackProblem().c_str());
                break;
            }
            // What follows beside the frames counts too: the fine resampling of a mix at
            // another rate than the device's, taken as a draft, and the reading of the new
            // music (its waveform, spectrum, onsets and tempo).
            const auto analysed = [&] {
                const auto result = editor.musicAnalysis();
                return result && result->complete;
            };
            while ((editor.soundtrackPending() || !analysed()) && secondsSince(save) < giveUpSeconds)
                frames.push_back(frame());
            round.settled = secondsSince(save);
            const size_t takenAt = frames.size();
            framesFor(1.5, frames);
            // From the frame before the save to five frames after all of that.
            const size_t from = beforeSave - 1;
            const size_t to = std::min(frames.size(), takenAt + 5);
            round.ratios = ratios(std::vector<double>(frames.begin() + static_cast<std::ptrdiff_t>(from),
                                                      frames.begin() + static_cast<std::ptrdiff_t>(to)));
            round.frameBefore = frames[from];
            round.worstFrame = *std::max_element(frames.begin() + static_cast<std::ptrdiff_t>(beforeSave),
                                                 frames.begin() + static_cast<std::ptrdiff_t>(to));
            const benchstats::Spread spread = benchstats::spreadOf(round.ratios);
            std::printf(
                "round %d: save to taken %.0f ms, to read %.1f s; %zu frames from the save to 5 after that, each to "
                "the one before: median %.2f, worst %.2f (frame before the save %.1f ms, longest after it %.1f ms)\n",
                r + 1, 1000.0 * round.saveToTaken, round.settled, round.ratios.size(), spread.median, spread.high,
                1000.0 * round.frameBefore, 1000.0 * round.worstFrame);
            rounds.push_back(round);
        }
        editor.play(false);

        std::vector<double> takes;
        std::vector<double> all;
        for (const Round& round : rounds) {
            takes.push_back(round.saveToTaken);
            all.insert(all.end(), round.ratios.begin(), round.ratios.end());
        }
        const benchstats::Spread takeSpread = benchstats::spreadOf(takes);
        const benchstats::Spread ratioSpread = benchstats::spreadOf(all);
        const benchstats::Spread calmSpread = benchstats::spreadOf(ratios(calm));
        const bool inTime = allTaken && takeSpread.high < 1.0;
        const bool smooth = allTaken && ratioSpread.high <= 2.0;
        std::printf("save to taken over %zu rounds: median %.0f ms, worst %.0f ms (goal: under 1000 ms): %s\n",
                    rounds.size(), 1000.0 * takeSpread.median, 1000.0 * takeSpread.high, inTime ? "met" : "NOT met");
        std::printf("frames around the takes, each to the one before: median %.2f, worst %.2f (goal: at most 2): %s\n",
                    ratioSpread.median, ratioSpread.high, smooth ? "met" : "NOT met");
        std::printf(
            "for comparison, %zu frames of playing before the first save: median %.2f, worst %.2f "
            "(median frame %.1f ms); load average %s\n",
            calm.size(), calmSpread.median, calmSpread.high, 1000.0 * benchstats::median(calm),
            benchstats::loadAverage().c_str());
        status = inTime && smooth ? 0 : 1;
    }
    fs::remove_all(work, ignored);
    return status;
}
