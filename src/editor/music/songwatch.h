#pragma once
// The song file the editor's music is rendered from (synth/songfile.h: the arrangement as
// text, read against the score's tempo map): watched, and rendered again beside the frames
// whenever it changes on disk or the tempo map it is read against changes.
//
// A settled change (platform/filewatcher.h: a write-and-rename save counts once), or a poll
// with another tempo map than the last job's, starts a job on a worker thread. The job reads
// and parses the file, renders the song (synth::SoundtrackRenderer: from the last checkpoint
// before the first change, so a note changed at the playhead is rendered from a moment
// before it), rounds the master to 16 bits as the build's WAV file holds it, and fits it to
// the format the device plays (audio/resampler.h), so that all the frame loop has left to
// do is swap the new music in (AudioStream::replace, a pointer move). The render runs on the
// job's thread alone, at a lowered priority (platform/process.h): the frame loop keeps its
// cores, and the render takes what it leaves.
//
// A change seen while a job runs stops that job's render (within one chunk of the mixer,
// some milliseconds) and starts a new job once it has ended; the stopped job gives nothing.
// So the newest file always wins, and one job at a time runs.
//
// A file with errors gives them (file:line:col, nothing half-loaded) and no music; so does
// a song the synthesizer finds problems in. The renderer still holds the last good song,
// and the next good file is compared with it. A missing file is no song: it gives neither
// music nor errors, and the file is rendered once it appears.
//
// Owns its file watcher, the renderer with its last render (the mixdown and the mixer's
// checkpoints, some 55 MB) and the job under way, which its destructor stops and waits for.
// Main thread only (the worker only renders); no GL.

#include <atomic>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/decodedsound.h"
#include "audio/resampler.h"
#include "platform/filewatcher.h"
#include "score/leveltable.h"
#include "score/score.h"
#include "synth/sequencer.h"

namespace synth {
class SoundtrackRenderer;
}

// What one job gave.
struct SongReading {
    // The music, fitted to `fittedTo`; null when the file is missing or has errors, and when
    // its music is the same as the last render's (a comment changed). Read-only, shared by
    // the stream that plays it and the reading of its waveform, onsets and tempo.
    std::shared_ptr<const DecodedSound> sound;
    // The file was there to read.
    bool found = true;
    // The song renders to the same music as the song rendered before it.
    bool unchanged = false;
    // "<file>:<line>:<column>: error: <what>" for each error of the file, or a line naming
    // the file for each problem the synthesizer found; empty with music and for a missing file.
    std::vector<std::string> errors;
    // The format asked for when the job started; zeros for the render's own.
    SoundFormat fittedTo;
    // Wall time of the whole job (reading, parsing, rendering, fitting), in seconds.
    double seconds = 0.0;
    // With music: the show time from which it differs from the song rendered before it, and
    // the show time the render went on from (the music before it was the last render's).
    double changedAt = 0.0;
    double renderedFrom = 0.0;
    // With a good song (music, or the same music as before): its notes, as the note lanes
    // show them, and its instruments' levels, as the shaders read them; made on the worker
    // after the music, from the same arrangement. Empty otherwise.
    std::vector<synth::NoteEvent> notes;
    std::optional<LevelTable> levels;
};

class SongWatch {
public:
    // Watches the file at `logicalPath` (it may not exist yet); nothing is rendered before
    // the first change or readAgain.
    explicit SongWatch(const std::string& logicalPath);
    ~SongWatch();
    SongWatch(const SongWatch&) = delete;
    SongWatch& operator=(const SongWatch&) = delete;

    // Once per frame with the editor's clock reading (seconds), the tempo map the song is to
    // be read against (the score in use's; an empty list is the default map) and the format
    // the music is to be fitted to (zeros: the render's own, 44.1 kHz stereo). Returns what
    // a job that finished since the last poll gave, once. Then, when the file changed or the
    // tempo map is another than the last job's: stops the job under way, or, when none runs,
    // starts one. Never waits.
    std::optional<SongReading> poll(double now, const std::vector<TempoChange>& tempo, SoundFormat fitTo);
    // Reads and renders the file once more, as after a change.
    void readAgain() { changed = true; }
    // True while a job runs or a change waits for one: the readout's "rendering".
    bool rendering() const { return changed || running.valid() || watcher.pending(); }
    // Waits until the job under way (if any) has ended; the next poll returns what it gave.
    // For benchmarks and tests.
    void waitForRender() const;
    // The file's path in native form, as errors and the log name it.
    const std::string& path() const { return file; }

private:
    struct Work {
        SongReading reading;
        // The render was stopped: the job gives nothing.
        bool stopped = false;
    };
    // The job: `renderer` renders, and stops when `newest` is no longer `job`.
    static Work readAndRender(const std::string& path, std::vector<TempoChange> tempo, SoundFormat fitTo,
                              synth::SoundtrackRenderer& renderer, const std::atomic<int>& newest, int job);
    static Work readAndRenderUntimed(const std::string& path, const std::vector<TempoChange>& tempo,
                                     SoundFormat fitTo, synth::SoundtrackRenderer& renderer,
                                     const std::atomic<int>& newest, int job);

    std::string file;
    FileWatcher watcher;
    std::unique_ptr<synth::SoundtrackRenderer> renderer;
    // A change waits for a job.
    bool changed = false;
    // The tempo map of the last job started; none before the first.
    std::optional<std::vector<TempoChange>> tempoRead;
    // The number of the newest job asked for: a running job whose number is older stops.
    std::atomic<int> newest{0};
    std::future<Work> running;
};
