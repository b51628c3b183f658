// The editor's music: the soundtrack opened at start-up from its one path, taken again
// whenever its file changes (decoded beside the frames, swapped in at the playhead), what it
// tells the clock (its position less the latency given), and the grains heard while the
// playhead is dragged.
#include "editor/editor.h"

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
    if (nativePath(path) == soundtrackWatch->path()) return;
    LOG(Info) << "The score names another soundtrack: " << path;
    soundtrackWatch = std::make_unique<SoundtrackWatch>(path);
    soundtrackWatch->readAgain();
    readingForLaneOnly = false;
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
    const std::string what = describe(*reading.sound);
    const auto decodeMilliseconds = static_cast<long>(reading.seconds * 1000.0);
    if (music.isOpen() && !musicOpen) {
        LOG(Info) << "New music in " << soundtrackWatch->path() << " (" << what
                  << "), but the audio device is gone: the timer drives the show";
        return;
    }
    if (musicOpen) {
        // Fitted on the worker for the device already, unless the device's format was not
        // known when the decoding began: then replace fits it here.
        if (!music.replace(std::move(reading.sound))) {
            LOG(Warning) << "New music in " << soundtrackWatch->path() << " (" << what
                         << ") could not be fitted to the audio device: the last good music keeps playing";
            return;
        }
        ++musicTakes;
        LOG(Info) << "New music from " << soundtrackWatch->path() << " (" << what << ", decoded in "
                  << decodeMilliseconds << " ms" << (reading.draft ? ", resampled as a draft for now" : "")
                  << "), playing on at " << secondsText(transport.time());
        return;
    }
    // There was no music so far: it opens now, and joins the picture where it stands.
    // The stream opens on a copy: this happens once, when music comes after none.
    musicOpen = music.open(DecodedSound(*reading.sound));
    if (!musicOpen) {
        noteMusicFailure(music.openError());
        return;
    }
    ++musicTakes;
    LOG(Info) << "Music from " << soundtrackWatch->path() << " (" << what << ", decoded in " << decodeMilliseconds
              << " ms), from " << secondsText(transport.time());
    music.seek(transport.time() - beats.showStart());
    setLoop(transport.loop());
    if (transport.playing() && !pending) startMusic();
}

std::optional<MusicReading> Editor::musicReading() const {
    if (!musicOpen) return std::nullopt;
    return MusicReading{music.isPlaying(), music.started(), beats.showStart() + music.position() - latencySeconds,
                        beats.showStart() + music.duration()};
}

void Editor::hearGrain() {
    if (scrubSound && musicOpen && !transport.playing()) music.grain(transport.time() - beats.showStart());
}
