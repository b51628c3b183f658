#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>

#include "platform/audiostreamstate.h"
#include "platform/paths.h"
#include "platform/sdlaudio_linux.h"

// SDL's audio thread calls back for each buffer.
struct AudioStream::State::Device {
    // Frames per device buffer that the stream asks for: about 23 ms at 44.1 kHz, short
    // enough that what is heard follows a pause or a seek at once.
    static constexpr Uint16 requestedBufferFrames = 1024;

    SDL_AudioDeviceID id = 0;
    bool audioInitialised = false;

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

AudioStream::AudioStream() : state(std::make_unique<State>()) {}

AudioStream::~AudioStream() {
    if (state->device->id != 0) SDL_CloseAudioDevice(state->device->id);
    if (state->device->audioInitialised) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool AudioStream::open(const std::string& logicalPath) {
    State::Device& d = *state->device;
    if (state->openCalled) return false;
    state->openCalled = true;
    if (!startAudio()) return false;
    d.audioInitialised = true;

    SDL_AudioSpec fileSpec{};
    Uint8* fileBytes = nullptr;
    Uint32 fileLength = 0;
    if (!SDL_LoadWAV(nativePath(logicalPath).c_str(), &fileSpec, &fileBytes, &fileLength)) return false;

    // Any sample format the file has is turned into 16-bit samples at the file's own rate
    // and channel count, the format the device is opened with.
    SDL_AudioCVT convert;
    const int needed = SDL_BuildAudioCVT(&convert, fileSpec.format, fileSpec.channels, fileSpec.freq, AUDIO_S16SYS,
                                         fileSpec.channels, fileSpec.freq);
    if (needed < 0 || fileSpec.channels == 0) {
        SDL_FreeWAV(fileBytes);
        return false;
    }
    std::vector<Uint8> converted(static_cast<size_t>(fileLength) * static_cast<size_t>(std::max(1, convert.len_mult)));
    std::memcpy(converted.data(), fileBytes, fileLength);
    SDL_FreeWAV(fileBytes);
    convert.buf = converted.data();
    convert.len = static_cast<int>(fileLength);
    if (needed == 1 && SDL_ConvertAudio(&convert) != 0) return false;
    const size_t sampleCount = static_cast<size_t>(needed == 1 ? convert.len_cvt : convert.len) / sizeof(Sint16);
    state->channels = fileSpec.channels;
    state->fileFrames = static_cast<int64_t>(sampleCount / static_cast<size_t>(state->channels));
    state->samples.resize(static_cast<size_t>(state->fileFrames) * static_cast<size_t>(state->channels));
    std::memcpy(state->samples.data(), converted.data(), state->samples.size() * sizeof(Sint16));
    if (state->fileFrames == 0) return false;

    SDL_AudioSpec wanted{};
    wanted.freq = fileSpec.freq;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = fileSpec.channels;
    wanted.samples = State::Device::requestedBufferFrames;
    wanted.callback = &State::Device::callback;
    wanted.userdata = state.get();
    SDL_AudioSpec obtained{};
    // The device may pick its own buffer length; SDL converts anything else for us.
    d.id = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (d.id == 0) return false;
    state->rate = obtained.freq;
    state->bufferFrames = obtained.samples;
    state->gainStep = 1.0 / std::max(1.0, State::fadeSeconds * state->rate);
    state->open = true;
    return true;
}

void AudioStream::play() {
    if (!state->open) return;
    state->lock();
    const bool first = !state->playing && state->framesTaken == 0;
    state->playing = true;
    // The very first start plays the file's first sample at full level: there is nothing
    // to fade in from.
    if (first) state->gain = 1.0;
    state->unlock();
    SDL_PauseAudioDevice(state->device->id, 0);
}
