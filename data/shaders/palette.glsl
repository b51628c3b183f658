// The show's palette: one loop of four inks that every layer draws from, so the scenes,
// the particles and the grade share one language. Position 0 rose, 0.25 amber, 0.5 teal,
// 0.75 indigo, and back to rose at 1; anything in between is a smooth blend.
#ifndef PALETTE_GLSL
#define PALETTE_GLSL

const vec3 inkRose = vec3(1.0, 0.22, 0.42);
const vec3 inkAmber = vec3(1.0, 0.58, 0.18);
const vec3 inkTeal = vec3(0.12, 0.72, 0.85);
const vec3 inkIndigo = vec3(0.38, 0.32, 1.0);

vec3 ink(float x) {
    float k = fract(x) * 4.0;
    float f = fract(k);
    f = f * f * (3.0 - 2.0 * f);
    int i = int(k);
    vec3 a = i == 0 ? inkRose : i == 1 ? inkAmber : i == 2 ? inkTeal : inkIndigo;
    vec3 b = i == 0 ? inkAmber : i == 1 ? inkTeal : i == 2 ? inkIndigo : inkRose;
    return mix(a, b, f);
}

#endif
