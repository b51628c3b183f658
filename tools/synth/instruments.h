#pragma once
// The sound of every lane: a patch for each pitched lane, a drum for each drum lane.

#include <optional>

#include "synth/arrangement.h"
#include "synth/drums.h"
#include "synth/voice.h"

namespace synth {

// The patch of a pitched lane. Drum lanes have none; asking for one gives a silent patch.
const Patch& patchFor(Lane lane);

// The drum a drum lane plays; nothing for a pitched lane.
std::optional<Drum> drumOf(Lane lane);

}  // namespace synth
