#pragma once
// What AudioStream's common part (audiostream.cpp) shares with the audio device of the
// system's backend, chosen by the build: audiostream_linux.cpp (SDL's audio thread calls
// back for each buffer) and audiostream_win32.cpp (wave-out, fed by a thread of its own).
// The backend opens the device, starts it playing and closes it; the rest is common.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audiostream.h"

struct AudioStream::State {
    using Clock = std::chrono::steady_clock;

    // Length of the gain ramp of a pause or a resume.
    static constexpr double fadeSeconds = 0.005;

    // The audio device, one per backend: it asks for the next buffer through fill, and
    // while it does so the other members keep off the shared part of State (lock()).
    struct Device;

    // Defined by the backend, where Device is complete.
    State();
    ~State();

    std::unique_ptr<Device> device;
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

    // deviceLost() has seen the device gone, and reported it.
    bool lost = false;

    void fill(int16_t* out, int frames);
    // Defined by the backend.
    void lock();
    void unlock();
    // The device has stopped for good (it was removed or failed); main thread only.
    bool deviceStopped();
};
