#pragma once
// What AudioStream's common part (audiostream.cpp) shares with the audio device of the
// system's backend, chosen by the build: audiostream_linux.cpp (SDL's audio thread calls
// back for each buffer) and audiostream_win32.cpp (wave-out, fed by a thread of its own).
// The backend opens the device, starts it and closes it; the rest is common.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audiostream.h"

struct AudioStream::State {
    using Clock = std::chrono::steady_clock;

    // The audio device, one per backend: it asks for the next buffer through fill, and
    // while it does so the other members keep off the shared part of State (lock()).
    struct Device;

    // Defined by the backend, where Device is complete.
    State();
    ~State();

    std::unique_ptr<Device> device;
    bool open = false;
    AudioOpenError openError;
    // The device's format; the music is always in it.
    int channels = 0;
    int rate = 0;
    int bufferFrames = 0;
    // Ramps and grains in frames at the device's rate.
    double gainStep = 0.0;
    int crossfadeFrames = 1;
    int grainFrames = 1;

    // Shared with the device's thread, guarded by lock()/unlock(). The music is swapped by
    // replace (its pointer moved under the lock); it and `musicFrames` change only on the
    // main thread, which may therefore read them without the lock. Read-only, and possibly
    // shared with the stream's owner (replace).
    std::shared_ptr<const DecodedSound> music;
    int64_t musicFrames = 0;
    // The music the last replacement took out, faded out over the `crossfadeLeft` frames
    // still to come; kept until the next replacement or the end, so the audio thread never
    // frees it.
    std::shared_ptr<const DecodedSound> replaced;
    int crossfadeLeft = 0;
    int64_t cursor = 0;
    bool playing = false;
    // Current gain, ramping towards 1 while playing and 0 while paused.
    double gain = 0.0;
    bool started = false;
    int64_t framesTaken = 0;
    // The grain sounding: its first frame in the music and how far it has got (-1: none),
    // and the first frame of the grain waiting for it to end (-1: none).
    int64_t grainStart = -1;
    int grainAt = 0;
    int64_t grainWaiting = -1;
    // When the device took the music's first sample, in ticks of Clock since its epoch; 0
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

    // deviceLost() has seen the device gone, and reported it.
    bool lost = false;

    // Writes the next `frames` frames for the device (interleaved 16-bit, `channels` a
    // frame); called by the backend's device thread.
    void fill(int16_t* out, int frames);
    // The frame nearest WAV time `wavSeconds`, held within the music; main thread only.
    int64_t frameAt(double wavSeconds) const;
    // The music's sample at `frame`, channel `c`, crossfaded from the replaced music with
    // the new one's weight `fresh`; 0 past the end.
    float sampleAt(int64_t frame, int c, float fresh) const;

    // Defined by the backend.
    // Opens the device, paused, for `rate` and `channels`, and sets `rate` (the rate it
    // gives) and `bufferFrames`. False, with `error` saying why and nothing left open, when
    // there is no device.
    bool openDevice(int wantedRate, int wantedChannels, std::string& error);
    // Lets the device run and ask for buffers; again while it runs does nothing.
    void startDevice();
    // Closes the device, if open: its thread no longer calls fill afterwards.
    void closeDevice();
    void lock();
    void unlock();
    // The device has stopped for good (it was removed or failed); main thread only.
    bool deviceStopped();
};
