#include "synth/soundtrack.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>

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

// The mix runs through the song in chunks of this many frames (about 0.19 s): every bus
// is only a chunk long, and each event is rendered whole when its chunk comes.
constexpr std::size_t chunkFrames = 8192;
// Automation is evaluated every this many frames and interpolated in between.
constexpr std::size_t controlPeriod = 32;

double fromDb(double db) { return std::pow(10.0, db / 20.0); }

static_assert(SoundtrackRenderer::checkpointFrames % chunkFrames == 0, "checkpoints lie between chunks");

// With two `threads`, runs `helper` on a second thread and `main` on this one, and returns
// when both are done; with one, or if no thread can be started, runs both here. Callers
// share work so that every piece writes only its own data: then the result is the same
// whichever thread did what.
template <typename Helper, typename Main>
void inParallel(int threads, Helper&& helper, Main&& main) {
    std::thread thread;
    if (threads > 1) {
        try {
            thread = std::thread(helper);
        } catch (const std::system_error&) {
            helper();
        }
    } else {
        helper();
    }
    main();
    if (thread.joinable()) thread.join();
}

// A curve sampled at the control rate and linearly interpolated per frame. The value at
// a frame depends on nothing but the frame, wherever the walk starts.
class ControlRamp {
public:
    explicit ControlRamp(const Curve& curve) : curve(curve) {}

    float at(std::size_t frame) {
        if (frame < blockStart || frame >= blockEnd) {
            blockStart = frame - frame % controlPeriod;
            blockEnd = blockStart + controlPeriod;
            from = static_cast<float>(curve.at(timeAt(blockStart)));
            to = static_cast<float>(curve.at(timeAt(blockEnd)));
        }
        return from + (to - from) * static_cast<float>(frame - blockStart) * (1.0f / controlPeriod);
    }

private:
    const Curve& curve;
    // An empty block to begin with: the first frame asked for fills it.
    std::size_t blockStart = 1;
    std::size_t blockEnd = 0;
    float from = 0.0f;
    float to = 0.0f;
};

// Every event of the song, in the order the song reaches them, with the seed of its noise
// and phases (fixed by its lane and its place in the lane).
struct Timed {
    const NoteEvent* event;
    std::size_t start;  // frame
    std::uint64_t seed;
};

std::vector<Timed> timeline(const std::vector<NoteEvent>& events) {
    std::vector<Timed> timed;
    timed.reserve(events.size());
    std::array<std::size_t, laneCount> counts{};
    for (const NoteEvent& event : events) {
        const std::size_t lane = index(event.lane);
        timed.push_back(
            {&event, static_cast<std::size_t>(std::max(0LL, frameAt(event.time))), mixSeed(lane + 1, counts[lane]++)});
    }
    std::stable_sort(timed.begin(), timed.end(), [](const Timed& a, const Timed& b) { return a.start < b.start; });
    return timed;
}

// Storage for one rendered event. Left uninitialised: the renderer writes every frame it
// reports, and the mixer reads no others.
struct EventBuffer {
    explicit EventBuffer(std::size_t frames) : left(new float[frames]), right(new float[frames]), frames(frames) {}
    StereoView view() { return {left.get(), right.get(), frames}; }

    std::unique_ptr<float[]> left;
    std::unique_ptr<float[]> right;
    std::size_t frames;
};

// Event buffers handed out for rendering and taken back when their event has been mixed,
// so that memory is allocated once instead of per note. Which buffer an event gets decides
// the order in which the events of one chunk are added up (see Mixer::startEvents), so a
// render that goes on from a checkpoint starts with a pool of the same sizes (sizes, reset).
class BufferPool {
public:
    std::unique_ptr<EventBuffer> acquire(std::size_t frames) {
        // The smallest spare buffer that is large enough.
        auto best = spare.end();
        for (auto it = spare.begin(); it != spare.end(); ++it) {
            if ((*it)->frames >= frames && (best == spare.end() || (*it)->frames < (*best)->frames)) best = it;
        }
        if (best == spare.end()) {
            // Whole blocks of 4096 frames, so that slightly longer notes can reuse them.
            constexpr std::size_t grainFrames = 4096;
            return std::make_unique<EventBuffer>((frames + grainFrames - 1) / grainFrames * grainFrames);
        }
        std::unique_ptr<EventBuffer> buffer = std::move(*best);
        spare.erase(best);
        return buffer;
    }

