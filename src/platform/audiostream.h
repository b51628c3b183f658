#pragma once
// The soundtrack as a stream the program controls: music decoded into memory (any format
// the sound layer decodes, audio/sounddecoder.h) and fed to the audio device from its
// callback, so the program knows which sample is heard when, and can pause, resume and
// seek it, put new music in its place while it plays, and play short grains of it while
// paused.
//
// Rates. The device is opened at the music's rate and channel count; when the system gives
// another rate, the music is resampled to it (audio/resampler.h), so the device plays the
// music's samples unchanged whenever it can. All times the stream takes and gives are
// seconds of the music (WAV time), whatever the device's rate.
//
// Position model: every callback hands the device one buffer of `bufferFrames` frames.
// What the device takes in a callback is heard after the buffer it already holds has
// played, so at a moment `t` the sound heard is the cursor position at the start of the
// last callback, minus one buffer, plus the time since that callback (at most one buffer).
// The first callback after the first play takes the music's first sample, which is heard
// one buffer later.
//
// A loop repeats a span of the music seamlessly: the cursor jumps from the span's end back
// to its start between two samples, and the position follows the jump once it is heard.
//
// Pause and resume ramp the gain over a few milliseconds so neither clicks; while paused
// the device plays silence (or grains) and the cursor stands still. A seek moves the
// cursor; what the device already holds still plays out.
//
// Replacing the music (replace) keeps the cursor, the loop and the position where they
// are, in seconds of the music: the next samples the device takes are the new music's at
// the same time, crossfaded from the old over `crossfadeSeconds`, so the change does not
// click. The swap itself, under the lock the audio thread takes, is a pointer move; the
// decoding and resampling happen before, on any thread (fit).
//
// Grains (grain) let the author hear the music while dragging the playhead: while paused,
// one `grainSeconds` slice of the music from a given time, under a Hann window so that it
// neither starts nor ends with a click. A grain asked for while one sounds waits for it
// to end and then plays; a later request replaces a waiting one, so the grains follow the
// newest time asked for and never overlap. Grains neither move the cursor nor count as
// frames taken.
//
// Ownership: the stream holds the music (and, until the next replacement, the music it
// replaced, which the audio thread may still be fading out: memory is never freed on the
// audio thread), shared with whoever else holds it, read-only, and the audio device; destruction closes the device (its callback is not
// running afterwards), then frees the music. Nothing is ever reported as an error: a
// missing or undecodable file, or no audio device, makes `open` return false, says why in
// openError(), and the stream stays silent. A device that goes away while open
// (unplugged, its sound server gone) is reported once, as a Warning through the platform's
// reporter, when deviceLost first sees it; the stream's position means nothing from then
// on. Every member may be called from the main thread while the callback runs on the
// audio thread; fit also from any other thread.

#include <cstdint>
#include <memory>
#include <string>

#include "audio/decodedsound.h"
#include "audio/resampler.h"
#include "audio/soundresult.h"

// Why an open failed.
struct AudioOpenError {
    enum class Cause {
        None,    // the stream opened (or open was not called)
        Sound,   // the file is missing, unreadable or does not decode, or holds no sound
        Device,  // no audio device could be opened
        Open,    // the stream is open already
    };
    Cause cause = Cause::None;
    // One line; for a file, the decoder's, naming it ("data/sound/x.ogg: no such file");
    // for the device, "no audio device: <the system's reason>". Empty with Cause::None.
    std::string message;
};

class AudioStream {
public:
    // Length of the gain ramp of a pause or a resume.
    static constexpr double fadeSeconds = 0.005;
    // Length of the crossfade from replaced music to its replacement.
    static constexpr double crossfadeSeconds = 0.01;
    // Length of one grain.
    static constexpr double grainSeconds = 0.06;

    AudioStream();
    ~AudioStream();

    AudioStream(const AudioStream&) = delete;
    AudioStream& operator=(const AudioStream&) = delete;

    // Decodes the sound file at `logicalPath` and opens the stream on it (open(DecodedSound)).
    // False, with the stream silent and openError() saying why, when the file does not
    // decode or no device opens.
    bool open(const std::string& logicalPath);
    // Opens the default audio device at the music's rate and channel count, 16-bit samples,
    // and takes the music, paused at WAV time 0 (resampled first when the device gives
    // another rate). False when no device opens, or when `music` holds no sound (a
    // Cause::Sound); an open while open fails (Cause::Open). A failed open may be tried again.
    bool open(DecodedSound music);
    bool isOpen() const;
    // Why the last open failed; Cause::None once one succeeded.
    const AudioOpenError& openError() const;

    // Starts or resumes the sound (fading in) / pauses it (fading out). No effect when
    // not open.
    void play();
    void pause();
    bool isPlaying() const;

    // Moves the cursor to WAV time `wavSeconds` (clamped to the music); the next buffer the
    // device takes starts there.
    void seek(double wavSeconds);

    // Repeats WAV time [startSeconds, endSeconds) (clamped to the music): whenever the
    // cursor reaches the end it continues at the start, sample after sample, so the
    // repetition is seamless. The cursor is not moved: seek into the span to start there.
    // A span shorter than one frame ends the loop, as does clearLoop.
    void setLoop(double startSeconds, double endSeconds);
    void clearLoop();

    // What the device plays (its rate and channel count); zeros when not open. Set by open,
    // never changed after.
    SoundFormat format() const;
    // `music` fitted to the device's format (audio/resampler.h's convertSound), ready for
    // replace. Any thread, once open; the work is the caller's thread's.
    SoundResult fit(DecodedSound music) const;
    // Puts `music` in the place of the music playing or paused (see above), fitting it
    // first on the calling thread when it is not in the device's format. False, with
    // nothing changed, when not open or `music` holds no sound or cannot be fitted.
    bool replace(DecodedSound music);
    // The same for music shared with others (the editor reads the music it plays): music
    // already in the device's format is shared, not copied; other music is fitted from a
    // copy. False as above, and for null music.
    bool replace(std::shared_ptr<const DecodedSound> music);

    // While paused (not playing): plays one grain of the music from WAV time `wavSeconds`
    // (see above). No effect when not open or playing; a play ends the grains (they fade out
    // as the music fades in).
    void grain(double wavSeconds);

    // True once the open device has gone away: the sound stops for good and the caller's
    // own timer has to carry on. The first call that sees it reports it (see above). Once
    // per frame is often enough; false when not open.
    bool deviceLost();

    // True once the device has taken the music's first buffer.
    bool started() const;
    // WAV time, in seconds, of the sound heard now (see the position model); negative
    // before the first sample is heard, and before the first callback the negated buffer
    // length. Within a loop, a sample taken before the last jump back is reported at its
    // place before the span's end.
    double position() const;
    // Seconds since the music's first sample was heard: the time since the device took it,
    // less one buffer. Negative until then; minus infinity until the device has taken it.
    double sinceFirstSample() const;
    // Frames the device has taken from the music since it was opened (seeks excluded).
    int64_t framesTaken() const;
    // The device's buffer length in seconds, and its sample rate in frames per second.
    double bufferSeconds() const;
    int rate() const;
    // The music's length in seconds (the replacement's, once replaced).
    double duration() const;

private:
    struct State;
    std::unique_ptr<State> state;
};
