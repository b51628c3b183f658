/*
 * Mostly inert defaults for the widget hooks, plus the placement step that ends in layout().
 */
#include "ui/uielement.h"

UiRect UiElement::getSizeHint() const { return sizeHint; }

void UiElement::onCursorPos(int, int) {}

void UiElement::onMouseButton(int, int, int) {}

void UiElement::updateHover() {}

void UiElement::clearMark() { marked = false; }

void UiElement::layout() {}

void UiElement::update() {}

void UiElement::draw(NVGcontext*) {}

void UiElement::drawDecoration(NVGcontext*) {}

void UiElement::setGeometry(int x, int y, int w, int h) {
    rect = {x, y, w, h};
    // With x 10, w 100 and side margins of 5, the inner x is 15 and the width 90.
    innerRect = {x + marginLeft, y + marginTop, w - marginLeft - marginRight, h - marginTop - marginBottom};
    layout();
}
