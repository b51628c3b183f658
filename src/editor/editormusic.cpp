// The editor's music: the soundtrack opened at start-up from its one path, taken again
// whenever its file changes (decoded beside the frames, swapped in at the playhead) or, while
// it is the song's render, whenever the song changes (rendered beside the frames, swapped in
// the same way), what it tells the clock (its position less the latency given), and the
// grains heard while the playhead is dragged.
#include "editor/editor.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "logger/logger.h"
#include "platform/paths.h"

namespace {

// "83.0 s, 44100 Hz, stereo", as the log describes music.
std::string describe(const DecodedSound& sound) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f s, %d Hz, %s", sound.seconds(), sound.rate,
                  sound.channels == 1 ? "mono" : "stereo");
    return text;
}

}  // namespace

std::string Editor::soundtrackPath() const { return soundtrack.empty() ? ::soundtrackPath(score()) : soundtrack; }

void Editor::openMusic() {
    soundtrackWatch = std::make_unique<SoundtrackWatch>(soundtrackPath());
    // The music is read (for the sound lane and the tempo suggestion) from a decoding of
    // its own beside the frames, the same one a new mix gets.
    soundtrackWatch->readAgain();
    followSoundtrackName();
    musicOpen = music.open(soundtrackPath());
    if (musicOpen) {
        LOG(Info) << "Music from " << soundtrackWatch->path() << ": " << music.duration() << " s, played at "
                  << music.rate() << " Hz";
        readingForLaneOnly = true;
        return;
    }
    noteMusicFailure(music.openError());
}

void Editor::followSoundtrackName() {
    const std::string path = soundtrackPath();
    // The song is the music while the soundtrack is the default one, which the build renders
    // from it; a score naming another file (a musician's mix) leaves the song alone.
    const bool songIsMusic = nativePath(path) == nativePath(::soundtrackFile);
    if (songIsMusic && !songWatch) {
        songWatch = std::make_unique<SongWatch>(song);
        // Rendered once at start-up too: the music then is the song's own render even when
        // the song changed since the build, and the next change renders only from shortly
        // before it.
        songWatch->readAgain();
    } else if (!songIsMusic && songWatch) {
        LOG(Info) << "The music is no longer rendered from the song " << songWatch->path();
        songWatch.reset();
        songFileErrors.clear();
    }
    if (nativePath(path) == soundtrackWatch->path()) return;
    LOG(Info) << "The score names another soundtrack: " << path;
    soundtrackWatch = std::make_unique<SoundtrackWatch>(path);
    soundtrackWatch->readAgain();
    readingForLaneOnly = false;
    // The song's notes are shown with its render only.
    loadSongNotes();
}

void Editor::noteMusicFailure(const AudioOpenError& error) {
    if (error.cause == AudioOpenError::Cause::Device) {
        // No sound card is no fault of the soundtrack's: nothing to show over the picture.
        LOG(Info) << "No music (" << error.message << "): the timer drives the show";
        return;
    }
    soundtrackError = error.message;
    LOG(Warning) << soundtrackError << ": the timer drives the show";
}

void Editor::takeSoundtrack(SoundtrackReading reading) {
    if (reading.refinement) {
        // The same music as the draft playing, at the same times: it takes its place
        // unheard (the crossfade joins two near-identical signals).
        if (musicOpen && music.replace(std::move(reading.sound)))
            LOG(Debug) << "Music from " << soundtrackWatch->path() << " resampled finely in "
                       << static_cast<long>(reading.seconds * 1000.0) << " ms, in place of the draft";
        return;
    }
    // The sound lane and the tempo suggestion read what plays; a file that does not decode
    // leaves them on the music before.
    if (reading.sound) analysis.start(reading.sound);
    if (std::exchange(readingForLaneOnly, false) && reading.sound) return;
    if (!reading.sound) {
        soundtrackError = reading.error;
        LOG(Warning) << soundtrackError
                     << (musicOpen ? ": the last good music keeps playing" : ": the timer drives the show");
        return;
    }
    soundtrackError.clear();
    const std::string source = "from " + soundtrackWatch->path() + " (" + describe(*reading.sound) + ", decoded in " +
                               std::to_string(std::lround(reading.seconds * 1000.0)) + " ms" +
                               (reading.draft ? ", resampled as a draft for now" : "") + ")";
    playNewMusic(std::move(reading.sound), source);
}

