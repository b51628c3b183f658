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
#include <windows.h>
#include <mmsystem.h>

#include <mutex>
#include <thread>

#include "platform/wavfile.h"
#else
#include <SDL2/SDL.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;

// Length of the gain ramp of a pause or a resume.
constexpr double fadeSeconds = 0.005;

}  // namespace

// The audio device, one per platform: it asks for the next buffer through State::fill,
// and while it does so the other members keep off the shared part of State (lock()).
#ifdef _WIN32

// Wave-out with two buffers of bufferFrames: while the device plays one, a feeder thread
// fills the other as soon as the device hands it back (it signals an event for each), and
// queues it behind. The fill is therefore what the device takes, heard after the buffer it
// holds, as in the position model.
struct AudioDevice {
    // Frames per buffer: about 46 ms at 44.1 kHz, so a feeder thread woken a little late
    // still refills the buffer before the other one has played out.
    static constexpr int bufferFrames = 2048;

    HWAVEOUT handle = nullptr;
    HANDLE bufferDone = nullptr;
    std::mutex mutex;
    std::thread feeder;
    bool quit = false;
    bool running = false;
    WAVEHDR headers[2]{};
    std::vector<int16_t> buffers[2];
};

#else

// SDL's audio thread calls back for each buffer.
struct AudioDevice {
    // Frames per device buffer that the stream asks for: about 23 ms at 44.1 kHz, short
    // enough that what is heard follows a pause or a seek at once.
    static constexpr Uint16 requestedBufferFrames = 1024;

    SDL_AudioDeviceID id = 0;
    bool audioInitialised = false;
};

#endif

struct AudioStream::State {
    AudioDevice device;
    // open() was called (it is allowed once), and it succeeded.
    bool openCalled = false;
    bool open = false;
    // The whole file as interleaved signed 16-bit samples.
    std::vector<int16_t> samples;
    int channels = 0;
    int rate = 0;
    int bufferFrames = 0;
    int64_t fileFrames = 0;

    // Shared with the device's thread, guarded by lock()/unlock().
    int64_t cursor = 0;
    bool playing = false;
    // Current gain, ramping towards 1 while playing and 0 while paused.
    double gain = 0.0;
    double gainStep = 0.0;
    bool started = false;
    int64_t framesTaken = 0;
    // When the device took the file's first sample, in ticks of Clock since its epoch; 0
    // until then. Atomic, so reading it never waits for a fill in progress.
    std::atomic<Clock::rep> firstSampleTaken{0};
    // Cursor at the start of the last fill, and when it ran.
    int64_t callbackCursor = 0;
    Clock::time_point callbackTime{};
    // `framesTaken` at the start of the last fill.
    int64_t callbackTaken = 0;
    // The loop's span in frames; none while loopEnd is 0.
    int64_t loopStart = 0;
    int64_t loopEnd = 0;
    // `framesTaken` when the cursor last jumped back from `wrapFrom` to the loop's start; -1
    // when it has not jumped since the last seek.
    int64_t wrapTaken = -1;
    int64_t wrapFrom = 0;

    void fill(int16_t* out, int frames);
    void lock();
    void unlock();
#ifdef _WIN32
    // The feeder thread: refills and requeues each buffer the device hands back, until
    // told to quit.
    void feed();
#else
    static void SDLCALL callback(void* user, Uint8* stream, int bytes);
#endif
};

void AudioStream::State::fill(int16_t* out, int frames) {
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
        int16_t* frame = out + static_cast<size_t>(f) * channels;
        if (audible && loopEnd > 0 && cursor >= loopEnd) {
            wrapFrom = cursor;
            wrapTaken = framesTaken;
            cursor = loopStart;
        }
        if (!audible || cursor >= fileFrames) {
            std::memset(frame, 0, sizeof(int16_t) * channels);
            continue;
        }
        const int16_t* source = samples.data() + static_cast<size_t>(cursor) * channels;
        if (gain >= 1.0) {
            std::memcpy(frame, source, sizeof(int16_t) * channels);
        } else {
            for (int c = 0; c < channels; ++c) frame[c] = static_cast<int16_t>(source[c] * gain);
        }
        ++cursor;
        ++framesTaken;
    }
    if (framesTaken > 0 && !started) {
        started = true;
        firstSampleTaken.store(callbackTime.time_since_epoch().count());
    }
}