    void release(std::unique_ptr<EventBuffer> buffer) { spare.push_back(std::move(buffer)); }

    // The spare buffers' sizes, in the pool's order.
    std::vector<std::size_t> sizes() const {
        std::vector<std::size_t> frames;
        for (const auto& buffer : spare) frames.push_back(buffer->frames);
        return frames;
    }
    // Spare buffers of exactly these sizes in this order, in place of those held.
    void reset(const std::vector<std::size_t>& frames) {
        spare.clear();
        for (std::size_t size : frames) spare.push_back(std::make_unique<EventBuffer>(size));
    }

private:
    std::vector<std::unique_ptr<EventBuffer>> spare;
};

// An event rendered whole, waiting to be mixed chunk by chunk.
struct Sounding {
    const Timed* timed;
    std::size_t length = 0;
    std::unique_ptr<EventBuffer> samples;

    std::size_t start() const { return timed->start; }
    std::size_t end() const { return timed->start + length; }
};

void render(const Arrangement& song, Sounding& sounding) {
    const NoteEvent& event = *sounding.timed->event;
    const std::uint64_t seed = sounding.timed->seed;
    StereoView out = sounding.samples->view();
    if (const std::optional<Drum> drum = drumOf(event.lane)) {
        sounding.length = renderDrum(*drum, DrumHit{event.velocity, event.length, seed}, out);
        return;
    }
    const VoiceNote note{event.time, event.length, event.pitch, event.velocity};
    sounding.length = renderVoice(patchFor(event.lane), note, song.automation[index(event.lane)].brightness, seed, out);
}

std::size_t framesOf(const NoteEvent& event) {
    if (const std::optional<Drum> drum = drumOf(event.lane)) {
        return drumFrames(*drum, DrumHit{event.velocity, event.length, 0});
    }
    return voiceFrames(patchFor(event.lane), event.length);
}

// How far the kick pushes the ducked lanes down, 0..1, for the frames [first, first +
// out.size()): a 3 ms dip after every kick that recovers within the beat.
void kickEnvelope(const std::vector<Timed>& kicks, std::size_t first, std::vector<float>& out) {
    static const long long attackFrames = std::llround(0.003 * sampleRate);
    static const std::size_t duckFrames = static_cast<std::size_t>(0.45 * sampleRate);
    std::fill(out.begin(), out.end(), 0.0f);
    for (const Timed& kick : kicks) {
        if (kick.start >= first + out.size()) break;
        if (kick.start + duckFrames <= first) continue;
        const std::size_t from = std::max(first, kick.start);
        const std::size_t to = std::min(first + out.size(), kick.start + duckFrames);
        for (std::size_t frame = from; frame < to; ++frame) {
            const std::size_t i = frame - kick.start;
            const double t = static_cast<double>(i) / sampleRate;
            const double rise = std::min(1.0, static_cast<double>(i) / attackFrames);
            // Reaches exactly 0 at the end of the window.
            const double fall = std::max(0.0, std::exp(-t / 0.09) - std::exp(-0.45 / 0.09));
            float& slot = out[frame - first];
            slot = std::max(slot, static_cast<float>(rise * fall * kick.event->velocity));
        }
    }
}

struct Buses {
    StereoBuffer dry{chunkFrames};
    StereoBuffer reverb{chunkFrames};
    StereoBuffer delay{chunkFrames};
    StereoBuffer lane{chunkFrames};
};

