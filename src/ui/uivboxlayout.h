#pragma once
// A layout that stacks its children from top to bottom in horizontal bands.

#include "ui/uilayout.h"

class UiVBoxLayout : public UiLayout {
public:
    // Child at (x, y) by its band: the bands start at innerRect.y and follow each other
    // with the children's inner heights. x is not examined, and a point above the box hits
    // the first child. False with no children or at and below the end of the last band.
    bool childAt(std::size_t& index, int x, int y) override;

    // Gives every child the full inner width and a height, top to bottom. Children with an
    // all-zero size hint are flexible and share the height left over by the others' hinted
    // heights (the last flexible child takes the rounding rest). When the hinted heights do
    // not fit, the fixed children shrink by equal parts (the last one takes the rest) unless
    // `sizePolicy` is 1. Heights are not clamped and may end up negative.
    void layout() override;

    // 1 keeps fixed children at their hinted heights; anything else shrinks them to fit.
    int sizePolicy = 0;
};
