#pragma once
// Playing the editor from the show's start to a time as the clock would: frames at uneven
// steps that fall between the simulation's grid steps, then paused at the time. What a seek
// to that time must give exactly, state and picture.

#include <algorithm>

#include "editor/editor.h"

inline void playContinuouslyTo(Editor& editor, double from, double target) {
    editor.seek(from);
    editor.finishSeek();
    editor.play(true);
    double t = from;
    for (int i = 0; t < target; ++i) {
        t = std::min(target, t + 0.031 + 0.017 * (i % 5));
        editor.present(t);
    }
    editor.play(false);
    editor.present(target);
}