// Adds the lane's signal (in buses.lane) to the dry mix and the sends, with its fader,
// automation, pan and ducking, over the frames [low, high) of the chunk at `first`.
void mixLane(const Arrangement& song, Lane lane, std::size_t first, std::size_t low, std::size_t high,
             const std::vector<float>& ducking, Buses& buses) {
    const LaneMix& mix = song.mix[index(lane)];
    const float level = static_cast<float>(fromDb(mix.levelDb));
    const float panLeft = mix.pan > 0.0f ? 1.0f - mix.pan : 1.0f;
    const float panRight = mix.pan < 0.0f ? 1.0f + mix.pan : 1.0f;
    ControlRamp gain(song.automation[index(lane)].gain);
    for (std::size_t k = low; k < high; ++k) {
        const float g = level * gain.at(first + k) * (1.0f - mix.duck * ducking[k]);
        const float left = buses.lane.left[k] * g * panLeft;
        const float right = buses.lane.right[k] * g * panRight;
        buses.dry.left[k] += left;
        buses.dry.right[k] += right;
        buses.lane.left[k] = left;
        buses.lane.right[k] = right;
    }
    // The sends from the lane's mixed signal, skipped when they are off.
    for (const auto& [send, bus] : {std::pair{mix.reverb, &buses.reverb}, std::pair{mix.delay, &buses.delay}}) {
        if (send == 0.0f) continue;
        for (std::size_t k = low; k < high; ++k) {
            bus->left[k] += buses.lane.left[k] * send;
            bus->right[k] += buses.lane.right[k] * send;
        }
    }
}

// A lowpass over the dry mix that closes where the arrangement's `dip` asks for it.
class DipFilter {
public:
    void process(const Curve& dip, StereoView chunk, std::size_t first) {
        for (std::size_t k = 0; k < chunk.frames; ++k) {
            const std::size_t frame = first + k;
            if (frame % controlPeriod == 0 || k == 0) {
                const double octaves = dip.at(timeAt(frame));
                active = octaves < 0.0;
                const double cutoff = 20000.0 * std::exp2(octaves);
                left.setup(cutoff, 0.9);
                right.setup(cutoff, 0.9);
            }
            // The filter always runs, so that its state is ready when the dip begins; while
            // fully open (about 20 kHz) its output and its input are all but identical.
            const float l = left.process(chunk.left[k]);
            const float r = right.process(chunk.right[k]);
            if (active) {
                chunk.left[k] = l;
                chunk.right[k] = r;
            }
        }
    }

private:
    SvFilter left{FilterMode::Lowpass};
    SvFilter right{FilterMode::Lowpass};
    bool active = false;
};

// The RMS of the loudest three seconds, in steps of half a second.
double loudestRms(const StereoBuffer& audio) {
    const std::size_t window = 3 * sampleRate;
    const std::size_t hop = sampleRate / 2;
    double loudest = 0.0;
    for (std::size_t start = 0; start + window <= audio.frames(); start += hop) {
        double sum = 0.0;
        for (std::size_t f = start; f < start + window; ++f) {
            sum += static_cast<double>(audio.left[f]) * audio.left[f] +
                   static_cast<double>(audio.right[f]) * audio.right[f];
        }
        loudest = std::max(loudest, std::sqrt(sum / (2.0 * window)));
    }
    return loudest;
}

void clear(StereoBuffer& buffer, std::size_t count) {
    std::fill_n(buffer.left.begin(), count, 0.0f);
    std::fill_n(buffer.right.begin(), count, 0.0f);
}

// Everything the mix carries from one chunk into the next besides the events: the tails of
// the hall and the echo, and the states of the dip filter and the DC blockers.
struct Effects {
    Effects() {
        dcLeft.setup(15.0);
        dcRight.setup(15.0);
    }
    Reverb hall{3.2, 5500.0, 0.025};
    PingPongDelay echo{3.0 * stepSeconds, 0.42f, 3500.0};
    DipFilter dip;
    OnePole dcLeft;
    OnePole dcRight;
};

