#pragma once
// The instrument levels the release plays with: the song (data/sound/song.txt) read against
// the score's tempo map as they were when the program was built, turned into C++ by
// tools/levelc at build time. The executables need no synthesizer for them.

#include "score/leveltable.h"

// The table synth::instrumentLevels gives for the song the build read.
const LevelTable& compiledLevels();
