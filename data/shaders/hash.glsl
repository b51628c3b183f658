// Cheap integer hashes for per-particle and per-cell random values in [0, 1).
#ifndef HASH_GLSL
#define HASH_GLSL

uint hashU(uint x) {
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

float hash1(uint x) {
    return float(hashU(x) >> 8) * (1.0 / 16777216.0);
}

vec4 hash4(uint x) {
    uint a = hashU(x);
    uint b = hashU(a ^ 0x9e3779b9u);
    return vec4(a & 0xffffu, a >> 16, b & 0xffffu, b >> 16) * (1.0 / 65536.0);
}

float hash2D(vec2 cell) {
    uvec2 c = uvec2(ivec2(cell) + 32768);
    return hash1(c.x * 1597334677u ^ c.y * 3812015801u);
}

#endif
