#include "platform/soundtrack.h"

#include <SDL2/SDL.h>

#include "platform/paths.h"
#include "platform/sdlaudio_linux.h"

void playSoundtrack(const std::string& logicalPath) {
    if (!startAudio()) return;

    SDL_AudioSpec spec{};
    Uint8* samples = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(nativePath(logicalPath).c_str(), &spec, &samples, &length)) return;

    // The whole file is queued at once; SDL's audio thread drains the queue while the
    // frame loop runs, so nothing here waits for the sound.
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &spec, nullptr, 0);
    if (device != 0) {
        if (SDL_QueueAudio(device, samples, length) == 0) {
            SDL_PauseAudioDevice(device, 0);
        } else {
            SDL_CloseAudioDevice(device);
        }
    }
    SDL_FreeWAV(samples);
}
