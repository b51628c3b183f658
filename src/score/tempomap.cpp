/*
 * Turns a list of tempo changes into consecutive segments and answers beat, bar and grid-line
 * queries by arithmetic inside one of them. The constructor makes one segment per change, at the
 * same index, and carries running beat and bar numbers from each into the next; the queries only
 * read that table. A time or number is first matched to its segment, then measured from that
 * segment's start. The search for the line before and the search for the line after carry the grid
 * rules, and the other line queries build on them.
 */
#include "score/tempomap.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "timeline/timeline.h"

namespace {

constexpr int64_t endless = std::numeric_limits<int64_t>::max();

// Whole lines of `spacing` in a span of `length` that a change cuts: a part line counts.
int64_t linesCut(double length, double spacing) {
    // The small allowance stops rounding just above a whole quotient from adding a line. With 0.5
    // s beats, 3.2 s gives ceil(6.4) = 7 lines, and 3 s gives 6.
    return static_cast<int64_t>(std::ceil(length / spacing - 1e-9));
}

}  // namespace

double TempoMap::Segment::spacing(GridLines lines) const {
    switch (lines) {
    case GridLines::Bar: return beatSeconds * beatsPerBar;
    case GridLines::Beat: return beatSeconds;
    case GridLines::QuarterBeat: return beatSeconds / 4.0;
    }
    return beatSeconds;
}

int64_t TempoMap::Segment::lastIndex(GridLines lines) const {
    // An infinite length must not reach linesCut, whose result could not be cast to an integer.
    if (!std::isfinite(end)) return endless;
    return linesCut(end - start, spacing(lines)) - 1;
}

// Replacing an empty list here guarantees at least one segment, which every search below relies on
// when it starts at begin() + 1.
TempoMap::TempoMap(const std::vector<TempoChange>& changes) : list(changes.empty() ? defaultTempo() : changes) {
    int64_t beat = 0;
    int64_t bar = 1;
    for (size_t k = 0; k < list.size(); ++k) {
        Segment s;
        s.start = list[k].time;
        s.beatSeconds = 60.0 / static_cast<double>(list[k].beatsPerMinute);
        // At least one beat per bar keeps the bar spacing and the division in barBeatAt away from
        // zero.
        s.beatsPerBar = std::max(1, list[k].beatsPerBar);
        s.firstBeat = beat;
        s.firstBar = bar;
        s.end = k + 1 < list.size() ? static_cast<double>(list[k + 1].time) : std::numeric_limits<double>::infinity();
        // Cut beats and bars use up a number too. With 0.5 s beats, 6 to a bar, and the next
        // change 4 s later, beat grows by 8 and bar by ceil(4 / 3) = 2.
        if (k + 1 < list.size()) {
            beat += linesCut(s.end - s.start, s.beatSeconds);
            bar += linesCut(s.end - s.start, s.spacing(GridLines::Bar));
        }
        segments.push_back(s);
    }
}

size_t TempoMap::segmentAt(double time) const {
    // The last segment starting at or before `time`; the first one rules before its start.
    const auto after = std::upper_bound(segments.begin() + 1, segments.end(), time,
                                        [](double t, const Segment& s) { return t < s.start; });
    // A time equal to a segment's start belongs to that segment, since the comparison is strict.
    return static_cast<size_t>(after - segments.begin()) - 1;
}

const TempoChange& TempoMap::changeAt(double time) const { return list[segmentAt(time)]; }

double TempoMap::beatSecondsAt(double time) const { return segments[segmentAt(time)].beatSeconds; }

BarBeat TempoMap::barBeatAt(double time) const {
    // The lookup is nudged forward so that a time a hair short of a change is counted from that
    // change. In the 4 s example it would otherwise read bar 2 beat 3 instead of bar 3 beat 1.
    const Segment& s = segments[segmentAt(time + 1e-9 * segments[segmentAt(time)].beatSeconds)];
    const double beats = std::floor((time - s.start) / s.beatSeconds + 1e-9);
    // Rounding down, not toward zero, keeps the beat positive before the first change: beat -1 in
    // bars of 6 gives bars = -1, so bar 0, beat 6.
    const double bars = std::floor(beats / s.beatsPerBar);
    return {s.firstBar + static_cast<int64_t>(bars), static_cast<int>(beats - bars * s.beatsPerBar) + 1};
}

