#include "main/picturearea.h"

#include <algorithm>
#include <cmath>

PixelSize layerSizeFor(PixelSize picture, float scale) {
    const float held = scale >= smallestLayerScale ? std::min(scale, 1.0f) : smallestLayerScale;
    const auto side = [held](int pixels) {
        return std::max(1, static_cast<int>(std::lround(static_cast<double>(pixels) * static_cast<double>(held))));
    };
    return {side(picture.w), side(picture.h)};
}

PixelRect letterbox(PixelRect box, double aspect) {
    if (box.w <= 0 || box.h <= 0 || !(aspect > 0.0) || !std::isfinite(aspect)) return box;
    // The side that does not fill the box is rounded to the nearest pixel, and never past it.
    const int w = std::clamp(static_cast<int>(std::lround(box.h * aspect)), 1, box.w);
    const int h = std::clamp(static_cast<int>(std::lround(box.w / aspect)), 1, box.h);
    return {box.x + (box.w - w) / 2, box.y + (box.h - h) / 2, w, h};
}
