/*
 * Plays through PlaySoundA, where SND_NODEFAULT keeps a missing file from sounding the system
 * default.
 */
#include "platform/soundtrack.h"

#include <windows.h>
#include <mmsystem.h>

void playSoundtrack(const std::string& logicalPath) {
    PlaySoundA(logicalPath.c_str(), nullptr, SND_FILENAME | SND_NODEFAULT | SND_ASYNC);
}
