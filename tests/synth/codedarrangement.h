#pragma once
// The show's soundtrack as C++ tables wrote it before the song file held it: the reference
// for the tests that the committed song file plays exactly the same music.

#include "synth/arrangement.h"

namespace synth {

Arrangement codedArrangement();

}  // namespace synth
