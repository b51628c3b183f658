#pragma once
// The soundtrack file the editor plays: watched, and decoded again beside the frames
// whenever it changes on disk (a new mix saved over it, a git checkout).
//
// A settled change (platform/filewatcher.h: a write-and-rename save counts once) starts a
// decoding on a worker thread, which also fits the music to the format the
// stream's device plays (rate and channels; audio/resampler.h), so that all the frame loop has left to do is swap the
// new music in (AudioStream::replace, a pointer move). A change that settles while a decoding runs is decoded once that
// one is done, so the newest file always wins and no more than one decoding runs at a time.
//
// Owns its file watcher and the decoding under way, which its destructor waits for. Main
// thread only (the worker only decodes); no GL.

#include <future>
#include <memory>
#include <optional>
#include <string>

#include "audio/resampler.h"
#include "audio/soundresult.h"
#include "platform/filewatcher.h"

// What one decoding of the soundtrack file gave.
struct SoundtrackReading {
    // The music, fitted to `fittedTo`, or why there is none (naming the file).
    SoundResult result;
    // The format asked for when the decoding started; zeros for the file's own.
    SoundFormat fittedTo;
    // Wall time of the decoding and fitting, in seconds.
    double seconds = 0.0;
    // A copy of the music for reading it (its waveform, onsets and tempo), made on the
    // worker so that the frame loop has none to make; null without music.
    std::shared_ptr<const DecodedSound> shared;
};

class SoundtrackWatch {
public:
    // Watches the file at `logicalPath` (it may not exist yet).
    explicit SoundtrackWatch(const std::string& logicalPath);
    ~SoundtrackWatch();
    SoundtrackWatch(const SoundtrackWatch&) = delete;
    SoundtrackWatch& operator=(const SoundtrackWatch&) = delete;

    // Once per frame with the editor's clock reading (seconds) and the format new music is to
    // be fitted to (zeros: the file's own). Returns what a decoding finished since the last
    // poll gave, once; then, when a change has settled and no decoding runs, starts one.
    // Never waits.
    std::optional<SoundtrackReading> poll(double now, SoundFormat fitTo);
    // Decodes the file once more, as after a change (the next poll that finds no decoding
    // under way starts it).
    void readAgain() { changed = true; }
    // True while a change is seen and its decoding not returned yet.
    bool pending() const { return changed || running.valid() || watcher.pending(); }
    // Waits until the decoding under way (if any) is finished; the next poll returns it. For
    // benchmarks and tests.
    void waitForDecoding() const;
    // The file's path in native form, as errors and the log name it.
    const std::string& path() const { return file; }

private:
    std::string file;
    FileWatcher watcher;
    // A settled change waits for the decoding under way to end.
    bool changed = false;
    std::future<SoundtrackReading> running;
};
