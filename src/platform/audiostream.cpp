#include "platform/audiostream.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/paths.h"
#include "platform/platform.h"

#ifdef _WIN32

// The Windows build plays its soundtrack through the multimedia functions of the platform
// module; this stream stays closed there until it gets a wave-out implementation.
struct AudioStream::State {};

AudioStream::AudioStream() : state(std::make_unique<State>()) {}
AudioStream::~AudioStream() = default;
bool AudioStream::open(const std::string&) { return false; }
bool AudioStream::isOpen() const { return false; }
void AudioStream::play() {}
void AudioStream::pause() {}
bool AudioStream::isPlaying() const { return false; }
void AudioStream::seek(double) {}
void AudioStream::setLoop(double, double) {}
void AudioStream::clearLoop() {}
bool AudioStream::started() const { return false; }
double AudioStream::sinceFirstSample() const { return -std::numeric_limits<double>::infinity(); }
double AudioStream::position() const { return 0.0; }
int64_t AudioStream::framesTaken() const { return 0; }
double AudioStream::bufferSeconds() const { return 0.0; }
int AudioStream::rate() const { return 0; }
double AudioStream::duration() const { return 0.0; }

#else

#include <SDL2/SDL.h>

namespace {

using Clock = std::chrono::steady_clock;

// Length of the gain ramp of a pause or a resume.
constexpr double fadeSeconds = 0.005;
// Frames per device buffer that the stream asks for: about 23 ms at 44.1 kHz, short
// enough that what is heard follows a pause or a seek at once.
constexpr Uint16 requestedBufferFrames = 1024;

}  // namespace

struct AudioStream::State {
    SDL_AudioDeviceID device = 0;
    bool audioInitialised = false;
    // The whole file as interleaved signed 16-bit samples.
    std::vector<Sint16> samples;
    int channels = 0;
    int rate = 0;
    int bufferFrames = 0;
    int64_t fileFrames = 0;

    // Shared with the callback, guarded by SDL_LockAudioDevice.
    int64_t cursor = 0;
    bool playing = false;
    // Current gain, ramping towards 1 while playing and 0 while paused.
    double gain = 0.0;
    double gainStep = 0.0;
    bool started = false;
    int64_t framesTaken = 0;
    // When the device took the file's first sample, in ticks of Clock since its epoch; 0
    // until then. Atomic, so reading it never waits for a callback in progress.
    std::atomic<Clock::rep> firstSampleTaken{0};
    // Cursor at the start of the last callback, and when it ran.
    int64_t callbackCursor = 0;
    Clock::time_point callbackTime{};
    // `framesTaken` at the start of the last callback.
    int64_t callbackTaken = 0;
    // The loop's span in frames; none while loopEnd is 0.
    int64_t loopStart = 0;
    int64_t loopEnd = 0;
    // `framesTaken` when the cursor last jumped back from `wrapFrom` to the loop's start; -1
    // when it has not jumped since the last seek.
    int64_t wrapTaken = -1;
    int64_t wrapFrom = 0;

    static void SDLCALL callback(void* user, Uint8* stream, int bytes);
    void fill(Sint16* out, int frames);
};

void SDLCALL AudioStream::State::callback(void* user, Uint8* stream, int bytes) {
    auto* self = static_cast<State*>(user);
    self->fill(reinterpret_cast<Sint16*>(stream), bytes / static_cast<int>(sizeof(Sint16)) / self->channels);
}

void AudioStream::State::fill(Sint16* out, int frames) {
    callbackCursor = cursor;
    callbackTime = Clock::now();
    callbackTaken = framesTaken;
    const double target = playing ? 1.0 : 0.0;
    for (int f = 0; f < frames; ++f) {
        // The cursor advances while any sound is let through, so a pause fades out over
        // the samples that follow the pause point, and a resume continues from them.
        const bool audible = gain > 0.0 || playing;
        if (gain < target) gain = std::min(target, gain + gainStep);
        if (gain > target) gain = std::max(target, gain - gainStep);
        Sint16* frame = out + static_cast<size_t>(f) * channels;
        if (audible && loopEnd > 0 && cursor >= loopEnd) {
            wrapFrom = cursor;
            wrapTaken = framesTaken;
            cursor = loopStart;
        }
        if (!audible || cursor >= fileFrames) {
            std::memset(frame, 0, sizeof(Sint16) * channels);
            continue;
        }
        const Sint16* source = samples.data() + static_cast<size_t>(cursor) * channels;
        if (gain >= 1.0) {
            std::memcpy(frame, source, sizeof(Sint16) * channels);
        } else {
            for (int c = 0; c < channels; ++c) frame[c] = static_cast<Sint16>(source[c] * gain);
        }
        ++cursor;
        ++framesTaken;
    }
    if (framesTaken > 0 && !started) {
        started = true;
        firstSampleTaken.store(callbackTime.time_since_epoch().count());
    }
}

AudioStream::AudioStream() : state(std::make_unique<State>()) {}

