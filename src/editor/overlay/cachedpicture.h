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
// much of the window. A picture made mostly of plain ground (Ground::MostlyPlain, as the help's
// panel) is put there in pieces (picturepieces.h): the plain parts filled with their colour,
// at a fraction of a lookup's cost per pixel, the rest looked up.
//
// Owns a NanoVG image of its context (the picture's texture), a framebuffer and its stencil
// buffer (NanoVG's fills need one), and the programs, the buffer of pieces and the vertex
// array that put it over the frame; deletes them on destruction. Needs the GL context current for every operation, and
// its NanoVG context must outlive it.

#include <nanovg.h>

#include <cstddef>
#include <functional>

#include "editor/overlay/screenbox.h"

class CachedPicture {
public:
    // What the picture is expected to hold. MostlyPlain pictures are read back once per paint
    // to find their plain parts, which makes a paint dearer: meant for pictures painted seldom
    // (the help, on a resize), not for those painted on every zoom or edit.
    enum class Ground { Any, MostlyPlain };

    explicit CachedPicture(NVGcontext* vg, Ground ground = Ground::Any);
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
    // bound holds, `pixelRatio` as painted (premultiplied blending, as NanoVG's), the same
    // pixels whether in pieces or whole. Leaves blending on with that function, no program,
    // vertex array or texture on unit 0 bound, and the depth, stencil, scissor and face
    // culling tests off. Nothing without a picture.
    void compose() const;
    // Whether the last paint made a picture.
    bool painted() const { return ready; }
    // How many of the picture's pieces are filled with a colour and how many are looked up
    // in the picture: a whole picture is one looked-up piece. For tests and benchmarks,
    // which check that a plain ground is found.
    size_t plainPieces() const { return plainCount; }
    size_t lookedUpPieces() const { return pieceCount - plainCount; }

private:
    // Makes the image and framebuffer of `width` x `height` pixels, deleting the ones before.
    bool allocate(int width, int height);
    void release();

    // Fills the buffer of pieces for the picture just painted: the whole picture, or with a
    // plain ground its pieces.
    void placePieces();

    // A program that puts pieces over the frame with `fragmentSource`; 0 when it did not build.
    static unsigned buildProgram(const char* fragmentSource);

    NVGcontext* vg;
    Ground ground;
    // The programs for pieces looked up in the picture and for plain ones.
    unsigned lookup = 0;
    unsigned plain = 0;
    unsigned vertexArray = 0;
    unsigned pieceBuffer = 0;
    size_t pieceCount = 0;
    size_t plainCount = 0;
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
