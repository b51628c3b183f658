// seek_bench's command line on any words (fuzzcommandline.h): an outcome in the shared style, and a
// run only with a window the editor opens and rounds in range.

#include "editor/commandline.h"
#include "fuzzcommandline.h"
#include "seek/benchcommandline.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const FuzzArguments arguments("seek_bench", data, size);
    seekbench::Options options;
    const commandline::Outcome outcome = seekbench::parseCommandLine(arguments.argc(), arguments.argv(), options);
    checkOutcome(outcome, "seek_bench");
    if (!runs(outcome)) return 0;
    FUZZ_CHECK(options.width >= minWindowSide && options.width <= maxWindowSide);
    FUZZ_CHECK(options.height >= minWindowSide && options.height <= maxWindowSide);
    FUZZ_CHECK(options.rounds >= 1 && options.rounds <= 100);
    return 0;
}
