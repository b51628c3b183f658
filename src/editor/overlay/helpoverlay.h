#pragma once
// The editor's help: every key of the key table (main/keytable.h) by group, drawn over the
// picture while it is open (F1 or ?; any key closes it).
//
// The lines come from editorHelpLines and are laid out in columns (helpColumns, GL-free);
// drawHelpOverlay issues NanoVG calls inside a NanoVG frame the caller has begun and leaves
// NanoVG's state as it found it (it saves and restores it).

#include <nanovg.h>

#include <cstddef>
#include <vector>

#include "editor/overlay/screenbox.h"
#include "main/keytable.h"

// Where the help lies in a window of the given size (window coordinates, y down): the whole
// window but a margin, held to a width the columns read well in.
struct HelpBox : ScreenBox {
    static HelpBox inWindow(float windowWidth, float windowHeight);
    // How many lines one column holds in the box (at least one).
    size_t rowsPerColumn() const;
};

// `lines` cut into columns of at most `rows` lines each, in order; a group's title never
// ends a column (it moves to the next one, with its keys).
std::vector<std::vector<HelpLine>> helpColumns(const std::vector<HelpLine>& lines, size_t rows);

// Draws the box with the editor's keys in columns sharing its width; text longer than its
// column (in a small window) is cut at the column's edge.
void drawHelpOverlay(NVGcontext* vg, float windowWidth, float windowHeight);
