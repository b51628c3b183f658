#pragma once
// What the editor's score-editing rooms share (editorscore.cpp, editorselection.cpp,
// editordrags.cpp, editorview.cpp, editorrecording.cpp, editorvaluefield.cpp): the modifier
// tests of their keys and buttons, and the grid keys move and are recorded on. For the
// Editor's own sources.

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "timeline/timeline.h"

// Keys move on a quarter-beat grid unless Alt is held; recording writes keys on it too.
inline constexpr double editGrid = timeline::beatSeconds / 4.0;

inline bool ctrl(int mods) { return (mods & GLFW_MOD_CONTROL) != 0; }
inline bool shift(int mods) { return (mods & GLFW_MOD_SHIFT) != 0; }
