// Where particle i of n stands at show time t, in the camera's view space: the
// choreography of the point cloud as a closed-form function of time, so the simulation
// only has to relax each particle towards it and the show looks the same at any frame rate.
//
//  before 0   gathered in a seed at the heart of the corridor (unseen)
//  0 - 24     the heart: eight figures, one per three-second phrase of the first scene,
//             each taking over on its phrase's first beat
//  24 - 53    the ring of the planet, orbiting
//  53 - 58    blown outwards by the sun's burst
//  58 - 80    streams spiralling down the corridor into its light
#ifndef FORMATIONS_GLSL
#define FORMATIONS_GLSL

#include "hash.glsl"
#include "planet.glsl"
#include "cues.glsl"

const vec3 heartCenter = vec3(0.0, 0.0, -4.6);
const float tau = 6.28318531;

vec3 rotateY(vec3 p, float a) {
    float c = cos(a), s = sin(a);
    return vec3(c * p.x + s * p.z, p.y, -s * p.x + c * p.z);
}

vec3 rotateX(vec3 p, float a) {
    float c = cos(a), s = sin(a);
    return vec3(p.x, c * p.y - s * p.z, s * p.y + c * p.z);
}

// A (p, q) torus knot with a thick, random tube; u runs along the knot.
vec3 torusKnot(float p, float q, float u, vec4 h, float big, float small) {
    float a = u * tau;
    float r = big + small * cos(q * a);
    vec3 c = vec3(r * cos(p * a), r * sin(p * a), small * sin(q * a));
    vec3 jitter = (h.xyz - 0.5) * vec3(0.09, 0.09, 0.09);
    return c + jitter;
}

// The figure of the heart for phrase k (0..7) at time t, centred on the origin.
vec3 heartFigure(int k, float u, vec4 h, float t) {
    vec3 p;
    float spin = t * 0.45;
    if (k == 0) {
        // The seed bursts into a sphere on the first beat.
        float z = 1.0 - 2.0 * u;
        float r = sqrt(max(0.0, 1.0 - z * z));
        float phi = u * 10240.0 * 2.39996323;
        float radius = 0.03 + 0.92 * (1.0 - exp(-5.0 * max(t, 0.0))) + 0.03 * sin(t * 6.2832);
        p = vec3(r * cos(phi), r * sin(phi), z) * radius * (0.96 + 0.08 * h.w);
    } else if (k == 1) {
        p = torusKnot(2.0, 3.0, u, h, 0.62, 0.3);
    } else if (k == 2) {
        p = torusKnot(3.0, 5.0, u, h, 0.6, 0.26) * (1.0 + 0.22 * beatPulse(t, 7.0));
    } else if (k == 3) {
        // The rush: a tube of sparks streaming past the camera.
        float z = fract(h.z + t * 0.75) * 16.0;
        float a = h.x * tau + z * 0.35;
        float r = 0.35 + 0.8 * h.y;
        return vec3(r * cos(a), r * sin(a), 4.9 - z);
    } else if (k == 4) {
        // Held still: a slowly turning torus.
        float a = u * tau * 64.0;
        float b = u * tau;
        float r = 0.62 + 0.3 * cos(a);
        p = vec3(r * cos(b), r * sin(b), 0.3 * sin(a)) + (h.xyz - 0.5) * 0.03;
        spin = t * 0.12;
    } else if (k == 5) {
        p = torusKnot(2.0, 5.0, u, h, 0.62, 0.3);
    } else if (k == 6) {
        // A two-armed spiral, nearly face on.
        float r = 0.05 + 1.05 * pow(h.x, 0.8);
        float arm = step(0.5, h.w) * 3.14159265;
        float a = arm + r * 4.2 - t * 0.9 / (0.4 + r) + (h.y - 0.5) * 0.7 / (0.3 + r);
        p = vec3(r * cos(a), r * sin(a), (h.z - 0.5) * 0.06);
        return rotateX(p, -0.5);
    } else {
        p = torusKnot(3.0, 7.0, u, h, 0.6, 0.22) * (1.0 + 0.28 * beatPulse(t, 6.0));
    }
    return rotateX(rotateY(p, spin), 0.35 + spin * 0.6);
}

// A grain of the planet's ring, orbiting faster near the planet.
vec3 ringGrain(vec4 h, float t) {
    float x = h.x;
    // Keep the division nearly empty: grains drawn into it move out to its edges.
    if (abs(x - 0.62) < 0.03) x = 0.62 + sign(x - 0.62) * 0.03;
    float r = mix(ringInner, ringOuter, x);
    float omega = 0.32 * pow(ringInner / r, 1.5);
    float a = h.y * tau + omega * (t - 25.0);
    return planetCenter + (ringU * cos(a) + ringV * sin(a)) * r + ringNormal * (h.z - 0.5) * 0.05;
}

// The finale: three spiral streams flowing away down the corridor.
vec3 finaleStream(uint i, vec4 h, float t) {
    float arm = float(i % 3u) * (tau / 3.0);
    float depth = 0.4 + fract(h.y + t * 0.055) * 22.0;
    float r = 0.7 + 0.16 * (h.x - 0.5) + 0.05 * sin(depth * 1.7 + t);
    float a = arm + depth * 0.32 + t * 0.3 + (h.z - 0.5) * 0.35;
    return vec3(r * cos(a), r * sin(a), -depth);
}

vec3 heartAt(float u, vec4 h, float t) {
    int k = int(clamp(floor(t / 3.0), 0.0, 7.0));
    vec3 p = heartFigure(k, u, h, t);
    // Each phrase's figure takes over from the last on the phrase's first beat.
    float start = float(k) * 3.0;
    float blend = smoothstep(start, start + 0.7, t);
    if (k > 0 && blend < 1.0) p = mix(heartFigure(k - 1, u, h, t), p, blend);
    return heartCenter + p;
}

vec3 formation(uint i, uint n, float t) {
    vec4 h = hash4(i);
    float u = (float(i) + 0.5) / float(n);
    if (t < 24.0) return heartAt(u, h, t);
    if (t < 53.0) {
        vec3 ring = ringGrain(h, t);
        if (t > 26.0) return ring;
        // Loosened from the last figure, each grain finds its orbit.
        float blend = smoothstep(24.0, 26.0 - h.w * 0.8, t);
        return mix(heartAt(u, h, t), ring, blend);
    }
    if (t < 57.0) {
        // The burst: the ring is flung outwards and past the camera.
        vec3 ring = ringGrain(h, t);
        float s = max(t - 54.5 - h.w * 0.5, 0.0);
        vec3 flung = (ring - planetCenter) * (1.0 + s * s * 1.6) + vec3(0.0, 0.0, s * s * 2.5);
        return planetCenter + flung;
    }
    vec3 stream = finaleStream(i, h, t);
    if (t > 59.0) return stream;
    // Sparks rain in from everywhere and settle into the streams.
    vec3 scattered = heartCenter + (h.xyz - 0.5) * vec3(14.0, 9.0, 6.0);
    return mix(scattered, stream, smoothstep(57.0, 59.0 - h.w, t));
}

#endif
