// capture_bench's command line on any words (fuzzcommandline.h): an outcome in the shared style,
// and a run only with a picture and a span it can measure.

#include <cmath>

#include "capture/benchcommandline.h"
#include "fuzzcommandline.h"
#include "timeline/timeline.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const FuzzArguments arguments("capture_bench", data, size);
    capturebench::Options options;
    const commandline::Outcome outcome = capturebench::parseCommandLine(arguments.argc(), arguments.argv(), options);
    checkOutcome(outcome, "capture_bench");
    if (!runs(outcome)) return 0;
    FUZZ_CHECK(options.width >= capture::minSide && options.width <= 16384 && options.width % 2 == 0);
    FUZZ_CHECK(options.height >= capture::minSide && options.height <= 16384 && options.height % 2 == 0);
    FUZZ_CHECK(options.fps >= 1 && options.fps <= capture::maxFps);
    FUZZ_CHECK(options.rounds >= 1 && options.rounds <= 100);
    FUZZ_CHECK(options.from >= timeline::showStart && options.to <= timeline::showEnd);
    FUZZ_CHECK(options.span.count > 0 && options.span.fps == options.fps);
    return 0;
}
