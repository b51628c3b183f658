// The WAV reader on any bytes: it refuses them or gives whole frames of a real format, and
// never reads past the bytes it was given (AddressSanitizer watches).

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzzcheck.h"
#include "platform/wavfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    WavData wav;
    if (!parseWav(bytes, wav)) return 0;
    FUZZ_CHECK(wav.channels >= 1 && wav.rate >= 1);
    FUZZ_CHECK(!wav.samples.empty());
    FUZZ_CHECK(wav.samples.size() % static_cast<size_t>(wav.channels) == 0);
    // Every sample comes from at least one byte of the file.
    FUZZ_CHECK(wav.samples.size() <= bytes.size());
    return 0;
}
