#pragma once
// Soft saturation: the curve that bends peaks round in drums, driven voices and the
// master clipper.

namespace synth {

// A close, cheap stand-in for tanh: odd, rising, with slope 1 at 0, reaching exactly
// +-1 at +-3 with slope 0 there and staying flat beyond (the (3,2) Padé approximant of
// tanh, clamped where it meets its limit). Never more than 0.024 away from tanh.
inline float saturate(float x) {
    if (x >= 3.0f) return 1.0f;
    if (x <= -3.0f) return -1.0f;
    const float x2 = x * x;
    return x * (27.0f + x2) / (27.0f + 9.0f * x2);
}

}  // namespace synth
