#pragma once
// An element that is told when the pointer enters or leaves it.
//
// A subclass raises `inside` whenever it finds the pointer over itself; the next
// updateHover compares that with the previous state and calls the matching hook.

#include "ui/uielement.h"

class UiMouseAwareElement : public UiElement {
public:
    // Calls onMouseEnter or onMouseLeave when `inside` differs from `wasInside`, then
    // moves `inside` into `wasInside` and lowers `inside` for the next cursor event.
    void updateHover() override;

    // The pointer has come over the element. Empty here.
    virtual void onMouseEnter();
    // The pointer has left the element. Empty here.
    virtual void onMouseLeave();

    // The pointer is over the element since the last updateHover.
    bool inside = false;
    // The pointer was over the element as of the last updateHover.
    bool wasInside = false;
};
