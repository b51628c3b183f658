#include "editor/music/soundtrackwatch.h"

#include <chrono>

#include "audio/sounddecoder.h"
#include "platform/paths.h"

namespace {

// Moves the music (not a copy of it) into the reading that shares it, or takes the error.
void takeResult(SoundResult result, SoundtrackReading& reading) {
    if (result.sound)
        reading.sound = std::make_shared<const DecodedSound>(std::move(*result.sound));
    else
        reading.error = std::move(result.error);
}

}  // namespace

// The worker's whole job: the file decoded and fitted, and how long that took; for music at
// another rate, fitted by the draft converter, with the decoded music kept for the fine
// one. It runs at the frame loop's priority: what it costs the frames is its memory traffic
// (the file and the decoded music, some 45 MB for 80 s of 16-bit stereo, touched for the
// first time), not its share of the cores, so a lowered priority (as the shader builds
// have) would only draw the disturbance out (measured with bench/soundtrack).
SoundtrackWatch::Work SoundtrackWatch::decodeAndFit(const std::string& path, SoundFormat fitTo, int decoding) {
    const auto start = std::chrono::steady_clock::now();
    Work work{{}, decoding, std::nullopt};
    SoundtrackReading& reading = work.reading;
    reading.fittedTo = fitTo;
    SoundResult result = decodeSoundFile(path);
    if (result.sound && fitTo.rate > 0) {
        DecodedSound matched = withChannels(std::move(*result.sound), fitTo.channels);
        if (matched.rate != fitTo.rate) {
            work.unfitted = matched;
            result = resample(std::move(matched), fitTo.rate, ResampleQuality::Draft);
            reading.draft = result.sound.has_value();
        } else {
            result = SoundResult::of(std::move(matched));
        }
        if (!result.sound) {
            result.error = path + ": " + result.error;
            work.unfitted.reset();
        }
    }
    takeResult(std::move(result), reading);
    reading.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return work;
}

SoundtrackWatch::Work SoundtrackWatch::refine(const std::string& path, DecodedSound unfitted, SoundFormat fitTo,
                                              int decoding) {
    const auto start = std::chrono::steady_clock::now();
    Work work{{}, decoding, std::nullopt};
    work.reading.fittedTo = fitTo;
    SoundResult result = resample(std::move(unfitted), fitTo.rate, ResampleQuality::Fine);
    if (!result.sound) result.error = path + ": " + result.error;
    takeResult(std::move(result), work.reading);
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
        if (work.reading.sound) {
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
        if (work.decoding == returned && work.reading.sound) finished = std::move(work.reading);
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
