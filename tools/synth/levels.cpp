#include "synth/levels.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "synth/envelope.h"
#include "synth/instruments.h"
#include "synth/timing.h"

namespace synth {

static_assert(laneCount == instrumentCount, "the level table has a column per lane");

namespace {

// Raises the rows of `levels` that fall within the note to its level there.
void addNote(const NoteEvent& note, std::vector<float>& levels) {
    const auto start = static_cast<std::size_t>(std::max(0LL, frameAt(note.time)));
    // The first row at or after the note's start.
    const std::size_t first = (start + levelRowFrames - 1) / levelRowFrames;
    const auto raise = [&](std::size_t row, float level) { levels[row] = std::max(levels[row], level); };
    if (const std::optional<Drum> drum = drumOf(note.lane)) {
        const DrumHit hit{note.velocity, note.length, 0};
        const std::size_t end = start + drumFrames(*drum, hit);
        for (std::size_t row = first; row < levels.size() && row * levelRowFrames < end; ++row) {
            raise(row, drumLevel(*drum, hit, row * levelRowFrames - start));
        }
        return;
    }
    // The envelope is stepped frame by frame, as the voice steps it, so the level is the one
    // the voice applies at that frame.
    const Patch& patch = patchFor(note.lane);
    Adsr amp(patch.ampEnv);
    const auto gate = static_cast<std::size_t>(gateFrames(note.length));
    const std::size_t frames = voiceFrames(patch, note.length);
    std::size_t row = first;
    for (std::size_t i = 0; i < frames && row < levels.size(); ++i) {
        if (i == gate) amp.noteOff();
        const float level = amp.next();
        if (start + i == row * levelRowFrames) {
            raise(row, level * note.velocity);
            ++row;
        }
        if (amp.done()) break;
    }
}

}  // namespace

LevelTable instrumentLevels(const Arrangement& song, const std::vector<NoteEvent>& notes) {
    const std::size_t rows = songFrames / levelRowFrames + 1;
    std::vector<std::vector<float>> lanes(laneCount, std::vector<float>(rows, 0.0f));
    for (const NoteEvent& note : notes) addNote(note, lanes[index(note.lane)]);

    float loudest = 1.0f;
    for (std::size_t l = 0; l < laneCount; ++l) {
        const Curve& gain = song.automation[l].gain;
        for (std::size_t row = 0; row < rows; ++row) {
            float& level = lanes[l][row];
            if (level == 0.0f) continue;
            level *= static_cast<float>(gain.at(timeAt(row * levelRowFrames)));
            // A gain below 0 turns the signal over; its level is the size of what is heard.
            level = std::fabs(level);
            loudest = std::max(loudest, level);
        }
    }

    LevelTable table;
    table.start = timeAt(0);
    table.rate = static_cast<double>(sampleRate) / levelRowFrames;
    table.fullScale = loudest;
    table.samples.resize(rows * instrumentCount);
    for (std::size_t row = 0; row < rows; ++row) {
        for (std::size_t l = 0; l < laneCount; ++l) {
            const double scaled = std::round(lanes[l][row] / loudest * LevelTable::sampleMax);
            table.samples[row * instrumentCount + l] = static_cast<std::uint16_t>(scaled);
        }
    }
    return table;
}

}  // namespace synth
