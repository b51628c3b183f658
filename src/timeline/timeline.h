#pragma once
// The show's timeline: the fixed times everything else is placed on. The production, the
// offline stepper, the soundtrack synthesizer, the editor, the benchmarks and the tests
// all read them from here. GL-free.
//
// Show time runs from the pre-roll at -3 s to the end at 80 s. The soundtrack's first
// sample belongs to show time -3, so WAV time w is show time w - 3. The music is at 120
// beats per minute in bars of six beats: one bar is 3 s, and bar 1 starts at show time 0.

#include <cmath>

namespace timeline {

// Show time of the first frame and of the soundtrack's first sample.
inline constexpr double showStart = -3.0;
// The last show time that is still shown; the first frame past it ends the show.
inline constexpr double showEnd = 80.0;
// Until this show time the window is blanked (the pre-roll blackout).
inline constexpr double blackoutUntil = -1.0;
// The particles are re-seeded on the frames in (0, reseedUntil) after show time 0.
inline constexpr double reseedUntil = 0.1;

inline constexpr double beatsPerMinute = 120.0;
inline constexpr int beatsPerBar = 6;
inline constexpr double beatSeconds = 60.0 / beatsPerMinute;
inline constexpr double barSeconds = beatSeconds * beatsPerBar;

// The soundtrack's time of show time `showTime`, and the reverse.
inline constexpr double wavTime(double showTime) { return showTime - showStart; }
inline constexpr double showTimeOfWav(double wavSeconds) { return wavSeconds + showStart; }

// The bar (1 at show time 0, 0 for the bar before it, negative further back) and the beat
// within it (1..beatsPerBar) that show time `showTime` falls in.
struct BarBeat {
    int bar;
    int beat;
};
inline BarBeat barBeatAt(double showTime) {
    const double beats = std::floor(showTime / beatSeconds + 1e-9);
    const int bar = static_cast<int>(std::floor(beats / beatsPerBar));
    const int beat = static_cast<int>(beats - static_cast<double>(bar) * beatsPerBar);
    return {bar + 1, beat + 1};
}

}  // namespace timeline
