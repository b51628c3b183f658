#pragma once
// Starting SDL's audio for the Linux sound backend (the soundtrack stream). Windows plays
// its sound through the multimedia functions instead and has no SDL audio.

// Initialises SDL's audio subsystem (SDL_InitSubSystem), first turning off the printer with
// which the system's audio library (ALSA) writes its own errors to standard error, so that
// only the program's records reach its log: a machine without a sound card would otherwise
// get lines of "ALSA lib ..." text. SDL installs no signal handlers: Ctrl+C and `kill` stay
// the program's (platform/stopsignal.h). False when SDL cannot start audio. Every start of
// audio goes through here.
bool startAudio();
