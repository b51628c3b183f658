/*
 * Translates between the text of a song, its editable form with musical times and comments, and
 * the arrangement in seconds that the sequencer plays. Parsing is a single pass over the lines, so
 * a chord or pattern must be defined above the lines that name it. Errors are collected with line
 * and column instead of ending the parse, and a song is handed out only when there are none. A
 * text that parses is also played once through the sequencer, to find mistakes that show up only
 * in playing. Printing writes the kinds of item in an order that the parser can read back.
 */
#include "synth/songfile.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <numeric>
#include <sstream>
#include <string_view>
#include <system_error>

#include "score/scorefile.h"
#include "synth/sequencer.h"
#include "timeline/timeline.h"

namespace synth {

namespace {

// The position of a word is the numeric value of its Ease: pointLine() casts the index to the enum
// and printSong() casts back, so both orders must stay the same.
constexpr std::array<const char*, 3> easeWords = {"linear", "smooth", "hold"};
// Indexed by SongCurve::Target in curveName(), so the order has to follow that enum. curveLine()
// compares against its own literals, so a changed word must be changed there too.
constexpr std::array<const char*, 4> targetWords = {"gain", "brightness", "master", "dip"};

// Counting the carriage return as a blank lets files with CRLF line ends parse like those with LF,
// since parseSong() cuts at the line feed alone.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// A word with the column of its first byte, counted from 1 as in the error messages.
struct Token {
    std::string text;
    size_t column = 0;
};

// One line taken apart into words, a quoted name counting as one word (quotes kept), and the
// comment at its end.
struct Line {
    std::vector<Token> tokens;
    // Empty when the line has no '#'. A bare '#' gives a present but empty text, so it survives
    // printing.
    std::optional<std::string> comment;
    // Column of a quoted name that lacks its closing quote; 0 when none.
    size_t openQuote = 0;
    // One past the last byte, the place where a missing field is reported.
    size_t endColumn = 1;
};

// Cuts a line at blanks. 'chord Am # low' gives 'chord' at column 1, 'Am' at column 7 and the
// comment ' low'. An unclosed quote ends the scan early, with the words before it kept.
Line split(const std::string& text) {
    Line line;
    size_t pos = 0;
    while (true) {
        while (pos < text.size() && isBlank(text[pos])) ++pos;
        if (pos >= text.size()) break;
        // A '#' inside a word is a sharp (g#5); a comment starts a word.
        if (text[pos] == '#') {
            // The blanks after '#' are kept and those at the end dropped, so printing '#' and this
            // text gives the comment back without trailing blanks.
            std::string rest = text.substr(pos + 1);
            while (!rest.empty() && isBlank(rest.back())) rest.pop_back();
            line.comment = rest;
            break;
        }
        const size_t start = pos;
        if (text[pos] == '"') {
            // The name runs to the next quote, with no escapes, so blanks and '#' inside it are
            // plain text. What follows the closing quote directly starts a new word.
            const size_t close = text.find('"', pos + 1);
            if (close == std::string::npos) {
                line.openQuote = start + 1;
                break;
            }
            pos = close + 1;
        } else {
            while (pos < text.size() && !isBlank(text[pos])) ++pos;
        }
        line.tokens.push_back({text.substr(start, pos - start), start + 1});
    }
    line.endColumn = text.size() + 1;
    return line;
}

template <typename T>
std::string shortest(T value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Succeeds only if the whole text is the number: '12x', an empty text and a value too large for T
// all fail. std::from_chars takes no leading '+', so it is skipped here; callers that do not want
// one must refuse it themselves. On failure the value must not be used.
template <typename T>
bool readWhole(const std::string& text, T& value) {
    const char* first = text.data();
    const char* last = first + text.size();
    if (first != last && *first == '+') ++first;
    const auto [ptr, ec] = std::from_chars(first, last, value);
    return ec == std::errc() && ptr == last && first != last;
}

std::string fractionText(const Fraction& f) {
    return f.den == 1 ? std::to_string(f.num) : std::to_string(f.num) + "/" + std::to_string(f.den);
}

// The inverse of Parser::time(): bar 5, beat 2 and a quarter gives '5:2+1/4', and a zero offset is
// left out.
std::string timeText(const SongTime& t) {
    std::string text = std::to_string(t.bar) + ":" + std::to_string(t.beat);
    if (t.offset.num != 0) text += "+" + fractionText(t.offset);
    return text;
}

// A strict order: equal times are not before one another, so a test with !before() also refuses
// duplicates. Offsets are compared without division: 1/4 is before 1/3 because 1 * 3 < 1 * 4. This
// needs positive denominators, which fraction() ensures.
bool before(const SongTime& a, const SongTime& b) {
    if (a.bar != b.bar) return a.bar < b.bar;
    if (a.beat != b.beat) return a.beat < b.beat;
    // Offsets are below one and their denominators small: the cross products are exact.
    return a.offset.num * b.offset.den < b.offset.num * a.offset.den;
}

std::optional<Lane> laneNamed(const std::string& name) {
    for (std::size_t l = 0; l < laneCount; ++l) {
        if (name == laneName(static_cast<Lane>(l))) return static_cast<Lane>(l);
    }
    return std::nullopt;
}

// The symbols of drum and pitched lanes together, since a pattern is defined before it is known
// which lane will play it. The set has to match what the sequencer accepts.
bool isPatternStep(char c) { return std::string_view("Xxo.=rRfFC01234567").find(c) != std::string_view::npos; }

// Splits the set of isPatternStep() by lane. On a pitched lane it rules out just the drum symbols,
// so it expects a character that passed that test.
bool laneCanPlay(Lane lane, char c) {
    if (c == '.') return true;
    if (isDrumLane(lane)) return c == 'X' || c == 'x' || c == 'o';
    return c != 'X' && c != 'x' && c != 'o';
}

void printComments(std::ostringstream& out, const ScoreNotes& comments) {
    for (const std::string& line : comments.before) out << '#' << line << '\n';
}

// Ends an item's line with its own comment. The blank before '#' makes split() see a comment;
// joined to the last word it would be read as part of that word.
void endLine(std::ostringstream& out, std::string line, const ScoreNotes& comments) {
    if (comments.after) line += " #" + *comments.after;
    out << line << '\n';
}

// A text wider than the column comes back unchanged; the comparison first keeps the unsigned
// difference from wrapping.
std::string padded(const std::string& text, std::size_t width) {
    return text + std::string(width > text.size() ? width - text.size() : 0, ' ');
}

// A row of columns, each padded to its width and one blank apart; the last one unpadded.
std::string columns(const std::vector<std::string>& cells, const std::vector<std::size_t>& widths) {
    std::string line;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0) line += ' ';
        line += i + 1 < cells.size() ? padded(cells[i], widths[i]) : cells[i];
    }
    return line;
}

// First pass of a table: called for each row, it raises the widths to the widest cell, after which
// columns() can print. Widths of 3 and 4 met by cells of 3 and 6 become 3 and 6. They never
// shrink, so a new table needs a cleared vector.
void widen(std::vector<std::size_t>& widths, const std::vector<std::string>& cells) {
    widths.resize(std::max(widths.size(), cells.size()), 0);
    for (std::size_t i = 0; i < cells.size(); ++i) widths[i] = std::max(widths[i], cells[i].size());
}

// Collects a song line by line. line() must be called in file order and finish() once at the end,
// as that moves the song and errors out. An item joins the song after all checks of its line have
// passed; the first fault found ends the work on that line, so a line reports at most one error
// while it is read.
class Parser {
public:
    Parser(const std::string& fileName, const TempoMap& tempo) : fileName(fileName), tempo(tempo) {}

