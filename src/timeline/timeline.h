#pragma once
// The show's timeline: the fixed times everything else is placed on. The production, the
// offline stepper, the soundtrack synthesizer, the editor, the benchmarks and the tests
// all read them from here. GL-free.
//
// Show time runs from the pre-roll at -3 s to the end at 80 s. The soundtrack's first
// sample belongs to show time -3, so WAV time w is show time w - 3. The music is at 120
// beats per minute in bars of six beats: one bar is 3 s, and bar 1 starts at show time 0.
// These are the values of the score a file does not change (score.h's defaultSpan and
// defaultTempo); the score file states them, and the editor follows what it states.

namespace timeline {

// Show time of the first frame and of the soundtrack's first sample.
inline constexpr double showStart = -3.0;
// The last show time that is still shown; the first frame past it ends the show.
inline constexpr double showEnd = 80.0;
// Until this show time the window is blanked (the pre-roll blackout).
inline constexpr double blackoutUntil = -1.0;
// The particles are re-seeded on the frames in (0, reseedUntil) after show time 0.
inline constexpr double reseedUntil = 0.1;

// The tempo of a score that states none (score.h's defaultTempo): every grid of the
// editor asks the score's tempo map (score/tempomap.h) instead. The synthesizer's song is
// written at this tempo.
inline constexpr double beatsPerMinute = 120.0;
inline constexpr int beatsPerBar = 6;
inline constexpr double beatSeconds = 60.0 / beatsPerMinute;

// Times within this distance of a line of a grid (of simulation steps, of beats) count as
// on it, so that a time reached by float arithmetic (12.000001) moves to the next line
// rather than to the one it is on.
inline constexpr double onLine = 1e-4;

// The soundtrack's time of show time `showTime`, and the reverse.
inline constexpr double wavTime(double showTime) { return showTime - showStart; }
inline constexpr double showTimeOfWav(double wavSeconds) { return wavSeconds + showStart; }

}  // namespace timeline
