#include "editor/transport/transport.h"

#include <algorithm>

#include "timeline/timeline.h"

namespace {

// How far behind the time it was started at what is heard may be and still count as
// having caught up with it (the stream's position is counted in samples).
constexpr double caughtUpSlack = 1e-3;

}  // namespace

Transport::Transport(double showTime, double timer) : shownTime(showTime), anchorShow(showTime), anchorTimer(timer) {}

void Transport::anchor(double showTime, double timer) {
    anchorShow = showTime;
    anchorTimer = timer;
    musicCaughtUp = false;
}

void Transport::setPlaying(bool on, double timer) {
    isPlaying = on;
    anchor(shownTime, timer);
}

void Transport::moveTo(double showTime, double timer) {
    shownTime = showTime;
    anchor(showTime, timer);
}

void Transport::musicGone(double timer, const std::optional<MusicReading>& lastReading) {
    const double from = std::max(clockTime(timer, lastReading), shownTime);
    if (isPlaying) anchor(from, timer);
}

double Transport::clockTime(double timer, const std::optional<MusicReading>& music) {
    if (!isPlaying) return shownTime;
    const double sinceAnchor = timer - anchorTimer;
    if (music && music->playing) {
        if (!musicCaughtUp) musicCaughtUp = music->started && music->heard >= anchorShow - caughtUpSlack;
        if (musicCaughtUp) {
            // Past the soundtrack's end the timer's reckoning carries the show on.
            return music->heard < music->end - caughtUpSlack ? music->heard
                                                              : std::max(music->heard, anchorShow + sinceAnchor);
        }
        if (sinceAnchor < musicWaitSeconds) return anchorShow;
    }
    return anchorShow + sinceAnchor;
}

Transport::Frame Transport::frameFor(double clockShowTime) const {
    Frame frame{clockShowTime};
    if (!isPlaying) return frame;
    bool intoNextRepetition = false;
    // A time before the loop's start is no repetition: it is the music heard a little
    // behind the playhead that started at the loop's start (it lags by up to a device
    // buffer), and folding it would put the picture at the loop's end.
    if (loopSpan && frame.time >= loopSpan->start) {
        frame.time = loopSpan->fold(frame.time);
        intoNextRepetition = frame.time < shownTime - loopSpan->length() / 2;
        frame.wrapped = intoNextRepetition;
    }
    if (frame.time < shownTime && !intoNextRepetition) frame.time = shownTime;
    if (frame.time >= endOfShow) {
        frame.time = endOfShow;
        frame.ended = true;
    }
    return frame;
}

void Transport::shown(double showTime) { shownTime = showTime; }
