/*
 * Keeps a short, strictly ascending run of taps and fits a beat grid through them, one beat per
 * tap.
 */
#include "musicanalysis/taptempo.h"

namespace musicanalysis {

void TapTempo::tap(double time) {
    if (!taps.empty() && (time <= taps.back() || time - taps.back() >= pauseSeconds)) taps.clear();
    taps.push_back(time);
    if (taps.size() > static_cast<size_t>(tapsKept)) taps.erase(taps.begin());
}

std::optional<BeatGrid> TapTempo::grid() const {
    if (taps.size() < static_cast<size_t>(tapsNeeded)) return std::nullopt;
    std::vector<NumberedTime> numbered;
    const int64_t latest = static_cast<int64_t>(taps.size()) - 1;
    // Four taps are numbered -3, -2, -1 and 0, which puts beat 0 at the latest.
    for (size_t i = 0; i < taps.size(); ++i) numbered.push_back({static_cast<int64_t>(i) - latest, taps[i]});
    return fitLine(numbered);
}

}  // namespace musicanalysis
