#include "ui/uivboxlayout.h"

#include <algorithm>

bool UiVBoxLayout::childAt(std::size_t& index, int, int y) {
    int bandEnd = innerRect.y;
    for (std::size_t i = 0; i < children.size(); ++i) {
        bandEnd += children[i]->innerRect.h;
        if (bandEnd > y) {
            index = i;
            return true;
        }
    }
    return false;
}

void UiVBoxLayout::layout() {
    const int n = static_cast<int>(children.size());
    std::vector<UiRect> hints;
    hints.reserve(children.size());
    int flexible = 0;
    int hinted = 0;
    for (UiElement* child : children) {
        const UiRect hint = child->getSizeHint();
        hints.push_back(hint);
        if (hint == UiRect{}) ++flexible;
        hinted += hint.h;
    }
    const int fixed = n - flexible;
    const int remaining = innerRect.h - hinted;

    // Flexible children only ever grow into space that is left; the last one absorbs the
    // rest of the integer division so that together they fill it exactly.
    const int share = flexible == 0 ? 0 : std::max(remaining / flexible, 0);
    const int lastShare = std::max(remaining, 0) - (flexible - 1) * share;

    // Fixed children only ever shrink, together by exactly the overflow.
    int adjust = fixed == 0 ? 0 : std::min(remaining / fixed, 0);
    const int overflow = std::max(-remaining, 0);
    int lastAdjust = -overflow - (fixed - 1) * adjust;
    if (sizePolicy == 1) {
        adjust = 0;
        lastAdjust = 0;
    }

    int offset = 0;
    int flexibleSeen = 0;
    int fixedSeen = 0;
    for (std::size_t i = 0; i < children.size(); ++i) {
        int height = 0;
        if (hints[i] == UiRect{}) {
            ++flexibleSeen;
            height = flexibleSeen == flexible ? lastShare : share;
        } else {
            ++fixedSeen;
            height = hints[i].h + (fixedSeen == fixed ? lastAdjust : adjust);
        }
        children[i]->setGeometry(innerRect.x, innerRect.y + offset, innerRect.w, height);
        offset += height;
    }
}
