#pragma once
// How a long reading of the music tells how far it has come, and learns that it is no
// longer wanted. GL-free.

#include <functional>

namespace musicanalysis {

// Called now and then with the share of the work done (0 to 1); returning false stops the
// work, which then returns nothing. An empty function lets the work run to its end.
using ProgressReport = std::function<bool(double done)>;

// Calls `report` when there is one; true when the work goes on.
inline bool keepGoing(const ProgressReport& report, double done) { return !report || report(done); }

}  // namespace musicanalysis
