/*
 * Flattens an arrangement into timed notes and gathers its mistakes on the way. The order and mix
 * checks come first, then section patterns, phrases and hits append to one shared result, which is
 * sorted at the end. A faulty pattern, phrase or hit is reported and passed over while the rest
 * still plays. Pattern notes stay open until a later step or section ends them, because their
 * length is known only then. Time advances from line to line of the tempo map, so tempo changes
 * are followed.
 */
#include "synth/sequencer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <sstream>

#include "score/tempomap.h"
#include "timeline/timeline.h"

namespace synth {

namespace {

// Lines of the map a time within a billionth of a step of counts as on.
constexpr double lineTolerance = 1e-9;

std::string describe(const std::string& what, double time) {
    std::ostringstream text;
    text << what << " at " << time << " s";
    return text.str();
}

// Serves one call: it refers to the arrangement instead of copying it, so that must outlive it,
// and run() moves the result out, so it cannot be run twice.
class Sequencer {
public:
    explicit Sequencer(const Arrangement& song) : song(song), tempo(song.tempo) {}

    Sequence run() {
        checkOrder();
        checkMix();
        playSections();
        playPhrases();
        playHits();
        // Notes equal in lane and time keep the order they were emitted in, so the tones of a
        // chord stay in chord order and section notes precede phrase notes.
        std::stable_sort(result.events.begin(), result.events.end(), [](const NoteEvent& a, const NoteEvent& b) {
            return a.lane != b.lane ? a.lane < b.lane : a.time < b.time;
        });
        return std::move(result);
    }

private:
    // A pitched pattern note that is still sounding.
    struct OpenNote {
        bool open = false;
        char symbol = 0;
        double start = 0.0;
        const Chord* chord = nullptr;
    };

    // Grows both vectors together, which keeps sources[k] the origin of problems[k]. Without a
    // source the problem belongs to the arrangement as a whole.
    void problem(std::string text, ProblemSource source = {}) {
        result.problems.push_back(std::move(text));
        result.sources.push_back(source);
    }

    // Seconds of a sixteenth note (a step) of the beat in force at `time`.
    double stepAt(double time) const { return tempo.beatSecondsAt(time) / 4.0; }

    // The tolerance scales with the tempo: at half a second per beat a step is 0.125 s, so a time
    // may miss its line by less than 1.25e-10 s.
    bool onLine(double time, GridLines lines) const {
        return std::fabs(time - tempo.nearestLine(time, lines)) < lineTolerance * stepAt(time);
    }

    // On the sixteenth-note grid of the map.
    bool onGrid(double time) const { return onLine(time, GridLines::QuarterBeat); }

    // The step `count` steps after the one at `time` (which is on the grid).
    double stepsAfter(double time, long long count) const {
        // Walking the lines follows a tempo change in between, which multiplying one step length
        // would miss. A count of zero or less returns the time unchanged.
        for (long long i = 0; i < count; ++i) time = tempo.lineAfter(time, GridLines::QuarterBeat);
        return time;
    }

    // Accents fall on the beat.
    float pitchedVelocity(double time) const { return onLine(time, GridLines::Beat) ? 1.0f : 0.8f; }

    // Reports without removing anything. Harmony entries are checked for order and a valid chord
    // index, not for the grid or the limits of the show.
    void checkOrder() {
        for (std::size_t i = 0; i < song.sections.size(); ++i) {
            const Section& s = song.sections[i];
            const ProblemSource source{ProblemSource::Item::Section, i, ProblemSource::whole};
            if (s.start < timeline::showStart || s.start >= timeline::showEnd || !onGrid(s.start)) {
                problem(describe("section outside the song or off the grid", s.start), source);
            }
            if (i > 0 && s.start <= song.sections[i - 1].start) {
                problem(describe("section out of order", s.start), source);
            }
        }
        for (std::size_t i = 0; i < song.harmony.size(); ++i) {
            const ProblemSource source{ProblemSource::Item::Harmony, i, ProblemSource::whole};
            if (i > 0 && song.harmony[i].time <= song.harmony[i - 1].time) {
                problem(describe("chord change out of order", song.harmony[i].time), source);
            }
            if (song.harmony[i].chord >= song.chords.size()) {
                problem(describe("chord change to no chord", song.harmony[i].time), source);
            }
        }
    }

