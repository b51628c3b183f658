#include "synth/soundtrack.h"

#include <algorithm>
#include <cmath>

#include "synth/delay.h"
#include "synth/drums.h"
#include "synth/filter.h"
#include "synth/instruments.h"
#include "synth/limiter.h"
#include "synth/prng.h"
#include "synth/reverb.h"
#include "synth/sequencer.h"
#include "synth/timing.h"
#include "synth/voice.h"

namespace synth {

namespace {

// Automation is evaluated every this many frames and interpolated in between.
constexpr std::size_t kControlPeriod = 32;

double fromDb(double db) { return std::pow(10.0, db / 20.0); }

// A gain curve sampled at the control rate, linearly interpolated per frame.
class ControlRamp {
public:
    ControlRamp(const Curve& curve, std::size_t frame) : curve(curve) { restart(frame); }

    float at(std::size_t frame) {
        if (frame >= blockEnd)
            restart(frame);
        return from + (to - from) * static_cast<float>(frame - blockStart) * (1.0f / kControlPeriod);
    }

private:
    void restart(std::size_t frame) {
        blockStart = frame - frame % kControlPeriod;
        blockEnd = blockStart + kControlPeriod;
        from = static_cast<float>(curve.at(timeAt(blockStart)));
        to = static_cast<float>(curve.at(timeAt(blockEnd)));
    }

