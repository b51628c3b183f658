#include "platform/audiostream.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "audio/sounddecoder.h"
#include "platform/audiostreamstate.h"
#include "platform/paths.h"
#include "platform/report.h"

namespace {

// A sample for the device: [-1, 1) onto the 16-bit range, rounded to the nearest step, so
// that music decoded from 16-bit samples plays exactly its own samples.
int16_t deviceSample(float value) {
    return static_cast<int16_t>(std::lrint(std::clamp(value * 32768.0f, -32768.0f, 32767.0f)));
}

// Frames of `seconds` at `rate`, at least one.
int framesOf(double seconds, int rate) { return std::max(1, static_cast<int>(std::lround(seconds * rate))); }

}  // namespace

int64_t AudioStream::State::frameAt(double wavSeconds) const {
    return static_cast<int64_t>(std::clamp(wavSeconds * rate, 0.0, static_cast<double>(musicFrames)) + 0.5);
}

float AudioStream::State::sampleAt(int64_t frame, int c, float fresh) const {
    const float now = frame < musicFrames ? music->samples[static_cast<size_t>(frame * channels + c)] : 0.0f;
    if (fresh >= 1.0f || !replaced) return now;
    const float old = frame < replaced->frames() ? replaced->samples[static_cast<size_t>(frame * channels + c)] : 0.0f;
    return old + (now - old) * fresh;
}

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
        if (audible && loopEnd > 0 && cursor >= loopEnd) {
            wrapFrom = cursor;
            wrapTaken = framesTaken;
            cursor = loopStart;
        }
        if (grainStart < 0 && grainWaiting >= 0) {
            grainStart = grainWaiting;
            grainWaiting = -1;
            grainAt = 0;
        }
        if (crossfadeLeft > 0) --crossfadeLeft;
        const float fresh = 1.0f - static_cast<float>(crossfadeLeft) / static_cast<float>(crossfadeFrames);
        const bool sounding = audible && cursor < musicFrames;
        // A grain sounds in the room the music leaves: fully while paused, fading out as the
        // music fades in. The Hann window starts and ends near zero, so it never clicks.
        float grainWeight = 0.0f;
        if (grainStart >= 0) {
            const double s = std::sin(std::numbers::pi * (grainAt + 1) / (grainFrames + 1));
            grainWeight = static_cast<float>((1.0 - gain) * s * s);
        }
        int16_t* frame = out + static_cast<size_t>(f) * channels;
        for (int c = 0; c < channels; ++c) {
            float value = sounding ? static_cast<float>(gain) * sampleAt(cursor, c, fresh) : 0.0f;
            if (grainWeight > 0.0f) value += grainWeight * sampleAt(grainStart + grainAt, c, fresh);
            frame[c] = deviceSample(value);
        }
        if (sounding) {
            ++cursor;
            ++framesTaken;
        }
        if (grainStart >= 0 && ++grainAt >= grainFrames) grainStart = -1;
    }
    if (framesTaken > 0 && !started) {
        started = true;
        firstSampleTaken.store(callbackTime.time_since_epoch().count());
    }
}

AudioStream::AudioStream() : state(std::make_unique<State>()) {}

// The device first: its thread no longer touches the music once it is closed.
AudioStream::~AudioStream() { state->closeDevice(); }

bool AudioStream::open(const std::string& logicalPath) {
    if (state->open) {
        state->openError = {AudioOpenError::Cause::Open, "the stream is open already"};
        return false;
    }
    SoundResult decoded = decodeSoundFile(nativePath(logicalPath));
    if (!decoded.sound) {
        state->openError = {AudioOpenError::Cause::Sound, decoded.error};
        return false;
    }
    return open(std::move(*decoded.sound));
}

