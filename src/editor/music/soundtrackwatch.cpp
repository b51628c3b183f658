#include "editor/music/soundtrackwatch.h"

#include <chrono>

#include "audio/sounddecoder.h"
#include "platform/paths.h"

// The worker's whole job: the file decoded and fitted, and how long that took; for music at
// another rate, fitted by the draft converter, with the decoded music kept for the fine
// one. It runs at the frame loop's priority: what it costs the frames is its memory traffic
// (the file and the decoded music, some 45 MB for 80 s of 16-bit stereo, touched for the
// first time), not its share of the cores, so a lowered priority (as the shader builds
// have) would only draw the disturbance out (measured with bench/soundtrack).
SoundtrackWatch::Work SoundtrackWatch::decodeAndFit(const std::string& path, SoundFormat fitTo, int decoding) {
    const auto start = std::chrono::steady_clock::now();
    Work work{{decodeSoundFile(path), fitTo, 0.0, nullptr}, decoding, std::nullopt};
    SoundtrackReading& reading = work.reading;
    if (reading.result.sound && fitTo.rate > 0) {
        DecodedSound matched = withChannels(std::move(*reading.result.sound), fitTo.channels);
        if (matched.rate != fitTo.rate) {
            work.unfitted = matched;
            reading.result = resample(std::move(matched), fitTo.rate, ResampleQuality::Draft);
            reading.draft = reading.result.sound.has_value();
        } else {
            reading.result = SoundResult::of(std::move(matched));
        }
        if (!reading.result.sound) {
            reading.result.error = path + ": " + reading.result.error;
            work.unfitted.reset();
        }
    }
    if (reading.result.sound) reading.shared = std::make_shared<const DecodedSound>(*reading.result.sound);
    reading.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return work;
}

SoundtrackWatch::Work SoundtrackWatch::refine(const std::string& path, DecodedSound unfitted, SoundFormat fitTo,
                                              int decoding) {
    const auto start = std::chrono::steady_clock::now();
    Work work{{resample(std::move(unfitted), fitTo.rate, ResampleQuality::Fine), fitTo, 0.0, nullptr},
              decoding,
              std::nullopt};
    if (!work.reading.result.sound) work.reading.result.error = path + ": " + work.reading.result.error;
    work.reading.refinement = true;
    work.reading.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return work;
}

SoundtrackWatch::SoundtrackWatch(const std::string& logicalPath) : file(nativePath(logicalPath)) {
    watcher.watch({file});
}

// The futures of std::async wait for their work when they go.
SoundtrackWatch::~SoundtrackWatch() = default;

std::optional<SoundtrackReading> SoundtrackWatch::poll(double now, SoundFormat fitTo) {
    if (!watcher.poll(now).empty()) changed = true;
    const auto ready = [](const std::future<Work>& work) {
        return work.valid() && work.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    };
    // One reading a poll: a finished decoding first, a finished refinement on the next.
    std::optional<SoundtrackReading> finished;
    if (ready(running)) {
        Work work = running.get();
        // A file that does not decode leaves the music returned last, and its refinement,
        // in place.
        if (work.reading.result.sound) {
            returned = work.decoding;
            toRefine.reset();
            if (work.unfitted) {
                toRefine.emplace();
                toRefine->reading.fittedTo = work.reading.fittedTo;
                toRefine->decoding = work.decoding;
                toRefine->unfitted = std::move(work.unfitted);
            }
        }
        finished = std::move(work.reading);
    } else if (ready(refining)) {
        Work work = refining.get();
        // A failed refinement leaves the draft playing, which is the same music.
        if (work.decoding == returned && work.reading.result.sound) finished = std::move(work.reading);
    }
    if (toRefine && !refining.valid()) {
        refining = std::async(std::launch::async, refine, file, std::move(*toRefine->unfitted),
                              toRefine->reading.fittedTo, toRefine->decoding);
        toRefine.reset();
    }
    if (changed && !running.valid()) {
        changed = false;
        running = std::async(std::launch::async, decodeAndFit, file, fitTo, ++decodings);
    }
    return finished;
}

void SoundtrackWatch::waitForDecoding() const {
    if (running.valid()) running.wait();
}
