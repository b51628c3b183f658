// The capture command's line on any words (fuzzcommandline.h): an outcome in the shared style, and
// a run only with a request the capture can carry out.

#include <cmath>

#include "capture/framespan.h"
#include "capture/options.h"
#include "fuzzcommandline.h"
#include "timeline/timeline.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const FuzzArguments arguments("capture", data, size);
    capture::Options options;
    const commandline::Outcome outcome = capture::parseCommandLine(arguments.argc(), arguments.argv(), options);
    checkOutcome(outcome, "capture");
    if (!runs(outcome)) return 0;
    FUZZ_CHECK(options.width >= capture::minSide && options.width % 2 == 0);
    FUZZ_CHECK(options.height >= capture::minSide && options.height % 2 == 0);
    FUZZ_CHECK(options.fps >= 1 && options.fps <= capture::maxFps);
    FUZZ_CHECK(std::isfinite(options.from) && std::isfinite(options.to));
    FUZZ_CHECK(options.from >= timeline::showStart && options.to <= timeline::showEnd);
    FUZZ_CHECK(capture::frameSpan(options.from, options.to, options.fps).count > 0);
    FUZZ_CHECK(options.quality >= 0 && options.quality <= capture::maxQuality);
    capture::Container container;
    FUZZ_CHECK(capture::containerFor(options.output, container) && container == options.container);
    return 0;
}
