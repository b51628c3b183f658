#pragma once
// Renders an arrangement into the finished stereo master: instruments, sidechain
// ducking, echo and reverb sends, the dip filter, the master fade (the mixdown), then
// loudness normalisation and the peak limiter (the mastering).

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "synth/arrangement.h"
#include "synth/audiobuffer.h"

namespace synth {

// Loudness target: the loudest three seconds are brought to this RMS (dBFS) before the
// limiter, which then shaves the peaks off.
inline constexpr double targetLoudnessDb = -11.5;
// No sample of the master exceeds this (dBFS), leaving room for rounding to 16 bits.
inline constexpr double ceilingDb = -1.2;
// The soft clipper bends peaks from this far below the ceiling (dB) and lets none pass
// more than clipOverDb above it; the limiter then takes those last decibels.
inline constexpr double clipKneeDb = 5.0;
inline constexpr double clipOverDb = 1.5;

struct Soundtrack {
    StereoBuffer audio;                 // songFrames frames from show time -3
    std::vector<std::string> problems;  // mistakes found in the arrangement (see sequence)
    float makeupGain = 1.0f;            // the normalisation applied before the limiter
    float limiterGain = 1.0f;           // the deepest gain reduction of the limiter
                                        // (1: the soft clipper kept every peak below)
};

// The song before mastering: every lane with its sidechain, sends, echo and hall, the
// dip filter and the master fade; neither normalised nor limited.
struct Mixdown {
    StereoBuffer audio;  // songFrames frames from show time -3
    std::vector<std::string> problems;
};
Mixdown mixdown(const Arrangement& song);

// The finished master: the mixdown brought to the loudness target and limited.
Soundtrack renderSoundtrack(const Arrangement& song);

// Renders one version of a song after another, each from shortly before where it differs
// from the version rendered last, so that a changed note is heard soon after the save.
//
// What it keeps of the last render: the song, its mixdown, and every `checkpointFrames`
// frames a copy of the mixer's state between two of its chunks (the tails of the hall and the
// echo, the filters, the events sounding there). A new version is compared with the last
// one, and the first frame where they differ is found:
//   - the first note event that differs: a note or hit added, removed or changed, or an
//     event whose place in its lane moved (its place seeds its noise and phases);
//   - the first point where a lane's gain, the master gain or the dip differ, counted from
//     the breakpoint before the first one that differs, since the curve runs towards it;
//   - the same for a lane's brightness, counted from the start of every note of the lane
//     still sounding there (a voice reads it for as long as it sounds);
//   - a change of the mix table changes the whole song.
// The mixer goes on from the last checkpoint before that frame, rendering again the events
// still sounding there (which are the same), keeps the mixdown before it, and the whole
// mixdown is mastered again. So the result equals renderSoundtrack's for the same song,
// sample for sample; a change before the first checkpoint renders the whole song.
//
// Owns the last render's mixdown and checkpoints (some 55 MB). One thread at a time; the
// rendering itself may share its work with a second thread (see the constructor).
class SoundtrackRenderer {
public:
    // How far apart the checkpoints are (about 0.74 s; a whole number of the mixer's
    // chunks). Closer ones would cost memory and the time to take them for a render that
    // starts a little later.
    static constexpr std::size_t checkpointFrames = 4 * 8192;

    // `threads`: 1 renders on the calling thread only; 2 shares the instruments with a
    // second thread. The result is the same.
    explicit SoundtrackRenderer(int threads = 2);
    ~SoundtrackRenderer();
    SoundtrackRenderer(const SoundtrackRenderer&) = delete;
    SoundtrackRenderer& operator=(const SoundtrackRenderer&) = delete;

    struct Rendering {
        Soundtrack track;
        // The first frame at which the song differs from the one rendered before it
        // (songFrames when it does not; 0 for the first render and after a change of the
        // mix table), and the frame the mixer went on from: the mixdown before it was kept.
        std::size_t changedFrame = 0;
        std::size_t fromFrame = 0;
    };
    // Renders `song`. Gives nothing when `stop` (when given; asked before every chunk of the
    // mixer, about 0.19 s of the song) says true: the render is abandoned, and the next one
    // is compared with the song rendered last before it. A song whose mix table has not one
    // row per lane gives its problems and no audio, as renderSoundtrack does.
    std::optional<Rendering> render(const Arrangement& song, const std::function<bool()>& stop = {});

private:
    struct Memory;
    int threads;
    std::unique_ptr<Memory> memory;
};

}  // namespace synth
