#pragma once
// Reading the music off the frame loop: a worker thread computes the waveform summary, the
// spectrum, the onsets and the suggested tempo of a piece of music, and publishes what it
// has as it goes, so that the frame loop draws the waveform long before the tempo is in,
// and never waits for any of it. GL-free.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "audio/decodedsound.h"
#include "musicanalysis/onsets.h"
#include "musicanalysis/spectrogram.h"
#include "musicanalysis/tempoestimate.h"
#include "musicanalysis/waveformsummary.h"

namespace musicanalysis {

// What is known of one piece of music so far. Immutable once published: each step of the
// work publishes a new one that shares the finished parts with the one before. Every time
// in it is a WAV time (seconds from the music's first sample).
struct AnalysisResult {
    std::shared_ptr<const DecodedSound> sound;
    // Each part is null until it is done (or when it failed); they come in this order.
    std::shared_ptr<const WaveformSummary> waveform;
    std::shared_ptr<const Spectrogram> spectrum;
    // Ascending.
    std::shared_ptr<const std::vector<double>> onsets;
    std::shared_ptr<const TempoEstimate> tempo;
    // Why a part failed, one line each ("tempo: no steady beat: ...").
    std::vector<std::string> failures;
    // True once every part is done or has failed.
    bool complete = false;
};

// Owns its worker thread and the results. One piece of music at a time: starting another
// abandons the work on the one before. Every member is called from one thread (the frame
// loop's); none of them waits for the work.
class MusicAnalysis {
public:
    // The share of the work each part takes, in order, as musicanalysis_bench measures
    // them; they add up to 1.
    static constexpr double waveformShare = 0.02;
    static constexpr double spectrumShare = 0.13;
    static constexpr double onsetsShare = 0.37;
    static constexpr double tempoShare = 0.48;

    // `onWorker` runs first on the worker thread, before any music is read (the editor
    // lowers the worker's priority there: the reading is seconds of work on every core it
    // can get, and it is not waited for).
    explicit MusicAnalysis(const std::function<void()>& onWorker = {});
    // Stops the work where it is (it looks for that every 0.7 s of music) and joins
    // the worker.
    ~MusicAnalysis();
    MusicAnalysis(const MusicAnalysis&) = delete;
    MusicAnalysis& operator=(const MusicAnalysis&) = delete;

    // Starts reading `sound` and drops what was known of the music before, at once: the
    // result is then a result of `sound` with no parts yet (nothing for a null sound, which
    // only stops the work). The sound is shared, never copied.
    void start(std::shared_ptr<const DecodedSound> sound);

    // The latest result of the music last started; null before any. Never waits: when the
    // worker is publishing at that moment, the result as of the call before.
    std::shared_ptr<const AnalysisResult> result() const;
    // How far the work on the music last started has come, 0 to 1 (1 when complete).
    double progress() const { return done.load(); }

private:
    void work();
    // Reads `sound`, publishing as it goes, until done or no longer wanted.
    void analyse(const std::shared_ptr<const DecodedSound>& sound, uint64_t generation);
    // Publishes `result` when `generation` is still the one wanted; false when not.
    bool publish(const AnalysisResult& result, uint64_t generation);
    // Sets the progress when `generation` is still the one wanted.
    void tell(double progress, uint64_t generation);
    bool wanted(uint64_t generation) const { return !stopping.load() && current.load() == generation; }

    // Puts `result` in `published` and gives back the one it replaces, for the caller to let
    // go of outside the lock.
    std::shared_ptr<const AnalysisResult> exchangePublished(std::shared_ptr<const AnalysisResult> result);

    // The latest result, behind a lock of its own that is held only to copy or swap the
    // pointer; `result` only tries it, so that a worker the system suspends while it holds
    // the lock never holds up the frame loop.
    mutable std::mutex publishedLock;
    std::shared_ptr<const AnalysisResult> published;
    // The result as `result` last saw it; only the calling thread touches it.
    mutable std::shared_ptr<const AnalysisResult> seen;
    std::atomic<double> done{0.0};
    // The generation of the music last started; the worker's work on any other is abandoned.
    std::atomic<uint64_t> current{0};
    std::atomic<bool> stopping{false};

    // Guards the job handed to the worker, the results it replaces and the publishing, so
    // that a result of music no longer wanted is never published after `start`.
    std::mutex lock;
    std::condition_variable wake;
    std::shared_ptr<const DecodedSound> job;
    bool jobWaiting = false;
    // Results `start` replaced, let go of by the worker: the last reference to a long
    // piece of music frees hundreds of megabytes, which the frame loop should not wait for.
    std::vector<std::shared_ptr<const AnalysisResult>> retired;

    // Last, so that it starts after everything it uses is made.
    std::thread worker;
};

}  // namespace musicanalysis
