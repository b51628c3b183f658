#pragma once
// The time display's drawing (its geometry and text are timedisplay.h's). What stays the
// same from frame to frame, the strip with its sections, seekable beats and loop, and the
// pass table's box with its labels, is drawn into pictures of its own (CachedPicture) only
// when what it shows changes, and put over each frame from there; the readout, the pass
// figures and the playhead, which change from frame to frame, are drawn anew on every
// frame. A NanoVG fill costs a software renderer more per pixel than a picture's lookup, and
// every fill or text a draw call.
//
// Owns the pictures; its NanoVG context must outlive it, and every call needs the GL
// context current. When a picture's framebuffer cannot be had, its part is drawn anew on
// every frame instead, the same picture at a higher cost.

#include <nanovg.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "editor/overlay/cachedpicture.h"
#include "editor/overlay/timedisplay.h"

class TimeDisplayDrawing {
public:
    explicit TimeDisplayDrawing(NVGcontext* vg);
    TimeDisplayDrawing(const TimeDisplayDrawing&) = delete;
    TimeDisplayDrawing& operator=(const TimeDisplayDrawing&) = delete;

    // Outside a NanoVG frame: the still parts from their pictures, into the framebuffer
    // bound, each painted anew first when what it shows is not what it was painted for (the
    // window's size, `pixelRatio`, and for the strip the show's span, the seekable beats,
    // the loop and the sections, for the table its labels). No table without pass figures.
    // Leaves GL's state as CachedPicture's paint and compose do.
    void drawStillParts(float windowWidth, float windowHeight, const TimeDisplayInfo& info, float pixelRatio);
    // Inside the NanoVG frame that follows, with the same arguments: the readout, the pass
    // figures and the playhead, and the still parts first when they have no picture.
    void drawRest(float windowWidth, float windowHeight, const TimeDisplayInfo& info);

    // How many times the still parts were painted into their pictures; for tests and
    // benchmarks, which check that a frame like the last one paints nothing anew.
    uint64_t stillDrawings() const { return paints; }

private:
    struct StripKey {
        float width = 0;
        float height = 0;
        float pixelRatio = 1;
        double showStart = 0;
        double showEnd = 0;
        std::vector<SnapshotMark> snapshots;
        std::optional<timegrid::LoopSpan> loop;
        std::vector<double> sections;
    };
    struct TableKey {
        float width = 0;
        float pixelRatio = 1;
        std::vector<std::string> labels;
    };
    static bool same(const StripKey& a, const StripKey& b);

    NVGcontext* vg;
    CachedPicture strip;
    CachedPicture table;
    std::optional<StripKey> stripOf;
    std::optional<TableKey> tableOf;
    uint64_t paints = 0;
};
