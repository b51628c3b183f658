#pragma once
// The soundtrack as a stream the program controls: a WAV file loaded into memory and fed
// to the audio device from its callback, so the program knows which sample is heard when,
// and can pause, resume and seek it.
//
// Position model: every callback hands the device one buffer of `bufferFrames` frames.
// What the device takes in a callback is heard after the buffer it already holds has
// played, so at a moment `t` the sound heard is the cursor position at the start of the
// last callback, minus one buffer, plus the time since that callback (at most one buffer).
// The first callback takes the file's first sample, which is heard one buffer later.
//
// A loop repeats a span of the file seamlessly: the cursor jumps from the span's end back to
// its start between two samples, and the position follows the jump once it is heard.
//
// Pause and resume ramp the gain over a few milliseconds so neither clicks; while paused
// the device plays silence and the cursor stands still. A seek moves the cursor; what the
// device already holds still plays out.
//
// Ownership: the stream owns the decoded samples and the audio device; destruction closes
// the device (its callback is not running afterwards), then frees the samples. Nothing is
// ever reported as an error: a missing or unreadable file, or no audio device, makes
// `open` return false and the stream stays silent. A device that goes away while open
// (unplugged, its sound server gone) is reported once, as a Warning through the platform's
// reporter, when deviceLost first sees it; the stream's position means nothing from then
// on. Every member may be called from the main thread while the callback runs on the
// audio thread.

#include <cstdint>
#include <memory>
#include <string>

class AudioStream {
public:
    AudioStream();
    ~AudioStream();

    AudioStream(const AudioStream&) = delete;
    AudioStream& operator=(const AudioStream&) = delete;

    // Loads the WAV file at `logicalPath` and opens the default audio device in the file's
    // rate and channel count, 16-bit samples, paused at WAV time 0. False, with the stream
    // silent, when the file cannot be loaded or no device opens. A second open fails.
    bool open(const std::string& logicalPath);
    bool isOpen() const;

    // Starts or resumes the sound (fading in) / pauses it (fading out). No effect when
    // not open.
    void play();
    void pause();
    bool isPlaying() const;

    // Moves the cursor to WAV time `wavSeconds` (clamped to the file); the next buffer the
    // device takes starts there.
    void seek(double wavSeconds);

    // Repeats WAV time [startSeconds, endSeconds) (clamped to the file): whenever the cursor
    // reaches the end it continues at the start, sample after sample, so the repetition is
    // seamless. The cursor is not moved: seek into the span to start there. A span shorter
    // than one frame ends the loop, as does clearLoop.
    void setLoop(double startSeconds, double endSeconds);
    void clearLoop();

    // True once the open device has gone away: the sound stops for good and the caller's
    // own timer has to carry on. The first call that sees it reports it (see above). Once
    // per frame is often enough; false when not open.
    bool deviceLost();

    // True once the device has taken the file's first buffer.
    bool started() const;
    // WAV time, in seconds, of the sound heard now (see the position model); negative
    // before the first sample is heard, and before the first callback the negated buffer
    // length. Within a loop, a sample taken before the last jump back is reported at its
    // place before the span's end.
    double position() const;
    // Seconds since the file's first sample was heard: the time since the device took it,
    // less one buffer. Negative until then; minus infinity until the device has taken it.
    double sinceFirstSample() const;
    // Frames the device has taken from the file since it was opened (seeks excluded).
    int64_t framesTaken() const;
    // The device's buffer length in seconds, and its sample rate in frames per second.
    double bufferSeconds() const;
    int rate() const;
    // The file's length in seconds.
    double duration() const;

private:
    struct State;
    std::unique_ptr<State> state;
};
