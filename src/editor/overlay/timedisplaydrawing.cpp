/*
 * Keeps each still part as a picture beside a key of what it was painted from. drawStillParts
 * builds the key for the present frame, repaints when it differs from the stored one, then
 * composes the picture. drawRest adds the changing parts and whichever still part painted()
 * reports as having no picture, so drawStillParts has to run first in a frame.
 */
#include "editor/overlay/timedisplaydrawing.h"

#include <algorithm>

TimeDisplayDrawing::TimeDisplayDrawing(NVGcontext* vg) : vg(vg), strip(vg), table(vg) {}

bool TimeDisplayDrawing::same(const StripKey& a, const StripKey& b) {
    const auto sameMark = [](const SnapshotMark& x, const SnapshotMark& y) {
        return x.time == y.time && x.taken == y.taken;
    };
    // Two absent loops are equal; the spans are read only once both sides are known to have one.
    const bool sameLoop = a.loop.has_value() == b.loop.has_value() &&
                          (!a.loop || (a.loop->start == b.loop->start && a.loop->end == b.loop->end));
    return a.width == b.width && a.height == b.height && a.pixelRatio == b.pixelRatio &&
           a.showStart == b.showStart && a.showEnd == b.showEnd && sameLoop && a.sections == b.sections &&
           std::equal(a.snapshots.begin(), a.snapshots.end(), b.snapshots.begin(), b.snapshots.end(), sameMark);
}

void TimeDisplayDrawing::drawStillParts(float windowWidth, float windowHeight, const TimeDisplayInfo& info,
                                        float pixelRatio) {
    StripKey stripKey{windowWidth, windowHeight, pixelRatio, info.showStart, info.showEnd,
                      info.snapshots,  info.loop,   info.sections};
    if (!stripOf || !strip.painted() || !same(*stripOf, stripKey)) {
        ++paints;
        const ScreenBox box = TimelineStrip::inWindow(windowWidth, windowHeight, info.showStart, info.showEnd);
        if (strip.paint(box, pixelRatio, [&] { drawStrip(vg, windowWidth, windowHeight, info); })) {
            stripOf = std::move(stripKey);
        } else {
            // Without a key the next frame tries the paint again, and paints counts that attempt
            // too.
            stripOf.reset();
        }
    }
    strip.compose();

    if (info.passes.empty()) return;
    TableKey tableKey{windowWidth, pixelRatio, {}};
    // Only labels enter the key, so new figures cause no repaint, while a fourth row after three
    // does, as the lists then differ in length.
    for (const PassRow& row : info.passes) tableKey.labels.push_back(row.label);
    if (!tableOf || !table.painted() || tableOf->width != tableKey.width ||
        tableOf->pixelRatio != tableKey.pixelRatio || tableOf->labels != tableKey.labels) {
        ++paints;
        const ScreenBox box = PassTableBox::inWindow(windowWidth, info.passes.size());
        if (table.paint(box, pixelRatio, [&] { drawPassTableGround(vg, windowWidth, info.passes); })) {
            tableOf = std::move(tableKey);
        } else {
            tableOf.reset();
        }
    }
    table.compose();
}

void TimeDisplayDrawing::drawRest(float windowWidth, float windowHeight, const TimeDisplayInfo& info) {
    drawReadout(vg, windowWidth, info);
    if (!info.passes.empty()) {
        // The ground goes before the figures, since later NanoVG drawing lies over earlier.
        if (!table.painted()) drawPassTableGround(vg, windowWidth, info.passes);
        drawPassTableFigures(vg, windowWidth, info.passes);
    }
    if (!strip.painted()) drawStrip(vg, windowWidth, windowHeight, info);
    drawPlayhead(vg, windowWidth, windowHeight, info);
}
