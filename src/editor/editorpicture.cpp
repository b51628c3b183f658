// Where the show's picture goes in the editor's window, and the preview scale it is
// rendered at.
#include "editor/editor.h"

#include <cmath>

#include "logger/logger.h"

void Editor::setPreviewScale(float scale) {
    preview = scale >= smallestLayerScale ? std::min(scale, 1.0f) : smallestLayerScale;
}

PixelRect Editor::pictureArea() const {
    const PixelSize screen = demo.framebufferSize();
    const PixelRect whole{0, 0, screen.w, screen.h};
    if (!trackViewShown || windowHeight <= 0 || screen.w <= 0 || screen.h <= 0) return whole;
    // The view's top in window coordinates (y down), in framebuffer pixels from the top,
    // which GL counts from the bottom.
    const float pixelsPerUnit = static_cast<float>(screen.h) / static_cast<float>(windowHeight);
    const int above = std::clamp(static_cast<int>(std::lround(trackLayout().area.y * pixelsPerUnit)), 0, screen.h);
    // The show keeps the shape it has in the whole window.
    return letterbox({0, screen.h - above, screen.w, above}, static_cast<double>(screen.w) / screen.h);
}

void Editor::placePicture() {
    const PixelRect area = pictureArea();
    const PixelSize screen = demo.framebufferSize();
    // The whole framebuffer follows a resize by itself, before this frame's next placing.
    const bool whole = area == PixelRect{0, 0, screen.w, screen.h};
    demo.setPicture(whole ? std::nullopt : std::optional<PixelRect>(area), preview);
}
