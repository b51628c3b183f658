// The song file reader on any text, against the show's tempo: it reports errors in the
// compiler form or gives a song, never both; a song it gives prints to text that reads back
// to the same song and prints to the same bytes again.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzzcheck.h"
#include "score/score.h"
#include "score/tempomap.h"
#include "synth/songfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const TempoMap tempo(defaultTempo());
    const std::string text(reinterpret_cast<const char*>(data), size);
    const synth::SongParse parsed = synth::parseSong(text, "fuzz.txt", tempo);
    FUZZ_CHECK(parsed.song.has_value() == parsed.errors.empty());
    for (const std::string& error : parsed.errors) {
        FUZZ_CHECK(error.compare(0, 9, "fuzz.txt:") == 0);
        FUZZ_CHECK(error.find(": error: ") != std::string::npos);
        FUZZ_CHECK(error.find('\n') == std::string::npos);
    }
    if (!parsed.song) return 0;

    const std::string printed = synth::printSong(*parsed.song);
    const synth::SongParse again = synth::parseSong(printed, "printed.txt", tempo);
    FUZZ_CHECK(again.errors.empty() && again.song.has_value());
    FUZZ_CHECK(*again.song == *parsed.song);
    FUZZ_CHECK(synth::printSong(*again.song) == printed);
    return 0;
}
