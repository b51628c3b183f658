// musicanalysis_bench: makes a long stereo track (a four-on-the-floor kick, off-beat
// hi-hats and a bass line at 124 BPM over quiet noise) and analyses it on the worker as the
// editor does, polling the result meanwhile. Prints, per run, when each part of the result
// came in, the whole analysis time and the CPU time it took (the process's, which is the
// worker's but for the polls); then how long the calling thread was held up: by
// `start` (with the worker idle, and with it busy on the track before), by each poll
// (`result` and `progress`), and by destroying the analysis while it works.
//   musicanalysis_bench [--minutes M] [--runs N] [--poll-ms P]

#include <chrono>
#include <cmath>
#include <iomanip>
#include <iostream>
#include <memory>
#include <numbers>
#include <random>
#include <thread>
#include <vector>

#include "common/stats.h"
#include "musicanalysis/benchcommandline.h"
#include "musicanalysis/musicanalysis.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int rate = 44100;
constexpr double bpm = 124.0;

double since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

std::shared_ptr<const DecodedSound> makeTrack(double minutes, unsigned seed) {
    DecodedSound sound;
    sound.rate = rate;
    sound.channels = 2;
    const int64_t frames = static_cast<int64_t>(minutes * 60.0 * rate);
    sound.samples.assign(static_cast<size_t>(frames) * 2, 0.0f);
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    const double beat = 60.0 / bpm;
    for (int64_t f = 0; f < frames; ++f) {
        const double t = static_cast<double>(f) / rate;
        const double inBeat = std::fmod(t, beat);
        const double offBeat = std::fmod(t + 0.5 * beat, beat);
        // A kick falling from 120 to 50 Hz, a hat of noise, a bass note on the off-beat.
        const double kick =
            0.8 * std::exp(-inBeat / 0.08) *
            std::sin(2.0 * std::numbers::pi * (50.0 * inBeat + 70.0 * 0.03 * (1.0 - std::exp(-inBeat / 0.03))));
        const double hat = 0.2 * std::exp(-offBeat / 0.01) * noise(random);
        const double bass = 0.3 * std::exp(-offBeat / 0.15) * std::sin(2.0 * std::numbers::pi * 55.0 * offBeat);
        const double floor = 0.003 * noise(random);
        const float left = static_cast<float>(kick + hat + bass + floor);
        sound.samples[static_cast<size_t>(2 * f)] = left;
        sound.samples[static_cast<size_t>(2 * f + 1)] = left * 0.9f;
    }
    return std::make_shared<const DecodedSound>(std::move(sound));
}

void printSpread(const char* what, const std::vector<double>& seconds) {
    const benchstats::Spread spread = benchstats::spreadOf(seconds);
    std::cout << what << ": median " << spread.median * 1e6 << " us, worst " << spread.high * 1e6 << " us ("
              << seconds.size() << " calls)\n";
}

}  // namespace

int main(int argc, char** argv) {
    musicanalysisbench::Options options;
    const commandline::Outcome line = musicanalysisbench::parseCommandLine(argc, argv, options);
    if (line.action != commandline::Outcome::Action::Run) return commandline::report(line, std::cout, std::cerr);
    std::cout << std::fixed << std::setprecision(3);
    std::cout << "analysing " << options.minutes << " minutes of stereo at " << rate << " Hz, " << options.runs
              << " runs, polling every " << options.pollMilliseconds << " ms; load average "
              << benchstats::loadAverage() << "\n";

    std::vector<double> idleStarts;
    std::vector<double> busyStarts;
    std::vector<double> polls;
    std::vector<double> totals;
    std::vector<double> destructions;
    musicanalysis::MusicAnalysis analysis;
    for (int run = 0; run < options.runs; ++run) {
        std::shared_ptr<const DecodedSound> track = makeTrack(options.minutes, static_cast<unsigned>(run + 1));
        // A frame's wait, as between the frames of the loop that starts the analysis: the
        // seconds of making the track would otherwise leave this thread behind the woken
        // worker in the scheduler's queue, which is no wait of the analysis.
        std::this_thread::sleep_for(std::chrono::milliseconds(options.pollMilliseconds));
        const double cpuStart = benchstats::processCpuSeconds();
        const Clock::time_point begin = Clock::now();
        analysis.start(track);
        idleStarts.push_back(since(begin));
        track.reset();
        double waveform = 0.0, spectrum = 0.0, onsets = 0.0;
        std::shared_ptr<const musicanalysis::AnalysisResult> result;
        for (;;) {
            const Clock::time_point poll = Clock::now();
            result = analysis.result();
            const double progress = analysis.progress();
            polls.push_back(since(poll));
            (void)progress;
            const double now = since(begin);
            if (result->waveform && waveform == 0.0) waveform = now;
            if (result->spectrum && spectrum == 0.0) spectrum = now;
            if (result->onsets && onsets == 0.0) onsets = now;
            if (result->complete) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(options.pollMilliseconds));
        }
        const double total = since(begin);
        const double cpu = benchstats::processCpuSeconds() - cpuStart;
        totals.push_back(total);
        std::cout << "run " << run + 1 << ": waveform " << waveform << " s, spectrum " << spectrum << " s, onsets "
                  << onsets << " s, tempo (all) " << total << " s, cpu " << cpu << " s";
        if (result->tempo)
            std::cout << ": " << result->tempo->beatsPerMinute() << " BPM (made at " << bpm << "), first beat at "
                      << result->tempo->firstBeat << " s (the kicks from 0), " << result->onsets->size() << " onsets";
        for (const std::string& failure : result->failures) std::cout << "; " << failure;
        std::cout << "\n";
    }
    // New music while the worker is busy with the last: the start drops the result (the
    // worker frees it) and the worker abandons its work.
    for (int run = 0; run < options.runs; ++run) {
        const auto first = makeTrack(options.minutes, 100u + static_cast<unsigned>(run));
        const auto second = makeTrack(options.minutes, 200u + static_cast<unsigned>(run));
        analysis.start(first);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const Clock::time_point begin = Clock::now();
        analysis.start(second);
        busyStarts.push_back(since(begin));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // Destroyed while busy: the worker stops where it is and is joined.
        auto doomed = std::make_unique<musicanalysis::MusicAnalysis>();
        doomed->start(first);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const Clock::time_point end = Clock::now();
        doomed.reset();
        destructions.push_back(since(end));
    }
    analysis.start(nullptr);

    const benchstats::Spread total = benchstats::spreadOf(totals);
    std::cout << "analysis of " << options.minutes << " minutes: median " << total.median << " s, best " << total.low
              << " s, worst " << total.high << " s\n";
    printSpread("start, worker idle", idleStarts);
    printSpread("start, worker busy", busyStarts);
    printSpread("poll (result and progress)", polls);
    printSpread("destruction, worker busy", destructions);
    std::vector<double> all = idleStarts;
    all.insert(all.end(), busyStarts.begin(), busyStarts.end());
    all.insert(all.end(), polls.begin(), polls.end());
    std::cout << "longest the caller was held up by start or a poll: " << benchstats::spreadOf(all).high * 1e3
              << " ms\n";
    return 0;
}
