#pragma once
// A horizontal slider holding one live parameter value, changed by dragging with the left
// mouse button.
//
// The value is meant to stay in [low, high] (0 to 1 unless the owner sets a range, as the
// editor does from each channel's usual range): a drag clamps it there. The owner may read and
// write `value` at any time without clamping; the slider raises no notification when it
// changes. Events reach the slider through its layout: cursor positions while the cursor is
// in its band, button events while it is the hovered child (and every release).

#include <string>

#include "ui/uimouseawareelement.h"

class UiSlider : public UiMouseAwareElement {
public:
    // Remembers the position; during a drag sets `value` to the value at the press plus the
    // horizontal distance from the press point in inner widths times (high - low), clamped
    // to [low, high] (a result that is not a number gives low).
    void onCursorPos(int x, int y) override;
    // Left button only. A press starts a drag if the last cursor position lies inside
    // `innerRect` less its outermost pixel on every side; a release ends the drag wherever
    // the cursor is. Other actions are ignored.
    void onMouseButton(int button, int action, int mods) override;
    // Draws the background over `innerRect`, the bar (orange while dragging, blue
    // otherwise) (value - low) / (high - low) inner widths long, and the label. The label uses the font
    // registered as UiFontName at UiFontSize pixels, vertically centred in `innerRect` and
    // clipped to it; with no such font in the context NanoVG draws no text. Leaves NanoVG's
    // state (scissor, text style) as it found it, except the path and fill colour.
    void draw(NVGcontext* vg) override;

    // "value: " followed by `value` in the stream's default float format ("value: 0.5");
    // with a caption, the caption and `value` with two decimals ("A0 travel 0.42").
    std::string labelText() const;

    float value = 0.5f;
    // The span a drag moves `value` in: the slider's width from low to high. low < high.
    float low = 0.0f;
    float high = 1.0f;
    // `value` when the current drag began.
    float dragStartValue = 0.0f;
    // Last cursor position this slider received.
    int cursorX = 0;
    int cursorY = 0;
    // `cursorX` when the current drag began.
    int dragStartX = 0;
    // A left-button drag that started on this slider is in progress.
    bool dragging = false;
    // Names what the slider's channel does; empty for the plain value label.
    std::string caption;
};
