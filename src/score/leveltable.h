#pragma once
// Each instrument's level over show time, as a table sampled at a fixed rate: what the
// shaders read in the "InstrumentLevels" block (globject/gpublocks.h). The synthesizer makes
// it from the song (tools/synth/levels.h); the release has one compiled in
// (score/compiledlevels.h). GL-free and copyable.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// The song's instruments, in the synthesizer's lane order (tools/synth/arrangement.h's
// Lane, which checks that it has as many).
inline constexpr std::size_t instrumentCount = 16;

struct LevelTable {
    // The largest sample, which stands for `fullScale`.
    static constexpr std::uint16_t sampleMax = 65535;

    // Show time of the first row, and rows per second.
    double start = 0.0;
    double rate = 1.0;
    // The level a sample of sampleMax stands for; a sample s is s / sampleMax * fullScale.
    float fullScale = 1.0f;
    // One row per time, each with every instrument's sample: row i, instrument k at
    // i * instrumentCount + k. Whole rows only.
    std::vector<std::uint16_t> samples;

    std::size_t rows() const { return samples.size() / instrumentCount; }
    // Show time of the last row.
    double end() const;
    // The level of instrument k in row i.
    float level(std::size_t row, std::size_t instrument) const;
    // Every instrument's level at `showTime`, interpolated linearly between the rows around
    // it. Before the first row and after the last, nothing sounds: 0.
    std::array<float, instrumentCount> at(double showTime) const;

    bool operator==(const LevelTable&) const = default;
};