    void line(const std::string& text, size_t number) {
        lineNumber = number;
        Line in = split(text);
        // A line with nothing but a comment waits in `pending` for the next item. Neither it nor a
        // blank line ends the current curve, so both may stand between curve points.
        if (in.tokens.empty() && !in.openQuote) {
            if (in.comment) pending.push_back(*in.comment);
            return;
        }
        if (in.openQuote) {
            error(in.openQuote, "name without its closing '\"'");
            return;
        }
        const std::string& head = in.tokens[0].text;
        // Curve points have no keyword and are known by the bar number they start with, which may
        // be negative.
        if (head != "curve" && !head.empty() && (std::isdigit(static_cast<unsigned char>(head[0])) || head[0] == '-')) {
            pointLine(in);
            return;
        }
        // A keyword line ends the current curve even if it turns out faulty. This also drops the
        // pointer before a further curve can make the vector move its elements.
        curve = nullptr;
        if (head == "chord") {
            chordLine(in);
        } else if (head == "harmony") {
            harmonyLine(in);
        } else if (head == "pattern") {
            patternLine(in);
        } else if (head == "section") {
            sectionLine(in);
        } else if (head == "phrase") {
            phraseLine(in);
        } else if (head == "hit") {
            hitLine(in);
        } else if (head == "mix") {
            mixLine(in);
        } else if (head == "curve") {
            curveLine(in);
        } else {
            error(in.tokens[0].column,
                  "expected chord, harmony, pattern, section, phrase, hit, mix, curve or a curve "
                  "point, found '" +
                      head + "'");
        }
    }

    SongParse finish() {
        // Reported at the last line, where the rows would have been read; an empty file has line 1.
        lineNumber = std::max<size_t>(lineNumber, 1);
        // Rows are accepted in lane order, so their number is also the index of the first lane
        // without one. With other errors present this is left out, because a refused mix line
        // would show up here a second time.
        if (song.mix.size() != laneCount && errors.empty()) {
            error(1, "the mix has no row for " + std::string(laneName(static_cast<Lane>(song.mix.size()))));
        }
        // Playing needs an error-free song: arrangementOf() searches for chord names without a
        // bound and counts on finding them.
        if (errors.empty()) playThrough();
        // Comments still waiting belong to no item and are printed at the end of the file.
        song.closingComments = std::move(pending);
        SongParse result;
        result.errors = std::move(errors);
        // The result holds either errors or a song, so a caller can test the song alone.
        if (result.errors.empty()) result.song = std::move(song);
        return result;
    }

private:
    // Where an item was read: its line, and the columns of its fields (the keyword's first).
    struct Place {
        // An item's source position, kept because the sequencer reports problems after its line
        // has been read.
        size_t line = 0;
        std::vector<size_t> columns;
    };

    static Place placeOf(const Line& in, size_t line) {
        Place place{line, {}};
        for (const Token& token : in.tokens) place.columns.push_back(token.column);
        return place;
    }

