#include <SDL2/SDL.h>

#include "platform/audiostreamstate.h"
#include "platform/sdlaudio_linux.h"

// SDL's audio thread calls back for each buffer.
struct AudioStream::State::Device {
    // Frames per device buffer that the stream asks for: about 23 ms at 44.1 kHz, short
    // enough that what is heard follows a pause or a seek at once.
    static constexpr Uint16 requestedBufferFrames = 1024;

    SDL_AudioDeviceID id = 0;
    // SDL's audio was started for the device (startAudio), and is to be stopped with it.
    bool audioStarted = false;
    bool running = false;

    // SDL's callback: `user` is the stream's State.
    static void SDLCALL callback(void* user, Uint8* stream, int bytes);
};

AudioStream::State::State() : device(std::make_unique<Device>()) {}
AudioStream::State::~State() = default;

void AudioStream::State::lock() { SDL_LockAudioDevice(device->id); }
void AudioStream::State::unlock() { SDL_UnlockAudioDevice(device->id); }

// SDL marks a device it lost (its driver reported it removed or its writes failing) as
// stopped for good. Its thread goes on calling back at the device's pace into nowhere, so
// the position would keep moving with nothing heard.
bool AudioStream::State::deviceStopped() { return SDL_GetAudioDeviceStatus(device->id) == SDL_AUDIO_STOPPED; }

void SDLCALL AudioStream::State::Device::callback(void* user, Uint8* stream, int bytes) {
    auto* self = static_cast<State*>(user);
    self->fill(reinterpret_cast<int16_t*>(stream), bytes / static_cast<int>(sizeof(int16_t)) / self->channels);
}

bool AudioStream::State::openDevice(int wantedRate, int wantedChannels, std::string& error) {
    Device& d = *device;
    if (!startAudio()) {
        error = SDL_GetError();
        return false;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = wantedRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = static_cast<Uint8>(wantedChannels);
    wanted.samples = Device::requestedBufferFrames;
    wanted.callback = &Device::callback;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    // The device may pick its own buffer length, and a rate of its own, which the stream
    // resamples the music to (better than SDL's own conversion would); SDL converts the
    // sample format and channel count for us when the device wants others. It opens paused.
    d.id = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained,
                               SDL_AUDIO_ALLOW_SAMPLES_CHANGE | SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (d.id == 0) {
        error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    d.audioStarted = true;
    rate = obtained.freq;
    bufferFrames = obtained.samples;
    return true;
}

void AudioStream::State::startDevice() {
    if (device->running) return;
    device->running = true;
    SDL_PauseAudioDevice(device->id, 0);
}

void AudioStream::State::closeDevice() {
    Device& d = *device;
    if (d.id != 0) SDL_CloseAudioDevice(d.id);
    if (d.audioStarted) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    d.id = 0;
    d.audioStarted = false;
    d.running = false;
}
