#pragma once
// A small seeded pseudo-random generator for noise sources. The sequence depends only on
// the seed, so every render of the soundtrack produces the same samples.

#include <cstdint>

namespace synth {

class Prng {
public:
    // Any seed is valid, including 0 (it is scrambled into a non-zero state).
    explicit Prng(std::uint64_t seed);

    // The next 32 random bits (xorshift32).
    std::uint32_t next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }

    // A uniformly distributed value in [-1, 1).
    float bipolar() { return static_cast<float>(static_cast<std::int32_t>(next())) * (1.0f / 2147483648.0f); }

private:
    std::uint32_t state;
};

// Mixes several small numbers (a lane, an event index) into one seed.
std::uint64_t mixSeed(std::uint64_t a, std::uint64_t b);

}  // namespace synth
