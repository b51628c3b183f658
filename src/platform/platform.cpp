#include "platform/platform.h"

#include "platform/paths.h"

#ifdef _WIN32
#include <windows.h>
#include <mmsystem.h>
#else
#include <SDL2/SDL.h>

#include <X11/Xlib.h>

#include <csignal>
#endif

#ifdef __GLIBC__
#include <malloc.h>
#endif

#ifdef __linux__
#include <alsa/error.h>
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

void holdDisplayConnection() {}

void keepFrameMemory() {}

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

void holdDisplayConnection() {
    // Deliberately never closed: the process's exit closes it.
    static Display* held = nullptr;
    if (held == nullptr) held = XOpenDisplay(nullptr);
}

void keepFrameMemory() {
#ifdef __GLIBC__
    // Setting either threshold also stops glibc from moving them by itself.
    mallopt(M_MMAP_THRESHOLD, 8 << 20);
    mallopt(M_TRIM_THRESHOLD, 32 << 20);
#endif
}

std::tm localTime(std::time_t t) {
    std::tm result{};
    localtime_r(&t, &result);
    return result;
}

#ifdef __linux__
namespace {

// Takes ALSA's error reports in place of its default printer, and drops them: SDL reports
// through its own results what the program needs to know.
void dropAlsaError(const char* /*file*/, int /*line*/, const char* /*function*/, int /*err*/,
                   const char* /*format*/, ...) {}

}  // namespace
#endif

bool startAudio() {
#ifdef __linux__
    // SDL loads the same libasound.so.2 later, so the handler set here is the one it uses.
    snd_lib_error_set_handler(dropAlsaError);
#endif
    return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}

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

#endif
