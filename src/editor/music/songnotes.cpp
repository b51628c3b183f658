/*
 * Groups note events into lanes by instrument and keeps a separate flat list of start times for
 * nearest-note searches. Both are built once, in the constructor, and the queries only read them.
 * Reading a song gives the events that constructor takes, or errors in their place.
 */
#include "editor/music/songnotes.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "synth/songfile.h"

SongNotes::SongNotes(std::vector<synth::NoteEvent> events) {
    // Sorting by lane first puts an instrument's notes side by side, so the loop below can open a
    // lane whenever the instrument changes. Without it one instrument could get several lanes.
    std::stable_sort(events.begin(), events.end(), [](const synth::NoteEvent& a, const synth::NoteEvent& b) {
        return synth::index(a.lane) != synth::index(b.lane) ? synth::index(a.lane) < synth::index(b.lane)
                                                            : a.time < b.time;
    });
    for (const synth::NoteEvent& event : events) {
        if (byInstrument.empty() || byInstrument.back().instrument != event.lane) {
            NoteLane lane;
            lane.instrument = event.lane;
            lane.drums = synth::isDrumLane(event.lane);
            lane.lowestPitch = event.pitch;
            lane.highestPitch = event.pitch;
            byInstrument.push_back(std::move(lane));
        }
        NoteLane& lane = byInstrument.back();
        lane.lowestPitch = std::min(lane.lowestPitch, event.pitch);
        lane.highestPitch = std::max(lane.highestPitch, event.pitch);
        lane.notes.push_back(event);
        starts.push_back(event.time);
    }
    // The starts were gathered lane by lane, so they need their own sort, both for the binary
    // search in nearestStart and because std::unique drops only adjacent equals.
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
}

std::optional<int> SongNotes::laneOf(synth::Lane instrument) const {
    for (size_t k = 0; k < byInstrument.size(); ++k) {
        if (byInstrument[k].instrument == instrument) return static_cast<int>(k);
    }
    return std::nullopt;
}

std::optional<double> SongNotes::nearestStart(double time, double within) const {
    const auto after = std::lower_bound(starts.begin(), starts.end(), time);
    std::optional<double> best;
    if (after != starts.begin() && time - *(after - 1) <= within) best = *(after - 1);
    // The strict comparison keeps the earlier start on a tie: with starts 1.0 and 2.0, time 1.5
    // and `within` 0.5, both qualify and 1.0 stays.
    if (after != starts.end() && *after - time <= within && (!best || *after - time < time - *best)) best = *after;
    return best;
}

SongNotesReading readSongNotes(const std::string& songPath, const TempoMap& tempo) {
    SongNotesReading reading;
    const synth::SongLoad load = synth::loadSong(songPath, tempo);
    if (!load.arrangement) {
        reading.errors = load.errors;
        return reading;
    }
    synth::Sequence sequence = synth::sequence(*load.arrangement);
    reading.errors = std::move(sequence.problems);
    if (reading.errors.empty()) reading.events = std::move(sequence.events);
    return reading;
}
