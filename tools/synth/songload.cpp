/*
 * Reads a whole song file, parses it and arranges it; a failed open or parse returns early, before
 * any arrangement is set.
 */
#include "synth/songload.h"

#include <fstream>
#include <sstream>

namespace synth {

SongLoad loadSong(const std::string& songPath, const TempoMap& tempo) {
    SongLoad load;
    // Binary mode hands parseSong the bytes as stored, with no newline translation.
    std::ifstream file(songPath, std::ios::binary);
    if (!file) {
        load.errors.push_back(songPath + ": error: cannot read the song file");
        return load;
    }
    std::ostringstream text;
    text << file.rdbuf();
    SongParse song = parseSong(text.str(), songPath, tempo);
    if (!song.song) {
        load.errors = std::move(song.errors);
        return load;
    }
    // Dereferencing is valid only past the check above.
    load.arrangement = arrangementOf(*song.song, tempo);
    return load;
}

}  // namespace synth
