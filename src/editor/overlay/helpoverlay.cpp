/*
 * Lays the editor's key list out in columns over nearly the whole window and draws it with NanoVG.
 * The box size comes first, since it decides how many rows a column holds; the lines are then cut
 * at that count, and the number of columns sets how wide each is. The row count and the drawing
 * share the same line height and title gap, so change them together.
 */
#include "editor/overlay/helpoverlay.h"

#include <algorithm>

#include "ui/uifont.h"

namespace {

constexpr float margin = 24.0f;
constexpr float padding = 12.0f;
constexpr float lineHeight = 17.0f;
constexpr float maxWidth = 1400.0f;
// The keys' part of a column; the effects follow it.
constexpr float keysWidth = 150.0f;
constexpr float columnGap = 16.0f;
constexpr const char* title = "Keys (any key closes this)";

}  // namespace

HelpBox HelpBox::inWindow(float windowWidth, float windowHeight) {
    // The lower bound keeps the width positive in a window narrower than the two margins. A window
    // 1500 wide leaves 1452, which is held to 1400.
    const float w = std::clamp(windowWidth - 2.0f * margin, 1.0f, maxWidth);
    const float h = std::max(windowHeight - 2.0f * margin, 1.0f);
    return {{margin, margin, w, h}};
}

size_t HelpBox::rowsPerColumn() const {
    // The title takes one line and a gap of half a line.
    const float free = h - 2.0f * padding - 1.5f * lineHeight;
    // Rounded down so that no row is half outside: a box 552 high leaves 502.5 free, which gives
    // 29 rows.
    return free < lineHeight ? 1 : static_cast<size_t>(free / lineHeight);
}

std::vector<std::vector<HelpLine>> helpColumns(const std::vector<HelpLine>& lines, size_t rows) {
    std::vector<std::vector<HelpLine>> columns;
    // With zero rows each column would count as full, so at least one is assumed.
    rows = std::max<size_t>(rows, 1);
    for (size_t i = 0; i < lines.size(); ++i) {
        const bool full = columns.empty() || columns.back().size() >= rows;
        // A title in the last row would stand alone, its keys in the next column.
        const bool titleAtFoot = !columns.empty() && rows > 1 && lines[i].title && columns.back().size() + 1 == rows;
        // With 29 rows, a title that comes when the column holds 28 lines opens a new column. With
        // one row the title rule is off, as every line has its own column anyway.
        if (full || titleAtFoot) columns.emplace_back();
        columns.back().push_back(lines[i]);
    }
    return columns;
}

void drawHelpOverlay(NVGcontext* vg, float windowWidth, float windowHeight) {
    const HelpBox box = HelpBox::inWindow(windowWidth, windowHeight);
    const std::vector<std::vector<HelpLine>> columns = helpColumns(editorHelpLines(), box.rowsPerColumn());

    nvgSave(vg);
    nvgBeginPath(vg);
    nvgRect(vg, box.x, box.y, box.w, box.h);
    nvgFillColor(vg, nvgRGBA(12, 16, 28, 235));
    nvgFill(vg);
    nvgBeginPath(vg);
    nvgRect(vg, box.x, box.y, box.w, 4.0f);
    nvgFillColor(vg, nvgRGBA(90, 160, 255, 255));
    nvgFill(vg);

    nvgFontFace(vg, UiFontName);
    nvgFontSize(vg, UiFontSize);
    nvgTextAlign(vg, NVG_ALIGN_LEFT | NVG_ALIGN_MIDDLE);
    const float left = box.x + padding;
    const float top = box.y + padding + lineHeight * 0.5f;
    nvgFillColor(vg, nvgRGBA(150, 200, 255, 255));
    nvgText(vg, left, top, title, nullptr);

    const float columnWidth = columns.empty() ? 0.0f : (box.w - 2.0f * padding) / static_cast<float>(columns.size());
    for (size_t c = 0; c < columns.size(); ++c) {
        const float x = left + columnWidth * static_cast<float>(c);
        // Each column's text stops at its edge rather than running into the next one.
        nvgScissor(vg, x, box.y, std::max(columnWidth - columnGap, 1.0f), box.h);
        // The same one and a half lines that rowsPerColumn sets aside for the title.
        float y = top + 1.5f * lineHeight;
        for (const HelpLine& line : columns[c]) {
            if (line.title) {
                nvgFillColor(vg, nvgRGBA(255, 210, 120, 255));
                nvgText(vg, x, y, line.text.c_str(), nullptr);
            } else {
                nvgFillColor(vg, nvgRGBA(150, 200, 255, 255));
                nvgText(vg, x + 8.0f, y, line.keys.c_str(), nullptr);
                nvgFillColor(vg, nvgRGBA(255, 255, 255, 235));
                nvgText(vg, x + 8.0f + keysWidth, y, line.text.c_str(), nullptr);
            }
            y += lineHeight;
        }
        nvgResetScissor(vg);
    }
    nvgRestore(vg);
}