#ifdef _WIN32

void AudioStream::State::lock() { device.mutex.lock(); }
void AudioStream::State::unlock() { device.mutex.unlock(); }

void AudioStream::State::feed() {
    for (;;) {
        WaitForSingleObject(device.bufferDone, INFINITE);
        std::lock_guard guard(device.mutex);
        if (device.quit) return;
        for (int i = 0; i < 2; ++i) {
            // The event also fires for other reasons (opening the device); only a buffer
            // marked done has been handed back.
            if (!(device.headers[i].dwFlags & WHDR_DONE)) continue;
            fill(device.buffers[i].data(), AudioDevice::bufferFrames);
            waveOutWrite(device.handle, &device.headers[i], sizeof(WAVEHDR));
        }
    }
}

AudioStream::AudioStream() : state(std::make_unique<State>()) {}

AudioStream::~AudioStream() {
    AudioDevice& d = state->device;
    if (d.feeder.joinable()) {
        {
            std::lock_guard guard(d.mutex);
            d.quit = true;
        }
        SetEvent(d.bufferDone);
        d.feeder.join();
    }
    if (d.handle) {
        // Reset hands every queued buffer back, so each can be unprepared.
        waveOutReset(d.handle);
        for (WAVEHDR& header : d.headers) {
            if (header.dwFlags & WHDR_PREPARED) waveOutUnprepareHeader(d.handle, &header, sizeof(WAVEHDR));
        }
        waveOutClose(d.handle);
    }
    if (d.bufferDone) CloseHandle(d.bufferDone);
}

bool AudioStream::open(const std::string& logicalPath) {
    AudioDevice& d = state->device;
    if (state->openCalled) return false;
    state->openCalled = true;
    WavData wav;
    if (!loadWavFile(nativePath(logicalPath), wav)) return false;
    state->channels = wav.channels;
    state->rate = wav.rate;
    state->fileFrames = static_cast<int64_t>(wav.samples.size() / static_cast<size_t>(wav.channels));
    state->samples = std::move(wav.samples);

    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = static_cast<WORD>(state->channels);
    format.nSamplesPerSec = static_cast<DWORD>(state->rate);
    format.wBitsPerSample = 16;
    format.nBlockAlign = static_cast<WORD>(state->channels * sizeof(int16_t));
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
    d.bufferDone = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!d.bufferDone) return false;
    if (waveOutOpen(&d.handle, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(d.bufferDone), 0, CALLBACK_EVENT) !=
        MMSYSERR_NOERROR) {
        d.handle = nullptr;
        return false;
    }
    // Nothing plays until play(): the device is held while the first buffers are queued.
    waveOutPause(d.handle);
    for (int i = 0; i < 2; ++i) {
        d.buffers[i].assign(static_cast<size_t>(AudioDevice::bufferFrames) * state->channels, 0);
        d.headers[i].lpData = reinterpret_cast<LPSTR>(d.buffers[i].data());
        d.headers[i].dwBufferLength = static_cast<DWORD>(d.buffers[i].size() * sizeof(int16_t));
        if (waveOutPrepareHeader(d.handle, &d.headers[i], sizeof(WAVEHDR)) != MMSYSERR_NOERROR) return false;
    }
    state->bufferFrames = AudioDevice::bufferFrames;
    state->gainStep = 1.0 / std::max(1.0, fadeSeconds * state->rate);
    state->open = true;
    return true;
}

void AudioStream::play() {
    if (!state->open) return;
    AudioDevice& d = state->device;
    std::lock_guard guard(d.mutex);
    const bool first = !state->playing && state->framesTaken == 0;
    state->playing = true;
    // The very first start plays the file's first sample at full level: there is nothing
    // to fade in from.
    if (first) state->gain = 1.0;
    if (d.running) return;
    // The device starts on a buffer of silence and takes the file's first buffer behind
    // it, so the first sample is heard one buffer after it was taken, as every later one.
    waveOutWrite(d.handle, &d.headers[0], sizeof(WAVEHDR));
    state->fill(d.buffers[1].data(), AudioDevice::bufferFrames);
    waveOutWrite(d.handle, &d.headers[1], sizeof(WAVEHDR));
    d.running = true;
    d.feeder = std::thread(&State::feed, state.get());
    waveOutRestart(d.handle);
}

