// The show's one camera. Its pose is fixed: the eye at (0, 0, 5) looking almost straight
// down -z with +z as up, so world x runs (nearly) up the screen; 45 degrees of vertical
// field of view. Every scene is laid out in this camera's view space (x right, y up, -z
// ahead), so the ray-traced layers and the particles drawn through the view and projection
// matrices line up. The projection the point pass receives is built for 4:3; the show
// corrects it to the framebuffer's aspect so that circles stay round on any screen.
#ifndef CAMERA_GLSL
#define CAMERA_GLSL

const float cameraTanHalfFov = 0.41421356;  // tan(22.5 degrees)
const vec3 cameraEye = vec3(0.0, 0.0, 5.0);
const vec3 cameraRight = vec3(0.0, -1.0, 0.0);
const vec3 cameraUp = vec3(0.9950371, 0.0, 0.0995037);
const vec3 cameraForward = vec3(0.0995037, 0.0, -0.9950371);

vec3 viewToWorld(vec3 v) {
    return cameraEye + cameraRight * v.x + cameraUp * v.y - cameraForward * v.z;
}

vec3 worldToView(vec3 w) {
    vec3 d = w - cameraEye;
    return vec3(dot(d, cameraRight), dot(d, cameraUp), -dot(d, cameraForward));
}

// Normalised device coordinates of a view-space point in front of the camera, for a
// framebuffer of the given width / height.
vec2 viewToNdc(vec3 v, float aspect) {
    return v.xy / (max(-v.z, 1e-4) * cameraTanHalfFov * vec2(aspect, 1.0));
}

// The (unnormalised) view-space ray through a point in normalised device coordinates; its
// z is -1, so a point at depth D along it is ray * D.
vec3 ndcRay(vec2 ndc, float aspect) {
    return vec3(ndc * vec2(aspect, 1.0) * cameraTanHalfFov, -1.0);
}

#endif