    void error(size_t column, const std::string& what) { error(lineNumber, column, what); }

    // Takes the line explicitly for playThrough(), which runs when lineNumber already stands at
    // the last line.
    void error(size_t line, size_t column, const std::string& what) {
        errors.push_back(fileName + ":" + std::to_string(line) + ":" + std::to_string(column) + ": error: " + what);
    }

    // What only playing the song shows (a pattern or phrase that holds a note it does not
    // have, a pitched pattern before the first chord): the sequencer's problems, each at the
    // field of the item it comes from.
    void playThrough() {
        // arrangementOf() keeps the order of sections, phrases, hits and harmony, so an index in a
        // problem's source also fits the matching list of places.
        const Sequence played = sequence(arrangementOf(song, tempo));
        for (size_t k = 0; k < played.problems.size(); ++k) {
            const ProblemSource& source = played.sources[k];
            // The field a problem points at: a section's pattern (after its keyword, time and
            // name), a phrase's note (after its keyword, lane, start, end and step), else the
            // item's time (a phrase's lane).
            const Place* place = nullptr;
            // The keyword is field 0. A problem in the third pattern lane has part 2 and lands on
            // field 5; the first note of a phrase has part 0 and lands on field 5 as well.
            size_t field = 1;
            switch (source.item) {
                case ProblemSource::Item::Section:
                    place = &sectionPlaces[source.index];
                    if (source.part != ProblemSource::whole) field = 3 + source.part;
                    break;
                case ProblemSource::Item::Phrase:
                    place = &phrasePlaces[source.index];
                    if (source.part != ProblemSource::whole) field = 5 + source.part;
                    break;
                case ProblemSource::Item::Hit:
                    place = &hitPlaces[source.index];
                    break;
                case ProblemSource::Item::Harmony:
                    place = &harmonyPlaces[source.index];
                    break;
                case ProblemSource::Item::Arrangement:
                    break;
            }
            if (place == nullptr) {
                // A problem of the arrangement as a whole has no item to point at and is put at
                // the last line.
                error(1, played.problems[k]);
            } else {
                // The clamp keeps the field inside the columns that the line really had.
                error(place->line, place->columns[std::min(field, place->columns.size() - 1)], played.problems[k]);
            }
        }
    }

    // The fields of an item: exactly `count` after the keyword, or an error.
    bool fields(const Line& in, std::size_t count, const std::string& what) {
        // With a count of 2 the line needs three words. Too few are reported just past the line's
        // end, too many at the first extra word.
        if (in.tokens.size() < count + 1) {
            error(in.endColumn, "missing " + what);
            return false;
        }
        if (in.tokens.size() > count + 1) {
            const Token& extra = in.tokens[count + 1];
            error(extra.column, "unexpected '" + extra.text + "' after the end of the line's fields");
            return false;
        }
        return true;
    }

    // Takes the comment lines seen since the last item, and the line's own, as the item's.
    ScoreNotes comments(const Line& in) {
        // Called once a line has passed its checks, so that comments go to an item that is really
        // added. Clearing is needed because a vector that was moved from has no guaranteed
        // content.
        ScoreNotes notes{std::move(pending), in.comment};
        pending.clear();
        return notes;
    }

    // Reads 'n' or 'n/d', with a single spelling for a value, so that printing gives back the text
    // that was read.
    bool fraction(const Token& token, const std::string& field, Fraction& out) {
        const std::size_t slash = token.text.find('/');
        // Without a slash the position is npos and the whole text is the numerator.
        const std::string num = token.text.substr(0, slash);
        const std::string den = slash == std::string::npos ? "1" : token.text.substr(slash + 1);
        // readWhole() lets a leading '+' pass; here it is refused, since '+' separates the beat
        // from its fraction in a time.
        if (!readWhole(num, out.num) || !readWhole(den, out.den) || out.den <= 0 || num[0] == '+' || den[0] == '+') {
            error(token.column, field + " '" + token.text + "' is not a whole number or a fraction n/d");
            return false;
        }
        // '2/4' shares the divisor 2 and has to be '1/2'; '4/1' has to be '4'. Zero passes as '0',
        // but '0/5' has the common divisor 5 and is refused.
        if (std::gcd(out.num, out.den) != 1 || (slash != std::string::npos && out.den == 1)) {
            error(token.column, field + " '" + token.text + "' is not in lowest terms");
            return false;
        }
        return true;
    }

    bool length(const Token& token, const std::string& field, Fraction& out) {
        if (!fraction(token, field, out)) return false;
        if (out.num <= 0 || out.den > 1024) {
            error(token.column, field + " '" + token.text + "' must be positive, in at most 1024ths of a beat");
            return false;
        }
        return true;
    }