// The mixer's state between two chunks, all a render needs to go on from there: the
// effects, the events sounding (by their place in the song's timeline, each with the size
// of the buffer it had, in the order they are added up) and the sizes of the pool's spare
// buffers.
struct Checkpoint {
    struct Held {
        std::size_t event;
        std::size_t frames;
    };
    std::size_t chunk = 0;  // the first chunk after it
    Effects effects;
    std::array<std::vector<Held>, laneCount> sounding;
    std::vector<std::size_t> spare;
};

// Runs through the song chunk by chunk: renders the events that begin in a chunk, mixes
// every sounding event into the chunk's buses, then puts the buses through the effects
// and the master into the output. With two threads they share the rendering; one of them
// first finishes the previous chunk's effects, which need nothing from the new events.
class Mixer {
public:
    Mixer(const Arrangement& song, const std::vector<NoteEvent>& notes, StereoBuffer& out, int threads)
        : song(song), events(timeline(notes)), out(out), threads(threads), fade(song.masterGain) {
        std::copy_if(events.begin(), events.end(), std::back_inserter(kicks),
                     [](const Timed& t) { return t.event->lane == Lane::Kick; });
    }

    // Mixes the song into `out`: from its start, or from `from` on, a checkpoint that a
    // render of a song that is the same up to there took. Takes a checkpoint into `keep`
    // (when given) at every chunk after the first one mixed that starts a checkpoint's
    // place: keep[k] at chunk (k + 1) * checkpointChunks. False, with the mix unfinished,
    // when `stop` (when given) says true before a chunk.
    bool run(const Checkpoint* from, std::vector<Checkpoint>* keep, const std::function<bool()>& stop) {
        const std::size_t frames = out.frames();
        const std::size_t begin = from ? from->chunk * chunkFrames : 0;
        if (from) resume(*from);
        std::size_t previous = frames;  // the chunk whose effects are still to be done
        for (std::size_t first = begin; first < frames; first += chunkFrames) {
            if (stop && stop()) return false;
            const std::size_t chunk = first / chunkFrames;
            if (keep && first != begin && chunk % checkpointChunks == 0) {
                // The effects are taken between two chunks: the one before is finished first.
                if (previous < frames) finish(bus[(previous / chunkFrames) % 2], previous);
                previous = frames;
                take((*keep)[chunk / checkpointChunks - 1], chunk);
            }
            const std::size_t count = std::min(chunkFrames, frames - first);
            Buses& buses = bus[(first / chunkFrames) % 2];
            startEvents(first + count);
            if (previous < frames) {
                inParallel(
                    threads,
                    [&] {
                        finish(bus[(previous / chunkFrames) % 2], previous);
                        renderStarting();
                    },
                    [&] { renderStarting(); });
            } else {
                inParallel(threads, [&] { renderStarting(); }, [&] { renderStarting(); });
            }
            for (Sounding& s : starting) sounding[index(s.timed->event->lane)].push_back(std::move(s));
            mix(buses, first, count);
            previous = first;
        }
        if (previous < frames) finish(bus[(previous / chunkFrames) % 2], previous);
        return true;
    }

    static constexpr std::size_t checkpointChunks = SoundtrackRenderer::checkpointFrames / chunkFrames;

private:
    // Renders the events in `starting`, as many at once as the threads call it.
    void renderStarting() {
        for (std::size_t i; (i = taken++) < starting.size();) render(song, starting[i]);
    }

    void take(Checkpoint& checkpoint, std::size_t chunk) const {
        checkpoint.chunk = chunk;
        checkpoint.effects = effects;
        for (std::size_t lane = 0; lane < laneCount; ++lane) {
            checkpoint.sounding[lane].clear();
            for (const Sounding& s : sounding[lane])
                checkpoint.sounding[lane].push_back({static_cast<std::size_t>(s.timed - events.data()), s.samples->frames});
        }
        checkpoint.spare = pool.sizes();
    }

