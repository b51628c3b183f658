#include "synth/sequencer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <sstream>

#include "timeline/timeline.h"
#include "synth/timing.h"

namespace synth {

namespace {

bool onGrid(double time) {
    const double steps = time / stepSeconds;
    return std::fabs(steps - std::round(steps)) < 1e-9;
}

// Accents fall on the beat.
float pitchedVelocity(double time) {
    const double beats = timeline::wavTime(time) / timeline::beatSeconds;
    return std::fabs(beats - std::round(beats)) < 1e-9 ? 1.0f : 0.8f;
}

std::string describe(const std::string& what, double time) {
    std::ostringstream text;
    text << what << " at " << time << " s";
    return text.str();
}

class Sequencer {
public:
    explicit Sequencer(const Arrangement& song) : song(song) {}

    Sequence run() {
        checkOrder();
        checkMix();
        playSections();
        playPhrases();
        playHits();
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

    void problem(std::string text) { result.problems.push_back(std::move(text)); }

    void checkOrder() {
        for (std::size_t i = 0; i < song.sections.size(); ++i) {
            const Section& s = song.sections[i];
            if (s.start < timeline::showStart || s.start >= timeline::showEnd || !onGrid(s.start)) {
                problem(describe("section outside the song or off the grid", s.start));
            }
            if (i > 0 && s.start <= song.sections[i - 1].start) problem(describe("section out of order", s.start));
        }
        for (std::size_t i = 0; i < song.harmony.size(); ++i) {
            if (i > 0 && song.harmony[i].time <= song.harmony[i - 1].time) {
                problem(describe("chord change out of order", song.harmony[i].time));
            }
            if (song.harmony[i].chord >= song.chords.size()) {
                problem(describe("chord change to no chord", song.harmony[i].time));
            }
        }
    }

    void checkMix() {
        if (song.mix.size() != laneCount) problem("the mix needs one row per lane");
        for (std::size_t i = 0; i < song.mix.size(); ++i) {
            if (index(song.mix[i].lane) != i) {
                problem(std::string("mix row ") + std::to_string(i) + " is for lane " + laneName(song.mix[i].lane));
            }
        }
    }

    const Chord* chordAt(double time) const {
        const Chord* chord = nullptr;
        for (const ChordChange& change : song.harmony) {
            if (change.time > time + 1e-9) break;
            if (change.chord < song.chords.size()) chord = &song.chords[change.chord];
        }
        return chord;
    }

    const LaneMix* mixOf(Lane lane) const { return index(lane) < song.mix.size() ? &song.mix[index(lane)] : nullptr; }

    void emit(Lane lane, double time, double length, int pitch, float velocity) {
        const LaneMix* mix = mixOf(lane);
        const int transpose = mix ? mix->transpose : 0;
        const double gate = isDrumLane(lane) ? 1.0 : (mix ? mix->gate : 1.0);
        result.events.push_back({lane, time, length * gate, isDrumLane(lane) ? 0 : pitch + transpose, velocity});
    }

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
        const int step = s - '0';
        emit(lane, note.start, length, chord.tones[step % 4] + 12 * (step / 4), velocity);
    }

    static bool isPitchedSymbol(char c) {
        return c == 'r' || c == 'R' || c == 'f' || c == 'F' || c == 'C' || (c >= '0' && c <= '7');
    }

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

    bool checkPattern(Lane lane, const std::string& pattern, double start) {
        if (pattern.empty() || pattern.size() % 4 != 0) {
            problem(describe(std::string(laneName(lane)) + " pattern is not whole beats", start));
            return false;
        }
        for (char c : pattern) {
            const bool valid =
                isDrumLane(lane) ? (c == '.' || drumVelocity(c) > 0.0f) : (c == '.' || c == '=' || isPitchedSymbol(c));
            if (!valid) {
                problem(describe(std::string(laneName(lane)) + " pattern has '" + c + "'", start));
                return false;
            }
        }
        return true;
    }

