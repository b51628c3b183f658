/*
 * Gives each lane its printable name and tells drum lanes from pitched ones.
 */
#include "synth/arrangement.h"

namespace synth {

const char* laneName(Lane lane) {
    // In the order of the Lane enumerators, since the lane's number is the index: Bass is 5,
    // "bass".
    static constexpr const char* names[laneCount] = {"kick", "clap",  "snare",  "hat",  "openhat", "bass",
                                                     "sub",  "pad",   "glass",  "stab", "arp",     "lead",
                                                     "bell", "crash", "impact", "sweep"};
    return names[index(lane)];
}

bool isDrumLane(Lane lane) {
    switch (lane) {
        case Lane::Kick:
        case Lane::Clap:
        case Lane::Snare:
        case Lane::Hat:
        case Lane::OpenHat:
        case Lane::Crash:
        case Lane::Impact:
        case Lane::Sweep:
            return true;
        // A lane not listed above counts as pitched.
        default:
            return false;
    }
}

}  // namespace synth