    // mixOf() looks a row up by lane number, so row i has to be the one for lane i.
    void checkMix() {
        if (song.mix.size() != laneCount) problem("the mix needs one row per lane");
        for (std::size_t i = 0; i < song.mix.size(); ++i) {
            if (index(song.mix[i].lane) != i) {
                problem(std::string("mix row ") + std::to_string(i) + " is for lane " + laneName(song.mix[i].lane));
            }
        }
    }

    // Returns the last change at or before the time: with changes at 0, 4 and 8 s, 5 s gives the
    // one at 4. The scan stops at the first later change and so relies on ascending harmony. A
    // change with an invalid index leaves the earlier chord in force; before the first valid
    // change the result is null.
    const Chord* chordAt(double time) const {
        const Chord* chord = nullptr;
        for (const ChordChange& change : song.harmony) {
            if (change.time > time + 1e-9) break;
            if (change.chord < song.chords.size()) chord = &song.chords[change.chord];
        }
        return chord;
    }

    const LaneMix* mixOf(Lane lane) const { return index(lane) < song.mix.size() ? &song.mix[index(lane)] : nullptr; }

    // Applies transpose and gate to pitched notes: 0.5 s with gate 0.8 becomes 0.4 s. Drums get
    // pitch 0 and their full length. A lane without a mix row plays as written.
    void emit(Lane lane, double time, double length, int pitch, float velocity) {
        const LaneMix* mix = mixOf(lane);
        const int transpose = mix ? mix->transpose : 0;
        const double gate = isDrumLane(lane) ? 1.0 : (mix ? mix->gate : 1.0);
        result.events.push_back({lane, time, length * gate, isDrumLane(lane) ? 0 : pitch + transpose, velocity});
    }

    // Emits the note with the chord it started under, not the one in force at `end`. Does nothing
    // when no note is open, so callers need not check first.
    void close(Lane lane, OpenNote& note, double end) {
        if (!note.open) return;
        note.open = false;
        const Chord& chord = *note.chord;
        const float velocity = pitchedVelocity(note.start);
        const double length = end - note.start;
        const char s = note.symbol;
        switch (s) {
            case 'r':
                emit(lane, note.start, length, chord.root, velocity);
                return;
            case 'R':
                emit(lane, note.start, length, chord.root + 12, velocity);
                return;
            case 'f':
                emit(lane, note.start, length, chord.root + 7, velocity);
                return;
            case 'F':
                emit(lane, note.start, length, chord.root + 19, velocity);
                return;
            case 'C':
                for (int tone : chord.tones) emit(lane, note.start, length, tone, velocity);
                return;
            default:
                break;
        }
        // The digits 0 to 7 remain here, as checkPattern() admits no other symbol: '6' gives
        // tones[2] an octave up.
        const int step = s - '0';
        emit(lane, note.start, length, chord.tones[step % 4] + 12 * (step / 4), velocity);
    }

    static bool isPitchedSymbol(char c) {
        return c == 'r' || c == 'R' || c == 'f' || c == 'F' || c == 'C' || (c >= '0' && c <= '7');
    }

    // Zero doubles as the sign of an unknown symbol, which checkPattern() relies on; a new drum
    // symbol needs a velocity above zero.
    static float drumVelocity(char c) {
        switch (c) {
            case 'X':
                return 1.0f;
            case 'x':
                return 0.7f;
            case 'o':
                return 0.4f;
            default:
                return 0.0f;
        }
    }

