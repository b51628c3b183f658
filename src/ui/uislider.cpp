#include "ui/uislider.h"

#include <iomanip>
#include <sstream>

#include "ui/uifont.h"

namespace {

// Space between the slider's left edge and its label.
constexpr float LabelIndent = 4.0f;

}  // namespace

void UiSlider::onCursorPos(int x, int y) {
    cursorX = x;
    cursorY = y;
    if (!dragging) return;
    const float moved =
        static_cast<float>(x - dragStartX) / static_cast<float>(innerRect.w) * (high - low) + dragStartValue;
    // Written so that a value that is not a number falls through to the low end.
    if (moved > high) {
        value = high;
    } else if (moved > low) {
        value = moved;
    } else {
        value = low;
    }
}

void UiSlider::onMouseButton(int button, int action, int) {
    if (button != UiMouseButtonLeft) return;
    if (action == UiActionPress) {
        // The outermost pixels do not count, so slivers under 3 pixels never start a drag.
        const bool overSlider = innerRect.x + 1 <= cursorX && cursorX < innerRect.x + innerRect.w - 1 &&
                                innerRect.y + 1 <= cursorY && cursorY < innerRect.y + innerRect.h - 1;
        if (!overSlider) return;
        dragStartValue = value;
        dragStartX = cursorX;
        dragging = true;
    } else if (action == UiActionRelease) {
        dragging = false;
    }
}

std::string UiSlider::labelText() const {
    std::ostringstream text;
    if (caption.empty()) {
        text << "value: " << value;
    } else {
        text << caption << ' ' << std::fixed << std::setprecision(2) << value;
    }
    return text.str();
}

void UiSlider::draw(NVGcontext* vg) {
    const float x = static_cast<float>(innerRect.x);
    const float y = static_cast<float>(innerRect.y);
    const float w = static_cast<float>(innerRect.w);
    const float h = static_cast<float>(innerRect.h);

    nvgBeginPath(vg);
    nvgRect(vg, x, y, w, h);
    nvgFillColor(vg, nvgRGBA(54, 55, 56, 192));
    nvgFill(vg);

    nvgBeginPath(vg);
    nvgRect(vg, x, y + 1.0f, w * ((value - low) / (high - low)), h - 2.0f);
    nvgFillColor(vg, dragging ? nvgRGBA(200, 112, 54, 192) : nvgRGBA(54, 112, 200, 192));
    nvgFill(vg);

    // The label sits inside the slider and is clipped to it, so that it neither spills
    // into the neighbouring slider nor shows when the column is shrunk out of sight.
    const std::string label = labelText();
    nvgSave(vg);
    nvgScissor(vg, x, y, w, h);
    nvgFontFace(vg, UiFontName);
    nvgFontSize(vg, UiFontSize);
    nvgTextAlign(vg, NVG_ALIGN_LEFT | NVG_ALIGN_MIDDLE);
    nvgFillColor(vg, nvgRGBA(255, 255, 255, 192));
    nvgText(vg, x + LabelIndent, y + h * 0.5f, label.c_str(), nullptr);
    nvgRestore(vg);
}
