// song_bench's command line on any words (fuzzcommandline.h): an outcome in the shared style,
// and a run only with a window the editor opens and rounds in range.

#include <string>

#include "editor/commandline.h"
#include "fuzzcommandline.h"
#include "song/benchcommandline.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const FuzzArguments arguments("song_bench", data, size);
    songbench::Options options;
    const commandline::Outcome outcome = songbench::parseCommandLine(arguments.argc(), arguments.argv(), options);
    checkOutcome(outcome, "song_bench");
    if (!runs(outcome)) return 0;
    FUZZ_CHECK(options.width >= minWindowSide && options.width <= maxWindowSide);
    FUZZ_CHECK(options.height >= minWindowSide && options.height <= maxWindowSide);
    FUZZ_CHECK(options.rounds >= songbench::minRounds && options.rounds <= songbench::maxRounds);
    return 0;
}