    // Takes '5:2+1/4' apart at the colon and the plus: bar 5, beat 2, offset 1/4. The plus is
    // looked for after the colon, so one before it stays with the bar and is refused there.
    bool time(const Token& token, SongTime& out) {
        const std::size_t colon = token.text.find(':');
        const std::size_t plus = token.text.find('+', colon == std::string::npos ? 0 : colon);
        const std::string bar = token.text.substr(0, colon);
        const std::string beat =
            colon == std::string::npos
                ? ""
                : token.text.substr(colon + 1, plus == std::string::npos ? plus : plus - colon - 1);
        if (colon == std::string::npos || !readWhole(bar, out.bar) || !readWhole(beat, out.beat) || bar[0] == '+' ||
            beat[0] == '+') {
            error(token.column, "time '" + token.text + "' is not <bar>:<beat>[+<n>/<d>]");
            return false;
        }
        out.offset = {};
        if (plus != std::string::npos) {
            // A token of its own, with its own column, makes errors point at the fraction instead
            // of the start of the time.
            const Token offset{token.text.substr(plus + 1), token.column + plus + 1};
            if (!fraction(offset, "beat fraction", out.offset)) return false;
            // An offset of a whole beat or more would be a second spelling of a later beat, and
            // before() counts on offsets below one.
            if (out.offset.num <= 0 || out.offset.num >= out.offset.den || out.offset.den > 1024) {
                error(offset.column, "beat fraction '" + offset.text + "' is not between 0 and 1, in at most 1024ths");
                return false;
            }
        }
        // The time goes to seconds and back through the tempo map. Beat 5 of a four-beat bar
        // returns as beat 1 of the next bar, differs from what was written and is refused. The bar
        // limit is tested first, so a huge number does not reach the map.
        if (std::llabs(out.bar) > 100000 || out.beat < 1 ||
            tempo.barBeatAt(secondsOf(out, tempo)) != BarBeat{out.bar, out.beat}) {
            error(token.column, "time '" + token.text + "': bar " + std::to_string(out.bar) + " has no beat " +
                                    std::to_string(out.beat));
            return false;
        }
        return true;
    }

    // A time that starts something played: within the show (`end`: or at its end), and for
    // a start on the sixteenth-note grid the patterns are written in.
    bool played(const Token& token, const SongTime& t, bool end) {
        // The very end of the show is a valid end but not a start, as nothing could sound from
        // there.
        const double seconds = secondsOf(t, tempo);
        if (seconds < timeline::showStart || seconds > timeline::showEnd || (!end && seconds == timeline::showEnd)) {
            error(token.column, "time '" + token.text + "' is outside the show");
            return false;
        }
        // Denominators 1, 2 and 4 divide 4 and lie on the grid; 3 and 8 do not. Ends are exempt,
        // so a phrase may stop between two sixteenths.
        if (!end && 4 % t.offset.den != 0) {
            error(token.column, "time '" + token.text + "' is off the sixteenth-note grid");
            return false;
        }
        return true;
    }

    template <typename T>
    bool number(const Token& token, const std::string& field, T& value) {
        // std::from_chars reads 'inf' and 'nan' as numbers, so a successful read alone is not
        // enough.
        if (!readWhole(token.text, value) || !std::isfinite(value)) {
            error(token.column, field + " '" + token.text + "' is not a finite number");
            return false;
        }
        return true;
    }

    // A number too large for int fails in readWhole() and gets the same message as one outside the
    // range.
    bool integer(const Token& token, const std::string& field, int low, int high, int& value) {
        if (!readWhole(token.text, value) || value < low || value > high) {
            error(token.column, field + " '" + token.text + "' is not a whole number from " + std::to_string(low) +
                                    " to " + std::to_string(high));
            return false;
        }
        return true;
    }

    bool lane(const Token& token, Lane& out) {
        const std::optional<Lane> found = laneNamed(token.text);
        if (!found) {
            error(token.column, "unknown lane '" + token.text + "'");
            return false;
        }
        out = *found;
        return true;
    }

    void chordLine(const Line& in) {
        if (!fields(in, 6, "chord fields (name, root, four tones)")) return;
        SongChord chord;
        chord.chord.name = in.tokens[1].text;
        if (!integer(in.tokens[2], "chord root", 0, 127, chord.chord.root)) return;
        for (std::size_t i = 0; i < 4; ++i) {
            if (!integer(in.tokens[3 + i], "chord tone", 0, 127, chord.chord.tones[i])) return;
        }
        // Harmony lines refer to chords by name, so a second chord of that name could not be
        // reached.
        if (chordIndex(chord.chord.name)) {
            error(in.tokens[1].column, "chord '" + chord.chord.name + "' is defined twice");
            return;
        }
        chord.comments = comments(in);
        song.chords.push_back(std::move(chord));
    }

    // Gives an index because it stays valid while the vector of chords grows.
    std::optional<std::size_t> chordIndex(const std::string& name) const {
        for (std::size_t i = 0; i < song.chords.size(); ++i) {
            if (song.chords[i].chord.name == name) return i;
        }
        return std::nullopt;
    }

    // The pointer leads into song.patterns and holds until the next pattern is added; null means
    // an unknown name.
    const SongPattern* pattern(const std::string& name) const {
        for (const SongPattern& p : song.patterns) {
            if (p.name == name) return &p;
        }
        return nullptr;
    }

    // Does not go through played(), so a chord change may lie off the sixteenth grid or before the
    // show, to set the chord in force at its start.
    void harmonyLine(const Line& in) {
        if (!fields(in, 2, "harmony fields (time, chord)")) return;
        SongChordChange change;
        if (!time(in.tokens[1], change.time)) return;
        change.chord = in.tokens[2].text;
        if (!chordIndex(change.chord)) {
            error(in.tokens[2].column, "unknown chord '" + change.chord + "'");
            return;
        }
        // Two changes at the same time are refused too. chordAt() in the sequencer stops at the
        // first later change and needs this order.
        if (!song.harmony.empty() && !before(song.harmony.back().time, change.time)) {
            error(in.tokens[1].column, "harmony at " + timeText(change.time) + " is out of time order");
            return;
        }
        change.comments = comments(in);
        song.harmony.push_back(std::move(change));
        // Added together with the item, so that both lists keep the same indices. Sections,
        // phrases and hits do likewise.
        harmonyPlaces.push_back(placeOf(in, lineNumber));
    }

