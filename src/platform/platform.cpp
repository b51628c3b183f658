#include "platform/platform.h"

#include "platform/paths.h"

#ifdef _WIN32
#include <windows.h>
#include <mmsystem.h>
#else
#include <SDL2/SDL.h>

#include <csignal>
#endif

#ifdef _WIN32

bool prepareConsole() {
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    if (out == INVALID_HANDLE_VALUE || out == nullptr) return false;
    DWORD mode = 0;
    if (!GetConsoleMode(out, &mode)) return false;
    return SetConsoleMode(out, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

void ignoreBrokenPipes() {}

std::tm localTime(std::time_t t) {
    std::tm result{};
    localtime_s(&result, &t);
    return result;
}

void playSoundtrack(const std::string& logicalPath) {
    PlaySoundA(logicalPath.c_str(), nullptr, SND_FILENAME | SND_NODEFAULT | SND_ASYNC);
}

#else

bool prepareConsole() { return true; }

void ignoreBrokenPipes() { std::signal(SIGPIPE, SIG_IGN); }

std::tm localTime(std::time_t t) {
    std::tm result{};
    localtime_r(&t, &result);
    return result;
}

void playSoundtrack(const std::string& logicalPath) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;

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

#endif
