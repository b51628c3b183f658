#pragma once
// An element with an ordered list of children that routes input to them and draws them.

#include <cstddef>
#include <vector>

#include "ui/uielement.h"

class UiLayout : public UiElement {
public:
    // Finds the child at (x, y); on success stores its index in `index` and returns true.
    virtual bool childAt(std::size_t& index, int x, int y) = 0;

    // Delivers the position to the child under it and makes that child the hovered one.
    // A position over no child changes nothing.
    void onCursorPos(int x, int y) override;
    // A press, repeat or any other action goes to the hovered child only. A release goes to
    // every child, so that a drag begun on one child ends even when the button is let go
    // over another child or outside the layout.
    void onMouseButton(int button, int action, int mods) override;
    // Settles every child's hover state, then forgets the hovered child.
    void updateHover() override;
    // Clears its own mark and every child's.
    void clearMark() override;
    // Updates every child in order.
    void update() override;
    // The decoration, every child in order, then the decoration again.
    void draw(NVGcontext* vg) override;

    // Not owned: the layout never deletes its children.
    std::vector<UiElement*> children;
    // Index into `children` of the child under the cursor, -1 for none.
    int hovered = -1;
};