bool AudioStream::open(DecodedSound music) {
    if (state->open) {
        state->openError = {AudioOpenError::Cause::Open, "the stream is open already"};
        return false;
    }
    if (music.rate <= 0 || music.channels < 1 || music.channels > 2 || music.frames() == 0) {
        state->openError = {AudioOpenError::Cause::Sound, "the music holds no sound"};
        return false;
    }
    std::string why;
    if (!state->openDevice(music.rate, music.channels, why)) {
        state->openError = {AudioOpenError::Cause::Device, "no audio device: " + why};
        return false;
    }
    // The device took another rate than the music's: the music is made to fit it.
    if (state->rate != music.rate) {
        SoundResult resampled = resample(std::move(music), state->rate);
        if (!resampled.sound) {
            state->closeDevice();
            state->openError = {AudioOpenError::Cause::Sound, resampled.error};
            return false;
        }
        music = std::move(*resampled.sound);
    }
    state->channels = music.channels;
    state->musicFrames = music.frames();
    state->music = std::make_shared<const DecodedSound>(std::move(music));
    state->gainStep = 1.0 / std::max(1.0, fadeSeconds * state->rate);
    state->crossfadeFrames = framesOf(crossfadeSeconds, state->rate);
    state->grainFrames = framesOf(grainSeconds, state->rate);
    state->openError = {};
    state->open = true;
    return true;
}

bool AudioStream::isOpen() const { return state->open; }

const AudioOpenError& AudioStream::openError() const { return state->openError; }

void AudioStream::play() {
    if (!state->open) return;
    state->lock();
    // The very first start plays the music's first sample at full level: there is nothing
    // to fade in from (unless a grain sounds, which the music then fades over).
    const bool first = !state->playing && state->framesTaken == 0 && state->grainStart < 0;
    state->playing = true;
    if (first) state->gain = 1.0;
    state->grainWaiting = -1;
    state->unlock();
    state->startDevice();
}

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
    const int64_t frame = state->frameAt(wavSeconds);
    state->lock();
    state->cursor = frame;
    state->wrapTaken = -1;
    state->unlock();
}

void AudioStream::setLoop(double startSeconds, double endSeconds) {
    if (!state->open) return;
    const int64_t start = state->frameAt(startSeconds);
    const int64_t end = state->frameAt(endSeconds);
    state->lock();
    state->loopStart = end > start ? start : 0;
    state->loopEnd = end > start ? end : 0;
    state->unlock();
}

void AudioStream::clearLoop() { setLoop(0.0, 0.0); }

SoundFormat AudioStream::format() const {
    if (!state->open) return {};
    return {state->rate, state->channels};
}

SoundResult AudioStream::fit(DecodedSound music) const {
    if (!state->open) return SoundResult::failure("the stream is not open");
    return convertSound(std::move(music), format());
}

bool AudioStream::replace(DecodedSound music) {
    if (!state->open || music.frames() == 0) return false;
    if (formatOf(music) != format()) {
        SoundResult fitted = fit(std::move(music));
        if (!fitted.sound) return false;
        music = std::move(*fitted.sound);
    }
    return replace(std::make_shared<const DecodedSound>(std::move(music)));
}

bool AudioStream::replace(std::shared_ptr<const DecodedSound> incoming) {
    if (!state->open || !incoming || incoming->frames() == 0) return false;
    if (formatOf(*incoming) != format()) return replace(DecodedSound(*incoming));
    const int64_t frames = incoming->frames();
    // Let go of after the lock is, on this thread (freed here unless shared elsewhere).
    std::shared_ptr<const DecodedSound> done;
    state->lock();
    done = std::move(state->replaced);
    state->replaced = std::move(state->music);
    state->music = std::move(incoming);
    state->musicFrames = frames;
    // Only what sounds needs the crossfade: paused and silent, the next play starts on the
    // new music as it is.
    const bool sounding = state->playing || state->gain > 0.0 || state->grainStart >= 0;
    state->crossfadeLeft = sounding ? state->crossfadeFrames : 0;
    // A loop reaching past shorter music ends with it; one wholly past it ends.
    state->loopEnd = std::min(state->loopEnd, frames);
    if (state->loopEnd <= state->loopStart) state->loopStart = state->loopEnd = 0;
    state->unlock();
    return true;
}

void AudioStream::grain(double wavSeconds) {
    if (!state->open) return;
    const int64_t frame = state->frameAt(wavSeconds);
    state->lock();
    const bool playing = state->playing;
    if (!playing) state->grainWaiting = frame;
    state->unlock();
    // Grains before the first play need the device running.
    if (!playing) state->startDevice();
}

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
    return state->rate > 0 ? static_cast<double>(state->musicFrames) / state->rate : 0.0;
}