    bool checkPattern(Lane lane, const std::string& pattern, double start, ProblemSource source) {
        if (pattern.empty() || pattern.size() % 4 != 0) {
            problem(describe(std::string(laneName(lane)) + " pattern is not whole beats", start), source);
            return false;
        }
        for (char c : pattern) {
            const bool valid =
                isDrumLane(lane) ? (c == '.' || drumVelocity(c) > 0.0f) : (c == '.' || c == '=' || isPitchedSymbol(c));
            if (!valid) {
                problem(describe(std::string(laneName(lane)) + " pattern has '" + c + "'", start), source);
                return false;
            }
        }
        return true;
    }

    // Repeats each lane's pattern from the section's start to the next section or the show's end:
    // 16 steps fill a 64-step section four times. `open` lives outside the section loop so that a
    // note can ring across a boundary.
    void playSections() {
        std::array<OpenNote, patternLaneCount> open{};
        for (std::size_t s = 0; s < song.sections.size(); ++s) {
            const Section& section = song.sections[s];
            const double end = s + 1 < song.sections.size() ? song.sections[s + 1].start : timeline::showEnd;
            for (std::size_t l = 0; l < patternLaneCount; ++l) {
                const Lane lane = static_cast<Lane>(l);
                const std::string& pattern = section.patterns[l];
                const ProblemSource source{ProblemSource::Item::Section, s, l};
                // An empty pattern rests the lane. It and a faulty one both end a note held over
                // from the section before.
                if (pattern.empty() || !checkPattern(lane, pattern, section.start, source)) {
                    close(lane, open[l], section.start);
                    continue;
                }
                // A leading '=' ties the note over from the previous section, so it stays open.
                if (pattern[0] != '=') close(lane, open[l], section.start);
                bool holdReported = false;
                std::size_t i = 0;
                // The margin keeps a time that rounding puts just below the end from adding one
                // step too many.
                for (double time = section.start; time < end - lineTolerance * stepAt(time);
                     time = tempo.lineAfter(time, GridLines::QuarterBeat), ++i) {
                    const char c = pattern[i % pattern.size()];
                    if (isDrumLane(lane)) {
                        if (c != '.') emit(lane, time, 0.0, 0, drumVelocity(c));
                        continue;
                    }
                    const Chord* chord = chordAt(time);
                    if (chord == nullptr) {
                        if (c != '.') {
                            problem(describe(std::string(laneName(lane)) + " plays before the first chord", time),
                                    source);
                            // Leaving the loop silences the lane for the rest of this section, so
                            // the problem is reported once.
                            break;
                        }
                        continue;
                    }
                    OpenNote& note = open[l];
                    if (c == '.') {
                        close(lane, note, time);
                    } else if (c == '=') {
                        if (!note.open) {
                            if (!holdReported) {
                                problem(describe(std::string(laneName(lane)) + " holds no note", time), source);
                            }
                            holdReported = true;
                        } else if (note.chord != chord) {
                            // A held note follows the harmony: 'r===' with a chord change on its
                            // third step becomes two notes of two steps, the first on the old
                            // root, the second on the new.
                            const char symbol = note.symbol;
                            close(lane, note, time);
                            note = {true, symbol, time, chord};
                        }
                    } else {
                        close(lane, note, time);
                        note = {true, c, time, chord};
                    }
                }
            }
        }
        for (std::size_t l = 0; l < patternLaneCount; ++l) close(static_cast<Lane>(l), open[l], timeline::showEnd);
    }