void Editor::takeSong(SongReading reading) {
    const bool hadErrors = !songFileErrors.empty();
    songFound = reading.found;
    if (!reading.found) {
        // No song to render: the music stays what it is.
        songFileErrors.clear();
        LOG(Info) << "No song file " << songWatch->path() << ": the music is the soundtrack as it is";
        return;
    }
    if (!reading.errors.empty()) {
        songFileErrors = std::move(reading.errors);
        LOG(Warning) << "The song file " << songWatch->path() << " has errors"
                     << (musicOpen ? ": the last good music keeps playing" : "");
        for (const std::string& error : songFileErrors) LOG(Warning) << error;
        return;
    }
    songFileErrors.clear();
    if (hadErrors) LOG(Info) << "The song file " << songWatch->path() << " reads again";
    // The note lanes and the shaders' instrument levels follow the song as it renders.
    setSongNotes(std::move(reading.notes));
    if (reading.levels) demo.setInstrumentLevels(std::move(*reading.levels));
    const auto milliseconds = std::lround(reading.seconds * 1000.0);
    if (reading.unchanged) {
        LOG(Info) << "The song " << songWatch->path() << " renders to the same music (read in " << milliseconds
                  << " ms)";
        return;
    }
    // The sound lane and the tempo suggestion read what plays.
    analysis.start(reading.sound);
    const bool whole = reading.renderedFrom <= timeline::showStart;
    const std::string source =
        "rendered from " + songWatch->path() + " (" + describe(*reading.sound) + ", changed from " +
        secondsText(reading.changedAt) +
        (whole ? ", rendered whole" : ", rendered from " + secondsText(reading.renderedFrom)) + " in " +
        std::to_string(milliseconds) + " ms)";
    if (playNewMusic(std::move(reading.sound), source)) ++songRendersTaken;
}

bool Editor::playNewMusic(std::shared_ptr<const DecodedSound> sound, const std::string& source) {
    const std::string what = "New music " + source;
    if (music.isOpen() && !musicOpen) {
        LOG(Info) << what << ", but the audio device is gone: the timer drives the show";
        return false;
    }
    if (musicOpen) {
        // Fitted on the worker for the device already, unless the device's format was not
        // known when the work began: then replace fits it here.
        if (!music.replace(std::move(sound))) {
            LOG(Warning) << what << " could not be fitted to the audio device: the last good music keeps playing";
            return false;
        }
        ++musicTakes;
        LOG(Info) << what << ", playing on at " << secondsText(transport.time());
        return true;
    }
    // There was no music so far: it opens now, and joins the picture where it stands.
    // The stream opens on a copy: this happens once, when music comes after none.
    musicOpen = music.open(DecodedSound(*sound));
    if (!musicOpen) {
        noteMusicFailure(music.openError());
        return false;
    }
    ++musicTakes;
    LOG(Info) << "Music " << source << ", from " << secondsText(transport.time());
    music.seek(transport.time() - beats.showStart());
    setLoop(transport.loop());
    if (transport.playing() && !pending) startMusic();
    return true;
}

std::string Editor::songState() const {
    if (!songWatch) return "";
    if (songWatch->rendering()) return "rendering";
    if (!songFound) return "";
    return songFileErrors.empty() ? "music ok" : "music errors";
}

std::optional<MusicReading> Editor::musicReading() const {
    if (!musicOpen) return std::nullopt;
    return MusicReading{music.isPlaying(), music.started(), beats.showStart() + music.position() - latencySeconds,
                        beats.showStart() + music.duration()};
}

void Editor::hearGrain() {
    if (scrubSound && musicOpen && !transport.playing()) music.grain(transport.time() - beats.showStart());
}
