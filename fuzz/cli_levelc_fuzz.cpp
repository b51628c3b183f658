// levelc's command line on any words (fuzzcommandline.h): an outcome in the shared style.

#include "fuzzcommandline.h"
#include "levelc/commandline.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const FuzzArguments arguments("levelc", data, size);
    LevelcOptions options;
    checkOutcome(parseLevelcCommandLine(arguments.argc(), arguments.argv(), options), "levelc");
    return 0;
}