    void playPhrases() {
        for (std::size_t p = 0; p < song.phrases.size(); ++p) {
            const Phrase& phrase = song.phrases[p];
            const ProblemSource source{ProblemSource::Item::Phrase, p, ProblemSource::whole};
            if (isDrumLane(phrase.lane)) {
                problem(describe("a phrase on a drum lane", phrase.start), source);
                continue;
            }
            // The step as a whole number of sixteenths of the beat at the phrase's start.
            const double sixteenths = phrase.step / stepAt(phrase.start);
            // At 0.125 s per sixteenth a step of 0.375 s gives 3. Counting lines instead of
            // seconds keeps the phrase on the grid when the tempo changes under it.
            const long long stepLines = std::llround(sixteenths);
            // A count of zero would make stepsAfter() stand still and the loop below run without
            // end.
            if (!onGrid(phrase.start) || std::fabs(sixteenths - static_cast<double>(stepLines)) > lineTolerance ||
                stepLines <= 0 || phrase.start < timeline::showStart || phrase.end > timeline::showEnd ||
                phrase.end <= phrase.start) {
                problem(describe("phrase off the grid or outside the song", phrase.start), source);
                continue;
            }
            std::vector<std::string> tokens;
            std::istringstream words(phrase.notes);
            for (std::string token; words >> token;) tokens.push_back(token);
            // The token list is indexed modulo its size, which must not be zero.
            if (tokens.empty()) {
                problem(describe("empty phrase", phrase.start), source);
                continue;
            }
            bool open = false;
            double start = 0.0;
            int pitch = 0;
            float velocity = 0.0f;
            auto closeNote = [&](double end) {
                if (open) emit(phrase.lane, start, end - start, pitch, velocity);
                open = false;
            };
            std::size_t i = 0;
            for (double time = phrase.start; time < phrase.end - lineTolerance * stepAt(time);
                 time = stepsAfter(time, stepLines), ++i) {
                const std::string& token = tokens[i % tokens.size()];
                const ProblemSource at{ProblemSource::Item::Phrase, p, i % tokens.size()};
                if (token == ".") {
                    // Reported on the first pass alone; on a repeat, a leading '.' can hold the
                    // note that ended the list.
                    if (!open && i < tokens.size()) problem(describe("phrase holds no note", time), at);
                    continue;
                }
                closeNote(time);
                if (token == "-") continue;
                const int note = parseNoteName(token);
                if (note < 0) {
                    problem(describe("phrase has '" + token + "'", time), at);
                    continue;
                }
                open = true;
                start = time;
                pitch = note;
                // A capital letter is the accent: 'C4' and 'c4' are the same pitch at 1.0 and 0.8.
                velocity = std::isupper(static_cast<unsigned char>(token[0])) ? 1.0f : 0.8f;
            }
            closeNote(phrase.end);
        }
    }

    void playHits() {
        for (std::size_t h = 0; h < song.hits.size(); ++h) {
            const Hit& hit = song.hits[h];
            if (!isDrumLane(hit.lane) || hit.time < timeline::showStart || hit.time >= timeline::showEnd ||
                !onGrid(hit.time)) {
                problem(describe("hit on a pitched lane, outside the song or off the grid", hit.time),
                        {ProblemSource::Item::Hit, h, ProblemSource::whole});
                continue;
            }
            emit(hit.lane, hit.time, hit.length, 0, hit.velocity);
        }
    }

    const Arrangement& song;
    const TempoMap tempo;
    Sequence result;
};

}  // namespace

// Reads a letter, an optional accidental and one octave digit. 'F#5' gives 12 * 6 + 6 = 78. In
// 'bb3' the second b is the flat: 12 * 4 + 10 = 58. The lowest result is 11, for 'cb0', so -1
// stays free for failure.
int parseNoteName(const std::string& name) {
    if (name.size() < 2) return -1;
    static constexpr int semitones[7] = {9, 11, 0, 2, 4, 5, 7};  // a b c d e f g
    const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
    if (letter < 'a' || letter > 'g') return -1;
    int semitone = semitones[letter - 'a'];
    std::size_t i = 1;
    if (name[i] == '#') {
        ++semitone;
        ++i;
    } else if (name[i] == 'b') {
        --semitone;
        ++i;
    }
    // The octave digit must be the last character, so 'c10', 'c#' and 'bb' are refused.
    if (i + 1 != name.size() || !std::isdigit(static_cast<unsigned char>(name[i]))) return -1;
    const int octave = name[i] - '0';
    return 12 * (octave + 1) + semitone;
}

Sequence sequence(const Arrangement& song) { return Sequencer(song).run(); }

}  // namespace synth