double TempoMap::lineAtOrBefore(double time, GridLines lines) const {
    const Segment& s = segments[segmentAt(time)];
    const double spacing = s.spacing(lines);
    double index = std::min(std::floor((time - s.start) / spacing), static_cast<double>(s.lastIndex(lines)));
    // The division may round across the line `time` is next to.
    if (s.start + index * spacing > time) index -= 1.0;
    return s.start + index * spacing;
}

double TempoMap::lineAfter(double time, GridLines lines) const {
    const size_t k = segmentAt(time);
    const Segment& s = segments[k];
    const double spacing = s.spacing(lines);
    double index = std::floor((time - s.start) / spacing) + 1.0;
    if (s.start + index * spacing <= time) index += 1.0;
    // Past the segment's last line, the next line is the following change itself, even if less
    // than a full spacing away. The index k + 1 exists because the last segment's limit is
    // endless.
    if (index > static_cast<double>(s.lastIndex(lines))) return segments[k + 1].start;
    return s.start + index * spacing;
}

double TempoMap::lineBefore(double time, GridLines lines) const {
    const double line = lineAtOrBefore(time, lines);
    if (line < time) return line;
    // `time` is on a line: the one before it, in this segment or at the end of the last.
    const size_t k = segmentAt(time);
    const Segment& s = segments[k];
    // Only the first segment extends backwards past its start. Elsewhere, stepping back from a
    // start by this segment's spacing could miss the earlier grid: with 0.5 s beats from 0 cut at
    // 3.2, the line before 3.2 is 3.0.
    if (k == 0 || line > s.start) return line - s.spacing(lines);
    const Segment& before = segments[k - 1];
    return before.start + static_cast<double>(before.lastIndex(lines)) * before.spacing(lines);
}

double TempoMap::nearestLine(double time, GridLines lines) const {
    const double before = lineAtOrBefore(time, lines);
    const double after = lineAfter(time, lines);
    return after - time < time - before ? after : before;
}

int64_t TempoMap::beatIndexAt(double time) const {
    const double probe = time + timeline::onLine;
    const Segment& s = segments[segmentAt(probe)];
    // The cap keeps a time near the segment's end from taking a number that belongs to the next
    // segment.
    const double index = std::min(std::floor((probe - s.start) / s.beatSeconds),
                                  static_cast<double>(s.lastIndex(GridLines::Beat)));
    return s.firstBeat + static_cast<int64_t>(index);
}

double TempoMap::beatTime(int64_t beat) const {
    // The last segment whose first beat is at or before `beat`.
    const auto after = std::upper_bound(segments.begin() + 1, segments.end(), beat,
                                        [](int64_t b, const Segment& s) { return b < s.firstBeat; });
    const Segment& s = *(after - 1);
    // A beat before the first change gives a negative difference, so the first tempo runs
    // backwards.
    return s.start + static_cast<double>(beat - s.firstBeat) * s.beatSeconds;
}

double TempoMap::barTime(int64_t bar) const {
    // The last segment whose first bar is at or before `bar`.
    const auto after = std::upper_bound(segments.begin() + 1, segments.end(), bar,
                                        [](int64_t b, const Segment& s) { return b < s.firstBar; });
    const Segment& s = *(after - 1);
    return s.start + static_cast<double>(bar - s.firstBar) * s.spacing(GridLines::Bar);
}

std::vector<TempoMap::Line> TempoMap::linesIn(double from, double to, GridLines lines, size_t limit) const {
    std::vector<Line> found;
    // Written as a negation so that a NaN bound also returns no lines.
    if (!(from <= to)) return found;
    double t = lineAtOrBefore(from, lines);
    if (t < from) t = lineAfter(t, lines);
    while (t <= to && found.size() < limit) {
        const bool bar = lines == GridLines::Bar || lineAtOrBefore(t, GridLines::Bar) == t;
        found.push_back({t, bar});
        t = lineAfter(t, lines);
    }
    return found;
}

TempoMap tempoMapOf(const Score& score) { return TempoMap(score.tempo); }
