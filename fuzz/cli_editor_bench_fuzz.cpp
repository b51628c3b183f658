// editor_bench's command line on any words (fuzzcommandline.h): an outcome in the shared
// style, and a run only with a window the editor opens, frames and a show time in range.

#include <string>

#include "editor/benchcommandline.h"
#include "editor/commandline.h"
#include "fuzzcommandline.h"
#include "timeline/timeline.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const FuzzArguments arguments("editor_bench", data, size);
    editorbench::Options options;
    const commandline::Outcome outcome = editorbench::parseCommandLine(arguments.argc(), arguments.argv(), options);
    checkOutcome(outcome, "editor_bench");
    if (!runs(outcome)) return 0;
    FUZZ_CHECK(options.width >= minWindowSide && options.width <= maxWindowSide);
    FUZZ_CHECK(options.height >= minWindowSide && options.height <= maxWindowSide);
    FUZZ_CHECK(options.frames >= editorbench::minFrames && options.frames <= editorbench::maxFrames);
    FUZZ_CHECK(options.at >= timeline::showStart && options.at <= editorbench::latestAt);
    return 0;
}
