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

// Which list a channel belongs to.
enum class ScoreList { A, B };

struct Score {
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
