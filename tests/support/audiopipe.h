#pragma once
// An audio device that can be taken away: SDL's disk audio driver writing into a named
// pipe that a thread of the test reads. When the reader leaves, the driver's next write
// fails and SDL marks the device lost, exactly as it does for a device unplugged or a
// sound server gone, so the program under test sees the real loss.
//
// Setting up points SDL_AUDIODRIVER and SDL_DISKAUDIOFILE at the pipe (so the device must
// be opened after it, in the same process) and makes a broken pipe an error instead of a
// signal. Ownership: the pipe (removed with `folder`'s owner) and the reader thread, which
// the destructor stops. The disk driver's open blocks until the reader is there, so the
// reader starts at once.

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

class AudioPipe {
public:
    // Makes the pipe `audio.pipe` in `folder` and starts reading it.
    explicit AudioPipe(const std::filesystem::path& folder);
    // Leaves, if still reading.
    ~AudioPipe();
    AudioPipe(const AudioPipe&) = delete;
    AudioPipe& operator=(const AudioPipe&) = delete;

    // Bytes the device has written so far.
    long bytesRead() const { return read; }
    // Blocks until the device has written `bytes`, or `seconds` pass; true when it has.
    bool awaitBytes(long bytes, double seconds) const;
    // The reader closes its end: the device is gone from its next write on.
    void leave();

private:
    std::string pipe;
    std::atomic<bool> leaving{false};
    // The reader has the pipe open (the device opened its end).
    std::atomic<bool> opened{false};
    std::atomic<long> read{0};
    std::thread reader;
};
