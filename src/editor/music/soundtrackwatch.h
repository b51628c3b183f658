#pragma once
// The soundtrack file the editor plays: watched, and decoded again beside the frames
// whenever it changes on disk (a new mix saved over it, a git checkout).
//
// A settled change (platform/filewatcher.h: a write-and-rename save counts once) starts a
// decoding on a worker thread, which also fits the music to the format the stream's device
// plays (rate and channels; audio/resampler.h), so that all the frame loop has left to do
// is swap the new music in (AudioStream::replace, a pointer move). A change that settles
// while a decoding runs is decoded once that one is done, so the newest file always wins
// and no more than one decoding runs at a time.
//
// Music at another rate than the device's is resampled twice, so that a new mix is heard
// at once and then as well as the show plays it: first by the draft converter (the
// reading is a `draft`), then, on the worker again, by the fine one (the next reading is
// its `refinement`, of the same music at the same times, to be swapped in quietly). A
// refinement overtaken by a newer change is never returned.
//
// Owns its file watcher and the decoding under way, which its destructor waits for. Main
// thread only (the worker only decodes); no GL.

#include <future>
#include <memory>
#include <optional>
#include <string>

#include "audio/resampler.h"
#include "audio/decodedsound.h"
#include "platform/filewatcher.h"

// What one decoding of the soundtrack file gave.
struct SoundtrackReading {
    // The music, fitted to `fittedTo`; null when the file gave none. Read-only, so that the
    // stream that plays it and the reading of its waveform, onsets and tempo share one copy
    // (some 30 MB for 80 s at 48 kHz, whose copying on top of the decoding is memory
    // traffic the frames beside it pay for).
    std::shared_ptr<const DecodedSound> sound;
    // Why there is no music, naming the file; empty with music.
    std::string error;
    // The format asked for when the decoding started; zeros for the file's own.
    SoundFormat fittedTo;
    // Wall time of the decoding and fitting, in seconds.
    double seconds = 0.0;
    // The music was resampled by the draft converter; its refinement follows.
    bool draft = false;
    // The music last returned as a draft, resampled by the fine converter: the same music
    // at the same times, which needs no reading of its own.
    bool refinement = false;
};

class SoundtrackWatch {
public:
    // Watches the file at `logicalPath` (it may not exist yet).
    explicit SoundtrackWatch(const std::string& logicalPath);
    ~SoundtrackWatch();
    SoundtrackWatch(const SoundtrackWatch&) = delete;
    SoundtrackWatch& operator=(const SoundtrackWatch&) = delete;

    // Once per frame with the editor's clock reading (seconds) and the format new music is to
    // be fitted to (zeros: the file's own). Returns what a decoding or a refinement finished
    // since the last poll gave, once; then, when a change has settled and no decoding runs,
    // starts one. Never waits.
    std::optional<SoundtrackReading> poll(double now, SoundFormat fitTo);
    // Decodes the file once more, as after a change (the next poll that finds no decoding
    // under way starts it).
    void readAgain() { changed = true; }
    // True while a change is seen and its decoding, or its refinement, not returned yet.
    bool pending() const { return changed || running.valid() || toRefine || refining.valid() || watcher.pending(); }
    // Waits until the decoding under way (if any) is finished; the next poll returns it. For
    // benchmarks and tests.
    void waitForDecoding() const;
    // The file's path in native form, as errors and the log name it.
    const std::string& path() const { return file; }

private:
    // A worker's result: the reading, which decoding it comes from, and for a draft the
    // music before resampling, which its refinement starts from.
    struct Work {
        SoundtrackReading reading;
        int decoding = 0;
        std::optional<DecodedSound> unfitted;
    };
    static Work decodeAndFit(const std::string& path, SoundFormat fitTo, int decoding);
    static Work refine(const std::string& path, DecodedSound unfitted, SoundFormat fitTo, int decoding);

    std::string file;
    FileWatcher watcher;
    // A settled change waits for the decoding under way to end.
    bool changed = false;
    std::future<Work> running;
    // Decodings started so far, and the one whose music was returned last.
    int decodings = 0;
    int returned = 0;
    // The draft returned last, waiting for its refinement to start (after any older one).
    std::optional<Work> toRefine;
    // The refinement under way; it is returned only if its music is still the music
    // returned last.
    std::future<Work> refining;
};
