#include "ui/uimouseawareelement.h"

void UiMouseAwareElement::updateHover() {
    if (inside && !wasInside) {
        onMouseEnter();
    } else if (!inside && wasInside) {
        onMouseLeave();
    }
    // Read after the hooks, which may change it.
    wasInside = inside;
    inside = false;
}

void UiMouseAwareElement::onMouseEnter() {}

void UiMouseAwareElement::onMouseLeave() {}
