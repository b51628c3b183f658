#include "audiopipe.h"

#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

AudioPipe::AudioPipe(const std::filesystem::path& folder) : pipe((folder / "audio.pipe").string()) {
    if (mkfifo(pipe.c_str(), 0600) != 0) throw std::runtime_error("cannot make the pipe " + pipe);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", pipe.c_str(), 1);
    // The driver's failed write has to come back as an error, not end the process.
    std::signal(SIGPIPE, SIG_IGN);
    reader = std::thread([this] {
        std::ifstream in(pipe, std::ios::binary);
        opened = true;
        char buffer[512];
        while (!leaving && in.read(buffer, sizeof buffer)) read += static_cast<long>(sizeof buffer);
    });
}

AudioPipe::~AudioPipe() { leave(); }

bool AudioPipe::awaitBytes(long bytes, double seconds) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (read < bytes && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return read >= bytes;
}

void AudioPipe::leave() {
    leaving = true;
    if (!reader.joinable()) return;
    // A reader still waiting for a writer (no device was opened) is let go by one that
    // opens the pipe and closes it at once.
    if (!opened) std::ofstream{pipe, std::ios::binary};
    reader.join();
}
