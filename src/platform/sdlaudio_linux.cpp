#include "platform/sdlaudio_linux.h"

#include <SDL2/SDL.h>
#include <alsa/error.h>

namespace {

// Takes ALSA's error reports in place of its default printer, and drops them: SDL reports
// through its own results what the program needs to know.
void dropAlsaError(const char* /*file*/, int /*line*/, const char* /*function*/, int /*err*/,
                   const char* /*format*/, ...) {}

}  // namespace

bool startAudio() {
    // SDL loads the same libasound.so.2 later, so the handler set here is the one it uses.
    snd_lib_error_set_handler(dropAlsaError);
    // SDL's event subsystem, which starts with audio, would install SIGINT and SIGTERM
    // handlers that only post a quit event no one reads wherever a signal still has its
    // default action: in a program that has not installed its own yet (see
    // platform/stopsignal.h), or one that never does, the signals must keep ending it.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}
