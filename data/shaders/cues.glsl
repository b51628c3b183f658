// Cues of the score that the particle programs follow by show time. The particle passes
// get no channel values, so the few curves they must agree with are restated here from
// the score's keys: the layer fades (A6, B10), the accent windows (A10, A11), the second
// scene's zoom (B3), sun (B8) and flare (B9), and the filter's drive (alpha2).
#ifndef CUES_GLSL
#define CUES_GLSL

float cueLinear(float t, float t0, float t1, float v0, float v1) {
    return mix(v0, v1, clamp((t - t0) / (t1 - t0), 0.0, 1.0));
}

float cueCosine(float t, float t0, float t1, float v0, float v1) {
    float c = clamp((t - t0) / (t1 - t0), 0.0, 1.0);
    return mix(v0, v1, 0.5 - 0.5 * cos(c * 3.14159265));
}

// A6, the first scene's presence, clamped to 0..1.
float cueFadeA(float t) {
    if (t < 25.0) return clamp(t + 1.0, 0.0, 1.0);
    if (t < 55.0) return cueCosine(t, 25.0, 27.0, 1.0, 0.0);
    if (t < 70.0) return cueLinear(t, 55.0, 58.0, 0.0, 1.0);
    return cueLinear(t, 70.0, 77.0, 1.0, 0.0);
}

// B10, the second scene's presence.
float cueFadeB(float t) {
    if (t < 25.0) return 0.0;
    return cueCosine(t, 56.0, 60.0, 1.0, 0.0);
}

// B3, the second scene's zoom (1 wide, 0.6667 close).
float cueZoomB(float t) {
    if (t < 41.0) return cueCosine(t, 31.0, 37.0, 1.0, 0.6667);
    return cueLinear(t, 41.0, 41.5, 0.6667, 1.0);
}

// B8, how far the sun stands out from behind the planet (0.5 out, 0 eclipsed).
float cueSunB(float t) {
    if (t < 44.0) return cueLinear(t, 37.0, 38.0, 0.5, 0.0);
    return cueLinear(t, 44.0, 49.0, 0.0, 0.5);
}

// B9, the sun's flare, building to the burst.
float cueFlareB(float t) {
    return cueCosine(t, 44.0, 55.0, 0.5, 15.0);
}

// A10 and A11: the two accent phrases of the first scene.
float cueAccent(float t) {
    return (t >= 6.0 && t < 9.0) || (t >= 21.0 && t < 24.0) ? 1.0 : 0.0;
}

// The filter's envelope (alpha2), the music's drive: rising over 0..10, falling over
// 20..28, off in the breaks 28..29 and 35..37 and from 53.
float cueDrive(float t) {
    float g = clamp((28.0 - t) * 0.125, 0.0, 1.0);
    if (t >= 53.0) return 0.0;
    return clamp(g * min(1.0, t * 0.1) + (t > 29.0 ? 1.0 : 0.0) - (t > 35.0 ? 1.0 : 0.0) + (t > 37.0 ? 1.0 : 0.0), 0.0, 1.0);
}

// The soundtrack's pulse: 120 beats per minute on show time, 1 on each beat decaying
// before the next.
float beatPulse(float t, float sharpness) {
    return exp(-fract(t * 2.0) * sharpness);
}

#endif
