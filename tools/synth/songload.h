#pragma once
// The song file read against a tempo map its caller holds already: the editor plays the
// score it is editing, whose tempo may not be the score file's on disk. GL-free.

#include <string>

#include "score/tempomap.h"
#include "synth/songfile.h"

namespace synth {

// The song file at `songPath` read against `tempo`: the arrangement, or the song's errors
// as parseSong reports them (a file that cannot be read is one error naming it).
SongLoad loadSong(const std::string& songPath, const TempoMap& tempo);

}  // namespace synth
