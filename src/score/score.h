#pragma once
// The score as a value: the keys of every parameter channel of both lists, each channel's
// name and usual range, and the named markers of the score's phrases. The score file
// (data/score.txt, see score/scorefile.h) holds exactly this; the release compiles the same
// value in (score/compiledscore.h). GL-free and copyable.
//
// Channel k of list A drives slider k (and through it uniform "slider<k>" of the first map
// pass); channel k of list B drives uniform "slider<k>" of the second map pass. A channel
// without keys keeps the default track.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "curve/keyframecurve.h"
#include "timeline/timeline.h"

// Channels per list.
inline constexpr int32_t scoreChannelCount = 12;

// Comment lines of the file that belong to an item: the lines right before it, and the one
// at the end of its own line. Each is the text after the '#', without trailing blanks.
struct ScoreNotes {
    std::vector<std::string> before;
    std::optional<std::string> after;

    bool operator==(const ScoreNotes&) const = default;
};

// One key as the file holds it: the keyframe and the comments written with it.
struct ScoreKey {
    Keyframe key;
    ScoreNotes notes;

    bool operator==(const ScoreKey& other) const;
};

// The values a channel usually takes, for drawing its curve and sizing its slider.
struct ValueRange {
    float low = 0.0f;
    float high = 1.0f;

    bool operator==(const ValueRange&) const = default;
};

struct ScoreChannel {
    // What the channel does, in a few words ("travel"); may be empty.
    std::string name;
    // As the file states it; nothing means the usual 0..1.
    std::optional<ValueRange> range;
    // In the order they apply: by time, the two keys of a jump in their written order.
    std::vector<ScoreKey> keys;
    ScoreNotes notes;

    ValueRange usualRange() const { return range.value_or(ValueRange{}); }
    // The keys as a track's keyframes.
    std::vector<Keyframe> keyframes() const;

    bool operator==(const ScoreChannel&) const = default;
};

// A named time of the score: where one of its phrases begins.
struct ScoreMarker {
    float time = 0.0f;
    std::string name;
    ScoreNotes notes;

    bool operator==(const ScoreMarker&) const = default;
};

// One line of the tempo map (score/tempomap.h): from `time` on, beats of 60 /
// beatsPerMinute seconds in bars of `beatsPerBar` beats. The first change also rules the
// time before it.
struct TempoChange {
    float time = 0.0f;
    float beatsPerMinute = static_cast<float>(timeline::beatsPerMinute);
    int32_t beatsPerBar = timeline::beatsPerBar;
    ScoreNotes notes;

    bool operator==(const TempoChange&) const = default;
};

// The show's span: the pre-roll starts at `start` (the first frame's show time, and the
// show time of the soundtrack's first sample); the first frame past `end` ends the show.
struct ShowSpan {
    float start = static_cast<float>(timeline::showStart);
    float end = static_cast<float>(timeline::showEnd);
    ScoreNotes notes;

    bool operator==(const ShowSpan&) const = default;
};

// The soundtrack's file, as the score file names it: a path relative to the folder that
// holds the data folder, with '/' or '\\' between its parts ("data/sound/track.ogg").
struct SoundtrackName {
    std::string path;
    ScoreNotes notes;

    bool operator==(const SoundtrackName&) const = default;
};

// Which list a channel belongs to.
enum class ScoreList { A, B };

struct Score {
    // The music: the soundtrack's file, the show's span and the tempo map. Each is left out
    // of a file that does not state it, and then takes its default (soundtrackPath,
    // showSpan, defaultTempo below).
    std::optional<SoundtrackName> soundtrack;
    std::optional<ShowSpan> span;
    // In strictly increasing time; empty for the default.
    std::vector<TempoChange> tempo;
    std::array<ScoreChannel, scoreChannelCount> channelsA;
    std::array<ScoreChannel, scoreChannelCount> channelsB;
    // By time.
    std::vector<ScoreMarker> markers;
    // Comment lines after the last item of the file.
    std::vector<std::string> closingNotes;

    std::array<ScoreChannel, scoreChannelCount>& list(ScoreList which) {
        return which == ScoreList::A ? channelsA : channelsB;
    }
    const std::array<ScoreChannel, scoreChannelCount>& list(ScoreList which) const {
        return which == ScoreList::A ? channelsA : channelsB;
    }

    bool operator==(const Score&) const = default;
};

// The show's timeline as the program had it before scores stated it (timeline/timeline.h,
// whose values the members of TempoChange and ShowSpan start with): the span and tempo of a
// score that does not state its own, and the soundtrack a score names none for.
ShowSpan defaultSpan();
std::vector<TempoChange> defaultTempo();
// The score's span, or the default one.
ShowSpan showSpan(const Score& score);
// The score's soundtrack as a logical path (platform/paths.h: '\\' between its parts),
// or the default one.
std::string soundtrackPath(const Score& score);

// "A0" .. "B11": how the file and the editor name a channel.
std::string channelId(ScoreList list, int32_t channel);
// "A0 travel", or "A0" for a channel without a name.
std::string channelCaption(const Score& score, ScoreList list, int32_t channel);

// The track every channel without keys keeps: one key at time 0, value 0.5, Step, so it
// samples to 0.5 at every time.
std::vector<Keyframe> defaultKeys();

// A channel's value at show time t, as a fresh track of it (channelTrack in main/score.h)
// samples it (the cursor moved on from the start), without building one. Allocates nothing.
float sampleChannel(const ScoreChannel& channel, float t);

// The earliest show time at which any channel of `after` may sample differently from the
// same channel of `before`: where the first segment whose end key differs starts, or for a
// segment that steps, where the earlier of its two end keys lies (the whole show, minus
// infinity, when a channel's first key differs, since the curve is extended backwards
// before it). Nothing when every channel has the same keys. Names, ranges, comments and
// markers change no value and are not looked at.
std::optional<double> firstChangedTime(const Score& before, const Score& after);

// A span of the show between two markers, from `from` (exclusive) to `to` (inclusive).
struct ScoreSection {
    double from;
    double to;
    std::string name;
};
// The sections the markers divide the show into: each marker's time to the next one's,
// the last one's to `showEnd`. Markers at or after `showEnd` begin no section.
std::vector<ScoreSection> scoreSections(const Score& score, double showEnd);
