// synth's command line on any words (fuzzcommandline.h): an outcome in the shared style.

#include "fuzzcommandline.h"
#include "synth/commandline.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const FuzzArguments arguments("synth", data, size);
    synth::Options options;
    checkOutcome(synth::parseCommandLine(arguments.argc(), arguments.argv(), options), "synth");
    return 0;
}