#else

void AudioStream::State::lock() { SDL_LockAudioDevice(device.id); }
void AudioStream::State::unlock() { SDL_UnlockAudioDevice(device.id); }

void SDLCALL AudioStream::State::callback(void* user, Uint8* stream, int bytes) {
    auto* self = static_cast<State*>(user);
    self->fill(reinterpret_cast<int16_t*>(stream), bytes / static_cast<int>(sizeof(int16_t)) / self->channels);
}

AudioStream::AudioStream() : state(std::make_unique<State>()) {}

AudioStream::~AudioStream() {
    if (state->device.id != 0) SDL_CloseAudioDevice(state->device.id);
    if (state->device.audioInitialised) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool AudioStream::open(const std::string& logicalPath) {
    AudioDevice& d = state->device;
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
    wanted.samples = AudioDevice::requestedBufferFrames;
    wanted.callback = &State::callback;
    wanted.userdata = state.get();
    SDL_AudioSpec obtained{};
    // The device may pick its own buffer length; SDL converts anything else for us.
    d.id = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (d.id == 0) return false;
    state->rate = obtained.freq;
    state->bufferFrames = obtained.samples;
    state->gainStep = 1.0 / std::max(1.0, fadeSeconds * state->rate);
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
    SDL_PauseAudioDevice(state->device.id, 0);
}

#endif

bool AudioStream::isOpen() const { return state->open; }

void AudioStream::pause() {
    if (!state->open) return;
    state->lock();
    state->playing = false;
    state->unlock();
}

bool AudioStream::isPlaying() const {
    if (!state->open) return false;
    state->lock();
    const bool playing = state->playing;
    state->unlock();
    return playing;
}

void AudioStream::seek(double wavSeconds) {
    if (!state->open) return;
    const double frame = std::clamp(wavSeconds * state->rate, 0.0, static_cast<double>(state->fileFrames));
    state->lock();
    state->cursor = static_cast<int64_t>(frame + 0.5);
    state->wrapTaken = -1;
    state->unlock();
}

void AudioStream::setLoop(double startSeconds, double endSeconds) {
    if (!state->open) return;
    const double last = static_cast<double>(state->fileFrames);
    const auto start = static_cast<int64_t>(std::clamp(startSeconds * state->rate, 0.0, last) + 0.5);
    const auto end = static_cast<int64_t>(std::clamp(endSeconds * state->rate, 0.0, last) + 0.5);
    state->lock();
    state->loopStart = end > start ? start : 0;
    state->loopEnd = end > start ? end : 0;
    state->unlock();
}

void AudioStream::clearLoop() { setLoop(0.0, 0.0); }

bool AudioStream::started() const {
    if (!state->open) return false;
    state->lock();
    const bool started = state->started;
    state->unlock();
    return started;
}

double AudioStream::position() const {
    if (!state->open) return 0.0;
    state->lock();
    const int64_t cursorThen = state->callbackCursor;
    const int64_t cursorNow = state->cursor;
    const Clock::time_point then = state->callbackTime;
    const int64_t takenThen = state->callbackTaken;
    const int64_t wrapTaken = state->wrapTaken;
    const int64_t wrapFrom = state->wrapFrom;
    const bool started = state->started;
    const bool playing = state->playing;
    state->unlock();
    const double buffer = bufferSeconds();
    if (!started) return -buffer;
    double since = std::chrono::duration<double>(Clock::now() - then).count();
    // Paused, the cursor stands still and so does what is heard, once the device's
    // buffer has played out.
    if (!playing) since = buffer;
    // How far what is heard lags behind the cursor at the last fill.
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
    if (!state->open) return 0;
    state->lock();
    const int64_t taken = state->framesTaken;
    state->unlock();
    return taken;
}

double AudioStream::bufferSeconds() const {
    return state->rate > 0 ? static_cast<double>(state->bufferFrames) / state->rate : 0.0;
}

int AudioStream::rate() const { return state->rate; }

double AudioStream::duration() const {
    return state->rate > 0 ? static_cast<double>(state->fileFrames) / state->rate : 0.0;
}
