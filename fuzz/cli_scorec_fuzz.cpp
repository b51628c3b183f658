// scorec's command line on any words (fuzzcommandline.h): an outcome in the shared style.

#include "fuzzcommandline.h"
#include "scorec/commandline.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const FuzzArguments arguments("scorec", data, size);
    ScorecOptions options;
    checkOutcome(parseScorecCommandLine(arguments.argc(), arguments.argv(), options), "scorec");
    return 0;
}