    // Takes the state of `checkpoint`, rendering the events sounding there again.
    void resume(const Checkpoint& checkpoint) {
        effects = checkpoint.effects;
        pool.reset(checkpoint.spare);
        const std::size_t first = checkpoint.chunk * chunkFrames;
        next = static_cast<std::size_t>(
            std::partition_point(events.begin(), events.end(), [&](const Timed& t) { return t.start < first; }) -
            events.begin());
        starting.clear();
        for (const std::vector<Checkpoint::Held>& lane : checkpoint.sounding) {
            for (const Checkpoint::Held& held : lane)
                starting.push_back({&events[held.event], 0, std::make_unique<EventBuffer>(held.frames)});
        }
        taken = 0;
        inParallel(threads, [&] { renderStarting(); }, [&] { renderStarting(); });
        // Back in the order they are added up in.
        auto it = starting.begin();
        for (std::size_t lane = 0; lane < laneCount; ++lane) {
            for (std::size_t k = 0; k < checkpoint.sounding[lane].size(); ++k) sounding[lane].push_back(std::move(*it++));
        }
        starting.clear();
    }

    // Takes the events that begin before `end`, longest first (which keeps the two
    // threads' shares even), each with a buffer to render into.
    void startEvents(std::size_t end) {
        starting.clear();
        for (; next < events.size() && events[next].start < end; ++next) {
            starting.push_back({&events[next], 0, pool.acquire(framesOf(*events[next].event))});
        }
        std::stable_sort(starting.begin(), starting.end(),
                         [](const Sounding& a, const Sounding& b) { return a.samples->frames > b.samples->frames; });
        taken = 0;
    }

    // Mixes every lane's sounding events into `buses` for the chunk at `first`.
    void mix(Buses& buses, std::size_t first, std::size_t count) {
        clear(buses.dry, count);
        clear(buses.reverb, count);
        clear(buses.delay, count);
        kickEnvelope(kicks, first, ducking);
        for (std::size_t lane = 0; lane < laneCount; ++lane) {
            std::vector<Sounding>& active = sounding[lane];
            // Only the stretch of the chunk that some event covers needs mixing.
            std::size_t low = count;
            std::size_t high = 0;
            for (const Sounding& s : active) {
                low = std::min(low, std::max(first, s.start()) - first);
                high = std::max(high, std::min(first + count, s.end()) - first);
            }
            if (low < high) {
                std::fill(buses.lane.left.begin() + low, buses.lane.left.begin() + high, 0.0f);
                std::fill(buses.lane.right.begin() + low, buses.lane.right.begin() + high, 0.0f);
                for (const Sounding& s : active) {
                    const std::size_t from = std::max(first, s.start());
                    const std::size_t to = std::min(first + count, s.end());
                    for (std::size_t frame = from; frame < to; ++frame) {
                        buses.lane.left[frame - first] += s.samples->left[frame - s.start()];
                        buses.lane.right[frame - first] += s.samples->right[frame - s.start()];
                    }
                }
                mixLane(song, static_cast<Lane>(lane), first, low, high, ducking, buses);
            }
            // Events that end within this chunk are done.
            auto done = std::stable_partition(active.begin(), active.end(),
                                              [&](const Sounding& s) { return s.end() > first + count; });
            for (auto it = done; it != active.end(); ++it) pool.release(std::move(it->samples));
            active.erase(done, active.end());
        }
    }

