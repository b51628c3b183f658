#include "synth/prng.h"

namespace synth {

namespace {

// splitmix64 finaliser: spreads nearby seeds far apart.
std::uint64_t scramble(std::uint64_t x) {
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

}  // namespace

Prng::Prng(std::uint64_t seed) : state(static_cast<std::uint32_t>(scramble(seed))) {
    // xorshift never leaves the all-zero state.
    if (state == 0) state = 0x6d2b79f5u;
}

std::uint64_t mixSeed(std::uint64_t a, std::uint64_t b) { return scramble(a * 0x100000001b3ull ^ scramble(b)); }

}  // namespace synth
