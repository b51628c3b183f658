// show_bench's command line on any words (fuzzcommandline.h): an outcome in the shared style, and a
// run only with a size, a step, a timing method and rounds it can use.

#include <cmath>

#include "fuzzcommandline.h"
#include "show/benchcommandline.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const FuzzArguments arguments("show_bench", data, size);
    showbench::Options options;
    const commandline::Outcome outcome = showbench::parseCommandLine(arguments.argc(), arguments.argv(), options);
    checkOutcome(outcome, "show_bench");
    if (!runs(outcome)) return 0;
    FUZZ_CHECK(options.width >= 1 && options.width <= 16384 && options.height >= 1 && options.height <= 16384);
    FUZZ_CHECK(options.every > 0.0);
    FUZZ_CHECK(options.passes == "cpu" || options.passes == "queries" || options.passes == "off");
    FUZZ_CHECK(options.rounds >= 1);
    return 0;
}
