#pragma once
// The last stages of the master: a soft clipper for transients and a look-ahead peak
// limiter that guarantees no sample exceeds the ceiling. The limiter sees the whole render
// at once, so it can turn the gain down smoothly before a peak arrives.

#include "synth/audiobuffer.h"

namespace synth {

struct LimiterSettings {
    float ceiling = 0.87f;            // largest allowed |sample|
    double lookaheadSeconds = 0.002;  // the gain falls over this time before a peak
    double releaseSeconds = 0.12;     // and recovers at this pace (time to close 63 %)
};

// Rounds off every sample above `knee` (in either direction) so that none exceeds
// `ceiling`: a saturation curve that leaves the straight line with the same slope at the knee
// and approaches the ceiling. Clips only the few milliseconds of a transient, where the
// ear forgives it, instead of turning the whole mix down around it as `limit` would.
void softClip(StereoBuffer& audio, float knee, float ceiling);

// Scales `audio` in place so that every sample of both channels lies within the ceiling.
// Both channels get the same gain, so the stereo image does not shift. Returns the
// smallest gain applied (1 when nothing needed limiting).
float limit(StereoBuffer& audio, const LimiterSettings& settings);

}  // namespace synth