    void playSections() {
        std::array<OpenNote, patternLaneCount> open{};
        for (std::size_t s = 0; s < song.sections.size(); ++s) {
            const Section& section = song.sections[s];
            const double end = s + 1 < song.sections.size() ? song.sections[s + 1].start : timeline::showEnd;
            const long long steps = std::llround((end - section.start) / stepSeconds);
            for (std::size_t l = 0; l < patternLaneCount; ++l) {
                const Lane lane = static_cast<Lane>(l);
                const std::string& pattern = section.patterns[l];
                if (pattern.empty() || !checkPattern(lane, pattern, section.start)) {
                    close(lane, open[l], section.start);
                    continue;
                }
                if (pattern[0] != '=') close(lane, open[l], section.start);
                bool holdReported = false;
                for (long long i = 0; i < steps; ++i) {
                    const double time = section.start + static_cast<double>(i) * stepSeconds;
                    const char c = pattern[static_cast<std::size_t>(i) % pattern.size()];
                    if (isDrumLane(lane)) {
                        if (c != '.') emit(lane, time, 0.0, 0, drumVelocity(c));
                        continue;
                    }
                    const Chord* chord = chordAt(time);
                    if (chord == nullptr) {
                        if (c != '.') {
                            problem(describe(std::string(laneName(lane)) + " plays before the first chord", time));
                            break;
                        }
                        continue;
                    }
                    OpenNote& note = open[l];
                    if (c == '.') {
                        close(lane, note, time);
                    } else if (c == '=') {
                        if (!note.open) {
                            if (!holdReported) problem(describe(std::string(laneName(lane)) + " holds no note", time));
                            holdReported = true;
                        } else if (note.chord != chord) {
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
        for (const Phrase& phrase : song.phrases) {
            if (isDrumLane(phrase.lane)) {
                problem(describe("a phrase on a drum lane", phrase.start));
                continue;
            }
            if (!onGrid(phrase.start) || !onGrid(phrase.step) || phrase.step <= 0.0 ||
                phrase.start < timeline::showStart || phrase.end > timeline::showEnd || phrase.end <= phrase.start) {
                problem(describe("phrase off the grid or outside the song", phrase.start));
                continue;
            }
            std::vector<std::string> tokens;
            std::istringstream words(phrase.notes);
            for (std::string token; words >> token;) tokens.push_back(token);
            if (tokens.empty()) {
                problem(describe("empty phrase", phrase.start));
                continue;
            }
            const long long steps = std::llround((phrase.end - phrase.start) / phrase.step);
            bool open = false;
            double start = 0.0;
            int pitch = 0;
            float velocity = 0.0f;
            auto closeNote = [&](double end) {
                if (open) emit(phrase.lane, start, end - start, pitch, velocity);
                open = false;
            };
            for (long long i = 0; i < steps; ++i) {
                const double time = phrase.start + static_cast<double>(i) * phrase.step;
                const std::string& token = tokens[static_cast<std::size_t>(i) % tokens.size()];
                if (token == ".") {
                    if (!open && i < static_cast<long long>(tokens.size())) {
                        problem(describe("phrase holds no note", time));
                    }
                    continue;
                }
                closeNote(time);
                if (token == "-") continue;
                const int note = parseNoteName(token);
                if (note < 0) {
                    problem(describe("phrase has '" + token + "'", time));
                    continue;
                }
                open = true;
                start = time;
                pitch = note;
                velocity = std::isupper(static_cast<unsigned char>(token[0])) ? 1.0f : 0.8f;
            }
            closeNote(phrase.end);
        }
    }

    void playHits() {
        for (const Hit& hit : song.hits) {
            if (!isDrumLane(hit.lane) || hit.time < timeline::showStart || hit.time >= timeline::showEnd ||
                !onGrid(hit.time)) {
                problem(describe("hit on a pitched lane, outside the song or off the grid", hit.time));
                continue;
            }
            emit(hit.lane, hit.time, hit.length, 0, hit.velocity);
        }
    }

    const Arrangement& song;
    Sequence result;
};

}  // namespace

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
    if (i + 1 != name.size() || !std::isdigit(static_cast<unsigned char>(name[i]))) return -1;
    const int octave = name[i] - '0';
    return 12 * (octave + 1) + semitone;
}

Sequence sequence(const Arrangement& song) { return Sequencer(song).run(); }

}  // namespace synth
