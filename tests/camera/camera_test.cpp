#include "camera/camera.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace {

uint32_t bits(float f) { return std::bit_cast<uint32_t>(f); }

bool bitIdentical(const mat4& a, const mat4& b) { return std::memcmp(&a, &b, sizeof(mat4)) == 0; }

// How far a float may lie from a figure quoted for it: the figures are rounded to seven
// significant digits, or to seven decimals where that keeps fewer digits.
double quotedTolerance(double v) {
    return 0.5 * std::max(1e-7, std::pow(10.0, std::floor(std::log10(std::fabs(v))) - 6.0)) * 1.0001;
}

struct Element {
    int column;
    int row;
    double value;
};

TEST(Camera, ConstructionFixesResolutionAndStartsAtTheOrigin) {
    const Camera camera;
    EXPECT_EQ(camera.resolution, vec2(800.0f, 600.0f));
    EXPECT_EQ(camera.position, vec3(0.0f, 0.0f, 0.0f));
    EXPECT_TRUE(bitIdentical(camera.view, mat4(1.0f))) << "identity view before the first update";
}

TEST(Camera, ProjectionIsA45DegreePerspectiveFor800By600) {
    const Camera camera;
    const Element nonZero[] = {
        {0, 0, 1.8106601f}, {1, 1, 2.4142134f}, {2, 2, -1.0000002f}, {2, 3, -1.0f}, {3, 2, -0.002f},
    };
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            float expected = 0.0f;
            for (const Element& e : nonZero) {
                if (e.column == c && e.row == r) {
                    expected = static_cast<float>(e.value);
                }
            }
            // Every element is the nearest float to its value: equality, not closeness.
            EXPECT_EQ(camera.projection[c][r], expected) << "[" << c << "][" << r << "]";
        }
    }
    EXPECT_EQ(bits(camera.projection[2][2]), 0xBF800002u);
    EXPECT_EQ(bits(camera.projection[3][2]), 0xBB03126Fu);
}

TEST(Camera, UpdatePlacesTheEyeAndBuildsTheView) {
    Camera camera;
    camera.update(0.0f);
    EXPECT_EQ(camera.position, vec3(0.0f, 0.0f, 5.0f));

    // f = (0.0995037, 0, -0.9950371), s = (0, -1, 0), u = (0.9950371, 0, 0.0995037).
    // s is normalised by multiplying with the reciprocal square root, so its y is
    // -0.99999994 rather than -1; that shows in u and in column 3's y, which would read
    // -0.4975186 with an exact -1.
    const Element view[] = {
        {0, 0, 0},  {0, 1, 0.9950371},  {0, 2, -0.0995037}, {0, 3, 0},
        {1, 0, -1}, {1, 1, 0},          {1, 2, 0},          {1, 3, 0},
        {2, 0, 0},  {2, 1, 0.0995037},  {2, 2, 0.9950371},  {2, 3, 0},
        {3, 0, 0},  {3, 1, -0.4975185}, {3, 2, -4.975186},  {3, 3, 1},
    };
    for (const Element& e : view) {
        const float actual = camera.view[e.column][e.row];
        if (e.value == 0.0 || e.value == 1.0) {
            EXPECT_EQ(actual, static_cast<float>(e.value)) << "[" << e.column << "][" << e.row << "]";
        } else if (e.value == -1.0) {
            EXPECT_NEAR(actual, e.value, 1.2e-7) << "[1][0] is within two steps of -1";
        } else {
            EXPECT_NEAR(actual, e.value, quotedTolerance(e.value)) << "[" << e.column << "][" << e.row << "]";
        }
    }
}

TEST(Camera, UpdatesAreBitIdenticalWhateverTheTime) {
    Camera first;
    first.update(0.0f);
    const mat4 view = first.view;
    const mat4 projection = first.projection;
    first.update(123.456f);
    EXPECT_TRUE(bitIdentical(first.view, view));
    first.update(-3.0f);
    EXPECT_TRUE(bitIdentical(first.view, view));
    EXPECT_TRUE(bitIdentical(first.projection, projection)) << "update leaves the projection alone";

    Camera second;
    second.update(7.0f);
    EXPECT_TRUE(bitIdentical(second.view, view));
    EXPECT_TRUE(bitIdentical(second.projection, projection));
    EXPECT_EQ(second.resolution, vec2(800.0f, 600.0f));
}

TEST(Camera, UpdateIsTheOverridableOperation) {
    static_assert(std::is_polymorphic_v<Camera>);
    static_assert(!std::has_virtual_destructor_v<Camera>);

    struct Recording : Camera {
        float seen = 0.0f;
        void update(float time) override {
            seen = time;
            Camera::update(time);
        }
    };
    Recording recording;
    Camera& camera = recording;
    camera.update(2.5f);
    EXPECT_EQ(recording.seen, 2.5f);
    EXPECT_EQ(recording.position, vec3(0.0f, 0.0f, 5.0f));
}

}  // namespace
