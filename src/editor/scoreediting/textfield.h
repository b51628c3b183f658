#pragma once
// A one-line text field's editing, as number fields behave everywhere: it opens with all
// of its text selected, so that typing replaces it; the arrows, Home and End move the
// cursor (with Shift they stretch the selection from where it was anchored); Backspace and
// Delete take the selection, or the character before or after the cursor. Positions are
// byte offsets into the text (the field takes single-byte characters only).
//
// Pure logic, GL-free and free of any window's key codes: the owner maps its keys to
// TextField::Key and typed characters to type(). The owner draws it from text(),
// cursor() and the selection.

#include <cstddef>
#include <optional>
#include <string>

#include "score/scorefile.h"

class TextField {
public:
    enum class Key { Left, Right, Home, End, Backspace, Delete };

    TextField() = default;
    // Opens holding `text`, all of it selected, the cursor at its end.
    explicit TextField(std::string text);

    // Selects the whole text, the cursor at its end.
    void selectAll();
    // Types `c` at the cursor, in place of the selection when there is one.
    void type(char c);
    // Moves the cursor or deletes; `extend` (Shift) stretches the selection with a move.
    void press(Key key, bool extend = false);

    const std::string& text() const { return content; }
    size_t cursor() const { return caret; }
    // The selection: [selectionFrom(), selectionTo()), empty when nothing is selected.
    size_t selectionFrom() const { return caret < anchor ? caret : anchor; }
    size_t selectionTo() const { return caret < anchor ? anchor : caret; }
    bool hasSelection() const { return caret != anchor; }

    // The text read as a number, as the score file reads one (readScoreNumber): the whole
    // text, a finite 32-bit float.
    ScoreNumberReading number() const { return readScoreNumber(content); }

private:
    // Removes the selection; the cursor stands where it began.
    void eraseSelection();

    std::string content;
    size_t caret = 0;
    // The selection's other end; equal to caret when nothing is selected.
    size_t anchor = 0;
};
