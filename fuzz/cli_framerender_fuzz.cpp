// framerender's command line on any words (fuzzcommandline.h): an outcome in the shared style, and
// a run only with a size, a rate and times it can render.

#include <cmath>

#include "framerender/commandline.h"
#include "fuzzcommandline.h"
#include "timeline/timeline.h"

namespace {
// The renderer's default and largest rate (main/showrenderer.h, which needs GL).
constexpr double defaultRate = 30.0;
constexpr double maxRate = 1000.0;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const FuzzArguments arguments("framerender", data, size);
    framerender::Options options;
    options.rate = defaultRate;
    const commandline::Outcome outcome =
        framerender::parseCommandLine(arguments.argc(), arguments.argv(), maxRate, options);
    checkOutcome(outcome, "framerender");
    if (!runs(outcome)) return 0;
    FUZZ_CHECK(options.width >= 1 && options.width <= framerender::maxSide);
    FUZZ_CHECK(options.height >= 1 && options.height <= framerender::maxSide);
    FUZZ_CHECK(options.rate > 0.0 && options.rate <= maxRate);
    FUZZ_CHECK(!options.times.empty());
    for (const double time : options.times)
        FUZZ_CHECK(std::isfinite(time) && time >= timeline::showStart && time <= timeline::showEnd);
    return 0;
}
