#include "editor/music/soundtrackwatch.h"

#include <chrono>

#include "audio/sounddecoder.h"
#include "platform/paths.h"

namespace {

// The worker's whole job: the file decoded and fitted, and how long that took. It runs at
// the frame loop's priority: what it costs the frames is its memory traffic (the file and
// the decoded music, some 45 MB for 80 s of 16-bit stereo, touched for the first time),
// not its share of the cores, so a lowered priority (as the shader builds have) would only
// draw the disturbance out (measured with bench/soundtrack).
SoundtrackReading decodeAndFit(const std::string& path, SoundFormat fitTo) {
    const auto start = std::chrono::steady_clock::now();
    SoundtrackReading reading{decodeSoundFile(path), fitTo, 0.0, nullptr};
    if (reading.result.sound && fitTo.rate > 0) {
        reading.result = convertSound(std::move(*reading.result.sound), fitTo);
        if (!reading.result.sound) reading.result.error = path + ": " + reading.result.error;
    }
    if (reading.result.sound) reading.shared = std::make_shared<const DecodedSound>(*reading.result.sound);
    reading.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return reading;
}

}  // namespace

SoundtrackWatch::SoundtrackWatch(const std::string& logicalPath) : file(nativePath(logicalPath)) {
    watcher.watch({file});
}

// The future of std::async waits for its decoding when it goes.
SoundtrackWatch::~SoundtrackWatch() = default;

std::optional<SoundtrackReading> SoundtrackWatch::poll(double now, SoundFormat fitTo) {
    if (!watcher.poll(now).empty()) changed = true;
    std::optional<SoundtrackReading> finished;
    if (running.valid() && running.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
        finished = running.get();
    }
    if (changed && !running.valid()) {
        changed = false;
        running = std::async(std::launch::async, decodeAndFit, file, fitTo);
    }
    return finished;
}

void SoundtrackWatch::waitForDecoding() const {
    if (running.valid()) running.wait();
}
