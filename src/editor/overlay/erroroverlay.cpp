#include "editor/overlay/erroroverlay.h"

#include <algorithm>

#include "ui/uifont.h"

namespace {

constexpr float margin = 8.0f;
// Room kept free at the bottom for the timeline strip and at the top for the sliders.
constexpr float bottomReserve = 40.0f;
constexpr float topReserve = 250.0f;
constexpr float lineHeight = 18.0f;
constexpr float padding = 8.0f;
constexpr float maxWidth = 1100.0f;

}  // namespace

std::vector<std::string> overlayLines(const std::vector<std::string>& errors, size_t maxLines) {
    if (errors.empty() || maxLines == 0) return {};
    if (errors.size() <= maxLines) return errors;
    std::vector<std::string> lines(errors.begin(), errors.begin() + static_cast<std::ptrdiff_t>(maxLines - 1));
    // Appended piece by piece: "+" + std::to_string(...) trips GCC 12's false -Wrestrict.
    std::string more = "+";
    more += std::to_string(errors.size() - (maxLines - 1));
    more += " more";
    lines.push_back(more);
    return lines;
}

size_t OverlayBox::capacity(float windowHeight) {
    // The title takes one line; the rest of the free height holds the errors.
    const float free = windowHeight - topReserve - bottomReserve - 2.0f * padding - lineHeight;
    return free < lineHeight ? 1 : static_cast<size_t>(free / lineHeight);
}

OverlayBox OverlayBox::inWindow(float windowWidth, float windowHeight, size_t lineCount) {
    const float h = 2.0f * padding + lineHeight * static_cast<float>(lineCount + 1);
    const float w = std::clamp(windowWidth - 2.0f * margin, 1.0f, maxWidth);
    return {{margin, std::max(windowHeight - bottomReserve - h, 0.0f), w, h}};
}

void drawErrorOverlay(NVGcontext* vg, float windowWidth, float windowHeight, const std::vector<std::string>& errors,
                      const char* title) {
    if (errors.empty()) return;
    const std::vector<std::string> lines = overlayLines(errors, OverlayBox::capacity(windowHeight));
    const OverlayBox box = OverlayBox::inWindow(windowWidth, windowHeight, lines.size());

    nvgSave(vg);
    nvgBeginPath(vg);
    nvgRect(vg, box.x, box.y, box.w, box.h);
    nvgFillColor(vg, nvgRGBA(40, 8, 8, 225));
    nvgFill(vg);
    nvgBeginPath(vg);
    nvgRect(vg, box.x, box.y, 4.0f, box.h);
    nvgFillColor(vg, nvgRGBA(230, 60, 50, 255));
    nvgFill(vg);

    // Lines longer than the box are cut at its edge rather than running over the picture.
    nvgScissor(vg, box.x, box.y, box.w - padding, box.h);
    nvgFontFace(vg, UiFontName);
    nvgFontSize(vg, UiFontSize);
    nvgTextAlign(vg, NVG_ALIGN_LEFT | NVG_ALIGN_MIDDLE);
    const float textX = box.x + padding + 4.0f;
    float y = box.y + padding + lineHeight * 0.5f;
    nvgFillColor(vg, nvgRGBA(255, 140, 120, 255));
    nvgText(vg, textX, y, title, nullptr);
    nvgFillColor(vg, nvgRGBA(255, 255, 255, 235));
    for (const std::string& line : lines) {
        y += lineHeight;
        nvgText(vg, textX, y, line.c_str(), nullptr);
    }
    nvgRestore(vg);
}