    const Curve& curve;
    std::size_t blockStart = 0;
    std::size_t blockEnd = 0;
    float from = 0.0f;
    float to = 0.0f;
};

// How far the kick pushes the ducked lanes down, 0..1 per frame: a 3 ms dip after every
// kick that recovers over the next beat.
std::vector<float> kickEnvelope(const std::vector<NoteEvent>& events, std::size_t frames) {
    std::vector<float> envelope(frames, 0.0f);
    const long long attack = std::llround(0.003 * kSampleRate);
    const long long length = std::llround(0.45 * kSampleRate);
    for (const NoteEvent& event : events) {
        if (event.lane != Lane::Kick)
            continue;
        const long long first = frameAt(event.time);
        for (long long i = 0; i < length; ++i) {
            const long long frame = first + i;
            if (frame < 0 || frame >= static_cast<long long>(frames))
                continue;
            const double t = static_cast<double>(i) / kSampleRate;
            const double rise = std::min(1.0, static_cast<double>(i) / attack);
            // Reaches exactly 0 at the end of the window.
            const double fall = std::max(0.0, std::exp(-t / 0.09) - std::exp(-0.45 / 0.09));
            const float value = static_cast<float>(rise * fall * event.velocity);
            float& slot = envelope[static_cast<std::size_t>(frame)];
            slot = std::max(slot, value);
        }
    }
    return envelope;
}

std::size_t renderEvent(const NoteEvent& event, const Curve& brightness, std::uint64_t seed,
    StereoBuffer& out) {
    const DrumHit hit{event.time, event.velocity, event.length, seed};
    switch (event.lane) {
    case Lane::Kick: return renderKick(hit, out);
    case Lane::Clap: return renderClap(hit, out);
    case Lane::Snare: return renderSnare(hit, out);
    case Lane::Hat: return renderClosedHat(hit, out);
    case Lane::OpenHat: return renderOpenHat(hit, out);
    case Lane::Crash: return renderCrash(hit, out);
    case Lane::Impact: return renderImpact(hit, out);
    case Lane::Sweep: return renderSweep(hit, out);
    default:
        break;
    }
    const VoiceNote note{event.time, event.length, event.pitch, event.velocity};
    return renderVoice(patchFor(event.lane), note, brightness, seed, out);
}

struct Buses {
    explicit Buses(std::size_t frames) : dry(frames), reverb(frames), delay(frames) {}
    StereoBuffer dry;
    StereoBuffer reverb;
    StereoBuffer delay;
};

// Renders every event of one lane into `scratch` and mixes the result into the buses.
void playLane(const Arrangement& song, Lane lane, std::span<const NoteEvent> events,
    const std::vector<float>& ducking, StereoBuffer& scratch, Buses& buses) {
    const LaneAutomation& automation = song.automation[index(lane)];
    std::size_t first = scratch.frames();
    std::size_t last = 0;
    for (std::size_t k = 0; k < events.size(); ++k) {
        const long long start = std::max(0LL, frameAt(events[k].time));
        first = std::min(first, static_cast<std::size_t>(start));
        const std::size_t end = renderEvent(events[k], automation.brightness,
            mixSeed(index(lane) + 1, k), scratch);
        last = std::max(last, end);
    }
    if (first >= last)
        return;

    const LaneMix& mix = song.mix[index(lane)];
    const float level = static_cast<float>(fromDb(mix.levelDb));
    const float panLeft = mix.pan > 0.0f ? 1.0f - mix.pan : 1.0f;
    const float panRight = mix.pan < 0.0f ? 1.0f + mix.pan : 1.0f;
    ControlRamp gain(automation.gain, first);
    for (std::size_t f = first; f < last; ++f) {
        const float g = level * gain.at(f) * (1.0f - mix.duck * ducking[f]);
        const float left = scratch.left[f] * g * panLeft;
        const float right = scratch.right[f] * g * panRight;
        buses.dry.left[f] += left;
        buses.dry.right[f] += right;
        if (mix.reverb > 0.0f) {
            buses.reverb.left[f] += left * mix.reverb;
            buses.reverb.right[f] += right * mix.reverb;
        }
        if (mix.delay > 0.0f) {
            buses.delay.left[f] += left * mix.delay;
            buses.delay.right[f] += right * mix.delay;
        }
        // Leave the scratch buffer silent for the next lane.
        scratch.left[f] = 0.0f;
        scratch.right[f] = 0.0f;
    }
}

// Closes a lowpass over the dry mix where the arrangement's dip asks for it.
void applyDip(const Curve& dip, StereoBuffer& dry) {
    SvFilter left(FilterMode::Lowpass);
    SvFilter right(FilterMode::Lowpass);
    bool active = false;
    for (std::size_t f = 0; f < dry.frames(); ++f) {
        if (f % kControlPeriod == 0) {
            const double octaves = dip.at(timeAt(f));
            active = octaves < 0.0;
            const double cutoff = 20000.0 * std::exp2(octaves);
            left.setup(cutoff, 0.9);
            right.setup(cutoff, 0.9);
        }
        // The filter always runs, so that its state is ready when the dip begins; while
        // fully open (about 20 kHz) its output and its input are all but identical.
        const float l = left.process(dry.left[f]);
        const float r = right.process(dry.right[f]);
        if (active) {
            dry.left[f] = l;
            dry.right[f] = r;
        }
    }
}

// The RMS of the loudest three seconds, in steps of half a second.
double loudestRms(const StereoBuffer& audio) {
    const std::size_t window = 3 * kSampleRate;
    const std::size_t hop = kSampleRate / 2;
    double loudest = 0.0;
    for (std::size_t start = 0; start + window <= audio.frames(); start += hop) {
        double sum = 0.0;
        for (std::size_t f = start; f < start + window; ++f)
            sum += static_cast<double>(audio.left[f]) * audio.left[f]
                + static_cast<double>(audio.right[f]) * audio.right[f];
        loudest = std::max(loudest, std::sqrt(sum / (2.0 * window)));
    }
    return loudest;
}

} // namespace

Mixdown mixdown(const Arrangement& song) {
    Mixdown result;
    Sequence notes = sequence(song);
    result.problems = std::move(notes.problems);
    if (song.mix.size() != kLaneCount)
        return result;

    const std::size_t frames = kSongFrames;
    const std::vector<float> ducking = kickEnvelope(notes.events, frames);
    Buses buses(frames);
    {
        StereoBuffer scratch(frames);
        auto begin = notes.events.begin();
        while (begin != notes.events.end()) {
            const Lane lane = begin->lane;
            const auto end = std::find_if(begin, notes.events.end(),
                [lane](const NoteEvent& e) { return e.lane != lane; });
            playLane(song, lane, std::span<const NoteEvent>(&*begin, static_cast<std::size_t>(end - begin)),
                ducking, scratch, buses);
            begin = end;
        }
    }

    // The dip filters the instruments only: the echoes and the hall ring on above it.
    applyDip(song.dip, buses.dry);
    // Effects: a dotted-eighth ping-pong echo and a hall.
    PingPongDelay echo(3.0 * kStep, 0.42f, 3500.0);
    echo.process(buses.delay, buses.dry);
    Reverb hall(3.2, 5500.0, 0.025);
    hall.process(buses.reverb, buses.dry);

    StereoBuffer& mix = buses.dry;
    OnePole dcLeft;
    OnePole dcRight;
    dcLeft.setup(15.0);
    dcRight.setup(15.0);
    ControlRamp fade(song.masterGain, 0);
    for (std::size_t f = 0; f < frames; ++f) {
        const float g = fade.at(f);
        mix.left[f] = dcLeft.highpass(mix.left[f]) * g;
        mix.right[f] = dcRight.highpass(mix.right[f]) * g;
    }
    result.audio = std::move(mix);
    return result;
}

Soundtrack renderSoundtrack(const Arrangement& song) {
    Mixdown mix = mixdown(song);
    Soundtrack result;
    result.problems = std::move(mix.problems);
    result.audio = std::move(mix.audio);
    StereoBuffer& master = result.audio;

    const double rms = loudestRms(master);
    result.makeupGain = rms > 1e-6 ? static_cast<float>(fromDb(kTargetLoudnessDb) / rms) : 1.0f;
    for (std::size_t f = 0; f < master.frames(); ++f) {
        master.left[f] *= result.makeupGain;
        master.right[f] *= result.makeupGain;
    }
    const float ceiling = static_cast<float>(fromDb(kCeilingDb));
    softClip(master, static_cast<float>(fromDb(kCeilingDb - kClipKneeDb)), ceiling);
    result.limiterGain = limit(master, LimiterSettings{ceiling});
    return result;
}

} // namespace synth
