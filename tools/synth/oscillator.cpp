#include "synth/oscillator.h"

#include <numbers>

namespace synth {

const std::array<float, kSineTableSize + 1> kSineTable = [] {
    std::array<float, kSineTableSize + 1> values{};
    for (int i = 0; i <= kSineTableSize; ++i)
        values[i] = static_cast<float>(std::sin(2.0 * std::numbers::pi * i / kSineTableSize));
    return values;
}();

} // namespace synth