    // Effects, each on its own bus: a hall, and a dotted-eighth ping-pong echo. The dip
    // filters the instruments only; the echoes and the hall ring on above it. Then the
    // master: the sum without DC, faded, into the output.
    void finish(Buses& buses, std::size_t first) {
        const std::size_t count = std::min(chunkFrames, out.frames() - first);
        effects.hall.process(viewOf(buses.reverb, 0, count));
        effects.echo.process(viewOf(buses.delay, 0, count));
        effects.dip.process(song.dip, viewOf(buses.dry, 0, count), first);
        for (std::size_t k = 0; k < count; ++k) {
            const float g = fade.at(first + k);
            const float left = buses.dry.left[k] + buses.delay.left[k] + buses.reverb.left[k];
            const float right = buses.dry.right[k] + buses.delay.right[k] + buses.reverb.right[k];
            out.left[first + k] = effects.dcLeft.highpass(left) * g;
            out.right[first + k] = effects.dcRight.highpass(right) * g;
        }
    }

    const Arrangement& song;
    const std::vector<Timed> events;
    std::vector<Timed> kicks;
    StereoBuffer& out;
    const int threads;
    std::size_t next = 0;
    BufferPool pool;
    std::vector<Sounding> starting;
    std::atomic<std::size_t> taken{0};
    std::array<std::vector<Sounding>, laneCount> sounding;
    std::vector<float> ducking = std::vector<float>(chunkFrames);
    std::array<Buses, 2> bus;
    Effects effects;
    ControlRamp fade;
};

// The time from which curves `a` and `b` may give different values: -infinity when they
// differ from the start, nothing when they are the same. The segment that leads to the
// first breakpoint that differs differs from the breakpoint before it on, unless that one
// holds its value until the next.
std::optional<double> firstDifference(const Curve& a, const Curve& b) {
    if (a == b) return std::nullopt;
    const std::vector<CurvePoint>& p = a.breakpoints();
    const std::vector<CurvePoint>& q = b.breakpoints();
    std::size_t i = 0;
    while (i < p.size() && i < q.size() && p[i] == q[i]) ++i;
    // Without a breakpoint before, the curves differ from the start (or in their fallbacks).
    if (i == 0) return -std::numeric_limits<double>::infinity();
    const CurvePoint& before = p[i - 1];
    if (before.ease != Ease::Hold) return before.time;
    const double inf = std::numeric_limits<double>::infinity();
    return std::min(i < p.size() ? p[i].time : inf, i < q.size() ? q[i].time : inf);
}

// The first frame whose value can read a curve at `time` or later: the control blocks of
// ControlRamp interpolate towards the value a block ahead, and the dip filter reads at the
// block's start; frames round to the nearest.
std::size_t firstFrameReading(double time) {
    if (time == -std::numeric_limits<double>::infinity()) return 0;
    const long long frame = frameAt(time) - 2 * static_cast<long long>(controlPeriod);
    return frame > 0 ? static_cast<std::size_t>(frame) : 0;
}

// The first frame at which the mixdown of `song` (whose timeline is `events`) may differ
// from that of `before` (`old`); songFrames when it cannot.
std::size_t firstChange(const Arrangement& before, const std::vector<Timed>& old, const Arrangement& song,
                        const std::vector<Timed>& events) {
    if (before.mix != song.mix) return 0;
    std::size_t changed = songFrames;
    const std::size_t common = std::min(old.size(), events.size());
    std::size_t i = 0;
    while (i < common && old[i].start == events[i].start && old[i].seed == events[i].seed &&
           *old[i].event == *events[i].event)
        ++i;
    if (i < old.size()) changed = std::min(changed, old[i].start);
    if (i < events.size()) changed = std::min(changed, events[i].start);
    auto curve = [&](const Curve& a, const Curve& b) {
        if (const std::optional<double> time = firstDifference(a, b)) changed = std::min(changed, firstFrameReading(*time));
    };
    curve(before.masterGain, song.masterGain);
    curve(before.dip, song.dip);
    for (std::size_t lane = 0; lane < laneCount; ++lane) {
        curve(before.automation[lane].gain, song.automation[lane].gain);
        const std::optional<double> time =
            firstDifference(before.automation[lane].brightness, song.automation[lane].brightness);
        if (!time) continue;
        // Every note of the lane that sounds there reads the new brightness from its start.
        const std::size_t from = firstFrameReading(*time);
        changed = std::min(changed, from);
        for (const Timed& t : events) {
            if (index(t.event->lane) == lane && t.start + framesOf(*t.event) > from) {
                changed = std::min(changed, t.start);
                break;
            }
        }
    }
    return changed;
}

