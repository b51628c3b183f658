// The contact sheet's frames stay the pictures they were: each frame, rendered the way
// framerender renders it, against its reference PNG in tests/main/contact-sheet, within a
// PSNR bound. Work that makes a pass cheaper must not change what it draws.
#include "main/showrenderer.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <iostream>
#include <limits>
#include <string>
#include <vector>

#include "main/demo.h"
#include "pngpicture.h"

namespace {

constexpr int kWidth = 256;
constexpr int kHeight = 144;
// Equivalent shaders differ at most by rounding: a few colour values off by one step stay
// above this (identical frames have an infinite PSNR), while the particles' colour made a
// tenth brighter already falls below it in every frame (46 to 59 dB), the particles being
// a small part of the picture.
constexpr double kMinPsnr = 60.0;

const double sheetTimes[] = {1.5, 7.5, 10.5, 13.5, 18, 22.5, 26.5, 33, 41, 50, 64, 73.5};

std::string referencePath(double time) {
    char name[64];
    std::snprintf(name, sizeof name, "tests/main/contact-sheet/frame_%07.3f.png", time);
    return name;
}

// PSNR of an RGBA frame against an RGB picture of the same size, over the colour
// channels; infinite when they are identical.
double psnr(const ShowFrame& frame, const Picture& reference) {
    double squared = 0;
    const size_t pixels = reference.rgb.size() / 3;
    for (size_t i = 0; i < pixels; ++i)
        for (size_t c = 0; c < 3; ++c) {
            const double d = static_cast<double>(frame.rgba[i * 4 + c]) - reference.rgb[i * 3 + c];
            squared += d * d;
        }
    const double mse = squared / static_cast<double>(pixels * 3);
    if (mse == 0.0) return std::numeric_limits<double>::infinity();
    return 10.0 * std::log10(255.0 * 255.0 / mse);
}

void reportGlfwError(int code, const char* text) { std::cerr << "GLFW error " << code << ": " << text << "\n"; }

TEST(ContactSheet, EveryFrameStaysWithinThePsnrBoundOfItsReference) {
    glfwSetErrorCallback(reportGlfwError);
    Demo demo(kWidth, kHeight, "contact sheet test", false);
    ASSERT_TRUE(demo.initialized) << "no window with an OpenGL 4.5 core context";
    ShowRenderer renderer(demo);
    for (double time : sheetTimes) {
        SCOPED_TRACE("show time " + std::to_string(time));
        const Picture reference = readPng(referencePath(time));
        ASSERT_EQ(reference.width, kWidth) << "cannot read " << referencePath(time);
        ASSERT_EQ(reference.height, kHeight);
        const ShowFrame frame = renderer.capture(time);
        ASSERT_EQ(frame.width, kWidth);
        ASSERT_EQ(frame.height, kHeight);
        const double db = psnr(frame, reference);
        std::cout << "show time " << time << ": PSNR " << db << " dB\n";
        EXPECT_GE(db, kMinPsnr);
    }
}

}  // namespace
