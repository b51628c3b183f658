// soundtrack_bench's command line on any words (fuzzcommandline.h): an outcome in the shared
// style, and a run only with a window the editor opens, rounds, a format, a rate and a length
// in range.

#include <string>

#include "editor/commandline.h"
#include "fuzzcommandline.h"
#include "soundtrack/benchcommandline.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const FuzzArguments arguments("soundtrack_bench", data, size);
    soundtrackbench::Options options;
    const commandline::Outcome outcome = soundtrackbench::parseCommandLine(arguments.argc(), arguments.argv(), options);
    checkOutcome(outcome, "soundtrack_bench");
    if (!runs(outcome)) return 0;
    FUZZ_CHECK(options.width >= minWindowSide && options.width <= maxWindowSide);
    FUZZ_CHECK(options.height >= minWindowSide && options.height <= maxWindowSide);
    FUZZ_CHECK(options.rounds >= 1 && options.rounds <= 20);
    FUZZ_CHECK(options.format == "wav" || options.format == "flac" || options.format == "ogg" ||
               options.format == "mp3");
    FUZZ_CHECK(options.rate == 0 ||
               (options.rate >= soundtrackbench::minMixRate && options.rate <= soundtrackbench::maxMixRate));
    FUZZ_CHECK(options.minutes >= 0.0 && options.minutes <= soundtrackbench::maxMixMinutes);
    return 0;
}
