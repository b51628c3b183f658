// The ringed planet of the second scene, in the camera's view space. Layer B ray-traces the
// planet, its dusty ring and the sun; the particles become the ring's bright grains. Both
// use these figures, so the grains sit in the traced ring and hide behind the planet.
#ifndef PLANET_GLSL
#define PLANET_GLSL

const vec3 planetCenter = vec3(0.45, -0.55, -9.5);
const float planetRadius = 2.2;
// The ring plane's normal: mostly up, tipped towards the viewer so the ring opens up.
const vec3 ringNormal = vec3(-0.16548, 0.93084, 0.32580);
// Two unit vectors spanning the ring plane (ringNormal x ringU = ringV).
const vec3 ringU = vec3(-0.98456, -0.17503, 0.0);
const vec3 ringV = vec3(0.05703, -0.32077, 0.94544);
const float ringInner = 1.32 * planetRadius;
const float ringOuter = 2.35 * planetRadius;

// Ray (origin o, unit direction d) against the planet: distance to the near surface, or a
// negative value when it misses.
float planetHit(vec3 o, vec3 d) {
    vec3 oc = o - planetCenter;
    float b = dot(oc, d);
    float c = dot(oc, oc) - planetRadius * planetRadius;
    float h = b * b - c;
    if (h < 0.0) return -1.0;
    return -b - sqrt(h);
}

// The direction towards the sun. `sunUp` 0.5 puts it just beyond the upper left corner of
// the picture, lighting the planet from the side; 0 hides it exactly behind the planet
// (eclipse), so on its way it crosses the picture.
vec3 sunDirection(float sunUp) {
    vec3 behind = normalize(planetCenter);
    vec3 high = normalize(vec3(-1.0, 0.42, -0.55));
    return normalize(mix(behind, high, clamp(sunUp * 2.0, 0.0, 1.0)));
}

// Radial density profile of the ring at distance r from the planet's centre: three bands
// with a dark gap (the division) between the outer two.
float ringDensity(float r) {
    float x = (r - ringInner) / (ringOuter - ringInner);
    if (x < 0.0 || x > 1.0) return 0.0;
    float bands = 0.55 + 0.25 * sin(x * 37.0) + 0.2 * sin(x * 91.0);
    float division = smoothstep(0.015, 0.05, abs(x - 0.62));
    float edges = smoothstep(0.0, 0.06, x) * smoothstep(1.0, 0.9, x);
    return clamp(bands, 0.0, 1.0) * division * edges * mix(0.45, 1.0, x);
}

#endif
