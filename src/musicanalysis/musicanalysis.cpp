/*
 * Reads a piece of music on one worker thread and publishes a fuller result after each part.
 * start() hands over a job and raises the generation in `current`; work() picks it up and
 * analyse() runs waveform, spectrum, onsets and tempo in turn. Progress and results carry their
 * job's generation and are dropped once it is no longer wanted. `lock` guards the job and is taken
 * before `publishedLock`, which guards only the published pointer.
 */
#include "musicanalysis/musicanalysis.h"

#include <new>
#include <utility>

namespace musicanalysis {

// The thread may run before this constructor ends, so members that work() uses must be declared
// ahead of `worker`.
MusicAnalysis::MusicAnalysis(const std::function<void()>& onWorker)
    : worker([this, onWorker] {
          if (onWorker) onWorker();
          work();
      }) {}

MusicAnalysis::~MusicAnalysis() {
    {
        // Setting the flag under the lock keeps the worker from missing it between testing its
        // wait condition and falling asleep.
        std::lock_guard<std::mutex> guard(lock);
        stopping = true;
    }
    wake.notify_one();
    worker.join();
}

// Never waits: when another thread is swapping the pointer, the caller gets the result seen last
// and picks up the new one on a later call. `seen` is shared with start() under no common lock, so
// both belong on the same thread.
std::shared_ptr<const AnalysisResult> MusicAnalysis::result() const {
    std::unique_lock<std::mutex> guard(publishedLock, std::try_to_lock);
    // The result it replaces shares all but its newest part with it: letting go of it here
    // frees next to nothing.
    if (guard.owns_lock()) seen = published;
    return seen;
}

// Hands back the old result so that the caller decides where its last reference goes, outside
// `publishedLock`.
std::shared_ptr<const AnalysisResult> MusicAnalysis::exchangePublished(std::shared_ptr<const AnalysisResult> result) {
    std::lock_guard<std::mutex> guard(publishedLock);
    published.swap(result);
    return result;
}

// A null `sound` clears the published result and outdates the running job. A job still waiting is
// replaced, so only the latest start is read.
void MusicAnalysis::start(std::shared_ptr<const DecodedSound> sound) {
    std::shared_ptr<const AnalysisResult> fresh;
    if (sound) {
        auto empty = std::make_shared<AnalysisResult>();
        empty->sound = sound;
        fresh = std::move(empty);
    }
    {
        std::lock_guard<std::mutex> guard(lock);
        ++current;
        done = 0.0;
        seen = fresh;
        // The old result may hold the last reference to large data; the worker frees it instead of
        // the calling thread.
        retired.push_back(exchangePublished(std::move(fresh)));
        job = std::move(sound);
        jobWaiting = true;
    }
    wake.notify_one();
}

bool MusicAnalysis::publish(const AnalysisResult& result, uint64_t generation) {
    // Copies the pointers to the parts, not their data, so analyse() can go on filling its own
    // result while readers hold this one.
    auto shared = std::make_shared<const AnalysisResult>(result);
    std::shared_ptr<const AnalysisResult> replaced;
    {
        std::lock_guard<std::mutex> guard(lock);
        // Tested under the lock that start() raises `current` under, so an outdated job cannot
        // overwrite the new piece's empty result.
        if (!wanted(generation)) return false;
        replaced = exchangePublished(std::move(shared));
    }
    // `replaced` is let go of here, on the worker, outside the lock.
    return true;
}

void MusicAnalysis::tell(double progress, uint64_t generation) {
    std::lock_guard<std::mutex> guard(lock);
    if (wanted(generation)) done = progress;
}

void MusicAnalysis::work() {
    for (;;) {
        std::shared_ptr<const DecodedSound> sound;
        std::vector<std::shared_ptr<const AnalysisResult>> letGo;
        uint64_t generation = 0;
        {
            std::unique_lock<std::mutex> guard(lock);
            // Retired results alone also wake the worker, so they are freed without waiting for a
            // job.
            wake.wait(guard, [this] { return stopping.load() || jobWaiting || !retired.empty(); });
            if (stopping) return;
            letGo.swap(retired);
            if (jobWaiting) {
                sound = std::move(job);
                jobWaiting = false;
                generation = current.load();
            }
        }
        // Freed after the lock is released, so a large result does not hold up start().
        letGo.clear();
        if (!sound) continue;
        try {
            analyse(sound, generation);
        } catch (const std::bad_alloc&) {
            // A piece too long for the memory left: say so instead of ending the program.
            AnalysisResult failed;
            // Parts already read are not carried over: this result has only the sound and the
            // failure.
            failed.sound = sound;
            failed.failures.push_back("not enough memory to read the music");
            failed.complete = true;
            tell(1.0, generation);
            publish(failed, generation);
        }
    }
}

void MusicAnalysis::analyse(const std::shared_ptr<const DecodedSound>& sound, uint64_t generation) {
    AnalysisResult result;
    result.sound = sound;
    double before = 0.0;
    // The progress report of a part that takes `share` of the work, after `before` of it.
    auto part = [&](double share) {
        // Maps a part's own 0 to 1 onto the whole: with `before` 0.2 and `share` 0.5, a fraction
        // of 0.4 tells 0.4. Returning false asks the part to stop. `before` is held by reference,
        // so the report must not outlive this call.
        return [this, generation, share, &before](double fraction) {
            if (!wanted(generation)) return false;
            tell(before + share * fraction, generation);
            return true;
        };
    };
    auto finish = [&](double share) {
        before += share;
        tell(before, generation);
    };

    std::optional<WaveformSummary> waveform = WaveformSummary::of(*sound, part(waveformShare));
    // Without a waveform the work ends here, with no failure listed and nothing more published.
    if (!waveform) return;
    result.waveform = std::make_shared<const WaveformSummary>(std::move(*waveform));
    finish(waveformShare);
    if (!publish(result, generation)) return;

    std::string failure;
    std::optional<Spectrogram> spectrum = Spectrogram::of(*sound, failure, part(spectrumShare));
    // An empty spectrum can mean stopped or failed; testing this first keeps a stopped job from
    // being listed as a failure. Onsets and tempo do the same.
    if (!wanted(generation)) return;
    if (spectrum) {
        result.spectrum = std::make_shared<const Spectrogram>(std::move(*spectrum));
    } else {
        result.failures.push_back("spectrum: " + failure);
    }
    finish(spectrumShare);
    if (!publish(result, generation)) return;

    failure.clear();
    std::optional<std::vector<double>> onsets = detectOnsets(*sound, failure, part(onsetsShare));
    if (!wanted(generation)) return;
    if (onsets) {
        result.onsets = std::make_shared<const std::vector<double>>(std::move(*onsets));
    } else {
        result.failures.push_back("onsets: " + failure);
    }
    finish(onsetsShare);
    if (!publish(result, generation)) return;

    failure.clear();
    std::optional<TempoEstimate> tempo = estimateTempo(*sound, failure, part(tempoShare));
    if (!wanted(generation)) return;
    if (tempo) {
        result.tempo = std::make_shared<const TempoEstimate>(std::move(*tempo));
    } else {
        result.failures.push_back("tempo: " + failure);
    }
    // Complete means every part was tried; those that failed are missing and named in `failures`.
    result.complete = true;
    // Exactly 1, whatever the shares add up to in floating point.
    tell(1.0, generation);
    publish(result, generation);
}

}  // namespace musicanalysis
