// The sound decoder on any bytes, as a file of the soundtrack would hold them: a sound of
// one or two channels at a real rate, whole frames of finite samples, or one line of error
// that names the file; never a read past the bytes it was given (AddressSanitizer watches).

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "audio/sounddecoder.h"
#include "fuzzcheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string name = "data/sound/fuzz.wav";
    const SoundResult result = decodeSound(bytes, name);
    if (!result.sound) {
        FUZZ_CHECK(result.error.rfind(name + ": ", 0) == 0);
        FUZZ_CHECK(result.error.find('\n') == std::string::npos);
        return 0;
    }
    const DecodedSound& sound = *result.sound;
    FUZZ_CHECK(result.error.empty());
    FUZZ_CHECK(sound.channels == 1 || sound.channels == 2);
    FUZZ_CHECK(sound.rate >= 1);
    FUZZ_CHECK(sound.frames() >= 1);
    FUZZ_CHECK(sound.samples.size() % static_cast<size_t>(sound.channels) == 0);
    for (const float sample : sound.samples) FUZZ_CHECK(std::isfinite(sample));
    return 0;
}
