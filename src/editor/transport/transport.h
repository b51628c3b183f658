#pragma once
// The editor's transport: whether the show plays, the time it shows, the loop, and the
// clock policy that turns the readings of a timer and of the music into the show time of
// the next frame. GL-free, and no clock of its own: every reading is handed in, so the
// policy is tested with tables of readings.
//
// The policy. While the music plays, what is heard is the clock: from the moment what is
// heard reaches the time the music was started or moved to, the frame's time is the
// music's. Until then the picture waits where it was started, for at most
// `musicWaitSeconds` of the timer, after which (a device that takes no samples) the timer
// carries the show. Without music, or paused, the timer's reckoning from the last anchor
// is the clock. A soundtrack shorter than the show stops at its end, and the timer carries
// the show on from there. While playing, the picture never runs backwards (the music's
// position can settle a little behind the timer's reckoning) except into a loop's next
// repetition; time is folded into the loop; at the show's end playing stops there.
//
// The transport does nothing to the music itself: the editor starts, pauses and moves it
// alongside the transport's own changes.

#include <optional>

#include "editor/transport/timegrid.h"

// What the music stream says at one moment, in show time.
struct MusicReading {
    // The stream is playing (not paused, not ended).
    bool playing = false;
    // The device has taken samples since the stream was last started or moved.
    bool started = false;
    // Show time of what is heard.
    double heard = 0.0;
    // Show time at which the soundtrack's file ends.
    double end = 0.0;
};

class Transport {
public:
    // How long the picture waits for the music after it was started or moved before the
    // timer takes over.
    static constexpr double musicWaitSeconds = 0.3;

    // Paused at show time `showTime`, the timer's reckoning anchored there at `timer`.
    Transport(double showTime, double timer);
    // The show's end, where playing stops (the end of the score's span).
    void setShowEnd(double time) { endOfShow = time; }

    bool playing() const { return isPlaying; }
    // Show time of the last frame shown (or the time the last move went to).
    double time() const { return shownTime; }
    const std::optional<timegrid::LoopSpan>& loop() const { return loopSpan; }

    // Plays or pauses at the time shown; the timer's reckoning starts again there.
    void setPlaying(bool on, double timer);
    // Moves to `showTime` (a seek): the time shown, and the timer's reckoning from it; the
    // music has to catch up with it again before it is the clock.
    void moveTo(double showTime, double timer);
    // The timer's reckoning starts again at the time shown (the music was just started).
    void restartReckoning(double timer) { anchor(shownTime, timer); }
    void setLoop(std::optional<timegrid::LoopSpan> span) { loopSpan = span; }
    // The music is gone for good (its device went away) at `timer`, `lastReading` being what
    // it said then: from there the timer's reckoning carries the show on from the time the
    // clock gave with that reading (never from before the time shown), so the picture
    // neither jumps nor waits. Later clock readings are given no music.
    void musicGone(double timer, const std::optional<MusicReading>& lastReading);

    // The show time the clock gives at `timer`, with the music as `music` says (nothing when
    // there is no music). Paused, the time shown.
    double clockTime(double timer, const std::optional<MusicReading>& music);

    // The time of the next frame for the clock's show time `clockShowTime`.
    struct Frame {
        double time;
        // A loop's next repetition began: the frame lies before the time shown.
        bool wrapped = false;
        // The show's end was reached: the frame is held there and playing stops.
        bool ended = false;
    };
    Frame frameFor(double clockShowTime) const;
    // Records the time of the frame shown (a frame that ends the show is shown after
    // playing was stopped with setPlaying).
    void shown(double showTime);

private:
    void anchor(double showTime, double timer);

    bool isPlaying = false;
    double shownTime;
    std::optional<timegrid::LoopSpan> loopSpan;
    double endOfShow = timeline::showEnd;
    // Timer reckoning: show time `anchorShow` at timer reading `anchorTimer`.
    double anchorShow;
    double anchorTimer;
    // What is heard has reached `anchorShow`: the music is the clock.
    bool musicCaughtUp = false;
};
