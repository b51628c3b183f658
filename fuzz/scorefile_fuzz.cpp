// The score file reader on any text: it reports errors in the compiler form or gives a score,
// never both; a score it gives prints to text that reads back to the same score and prints
// to the same bytes again.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzzcheck.h"
#include "score/scorefile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const ScoreParse parsed = parseScore(text, "fuzz.txt");
    FUZZ_CHECK(parsed.score.has_value() == parsed.errors.empty());
    for (const std::string& error : parsed.errors) {
        FUZZ_CHECK(error.compare(0, 9, "fuzz.txt:") == 0);
        FUZZ_CHECK(error.find(": error: ") != std::string::npos);
        FUZZ_CHECK(error.find('\n') == std::string::npos);
    }
    if (!parsed.score) return 0;

    const std::string printed = printScore(*parsed.score);
    const ScoreParse again = parseScore(printed, "printed.txt");
    FUZZ_CHECK(again.errors.empty() && again.score.has_value());
    FUZZ_CHECK(*again.score == *parsed.score);
    FUZZ_CHECK(printScore(*again.score) == printed);
    return 0;
}