// Brings `track`'s mixdown to the loudness target and limits it.
void master(Soundtrack& track) {
    StereoBuffer& master = track.audio;
    const double rms = loudestRms(master);
    track.makeupGain = rms > 1e-6 ? static_cast<float>(fromDb(targetLoudnessDb) / rms) : 1.0f;
    for (std::size_t f = 0; f < master.frames(); ++f) {
        master.left[f] *= track.makeupGain;
        master.right[f] *= track.makeupGain;
    }
    const float ceiling = static_cast<float>(fromDb(ceilingDb));
    softClip(master, static_cast<float>(fromDb(ceilingDb - clipKneeDb)),
             static_cast<float>(fromDb(ceilingDb + clipOverDb)));
    track.limiterGain = limit(master, LimiterSettings{ceiling});
}

}  // namespace

Mixdown mixdown(const Arrangement& song) {
    Mixdown result;
    Sequence notes = sequence(song);
    result.problems = std::move(notes.problems);
    if (song.mix.size() != laneCount) return result;
    result.audio = StereoBuffer(songFrames);
    Mixer(song, notes.events, result.audio, 2).run(nullptr, nullptr, {});
    return result;
}

Soundtrack renderSoundtrack(const Arrangement& song) {
    Mixdown mix = mixdown(song);
    Soundtrack result;
    result.problems = std::move(mix.problems);
    result.audio = std::move(mix.audio);
    master(result);
    return result;
}

// The last render: its song and notes, its mixdown, and its checkpoints.
struct SoundtrackRenderer::Memory {
    Arrangement song;
    std::vector<NoteEvent> notes;
    StereoBuffer mixdown;
    std::vector<Checkpoint> checkpoints;
    // The frames of the mixdown, and the checkpoints up to there, that are `song`'s: all of
    // them after a render, none before the first; an abandoned render overwrote what
    // follows the checkpoint it went on from.
    std::size_t valid = 0;
};

SoundtrackRenderer::SoundtrackRenderer(int threads) : threads(threads), memory(std::make_unique<Memory>()) {}

SoundtrackRenderer::~SoundtrackRenderer() = default;

std::optional<SoundtrackRenderer::Rendering> SoundtrackRenderer::render(const Arrangement& song,
                                                                        const std::function<bool()>& stop) {
    Rendering result;
    Sequence notes = sequence(song);
    result.track.problems = std::move(notes.problems);
    if (song.mix.size() != laneCount) return result;
    Memory& m = *memory;
    result.changedFrame =
        m.valid > 0 ? firstChange(m.song, timeline(m.notes), song, timeline(notes.events)) : std::size_t{0};
    // The last checkpoint at or before both the change and what is still good.
    const std::size_t chunk = std::min(result.changedFrame, m.valid) / checkpointFrames * Mixer::checkpointChunks;
    result.fromFrame = chunk * chunkFrames;
    if (m.mixdown.frames() != songFrames) m.mixdown = StereoBuffer(songFrames);
    const std::size_t chunks = (songFrames + chunkFrames - 1) / chunkFrames;
    m.checkpoints.resize((chunks - 1) / Mixer::checkpointChunks);
    const Checkpoint* from = chunk > 0 ? &m.checkpoints[chunk / Mixer::checkpointChunks - 1] : nullptr;
    if (!Mixer(song, notes.events, m.mixdown, threads).run(from, &m.checkpoints, stop)) {
        m.valid = std::min(m.valid, result.fromFrame);
        return std::nullopt;
    }
    m.song = song;
    m.notes = std::move(notes.events);
    m.valid = songFrames;
    result.track.audio = m.mixdown;
    master(result.track);
    return result;
}

}  // namespace synth
