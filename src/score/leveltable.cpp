/*
 * Turns a show time into a fractional row position and blends the two neighbouring rows, scaling
 * the stored integers to levels on the way.
 */
#include "score/leveltable.h"

#include <cmath>

double LevelTable::end() const { return start + static_cast<double>(rows() == 0 ? 0 : rows() - 1) / rate; }

float LevelTable::level(std::size_t row, std::size_t instrument) const {
    return static_cast<float>(samples[row * instrumentCount + instrument]) * (fullScale / sampleMax);
}

std::array<float, instrumentCount> LevelTable::at(double showTime) const {
    std::array<float, instrumentCount> values{};
    const double position = (showTime - start) * rate;
    // Written as a negation so that a NaN position also returns zeros before the cast to an index.
    if (rows() == 0 || !(position >= 0.0) || position > static_cast<double>(rows() - 1)) return values;
    const auto row = static_cast<std::size_t>(position);
    // The last row blends with itself, so nothing past the table is read.
    const auto next = row + 1 < rows() ? row + 1 : row;
    const auto x = static_cast<float>(position - static_cast<double>(row));
    for (std::size_t k = 0; k < instrumentCount; ++k) {
        const float from = level(row, k);
        values[k] = from + (level(next, k) - from) * x;
    }
    return values;
}
