#pragma once
// The score the release plays: data/score.txt as it was when the program was built, turned
// into C++ by tools/scorec at build time. The playback executable never reads the file.

#include "score/score.h"

// The same value parseScore gives for the file the build read, comments included.
const Score& compiledScore();
