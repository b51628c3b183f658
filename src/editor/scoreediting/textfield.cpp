/*
 * The state is a text and two offsets into it, the caret that moves and the anchor that stays, and
 * the selection is whatever lies between them in either order. Typing and deleting end with both
 * at the same place. Both offsets must stay within the text's length.
 */
#include "editor/scoreediting/textfield.h"

#include <utility>

TextField::TextField(std::string text) : content(std::move(text)) { selectAll(); }

void TextField::selectAll() {
    anchor = 0;
    caret = content.size();
}

void TextField::eraseSelection() {
    const size_t from = selectionFrom();
    // An empty selection erases nothing, so type can call this without asking first.
    content.erase(from, selectionTo() - from);
    caret = anchor = from;
}

void TextField::type(char c) {
    eraseSelection();
    content.insert(caret, 1, c);
    anchor = ++caret;
}

void TextField::press(Key key, bool extend) {
    switch (key) {
        case Key::Backspace:
        case Key::Delete:
            if (hasSelection()) {
                eraseSelection();
            } else if (key == Key::Backspace && caret > 0) {
                // With the caret at 2 in "abc" this removes the b and leaves the caret at 1.
                content.erase(--caret, 1);
                anchor = caret;
            } else if (key == Key::Delete && caret < content.size()) {
                // The text closes up from the right, so neither offset moves.
                content.erase(caret, 1);
            }
            return;
        case Key::Left:
        case Key::Right: {
            // Without Shift an arrow first collapses a selection to its end on the arrow's
            // side, as fields everywhere do, rather than moving past it.
            if (hasSelection() && !extend) {
                caret = anchor = key == Key::Left ? selectionFrom() : selectionTo();
                return;
            }
            if (key == Key::Left && caret > 0) --caret;
            if (key == Key::Right && caret < content.size()) ++caret;
            break;
        }
        case Key::Home:
            caret = 0;
            break;
        case Key::End:
            caret = content.size();
            break;
    }
    if (!extend) anchor = caret;
}
