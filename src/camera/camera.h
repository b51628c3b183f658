#pragma once
// The fixed camera through which the point cloud is drawn.
//
// It supplies a view matrix, a projection matrix and a nominal resolution, all of which the
// point cloud's draw hands to its program. The pose never changes: the eye sits at
// (0, 0, 5) and looks almost straight down -z, with world z as the up vector, so world x
// runs nearly vertically on the screen. The projection and the resolution describe an
// 800 x 600 picture whatever the window size is. Makes no GL call.

#include "math/mathtypes.h"

class Camera {
public:
    vec3 position;    // eye; (0, 0, 0) until the first update, (0, 0, 5) after it
    vec2 resolution;  // (800, 600), never changed
    mat4 view;        // identity until the first update
    mat4 projection;  // built once on construction

    Camera();
    // The destructor is deliberately not virtual: a camera is a member of its owner and is
    // never deleted through a pointer to this class.

    // Places the eye and rebuilds `view`. `time` is the current time in seconds; the fixed
    // pose does not depend on it, but a moving camera would.
    virtual void update(float time);
};
