#pragma once
// A part of the editor's overlay drawn once with NanoVG into a picture of its own and put
// over each frame from there while what it shows stays the same: on a software renderer a
// NanoVG fill or stroke costs a draw call whatever its size, so a view of many marks and
// labels costs far more drawn anew than one textured rectangle.
//
// The picture is premultiplied RGBA, transparent where nothing was drawn, so that putting it
// over the frame gives what drawing its calls there would have given, but for the rounding of
// its 8-bit channels (at most a step or two of 255). It is put there by a program of its own,
// one texel to a pixel: NanoVG's fill program, which would do the same through its image
// paint, costs a software renderer several times as much per pixel, and the picture covers
// much of the window.
//
// Owns a NanoVG image of its context (the picture's texture), a framebuffer and its stencil
// buffer (NanoVG's fills need one), and the program and vertex array that put it over the
// frame; deletes them on destruction. Needs the GL context current for every operation, and
// its NanoVG context must outlive it.

#include <nanovg.h>

#include <functional>

#include "editor/overlay/screenbox.h"

class CachedPicture {
public:
    explicit CachedPicture(NVGcontext* vg);
    ~CachedPicture();
    CachedPicture(const CachedPicture&) = delete;
    CachedPicture& operator=(const CachedPicture&) = delete;

    // Outside a NanoVG frame: draws the picture of `box` (window coordinates, widened to whole
    // pixels) anew, `pixelRatio` framebuffer pixels to the window's: clears it, then runs
    // `draw` (NanoVG calls in window coordinates) in a NanoVG frame of its own. Leaves the
    // framebuffer binding and the viewport as it found them, and GL's other state as a NanoVG
    // frame leaves it. False when the picture's framebuffer cannot be had; the picture is then
    // empty and `compose` draws nothing.
    bool paint(const ScreenBox& box, float pixelRatio, const std::function<void()>& draw);
    // Outside a NanoVG frame: the picture where it was painted, over what the framebuffer
    // bound holds, `pixelRatio` as painted (premultiplied blending, as NanoVG's). Leaves
    // blending on with that function, no program, vertex array or texture on unit 0 bound, and
    // the depth, stencil, scissor and face culling tests off. Nothing without a picture.
    void compose() const;
    // Whether the last paint made a picture.
    bool painted() const { return ready; }

private:
    // Makes the image and framebuffer of `width` x `height` pixels, deleting the ones before.
    bool allocate(int width, int height);
    void release();

    // The program that puts the picture over the frame; 0 when it did not build.
    static unsigned buildProgram();

    NVGcontext* vg;
    unsigned program = 0;
    unsigned vertexArray = 0;
    int image = 0;
    unsigned framebuffer = 0;
    unsigned stencil = 0;
    int pixelWidth = 0;
    int pixelHeight = 0;
    // The box the picture covers, in window coordinates.
    ScreenBox placed;
    float ratio = 1;
    bool ready = false;
};
