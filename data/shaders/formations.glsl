// Where particle i of n stands at show time t, in the camera's view space: the
// choreography of the point cloud as a closed-form function of time, so the simulation
// only has to relax each particle towards it and the show looks the same at any frame rate.
//
//  before 0   gathered in a seed at the heart of the corridor (unseen)
//  0 - 24     the heart: eight figures, one per three-second phrase of the first scene,
//             each taking over on its phrase's first beat
//  24 - 53    the ring of the planet, orbiting
//  53 - 58    blown outwards by the sun's burst
//  58 - 74    streams spiralling down the corridor into its light
//  74 - 80    gathered again into the opening's coil, which closes into the seed at 79
#ifndef FORMATIONS_GLSL
#define FORMATIONS_GLSL

#include "hash.glsl"
#include "planet.glsl"
#include "cues.glsl"

const vec3 heartCenter = vec3(0.0, 0.0, -4.6);
const vec3 closeCenter = vec3(0.0, 0.0, -3.6);
const float tau = 6.28318531;

vec3 rotateY(vec3 p, float a) {
    float c = cos(a), s = sin(a);
    return vec3(c * p.x + s * p.z, p.y, -s * p.x + c * p.z);
}

vec3 rotateX(vec3 p, float a) {
    float c = cos(a), s = sin(a);
    return vec3(p.x, c * p.y - s * p.z, s * p.y + c * p.z);
}

// The heart's figures, one per three-second phrase of the first scene. Every figure is a
// (p, q) torus knot of radii (big, small) drawn as a thick thread of particles, which
// covers a sphere coil (big 0), rings, knots and a torus; a software rasteriser runs every
// branch of a shader, so one formula with a table of parameters is far cheaper than a
// branch per figure.
//   x: p, y: q, z: big radius, w: small radius
const vec4 heartKnots[8] = vec4[](
    vec4(1.0, 40.0, 0.0, 0.95),  // 0-3:   a coil around a sphere, bursting from the seed
    vec4(2.0, 3.0, 0.62, 0.3),   // 3-6:   trefoil
    vec4(3.0, 5.0, 0.6, 0.26),   // 6-9:   (3, 5) knot, pulsing with the accent
    vec4(1.0, 0.0, 0.75, 0.0),   // 9-12:  the rush: a tube of sparks streaming past
    vec4(1.0, 64.0, 0.62, 0.3),  // 12-15: held still: a slowly turning torus
    vec4(2.0, 5.0, 0.62, 0.3),   // 15-18: (2, 5) knot
    vec4(5.0, 3.0, 0.55, 0.35),  // 18-21: five-pointed star knot
    vec4(3.0, 7.0, 0.6, 0.22));  // 21-24: (3, 7) knot, pulsing with the accent
//   x: spin rate; y: beat pulse; z: tilt; w: 1 for the rush
const vec4 heartMotion[8] = vec4[](
    vec4(0.45, 0.0, 0.35, 0.0),
    vec4(0.45, 0.0, 0.35, 0.0),
    vec4(0.45, 0.22, 0.35, 0.0),
    vec4(0.0, 0.0, 0.0, 1.0),
    vec4(0.12, 0.0, 1.1, 0.0),
    vec4(0.45, 0.0, 0.35, 0.0),
    vec4(0.5, 0.0, 0.6, 0.0),
    vec4(0.45, 0.28, 0.35, 0.0));

// The figure of the heart for phrase k (0..7) at time t, relative to the heart's centre.
vec3 heartFigure(int k, float u, vec4 h, float t) {
    vec4 knot = heartKnots[k];
    vec4 motion = heartMotion[k];
    float rush = motion.w;
    // Along the knot; in the rush each spark has its own angle around the tube.
    float a = mix(u, h.x, rush) * tau;
    float small = knot.w;
    float big = knot.z + rush * 0.8 * (h.y - 0.5);
    // The opening coil bursts out of the seed on the first beat.
    float grow = k == 0 ? 0.03 + 0.97 * (1.0 - exp(-5.0 * max(t, 0.0))) : 1.0;
    float ring = big + small * cos(knot.y * a);
    vec3 p = vec3(ring * cos(knot.x * a), ring * sin(knot.x * a), small * sin(knot.y * a));
    p = (p + (h.xyz - 0.5) * 0.09 * (1.0 - rush)) * grow * (1.0 + motion.y * beatPulse(t, 7.0));
    // The rush streams from far ahead to behind the camera, twisting as it comes.
    float flow = fract(h.z + t * 0.75) * 16.0;
    p.z += rush * (4.9 - heartCenter.z - flow);
    float spin = t * motion.x;
    return rotateX(rotateY(p, spin + motion.z), motion.z + spin * 0.6);
}

// A grain of the planet's ring, orbiting faster near the planet.
vec3 ringGrain(vec4 h, float t) {
    float x = h.x;
    // Keep the division nearly empty: grains drawn into it move out to its edges.
    if (abs(x - 0.62) < 0.03) x = 0.62 + sign(x - 0.62) * 0.03;
    float r = mix(ringInner, ringOuter, x);
    float q = ringInner / r;
    float omega = 0.32 * q * sqrt(q);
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

vec3 formation(uint i, uint n, float t) {
    vec4 h = hash4(i);
    float u = (float(i) + 0.5) / float(n);
    // Every part is worked out once, in a straight line: a software rasteriser runs every
    // branch anyway, so the sections below only choose between finished parts.
    // The heart's figure: the phrase's own, taking over from the last on the phrase's first
    // beat; the close brings back the opening's coil.
    int k = t >= 74.0 ? 0 : int(clamp(floor(t / 3.0), 0.0, 7.0));
    float start = float(k) * 3.0;
    float takeOver = k > 0 ? smoothstep(start, start + 0.7, t) : 1.0;
    vec3 figure = mix(heartFigure(max(k - 1, 0), u, h, t), heartFigure(k, u, h, t), takeOver);
    vec3 heart = heartCenter + figure;
    vec3 ring = ringGrain(h, t);
    vec3 stream = finaleStream(i, h, t);

    if (t < 24.0) return heart;
    // Loosened from the last figure, each grain finds its orbit.
    if (t < 26.0) return mix(heart, ring, smoothstep(24.0, 26.0 - h.w * 0.8, t));
    if (t < 53.0) return ring;
    if (t < 57.0) {
        // The burst: the ring is flung outwards and past the camera.
        float s = max(t - 54.5 - h.w * 0.5, 0.0);
        return planetCenter + (ring - planetCenter) * (1.0 + s * s * 1.6) + vec3(0.0, 0.0, s * s * 2.5);
    }
    if (t < 59.0) {
        // Sparks rain in from everywhere and settle into the streams.
        vec3 scattered = heartCenter + (h.xyz - 0.5) * vec3(14.0, 9.0, 6.0);
        return mix(scattered, stream, smoothstep(57.0, 59.0 - h.w, t));
    }
    // The close: the streams gather into the coil the show opened with, nearer now, which
    // turns a while and then closes into the seed.
    vec3 coil = closeCenter + figure * (1.12 * (1.0 - smoothstep(79.0, 79.4, t)));
    return mix(stream, coil, smoothstep(74.0, 76.5 - h.w, t));
}

#endif
