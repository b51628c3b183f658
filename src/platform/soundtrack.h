#pragma once
// Playing the soundtrack without controlling it: the player for when the program needs
// no position, pause or seek (for those, see platform/audiostream.h).

#include <string>

// Starts playing the WAV file at `logicalPath` asynchronously and returns at once. Plays
// nothing, silently, when the file is missing or unreadable or no audio device opens. The
// sound is never stopped explicitly: it ends with the file or with the process.
void playSoundtrack(const std::string& logicalPath);
