#include "editor/music/songwatch.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <utility>

#include "platform/paths.h"
#include "platform/process.h"
#include "score/tempomap.h"
#include "synth/levels.h"
#include "synth/songfile.h"
#include "synth/soundtrack.h"
#include "synth/timing.h"
#include "synth/wav.h"

namespace {

// The master as the build's WAV file holds it (synth/wav.h: 16 bits) and as the sound layer
// decodes such a file: what the editor played before the song changed is the build's file,
// so the parts of the song that did not change sound the same to the last bit.
DecodedSound asDecoded(const synth::StereoBuffer& master) {
    DecodedSound sound;
    sound.rate = synth::sampleRate;
    sound.channels = 2;
    sound.samples.resize(2 * master.frames());
    constexpr float scale = 1.0f / 32768.0f;
    for (std::size_t f = 0; f < master.frames(); ++f) {
        sound.samples[2 * f] = static_cast<float>(synth::toPcm16(master.left[f])) * scale;
        sound.samples[2 * f + 1] = static_cast<float>(synth::toPcm16(master.right[f])) * scale;
    }
    return sound;
}

// Whether two tempo maps place the song's times alike: the same lines, whatever their
// comments; an empty list is the default map.
// Asked on every frame: the default map is made once, and neither list is copied.
bool sameBeats(const std::vector<TempoChange>& first, const std::vector<TempoChange>& second) {
    static const std::vector<TempoChange> defaultMap = defaultTempo();
    const std::vector<TempoChange>& a = first.empty() ? defaultMap : first;
    const std::vector<TempoChange>& b = second.empty() ? defaultMap : second;
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k) {
        if (a[k].time != b[k].time || a[k].beatsPerMinute != b[k].beatsPerMinute ||
            a[k].beatsPerBar != b[k].beatsPerBar)
            return false;
    }
    return true;
}

double showTimeOf(std::size_t frame) {
    return frame >= synth::songFrames ? timeline::showEnd : synth::timeAt(frame);
}

}  // namespace

// The worker's whole job, timed. Everything but the render is a few tens of milliseconds;
// the render is most of a second for a change in the middle of the song, and a whole render
// about twice that, on this one thread.
SongWatch::Work SongWatch::readAndRender(const std::string& path, std::vector<TempoChange> tempo, SoundFormat fitTo,
                                         synth::SoundtrackRenderer& renderer, const std::atomic<int>& newest,
                                         int job) {
    lowerThreadPriority();
    const auto start = std::chrono::steady_clock::now();
    Work work = readAndRenderUntimed(path, tempo, fitTo, renderer, newest, job);
    work.reading.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return work;
}

SongWatch::Work SongWatch::readAndRenderUntimed(const std::string& path, const std::vector<TempoChange>& tempo,
                                                SoundFormat fitTo, synth::SoundtrackRenderer& renderer,
                                                const std::atomic<int>& newest, int job) {
    Work work;
    SongReading& reading = work.reading;
    reading.fittedTo = fitTo;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        reading.found = false;
        return work;
    }
    std::ostringstream text;
    text << in.rdbuf();
    const TempoMap map(tempo);
    synth::SongParse parse = synth::parseSong(text.str(), path, map);
    if (!parse.song) {
        reading.errors = std::move(parse.errors);
        return work;
    }
    const synth::Arrangement arrangement = synth::arrangementOf(*parse.song, map);
    // The notes and the levels need only the arrangement: they are made beside the render
    // (on the other core, at this thread's lowered priority), so the music is not later
    // for them.
    std::future<std::pair<std::vector<synth::NoteEvent>, LevelTable>> notesAndLevels =
        std::async(std::launch::async, [&arrangement] {
            std::vector<synth::NoteEvent> notes = synth::sequence(arrangement).events;
            LevelTable levels = synth::instrumentLevels(arrangement, notes);
            return std::pair{std::move(notes), std::move(levels)};
        });
    const std::optional<synth::SoundtrackRenderer::Rendering> rendering =
        renderer.render(arrangement, [&newest, job] { return newest.load() != job; });
    if (!rendering) {
        work.stopped = true;
        return work;
    }
    for (const std::string& problem : rendering->track.problems) reading.errors.push_back(path + ": " + problem);
    reading.changedAt = showTimeOf(rendering->changedFrame);
    reading.renderedFrom = showTimeOf(rendering->fromFrame);
    reading.unchanged = rendering->changedFrame >= synth::songFrames;
    if (reading.errors.empty() && !reading.unchanged) {
        SoundResult fitted = SoundResult::of(asDecoded(rendering->track.audio));
        if (fitTo.rate > 0) fitted = convertSound(std::move(*fitted.sound), fitTo);
        if (fitted.sound)
            reading.sound = std::make_shared<const DecodedSound>(std::move(*fitted.sound));
        else
            reading.errors.push_back(path + ": " + fitted.error);
    }
    auto [notes, levels] = notesAndLevels.get();
    if (reading.errors.empty()) {
        reading.notes = std::move(notes);
        reading.levels = std::move(levels);
    }
    return work;
}

SongWatch::SongWatch(const std::string& logicalPath)
    : file(nativePath(logicalPath)), renderer(std::make_unique<synth::SoundtrackRenderer>(1)) {
    watcher.watch({file});
}

SongWatch::~SongWatch() {
    // The job stops within a chunk of the mixer; its future waits for it as it goes.
    ++newest;
    if (running.valid()) running.wait();
}

std::optional<SongReading> SongWatch::poll(double now, const std::vector<TempoChange>& tempo, SoundFormat fitTo) {
    if (!watcher.poll(now).empty()) changed = true;
    if (tempoRead && !sameBeats(*tempoRead, tempo)) changed = true;
    std::optional<SongReading> finished;
    if (running.valid() && running.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
        Work work = running.get();
        if (!work.stopped) finished = std::move(work.reading);
    }
    if (changed) {
        if (running.valid()) {
            // The job under way renders what is no longer wanted: it stops, and the next
            // poll after it has ended starts the new one.
            ++newest;
        } else {
            changed = false;
            tempoRead = tempo;
            running = std::async(std::launch::async, readAndRender, file, tempo, fitTo, std::ref(*renderer),
                                 std::cref(newest), ++newest);
        }
    }
    return finished;
}

void SongWatch::waitForRender() const {
    if (running.valid()) running.wait();
}
