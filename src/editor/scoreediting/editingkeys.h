#pragma once
// What the editor's score-editing rooms share (editorscore.cpp, editorselection.cpp,
// editordrags.cpp, editorview.cpp, editorrecording.cpp, editorvaluefield.cpp): the modifier
// tests of their keys and buttons. Keys move on the quarter beats of the score's tempo map
// unless Alt is held, and recording writes keys on them too (timegrid::MusicGrid). For the
// Editor's own sources.

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

// How near (in pixels) a dragged key or playhead must come to an onset of the music or a
// note start of the song for Ctrl to snap it there.
inline constexpr double onsetReachPixels = 12.0;

inline bool ctrl(int mods) { return (mods & GLFW_MOD_CONTROL) != 0; }
inline bool shift(int mods) { return (mods & GLFW_MOD_SHIFT) != 0; }
