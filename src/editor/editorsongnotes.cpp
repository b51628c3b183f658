// The song's notes in the editor: read from the song file against the tempo map in use while
// the music is the song's render, replaced through setSongNotes, shown or hidden with their
// lanes, and snapped to with Ctrl beside the music's onsets.
#include "editor/editor.h"

#include <cmath>
#include <filesystem>
#include <system_error>
#include <utility>

#include "logger/logger.h"
#include "platform/datafolder.h"
#include "platform/paths.h"
#include "synth/songfile.h"

bool Editor::playsSongRender() const { return nativePath(soundtrackPath()) == nativePath(::soundtrackFile); }

void Editor::setSongNotes(std::vector<synth::NoteEvent> events) {
    notes = std::make_shared<const SongNotes>(std::move(events));
}

void Editor::loadSongNotes() {
    if (!playsSongRender()) {
        if (!notes->empty()) LOG(Info) << "The music is not the song's render: no notes are shown";
        setSongNotes({});
        return;
    }
    // An installed data folder holds the render without its song: nothing to show, and no
    // fault.
    if (std::error_code error; !std::filesystem::exists(synth::songFile, error)) {
        LOG(Info) << "No song file (" << synth::songFile << "): no notes are shown";
        setSongNotes({});
        return;
    }
    SongNotesReading reading = readSongNotes(synth::songFile, beats.tempo());
    setSongNotes(std::move(reading.events));
    if (reading.errors.empty()) {
        LOG(Info) << "The song's notes from " << synth::songFile << ": " << notes->lanes().size() << " instruments";
        return;
    }
    LOG(Warning) << "The song's notes are not shown: " << synth::songFile << " does not read";
    for (const std::string& error : reading.errors) LOG(Warning) << error;
}

std::optional<double> Editor::nearestAttackTo(double time, double within) const {
    const std::shared_ptr<const musicanalysis::AnalysisResult> result = analysis.result();
    const std::optional<double> onset = nearestOnset(result.get(), beats.showStart(), time, within);
    const std::optional<double> start = noteLanesShown ? notes->nearestStart(time, within) : std::nullopt;
    if (!onset || !start) return onset ? onset : start;
    return std::abs(*start - time) < std::abs(*onset - time) ? start : onset;
}