    void patternLine(const Line& in) {
        if (!fields(in, 2, "pattern fields (name, steps)")) return;
        SongPattern p{in.tokens[1].text, in.tokens[2].text, {}};
        // In a section '-' stands for a resting lane, so a pattern of that name could not be
        // chosen.
        if (p.name == "-" || pattern(p.name)) {
            error(in.tokens[1].column,
                  p.name == "-" ? "'-' is the rest, not a pattern name" : "pattern '" + p.name + "' is defined twice");
            return;
        }
        for (std::size_t i = 0; i < p.steps.size(); ++i) {
            if (!isPatternStep(p.steps[i])) {
                // Adding the index moves the column to the bad character itself.
                error(in.tokens[2].column + i, std::string("pattern step '") + p.steps[i] + "' is no lane's");
                return;
            }
        }
        if (p.steps.size() % 4 != 0) {
            error(in.tokens[2].column,
                  "pattern of " + std::to_string(p.steps.size()) + " steps is not whole beats (four steps each)");
            return;
        }
        p.comments = comments(in);
        song.patterns.push_back(std::move(p));
    }

    // Reads a start, a quoted name and one cell for each pattern lane, in lane order. The section
    // ends where the next one starts, so it has no end field.
    void sectionLine(const Line& in) {
        if (!fields(in, 2 + patternLaneCount, "section fields (time, name, a pattern or - per pattern lane)")) return;
        SongSection section;
        if (!time(in.tokens[1], section.start) || !played(in.tokens[1], section.start, false)) return;
        const Token& name = in.tokens[2];
        if (name.text.size() < 2 || name.text.front() != '"') {
            error(name.column, "section name must be in double quotes");
            return;
        }
        // split() makes a word starting with a quote only when the closing one is there, so the
        // first and last characters are the quotes to strip.
        section.name = name.text.substr(1, name.text.size() - 2);
        for (std::size_t l = 0; l < patternLaneCount; ++l) {
            const Token& cell = in.tokens[3 + l];
            // The pattern name stays empty, which becomes an empty pattern in the arrangement and
            // rests the lane.
            if (cell.text == "-") continue;
            const SongPattern* p = pattern(cell.text);
            const Lane laneOf = static_cast<Lane>(l);
            if (p == nullptr) {
                error(cell.column, "unknown pattern '" + cell.text + "'");
                return;
            }
            // Patterns are shared between lanes, so the check is made at each use: steps with 'X'
            // suit a drum lane and are refused on a pitched one.
            for (char c : p->steps) {
                if (!laneCanPlay(laneOf, c)) {
                    error(cell.column, "the " + std::string(laneName(laneOf)) + " lane cannot play '" + c +
                                           "' of pattern '" + cell.text + "'");
                    return;
                }
            }
            section.patterns[l] = cell.text;
        }
        if (!song.sections.empty() && !before(song.sections.back().start, section.start)) {
            error(in.tokens[1].column, "section at " + timeText(section.start) + " is out of time order");
            return;
        }
        section.comments = comments(in);
        song.sections.push_back(std::move(section));
        sectionPlaces.push_back(placeOf(in, lineNumber));
    }

    // A phrase takes any number of notes, so it cannot use fields() and checks for the least
    // length itself: the keyword, four fields and one note.
    void phraseLine(const Line& in) {
        if (in.tokens.size() < 6) {
            error(in.endColumn, "missing phrase fields (lane, start, end, step in beats, notes)");
            return;
        }
        SongPhrase phrase;
        // The checks run from left to right and stop at the first failure, so played() sees a time
        // that time() has already filled in.
        if (!lane(in.tokens[1], phrase.lane) || !time(in.tokens[2], phrase.start) ||
            !played(in.tokens[2], phrase.start, false) || !time(in.tokens[3], phrase.end) ||
            !played(in.tokens[3], phrase.end, true) || !length(in.tokens[4], "phrase step", phrase.step)) {
            return;
        }
        // '3/4' is three sixteenths and passes; '1/3' of a beat falls between the lines of the
        // grid and does not.
        if (4 % phrase.step.den != 0) {
            error(in.tokens[4].column, "phrase step '" + in.tokens[4].text + "' is not a whole number of sixteenths");
            return;
        }
        if (isDrumLane(phrase.lane)) {
            error(in.tokens[1].column, "a phrase on the drum lane " + std::string(laneName(phrase.lane)));
            return;
        }
        if (!before(phrase.start, phrase.end)) {
            error(in.tokens[3].column, "phrase ends at " + timeText(phrase.end) + ", not after its start");
            return;
        }
        for (std::size_t i = 5; i < in.tokens.size(); ++i) {
            const std::string& note = in.tokens[i].text;
            if (note != "." && note != "-" && parseNoteName(note) < 0) {
                error(in.tokens[i].column, "phrase note '" + note + "' is not a note name, '.' or '-'");
                return;
            }
            // Joined by single blanks, the notes split in the sequencer into the same words as on
            // this line. Its token k is therefore field 5 + k, as playThrough() assumes.
            if (i > 5) phrase.notes += ' ';
            phrase.notes += note;
        }
        phrase.comments = comments(in);
        song.phrases.push_back(std::move(phrase));
        phrasePlaces.push_back(placeOf(in, lineNumber));
    }

