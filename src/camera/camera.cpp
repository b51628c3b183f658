#include "camera/camera.h"

#include <cmath>

#include <glm/geometric.hpp>

namespace {

// A 45-degree vertical field of view over an 800 x 600 picture, depth from 0.001 to 10000,
// as an OpenGL right-handed perspective matrix (clip depth -1 to 1). Each element is
// computed in single precision in the order written, so the matrix is the same bit for bit
// on every build.
mat4 perspective800x600() {
    const float halfAngle = 0.3926991f;  // pi / 8
    const float h = std::cos(halfAngle) / std::sin(halfAngle);
    const float width = 800.0f;
    const float height = 600.0f;
    const float zNear = 0.001f;
    const float zFar = 10000.0f;

    mat4 m(0.0f);
    m[0][0] = h * height / width;
    m[1][1] = h;
    m[2][2] = -(zFar + zNear) / (zFar - zNear);
    m[2][3] = -1.0f;
    m[3][2] = -2.0f * zFar * zNear / (zFar - zNear);
    return m;
}

// A right-handed look-at matrix, as gluLookAt builds it. u is not normalised again: s and f
// are perpendicular unit vectors, so their cross product already has unit length.
mat4 lookAt(const vec3& eye, const vec3& target, const vec3& up) {
    const vec3 f = glm::normalize(target - eye);
    const vec3 s = glm::normalize(glm::cross(f, up));
    const vec3 u = glm::cross(s, f);

    mat4 m(1.0f);
    m[0] = {s.x, u.x, -f.x, 0.0f};
    m[1] = {s.y, u.y, -f.y, 0.0f};
    m[2] = {s.z, u.z, -f.z, 0.0f};
    m[3] = {-glm::dot(s, eye), -glm::dot(u, eye), glm::dot(f, eye), 1.0f};
    return m;
}

}  // namespace

Camera::Camera()
    : position(0.0f, 0.0f, 0.0f), resolution(800.0f, 600.0f), view(1.0f), projection(perspective800x600()) {}

void Camera::update(float /*time*/) {
    position = vec3(0.0f, 0.0f, 5.0f);
    // Looking straight down -z with z as up would make the side vector vanish; the small
    // step along x keeps the view direction just off the up axis.
    const vec3 target(position.x + 0.1f, position.y + 0.0f, position.z - 1.0f);
    view = lookAt(position, target, vec3(0.0f, 0.0f, 1.0f));
}
