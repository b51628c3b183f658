// synth_bench: renders the soundtrack (the song file read against data/score.txt, from the
// folder that holds data/) a few times and prints the wall-clock and CPU time of
// each render (instruments, effects and mastering) and of the WAV encoding, with the best
// render against the budget of 2 seconds.
//   synth_bench [RUNS]      (default 3; --help prints the usage)

#include <algorithm>
#include <chrono>
#include <iomanip>
#include <iostream>

#include "common/stats.h"
#include "synth/benchcommandline.h"
#include "synth/songfile.h"
#include "synth/soundtrack.h"
#include "synth/timing.h"
#include "synth/wav.h"

int main(int argc, char** argv) {
    synthbench::Options options;
    const commandline::Outcome line = synthbench::parseCommandLine(argc, argv, options);
    if (line.action != commandline::Outcome::Action::Run) return commandline::report(line, std::cout, std::cerr);
    const int runs = options.runs;
    constexpr double budgetSeconds = 2.0;
    const double audioSeconds = static_cast<double>(synth::songFrames) / synth::sampleRate;
    std::cout << std::fixed << std::setprecision(3);
    std::cout << "rendering " << audioSeconds << " s of audio, " << runs << " runs\n";

    const synth::SongLoad song = synth::loadSong(synth::songFile, "data/score.txt");
    for (const std::string& error : song.errors) std::cerr << error << '\n';
    if (!song.arrangement) return 1;

    double best = 1e9;
    for (int run = 0; run < runs; ++run) {
        const double cpuStart = benchstats::processCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        const synth::Soundtrack track = synth::renderSoundtrack(*song.arrangement);
        const auto rendered = std::chrono::steady_clock::now();
        const std::size_t bytes = synth::encodeWav(track.audio).size();
        const auto encoded = std::chrono::steady_clock::now();
        const double cpu = benchstats::processCpuSeconds() - cpuStart;
        const double render = std::chrono::duration<double>(rendered - start).count();
        const double encode = std::chrono::duration<double>(encoded - rendered).count();
        best = std::min(best, render + encode);
        std::cout << "run " << run + 1 << ": render " << render << " s, encode " << encode << " s (" << bytes
                  << " bytes), cpu " << cpu << " s (all threads)"
                  << (track.problems.empty() ? "" : ", arrangement has problems") << '\n';
    }
    std::cout << "best " << best << " s for " << audioSeconds << " s of audio (" << audioSeconds / best
              << "x real time), budget " << budgetSeconds << " s: " << (best < budgetSeconds ? "within" : "OVER")
              << '\n';
    return 0;
}
