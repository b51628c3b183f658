#pragma once
// The editor's box of shader build errors, drawn over the picture.
//
// It lists the problems of the programs whose last build failed, in compiler form, one per
// line; a list longer than the box holds is cut and ends with "+N more". The line choice is
// GL-free and testable; drawErrorOverlay issues NanoVG calls inside a NanoVG frame the
// caller has begun and leaves NanoVG's state as it found it (it saves and restores it).

#include <nanovg.h>

#include <cstddef>
#include <string>
#include <vector>

#include "editor/overlay/screenbox.h"

// The lines shown for `errors` in a box of at most `maxLines` lines: all of them when they
// fit, else the first maxLines - 1 and "+N more" for the N left out. No line at all for
// no error, or when not even one line fits.
std::vector<std::string> overlayLines(const std::vector<std::string>& errors, size_t maxLines);

// Where the box lies in a window of the given size for `lineCount` lines of text below its
// title (window coordinates, y down): along the left edge, above the bottom strip.
struct OverlayBox : ScreenBox {
    static OverlayBox inWindow(float windowWidth, float windowHeight, size_t lineCount);
    // How many lines of errors fit in a window of that height.
    static size_t capacity(float windowHeight);
};

// The box's title for shader build errors.
inline constexpr const char* shaderErrorsTitle = "Shader build failed; the last good programs keep running";

// Draws the box with `title` and the lines of overlayLines. Draws nothing when `errors` is
// empty.
void drawErrorOverlay(NVGcontext* vg, float windowWidth, float windowHeight, const std::vector<std::string>& errors,
                      const char* title = shaderErrorsTitle);
