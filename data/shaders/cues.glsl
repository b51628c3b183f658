// Cues of the score that the particle programs follow: the channels they must agree with,
// read from the score's values at the show time "AppInfo" holds (scorevalues.glsl), and
// the music's pulse.
#ifndef CUES_GLSL
#define CUES_GLSL

#include "scorevalues.glsl"

// A6, the first scene's presence, held within 0..1.
float cueFadeA() { return clamp(scoreA(6), 0.0, 1.0); }

// B3, the second scene's zoom (1 wide, smaller closer).
float cueZoomB() { return scoreB(3); }

// B8, how far the sun stands out from behind the planet (0.5 out, 0 eclipsed).
float cueSunB() { return scoreB(8); }

// B9, the sun's flare, building to the burst.
float cueFlareB() { return scoreB(9); }

// The filter's envelope (alpha2), the music's drive, held within 0..1.
float cueDrive() { return clamp(score.alpha2, 0.0, 1.0); }

// The soundtrack's pulse: 120 beats per minute on show time, 1 on each beat decaying
// before the next.
float beatPulse(float t, float sharpness) {
    return exp(-fract(t * 2.0) * sharpness);
}

#endif
