// synth_bench's command line on any words (fuzzcommandline.h): an outcome in the shared style, and a
// run only with a number of renders in range.

#include "fuzzcommandline.h"
#include "synth/benchcommandline.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const FuzzArguments arguments("synth_bench", data, size);
    synthbench::Options options;
    const commandline::Outcome outcome = synthbench::parseCommandLine(arguments.argc(), arguments.argv(), options);
    checkOutcome(outcome, "synth_bench");
    if (!runs(outcome)) return 0;
    FUZZ_CHECK(options.runs >= 1 && options.runs <= synthbench::maxRuns);
    return 0;
}