    void hitLine(const Line& in) {
        // The count follows the words present: with four words or fewer the rise is taken as left
        // out, with more it is expected. A sixth word is thus reported as one too many.
        if (!fields(in, in.tokens.size() > 4 ? 4 : 3, "hit fields (time, lane, velocity, [rise in beats])")) return;
        SongHit hit;
        if (!time(in.tokens[1], hit.time) || !played(in.tokens[1], hit.time, false) || !lane(in.tokens[2], hit.lane) ||
            !number(in.tokens[3], "velocity", hit.velocity)) {
            return;
        }
        if (!isDrumLane(hit.lane)) {
            error(in.tokens[2].column, "a hit on the pitched lane " + std::string(laneName(hit.lane)));
            return;
        }
        // Without a fifth word the length stays unset, which arrangementOf() turns into 0.
        if (in.tokens.size() == 5) {
            Fraction rise;
            if (!length(in.tokens[4], "rise", rise)) return;
            hit.length = rise;
        }
        hit.comments = comments(in);
        song.hits.push_back(std::move(hit));
        hitPlaces.push_back(placeOf(in, lineNumber));
    }

    void mixLine(const Line& in) {
        if (!fields(in, 8, "mix fields (lane, dB, pan, reverb, delay, duck, gate, transpose)")) return;
        SongMixRow row;
        LaneMix& m = row.mix;
        if (!lane(in.tokens[1], m.lane) || !number(in.tokens[2], "level", m.levelDb) ||
            !number(in.tokens[3], "pan", m.pan) || !number(in.tokens[4], "reverb", m.reverb) ||
            !number(in.tokens[5], "delay", m.delay) || !number(in.tokens[6], "duck", m.duck) ||
            !number(in.tokens[7], "gate", m.gate) || !integer(in.tokens[8], "transpose", -48, 48, m.transpose)) {
            return;
        }
        // Rows must come in lane order, because the mix is later indexed by lane number. The same
        // test catches a repeated lane, as its index is below the number of rows read.
        if (index(m.lane) != song.mix.size()) {
            error(in.tokens[1].column,
                  "mix row for " + std::string(laneName(m.lane)) + " where the row for " +
                      (song.mix.size() < laneCount ? laneName(static_cast<Lane>(song.mix.size())) : "no lane") +
                      " belongs");
            return;
        }
        row.comments = comments(in);
        song.mix.push_back(std::move(row));
    }

    void curveLine(const Line& in) {
        if (!fields(in, 1, "curve target (lane.gain, lane.brightness, master or dip)")) return;
        const Token& target = in.tokens[1];
        SongCurve c;
        const std::size_t dot = target.text.find('.');
        if (target.text == "master" || target.text == "dip") {
            c.target = target.text == "master" ? SongCurve::Target::Master : SongCurve::Target::Dip;
        } else {
            // The part before the dot names the lane, the part after it the kind. Without a dot
            // the kind is empty and the target is refused as unknown.
            const std::optional<Lane> found = laneNamed(target.text.substr(0, dot));
            const std::string kind = dot == std::string::npos ? "" : target.text.substr(dot + 1);
            if (!found || (kind != "gain" && kind != "brightness")) {
                error(target.column, "unknown curve '" + target.text + "'");
                return;
            }
            c.lane = *found;
            c.target = kind == "gain" ? SongCurve::Target::Gain : SongCurve::Target::Brightness;
        }
        // 'master' and 'dip' leave the lane at its initial value, so comparing both fields finds
        // their duplicates as well.
        for (const SongCurve& other : song.curves) {
            if (other.target == c.target && other.lane == c.lane) {
                error(target.column, "curve '" + target.text + "' is defined twice");
                return;
            }
        }
        c.comments = comments(in);
        song.curves.push_back(std::move(c));
        // Points on the next lines go into this curve. The pointer holds until another curve is
        // added, and line() clears it before that.
        curve = &song.curves.back();
    }

    void pointLine(const Line& in) {
        if (curve == nullptr) {
            error(in.tokens[0].column, "a curve point outside a curve");
            return;
        }
        // A point's fields start at the line's first word, where fields() expects a keyword.
        if (!fields(in, 2, "curve point fields (time, value, linear|smooth|hold)")) return;
        SongPoint point;
        if (!time(in.tokens[0], point.time) || !number(in.tokens[1], "curve value", point.value)) return;
        const auto ease = std::find(easeWords.begin(), easeWords.end(), in.tokens[2].text);
        if (ease == easeWords.end()) {
            error(in.tokens[2].column, "unknown ease '" + in.tokens[2].text + "' (linear, smooth or hold)");
            return;
        }
        point.ease = static_cast<Ease>(ease - easeWords.begin());
        // Unlike sections and harmony, points may share a time, which allows a jump in value at
        // one instant.
        if (!curve->points.empty() && before(point.time, curve->points.back().time)) {
            error(in.tokens[0].column, "curve point at " + timeText(point.time) + " is out of time order");
            return;
        }
        point.comments = comments(in);
        curve->points.push_back(std::move(point));
    }

