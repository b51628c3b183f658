#pragma once
// The figures the benchmarks report: mean, median, percentiles and spreads of a set of
// measurements, the process's CPU time and the machine's load average. GL-free and
// header-only.

#include <algorithm>
#include <cmath>
#include <ctime>
#include <fstream>
#include <numeric>
#include <string>
#include <vector>

namespace benchstats {

// The arithmetic mean; 0 for no values.
inline double mean(const std::vector<double>& values) {
    if (values.empty()) return 0.0;
    return std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
}

// Nearest rank: the smallest value that at least `fraction` (0 to 1) of the values do not
// exceed. 0 for no values.
inline double percentile(std::vector<double> values, double fraction) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const size_t rank = static_cast<size_t>(std::ceil(fraction * static_cast<double>(values.size())));
    return values[std::clamp<size_t>(rank, 1, values.size()) - 1];
}

// The middle value, or the mean of the two middle ones for an even count, with the lowest
// and highest. All 0 for no values.
struct Spread {
    double median = 0.0;
    double low = 0.0;
    double high = 0.0;
};

inline Spread spreadOf(std::vector<double> values) {
    if (values.empty()) return {};
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    const double median = n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
    return {median, values.front(), values.back()};
}

inline double median(const std::vector<double>& values) { return spreadOf(values).median; }

// CPU time the process has used so far, all its threads together, in seconds.
inline double processCpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// The one-minute load average as the system writes it ("0.52"); "unknown" where the system
// does not tell.
inline std::string loadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string oneMinute;
    in >> oneMinute;
    return oneMinute.empty() ? "unknown" : oneMinute;
}

}  // namespace benchstats
