#pragma once
// The sound of every pitched lane: one patch each.

#include "synth/arrangement.h"
#include "synth/voice.h"

namespace synth {

// The patch of a pitched lane. Drum lanes have none; asking for one gives a silent patch.
const Patch& patchFor(Lane lane);

}  // namespace synth