AudioStream::~AudioStream() {
    if (state->device != 0) SDL_CloseAudioDevice(state->device);
    if (state->audioInitialised) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool AudioStream::open(const std::string& logicalPath) {
    if (state->device != 0 || state->audioInitialised) return false;
    if (!startAudio()) return false;
    state->audioInitialised = true;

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
    wanted.samples = requestedBufferFrames;
    wanted.callback = &State::callback;
    wanted.userdata = state.get();
    SDL_AudioSpec obtained{};
    // The device may pick its own buffer length; SDL converts anything else for us.
    state->device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (state->device == 0) return false;
    state->rate = obtained.freq;
    state->bufferFrames = obtained.samples;
    state->gainStep = 1.0 / std::max(1.0, fadeSeconds * state->rate);
    return true;
}

bool AudioStream::isOpen() const { return state->device != 0; }

void AudioStream::play() {
    if (state->device == 0) return;
    SDL_LockAudioDevice(state->device);
    const bool first = !state->playing && state->framesTaken == 0;
    state->playing = true;
    // The very first start plays the file's first sample at full level: there is nothing
    // to fade in from.
    if (first) state->gain = 1.0;
    SDL_UnlockAudioDevice(state->device);
    SDL_PauseAudioDevice(state->device, 0);
}

void AudioStream::pause() {
    if (state->device == 0) return;
    SDL_LockAudioDevice(state->device);
    state->playing = false;
    SDL_UnlockAudioDevice(state->device);
}

bool AudioStream::isPlaying() const {
    if (state->device == 0) return false;
    SDL_LockAudioDevice(state->device);
    const bool playing = state->playing;
    SDL_UnlockAudioDevice(state->device);
    return playing;
}

void AudioStream::seek(double wavSeconds) {
    if (state->device == 0) return;
    const double frame = std::clamp(wavSeconds * state->rate, 0.0, static_cast<double>(state->fileFrames));
    SDL_LockAudioDevice(state->device);
    state->cursor = static_cast<int64_t>(frame + 0.5);
    state->wrapTaken = -1;
    SDL_UnlockAudioDevice(state->device);
}

void AudioStream::setLoop(double startSeconds, double endSeconds) {
    if (state->device == 0) return;
    const double last = static_cast<double>(state->fileFrames);
    const auto start = static_cast<int64_t>(std::clamp(startSeconds * state->rate, 0.0, last) + 0.5);
    const auto end = static_cast<int64_t>(std::clamp(endSeconds * state->rate, 0.0, last) + 0.5);
    SDL_LockAudioDevice(state->device);
    state->loopStart = end > start ? start : 0;
    state->loopEnd = end > start ? end : 0;
    SDL_UnlockAudioDevice(state->device);
}

void AudioStream::clearLoop() { setLoop(0.0, 0.0); }

bool AudioStream::started() const {
    if (state->device == 0) return false;
    SDL_LockAudioDevice(state->device);
    const bool started = state->started;
    SDL_UnlockAudioDevice(state->device);
    return started;
}

double AudioStream::position() const {
    if (state->device == 0) return 0.0;
    SDL_LockAudioDevice(state->device);
    const int64_t cursorThen = state->callbackCursor;
    const int64_t cursorNow = state->cursor;
    const Clock::time_point then = state->callbackTime;
    const int64_t takenThen = state->callbackTaken;
    const int64_t wrapTaken = state->wrapTaken;
    const int64_t wrapFrom = state->wrapFrom;
    const bool started = state->started;
    const bool playing = state->playing;
    SDL_UnlockAudioDevice(state->device);
    const double buffer = bufferSeconds();
    if (!started) return -buffer;
    double since = std::chrono::duration<double>(Clock::now() - then).count();
    // Paused, the cursor stands still and so does what is heard, once the device's
    // buffer has played out.
    if (!playing) since = buffer;
    // How far what is heard lags behind the cursor at the last callback.
    const double lag = buffer - std::clamp(since, 0.0, buffer);
    if (wrapTaken >= 0) {
        // A loop jumped back since the last seek. A sample taken before the jump is heard
        // at its place before the span's end; the cursor now may already lie behind what
        // is heard, so it bounds nothing.
        const double sinceWrap = static_cast<double>(takenThen - wrapTaken) / state->rate;
        if (takenThen >= wrapTaken && lag > sinceWrap) {
            return static_cast<double>(wrapFrom) / state->rate - (lag - sinceWrap);
        }
        return static_cast<double>(cursorThen) / state->rate - lag;
    }
    const double heard = static_cast<double>(cursorThen) / state->rate - lag;
    return std::min(heard, static_cast<double>(cursorNow) / state->rate);
}

double AudioStream::sinceFirstSample() const {
    const Clock::rep ticks = state->firstSampleTaken.load();
    if (ticks == 0) return -std::numeric_limits<double>::infinity();
    const Clock::time_point taken{Clock::duration(ticks)};
    return std::chrono::duration<double>(Clock::now() - taken).count() - bufferSeconds();
}

int64_t AudioStream::framesTaken() const {
    if (state->device == 0) return 0;
    SDL_LockAudioDevice(state->device);
    const int64_t taken = state->framesTaken;
    SDL_UnlockAudioDevice(state->device);
    return taken;
}

double AudioStream::bufferSeconds() const {
    return state->rate > 0 ? static_cast<double>(state->bufferFrames) / state->rate : 0.0;
}

int AudioStream::rate() const { return state->rate; }

double AudioStream::duration() const {
    return state->rate > 0 ? static_cast<double>(state->fileFrames) / state->rate : 0.0;
}

#endif
