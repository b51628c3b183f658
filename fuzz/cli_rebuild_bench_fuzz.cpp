// rebuild_bench's command line on any words (fuzzcommandline.h): an outcome in the shared style.

#include "fuzzcommandline.h"
#include "rebuild/benchcommandline.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const FuzzArguments arguments("rebuild_bench", data, size);
    rebuildbench::Options options;
    checkOutcome(rebuildbench::parseCommandLine(arguments.argc(), arguments.argv(), options), "rebuild_bench");
    return 0;
}
