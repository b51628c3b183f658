// The editor's command line on any words (fuzzcommandline.h): an outcome in the shared style, and
// a run only with a window size, a time and a preview scale the editor accepts.

#include <algorithm>
#include <cmath>

#include "editor/commandline.h"
#include "fuzzcommandline.h"
#include "timeline/timeline.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const FuzzArguments arguments("brimo52-edit", data, size);
    EditorOptions options;
    const commandline::Outcome outcome = parseEditorCommandLine(arguments.argc(), arguments.argv(), options);
    checkOutcome(outcome, "brimo52-edit");
    if (!runs(outcome)) return 0;
    FUZZ_CHECK(options.width >= minWindowSide && options.width <= maxWindowSide);
    FUZZ_CHECK(options.height >= minWindowSide && options.height <= maxWindowSide);
    FUZZ_CHECK(std::isfinite(options.at) && options.at >= timeline::showStart && options.at <= timeline::showEnd);
    FUZZ_CHECK(std::find(previewScales.begin(), previewScales.end(), options.previewScale) != previewScales.end());
    return 0;
}