    // This and the tempo map are references, so both must outlive the parser.
    const std::string& fileName;
    const TempoMap& tempo;
    Song song;
    // Where each harmony, section, phrase and hit of `song` was read, in the same order.
    std::vector<Place> harmonyPlaces;
    std::vector<Place> sectionPlaces;
    std::vector<Place> phrasePlaces;
    std::vector<Place> hitPlaces;
    SongCurve* curve = nullptr;
    // Comment lines read since the last accepted item, without their '#'.
    std::vector<std::string> pending;
    std::vector<std::string> errors;
    size_t lineNumber = 0;
};

// Gives the spelling that curveLine() reads: a bare word for the two curves of the whole song,
// lane and kind joined by a dot for the others.
std::string curveName(const SongCurve& c) {
    switch (c.target) {
        case SongCurve::Target::Master:
        case SongCurve::Target::Dip:
            return targetWords[static_cast<std::size_t>(c.target)];
        default:
            return std::string(laneName(c.lane)) + "." + targetWords[static_cast<std::size_t>(c.target)];
    }
}

// Seconds of `beats` beats of the tempo in force at `time`.
double beatsAt(const Fraction& beats, double time, const TempoMap& tempo) {
    // Three quarters of a beat at 0.5 s per beat are 0.375 s. The tempo at the start counts for
    // the whole length; the sequencer divides by the same tempo and so recovers the number of
    // sixteenths.
    return tempo.beatSecondsAt(time) * static_cast<double>(beats.num) / static_cast<double>(beats.den);
}

}  // namespace

// Beats count from 1, so beat 1 is the bar line itself. 3 and a half lies 2.5 beats after it, or
// 1.25 s at 0.5 s per beat. The tempo at the bar line is used for the whole bar.
double secondsOf(const SongTime& time, const TempoMap& tempo) {
    const double bar = tempo.barTime(time.bar);
    const double beats = static_cast<double>(time.beat - 1) +
                         static_cast<double>(time.offset.num) / static_cast<double>(time.offset.den);
    return bar + beats * tempo.beatSecondsAt(bar);
}

SongParse parseSong(const std::string& text, const std::string& fileName, const TempoMap& tempo) {
    Parser parser(fileName, tempo);
    std::size_t start = 0;
    // A byte-order mark, as some editors write it, is not part of the first line.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) start = 3;
    std::size_t number = 0;
    while (start < text.size()) {
        // A last line without a line feed ends with the text. A line feed at the very end does not
        // open another line.
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        parser.line(text.substr(start, end - start), ++number);
        start = end + 1;
    }
    return parser.finish();
}

// Writes the song in a fixed layout, whatever the order of its source. Chords come before harmony
// and patterns before sections, because the parser has to know a name before it is used.
std::string printSong(const Song& song) {
    std::ostringstream out;
    bool first = true;
    // A blank line between the kinds of item.
    auto group = [&](bool present) {
        // The blank line goes before a kind that is present, and not before the first one printed,
        // so absent kinds leave no gap.
        if (present && !first) out << '\n';
        first = first && !present;
    };

    group(!song.chords.empty());
    for (const SongChord& c : song.chords) {
        printComments(out, c.comments);
        std::string line = "chord " + c.chord.name + " " + std::to_string(c.chord.root);
        for (int tone : c.chord.tones) line.append(" ").append(std::to_string(tone));
        endLine(out, line, c.comments);
    }
    group(!song.harmony.empty());
    for (const SongChordChange& c : song.harmony) {
        printComments(out, c.comments);
        endLine(out, "harmony " + timeText(c.time) + " " + c.chord, c.comments);
    }

    group(!song.patterns.empty());
    std::size_t nameWidth = 0;
    for (const SongPattern& p : song.patterns) nameWidth = std::max(nameWidth, p.name.size());
    for (const SongPattern& p : song.patterns) {
        printComments(out, p.comments);
        endLine(out, "pattern " + padded(p.name, nameWidth) + " " + p.steps, p.comments);
    }

    group(!song.sections.empty());
    std::vector<std::vector<std::string>> rows;
    std::vector<std::size_t> widths;
    for (const SongSection& s : song.sections) {
        std::vector<std::string> cells{"section", timeText(s.start), "\"" + s.name + "\""};
        // An empty cell would vanish when the line is split again and shift the lanes after it.
        for (const std::string& p : s.patterns) cells.push_back(p.empty() ? "-" : p);
        widen(widths, cells);
        rows.push_back(std::move(cells));
    }
    // The widths are final only once all rows are built, hence the second loop. Row i belongs to
    // section i, whose comments go around it.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        printComments(out, song.sections[i].comments);
        endLine(out, columns(rows[i], widths), song.sections[i].comments);
    }

    group(!song.phrases.empty());
    for (const SongPhrase& p : song.phrases) {
        printComments(out, p.comments);
        endLine(out,
                "phrase " + std::string(laneName(p.lane)) + " " + timeText(p.start) + " " + timeText(p.end) + " " +
                    fractionText(p.step) + " " + p.notes,
                p.comments);
    }

    group(!song.hits.empty());
    for (const SongHit& h : song.hits) {
        printComments(out, h.comments);
        std::string line = "hit " + timeText(h.time) + " " + laneName(h.lane) + " " + shortest(h.velocity);
        if (h.length) line += " " + fractionText(*h.length);
        endLine(out, line, h.comments);
    }

    group(!song.mix.empty());
    // Emptied for the mix table, as widths left from the sections would stretch its columns.
    rows.clear();
    widths.clear();
    for (const SongMixRow& r : song.mix) {
        const LaneMix& m = r.mix;
        std::vector<std::string> cells{"mix",
                                       laneName(m.lane),
                                       shortest(m.levelDb),
                                       shortest(m.pan),
                                       shortest(m.reverb),
                                       shortest(m.delay),
                                       shortest(m.duck),
                                       shortest(m.gate),
                                       std::to_string(m.transpose)};
        widen(widths, cells);
        rows.push_back(std::move(cells));
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        printComments(out, song.mix[i].comments);
        endLine(out, columns(rows[i], widths), song.mix[i].comments);
    }

    for (const SongCurve& c : song.curves) {
        // Curves are set apart from one another too, not just from the mix.
        group(true);
        printComments(out, c.comments);
        endLine(out, "curve " + curveName(c), c.comments);
        for (const SongPoint& p : c.points) {
            printComments(out, p.comments);
            endLine(
                out,
                "  " + timeText(p.time) + " " + shortest(p.value) + " " + easeWords[static_cast<std::size_t>(p.ease)],
                p.comments);
        }
    }
    for (const std::string& line : song.closingComments) out << '#' << line << '\n';
    return out.str();
}

