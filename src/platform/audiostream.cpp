#include "platform/audiostream.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/audiostreamstate.h"
#include "platform/report.h"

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

bool AudioStream::deviceLost() {
    if (!state->open) return false;
    if (!state->lost && state->deviceStopped()) {
        state->lost = true;
        reportPlatformProblem(PlatformLevel::Warning,
                              "The audio device is gone: the music stops, and the show goes on with the timer");
    }
    return state->lost;
}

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
    const State::Clock::time_point then = state->callbackTime;
    const int64_t takenThen = state->callbackTaken;
    const int64_t wrapTaken = state->wrapTaken;
    const int64_t wrapFrom = state->wrapFrom;
    const bool started = state->started;
    const bool playing = state->playing;
    state->unlock();
    const double buffer = bufferSeconds();
    if (!started) return -buffer;
    double since = std::chrono::duration<double>(State::Clock::now() - then).count();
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
    const State::Clock::rep ticks = state->firstSampleTaken.load();
    if (ticks == 0) return -std::numeric_limits<double>::infinity();
    const State::Clock::time_point taken{State::Clock::duration(ticks)};
    return std::chrono::duration<double>(State::Clock::now() - taken).count() - bufferSeconds();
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
