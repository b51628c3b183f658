#pragma once
// Where the show's picture goes in the window, and the size its layers are rendered at.
//
// The filter composes the picture into a rectangle of the window's framebuffer; the scene
// layers and the particles are rendered at a fraction of that rectangle's size and the
// filter scales them up to it. The whole framebuffer at scale 1 is the show as playback and
// the offline tools draw it; the editor renders a preview at a fraction (to keep editing
// fluid on a modest machine) and letterboxes the picture above its track view.
//
// GL-free: rectangles in framebuffer pixels with GL's origin at the bottom left, as
// glViewport takes them.

// The smallest fraction a picture's layers are rendered at: below it they are a handful of
// pixels, which shows nothing of the show.
inline constexpr float smallestLayerScale = 1.0f / 16.0f;

struct PixelSize {
    int w = 0;
    int h = 0;
    bool operator==(const PixelSize&) const = default;
};

struct PixelRect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    bool operator==(const PixelRect&) const = default;
    PixelSize size() const { return {w, h}; }
};

// The size the layers of a picture of `picture` are rendered at with `scale`, held within
// [smallestLayerScale, 1] (a scale that is not a number is the smallest): each side scaled
// and rounded to the nearest pixel, at least one. At scale 1 the picture's own size, exactly.
PixelSize layerSizeFor(PixelSize picture, float scale);

// The largest rectangle of `aspect` (width over height) in whole pixels centred in `box`:
// a picture letterboxed there, with bars beside it or above and below it. A box with no
// area, or an aspect that is not a positive number, gives the box itself.
PixelRect letterbox(PixelRect box, double aspect);
