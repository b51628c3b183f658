#pragma once
// Root of the parameter UI: a vertical box of sliders that are also the parameter store.
//
// Slider i of `sliders` holds parameter channel i. The root owns the sliders it creates
// and deletes them when it is destroyed; that makes no NanoVG call, so the root may outlive
// the NanoVG context it was drawn with.

#include <vector>

#include "ui/uislider.h"
#include "ui/uivboxlayout.h"

class Ui : public UiVBoxLayout {
public:
    Ui() = default;
    ~Ui() override;

    // Creates a slider in its initial state, appends it to `children` and `sliders` and
    // returns it (still owned by the root). Does not lay out again: call setGeometry on the
    // root once all sliders exist.
    UiSlider* addSlider();

    // Where the editing mode keeps the column: the window's top left corner, this wide and
    // high (playback keeps it out of sight).
    static constexpr float editingWidth = 200.0f;
    static constexpr float editingHeight = 240.0f;

    // The sliders made by addSlider, in creation order; owned by the root.
    std::vector<UiSlider*> sliders;
};
