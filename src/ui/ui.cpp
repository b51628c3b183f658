#include "ui/ui.h"

#include <memory>

Ui::~Ui() {
    for (UiSlider* slider : sliders) delete slider;
}

UiSlider* Ui::addSlider() {
    // Entered in the owning list first, so that a failing append leaks nothing.
    auto owned = std::make_unique<UiSlider>();
    sliders.push_back(owned.get());
    UiSlider* slider = owned.release();
    children.push_back(slider);
    return slider;
}
