#include <windows.h>
#include <mmsystem.h>

#include <functional>
#include <mutex>
#include <thread>

#include "platform/audiostreamstate.h"

// Wave-out with two buffers of bufferFrames: while the device plays one, a feeder thread
// fills the other as soon as the device hands it back (it signals an event for each), and
// queues it behind. The fill is therefore what the device takes, heard after the buffer it
// holds, as in the position model.
struct AudioStream::State::Device {
    // Frames per buffer: about 46 ms at 44.1 kHz, so a feeder thread woken a little late
    // still refills the buffer before the other one has played out.
    static constexpr int bufferFrames = 2048;

    HWAVEOUT handle = nullptr;
    HANDLE bufferDone = nullptr;
    std::mutex mutex;
    std::thread feeder;
    bool quit = false;
    bool running = false;
    // A buffer could not be queued: the device was removed (or its driver failed), and
    // nothing it was given will be handed back again.
    bool failed = false;
    WAVEHDR headers[2]{};
    std::vector<int16_t> buffers[2];

    // The feeder thread: refills and requeues each buffer the device hands back from
    // `stream`, until told to quit.
    void feed(State& stream);
};

AudioStream::State::State() : device(std::make_unique<Device>()) {}
AudioStream::State::~State() = default;

void AudioStream::State::lock() { device->mutex.lock(); }
void AudioStream::State::unlock() { device->mutex.unlock(); }

bool AudioStream::State::deviceStopped() {
    std::lock_guard guard(device->mutex);
    return device->failed;
}

void AudioStream::State::Device::feed(State& stream) {
    for (;;) {
        WaitForSingleObject(bufferDone, INFINITE);
        std::lock_guard guard(mutex);
        if (quit) return;
        for (int i = 0; i < 2; ++i) {
            // The event also fires for other reasons (opening the device); only a buffer
            // marked done has been handed back.
            if (!(headers[i].dwFlags & WHDR_DONE)) continue;
            stream.fill(buffers[i].data(), bufferFrames);
            if (waveOutWrite(handle, &headers[i], sizeof(WAVEHDR)) != MMSYSERR_NOERROR) failed = true;
        }
    }
}

bool AudioStream::State::openDevice(int wantedRate, int wantedChannels, std::string& error) {
    Device& d = *device;
    d.bufferDone = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!d.bufferDone) {
        error = "cannot create the device's event";
        return false;
    }
    // The music's own rate first. A device that takes no such rate (the wave mapper
    // converts most) gets one that every device takes, and the stream resamples to it.
    MMRESULT result = MMSYSERR_ERROR;
    for (const int candidate : {wantedRate, 48000, 44100}) {
        WAVEFORMATEX format{};
        format.wFormatTag = WAVE_FORMAT_PCM;
        format.nChannels = static_cast<WORD>(wantedChannels);
        format.nSamplesPerSec = static_cast<DWORD>(candidate);
        format.wBitsPerSample = 16;
        format.nBlockAlign = static_cast<WORD>(wantedChannels * sizeof(int16_t));
        format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
        result =
            waveOutOpen(&d.handle, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(d.bufferDone), 0, CALLBACK_EVENT);
        if (result == MMSYSERR_NOERROR) {
            rate = candidate;
            break;
        }
        d.handle = nullptr;
        if (result != WAVERR_BADFORMAT) break;
    }
    if (!d.handle) {
        char text[MAXERRORLENGTH] = {};
        waveOutGetErrorTextA(result, text, sizeof text);
        error = text;
        closeDevice();
        return false;
    }
    // Nothing plays until the device is started: it is held while the first buffers are
    // queued.
    waveOutPause(d.handle);
    for (int i = 0; i < 2; ++i) {
        d.buffers[i].assign(static_cast<size_t>(Device::bufferFrames) * static_cast<size_t>(wantedChannels), 0);
        d.headers[i].lpData = reinterpret_cast<LPSTR>(d.buffers[i].data());
        d.headers[i].dwBufferLength = static_cast<DWORD>(d.buffers[i].size() * sizeof(int16_t));
        if (waveOutPrepareHeader(d.handle, &d.headers[i], sizeof(WAVEHDR)) != MMSYSERR_NOERROR) {
            error = "cannot prepare the device's buffers";
            closeDevice();
            return false;
        }
    }
    bufferFrames = Device::bufferFrames;
    return true;
}

void AudioStream::State::startDevice() {
    Device& d = *device;
    std::lock_guard guard(d.mutex);
    if (d.running) return;
    // The device starts on a buffer of silence and takes the music's first buffer behind
    // it, so the first sample is heard one buffer after it was taken, as every later one.
    if (waveOutWrite(d.handle, &d.headers[0], sizeof(WAVEHDR)) != MMSYSERR_NOERROR) d.failed = true;
    fill(d.buffers[1].data(), Device::bufferFrames);
    if (waveOutWrite(d.handle, &d.headers[1], sizeof(WAVEHDR)) != MMSYSERR_NOERROR) d.failed = true;
    d.running = true;
    d.feeder = std::thread(&Device::feed, &d, std::ref(*this));
    waveOutRestart(d.handle);
}

void AudioStream::State::closeDevice() {
    Device& d = *device;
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
            header = WAVEHDR{};
        }
        waveOutClose(d.handle);
        d.handle = nullptr;
    }
    if (d.bufferDone) CloseHandle(d.bufferDone);
    d.bufferDone = nullptr;
    d.quit = false;
    d.running = false;
    d.failed = false;
}
