// synth_bench: renders the soundtrack a few times and prints the wall-clock and CPU time of
// each render (instruments, effects and mastering) and of the WAV encoding, with the best
// render against the budget of 2 seconds.
//   synth_bench [runs]      (default 3)

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <iomanip>
#include <iostream>

#include "synth/soundtrack.h"
#include "synth/timing.h"
#include "synth/wav.h"

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    constexpr double budgetSeconds = 2.0;
    const double audioSeconds = static_cast<double>(synth::songFrames) / synth::sampleRate;
    std::cout << std::fixed << std::setprecision(3);
    std::cout << "rendering " << audioSeconds << " s of audio, " << runs << " runs\n";

    double best = 1e9;
    for (int run = 0; run < runs; ++run) {
        const std::clock_t cpuStart = std::clock();
        const auto start = std::chrono::steady_clock::now();
        const synth::Soundtrack track = synth::renderSoundtrack(synth::soundtrack());
        const auto rendered = std::chrono::steady_clock::now();
        const std::size_t bytes = synth::encodeWav(track.audio).size();
        const auto encoded = std::chrono::steady_clock::now();
        const double cpu = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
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