// Replaces names by indices or contents and musical times by seconds, keeping the order of the
// items. Expects a song that parsed without errors, whose names can all be found.
Arrangement arrangementOf(const Song& song, const TempoMap& tempo) {
    Arrangement a;
    // The tempo goes along in the arrangement, because the sequencer builds its own map from it.
    for (const TempoChange& change : tempo.changes()) {
        a.tempo.push_back({change.time, change.beatsPerMinute, change.beatsPerBar, {}});
    }
    for (const SongChord& c : song.chords) a.chords.push_back(c.chord);
    for (const SongChordChange& c : song.harmony) {
        // The search has no end test: harmonyLine() has accepted only names of chords already
        // defined.
        std::size_t chord = 0;
        while (song.chords[chord].chord.name != c.chord) ++chord;
        a.harmony.push_back({secondsOf(c.time, tempo), chord});
    }
    for (const SongSection& s : song.sections) {
        Section section{secondsOf(s.start, tempo), s.name, {}};
        for (std::size_t l = 0; l < patternLaneCount; ++l) {
            for (const SongPattern& p : song.patterns) {
                // A resting lane has an empty name, which matches no parsed pattern, so its steps
                // stay empty.
                if (p.name == s.patterns[l]) section.patterns[l] = p.steps;
            }
        }
        a.sections.push_back(std::move(section));
    }
    for (const SongPhrase& p : song.phrases) {
        const double start = secondsOf(p.start, tempo);
        // The step is measured at the tempo of the phrase's start, the same point the sequencer
        // uses to count it in sixteenths.
        a.phrases.push_back({p.lane, start, secondsOf(p.end, tempo), beatsAt(p.step, start, tempo), p.notes});
    }
    for (const SongHit& h : song.hits) {
        const double time = secondsOf(h.time, tempo);
        a.hits.push_back({time, h.lane, h.velocity, h.length ? beatsAt(*h.length, time, tempo) : 0.0});
    }
    for (const SongMixRow& r : song.mix) a.mix.push_back(r.mix);
    for (const SongCurve& c : song.curves) {
        std::vector<CurvePoint> points;
        for (const SongPoint& p : c.points) points.push_back({secondsOf(p.time, tempo), p.value, p.ease});
        Curve curve(std::move(points));
        switch (c.target) {
            case SongCurve::Target::Gain:
                a.automation[index(c.lane)].gain = std::move(curve);
                break;
            case SongCurve::Target::Brightness:
                a.automation[index(c.lane)].brightness = std::move(curve);
                break;
            case SongCurve::Target::Master:
                a.masterGain = std::move(curve);
                break;
            case SongCurve::Target::Dip:
                a.dip = std::move(curve);
                break;
        }
    }
    return a;
}

// Needs the score for its tempo map alone. If the score cannot be read, its errors are returned
// and the song file is not opened.
SongLoad loadSong(const std::string& songPath, const std::string& scorePath) {
    ScoreParse score = readScoreFile(scorePath);
    if (!score.score) return {std::nullopt, std::move(score.errors)};
    return loadSong(songPath, tempoMapOf(*score.score));
}

SongLoad loadSong(const std::string& songPath, const TempoMap& tempo) {
    SongLoad load;
    // Binary mode hands over the bytes unchanged, carriage returns included, which split() then
    // treats as blanks.
    std::ifstream file(songPath, std::ios::binary);
    if (!file) {
        // The file could not be opened, so there is no line or column to give.
        load.errors.push_back(songPath + ": error: cannot read the song file");
        return load;
    }
    std::ostringstream text;
    text << file.rdbuf();
    SongParse song = parseSong(text.str(), songPath, tempo);
    if (!song.song) {
        load.errors = std::move(song.errors);
        return load;
    }
    // Set on this path alone, so a caller can tell success by the arrangement being present.
    load.arrangement = arrangementOf(*song.song, tempo);
    return load;
}

}  // namespace synth
