#include "ui/uilayout.h"

void UiLayout::onCursorPos(int x, int y) {
    std::size_t index = 0;
    if (!childAt(index, x, y)) return;
    children[index]->onCursorPos(x, y);
    hovered = static_cast<int>(index);
}

void UiLayout::onMouseButton(int button, int action, int mods) {
    if (action == UiActionRelease) {
        // Whoever holds a drag must hear the release, wherever the cursor has gone since
        // the press; children that hold nothing ignore it.
        for (UiElement* child : children) child->onMouseButton(button, action, mods);
        return;
    }
    if (hovered >= 0 && static_cast<std::size_t>(hovered) < children.size()) {
        children[static_cast<std::size_t>(hovered)]->onMouseButton(button, action, mods);
    }
}

void UiLayout::updateHover() {
    for (UiElement* child : children) child->updateHover();
    hovered = -1;
}

void UiLayout::clearMark() {
    marked = false;
    for (UiElement* child : children) child->clearMark();
}

void UiLayout::update() {
    for (UiElement* child : children) child->update();
}

void UiLayout::draw(NVGcontext* vg) {
    drawDecoration(vg);
    for (UiElement* child : children) child->draw(vg);
    drawDecoration(vg);
}
