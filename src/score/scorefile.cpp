#include "score/scorefile.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <limits>
#include <fstream>
#include <sstream>
#include <string_view>
#include <system_error>

namespace {

constexpr std::array<const char*, 3> interpolationWords = {"linear", "cosine", "step"};

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string trimEnd(std::string s) {
    while (!s.empty() && isBlank(s.back())) s.pop_back();
    return s;
}

// A token of a line and the 1-based column it starts at.
struct Token {
    std::string text;
    size_t column = 0;
};

// One line of the file, taken apart token by token.
class LineReader {
public:
    explicit LineReader(const std::string& line) : text(line) {}

    // True when only blanks or a comment are left.
    bool atEnd() {
        skipBlanks();
        return pos >= text.size() || text[pos] == '#';
    }
    // Column of the next token, or one past the last character when none is left.
    size_t column() {
        skipBlanks();
        return pos + 1;
    }
    bool nextIsQuote() {
        skipBlanks();
        return pos < text.size() && text[pos] == '"';
    }
    // The next run of characters up to a blank or a comment.
    Token word() {
        skipBlanks();
        const size_t start = pos;
        while (pos < text.size() && !isBlank(text[pos]) && text[pos] != '#') ++pos;
        return {text.substr(start, pos - start), start + 1};
    }
    // A double-quoted name, the next character being its opening quote; false when the
    // closing quote is missing.
    bool quoted(std::string& name) {
        skipBlanks();
        const size_t close = text.find('"', pos + 1);
        if (close == std::string::npos) return false;
        name = text.substr(pos + 1, close - pos - 1);
        pos = close + 1;
        return true;
    }
    // The comment that ends the line, if any: the text after the '#'.
    std::optional<std::string> comment() {
        skipBlanks();
        if (pos >= text.size() || text[pos] != '#') return std::nullopt;
        return trimEnd(text.substr(pos + 1));
    }

private:
    void skipBlanks() {
        while (pos < text.size() && isBlank(text[pos])) ++pos;
    }

    const std::string& text;
    size_t pos = 0;
};

bool looksNumeric(const std::string& token) {
    if (token.empty()) return false;
    const char c = token[0];
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.';
}

class Parser {
public:
    explicit Parser(const std::string& name) : fileName(name) {}

    void line(const std::string& text, size_t number) {
        lineNumber = number;
        LineReader in(text);
        if (!in.atEnd() || in.comment()) allBlank = false;
        if (in.atEnd()) {
            // A comment line belongs to the item after it; blank lines carry nothing.
            if (const std::optional<std::string> note = in.comment()) pendingNotes.push_back(*note);
            return;
        }
        const Token head = in.word();
        if (head.text == "marker") {
            markerLine(in);
        } else if (head.text == "tempo") {
            tempoChangeLine(in);
        } else if (head.text == "span") {
            spanLine(in);
        } else if (head.text == "soundtrack") {
            soundtrackLine(in);
        } else if (head.text == "channel") {
            channelLine(in);
        } else if (looksNumeric(head.text)) {
            keyLine(in, head);
        } else {
            error(head.column, "expected a marker, a channel, a key, tempo, span or soundtrack, found '" + head.text + "'");
        }
    }

    ScoreParse finish() {
        // A file with nothing in it, or with no channel, is taken for one cut short or
        // saved by mistake: playing it would silently reset every channel to its default.
        if (lineNumber == 0 || allBlank) {
            lineNumber = 1;
            error(1, "the score file is empty");
        } else if (std::all_of(seen.begin(), seen.end(), [](size_t line) { return line == 0; }) && errors.empty()) {
            lineNumber = 1;
            error(1, "the score file holds no channel");
        }
        score.closingNotes = std::move(pendingNotes);
        ScoreParse result;
        result.errors = std::move(errors);
        if (result.errors.empty()) result.score = std::move(score);
        return result;
    }

private:
    void error(size_t column, const std::string& what) {
        errors.push_back(fileName + ":" + std::to_string(lineNumber) + ":" + std::to_string(column) +
                         ": error: " + what);
    }

    // Reads `token` as a finite 32-bit float, or reports what is wrong with it.
    bool number(const Token& token, const std::string& field, float& value) {
        const ScoreNumberReading read = readScoreNumber(token.text);
        if (!read.value) {
            error(token.column, field + " '" + token.text + "' " + read.problem);
            return false;
        }
        value = *read.value;
        return true;
    }

    // The next token as a number; a missing one is reported as such.
    bool nextNumber(LineReader& in, const std::string& field, float& value) {
        if (in.atEnd()) {
            error(in.column(), "missing " + field);
            return false;
        }
        return number(in.word(), field, value);
    }

    // The end of an item's line: only a comment may follow. Takes the comment lines seen
    // since the last item as the item's own.
    bool lineEnd(LineReader& in, ScoreNotes& notes) {
        if (!in.atEnd()) {
            const Token extra = in.word();
            error(extra.column, "unexpected '" + extra.text + "' after the end of the line's fields");
            return false;
        }
        notes.before = std::move(pendingNotes);
        pendingNotes.clear();
        notes.after = in.comment();
        return true;
    }

    bool name(LineReader& in, std::string& out) {
        const size_t column = in.column();
        if (!in.quoted(out)) {
            error(column, "name without its closing '\"'");
            return false;
        }
        return true;
    }

    void markerLine(LineReader& in) {
        // Keys after a marker line belong to no channel.
        current = nullptr;
        ScoreMarker marker;
        const size_t timeColumn = in.column();
        if (!nextNumber(in, "marker time", marker.time)) return;
        if (!in.nextIsQuote()) {
            error(in.column(), in.atEnd() ? "missing marker name" : "marker name must be in double quotes");
            return;
        }
        if (!name(in, marker.name) || !lineEnd(in, marker.notes)) return;
        if (!score.markers.empty() && marker.time < score.markers.back().time) {
            error(timeColumn, "marker at " + scoreNumber(marker.time) + " is out of time order (the one before is at " +
                                  scoreNumber(score.markers.back().time) + ")");
            return;
        }
        score.markers.push_back(std::move(marker));
    }

    void tempoChangeLine(LineReader& in) {
        current = nullptr;
        TempoChange change;
        const size_t timeColumn = in.column();
        if (!nextNumber(in, "tempo time", change.time)) return;
        const size_t tempoColumn = in.column();
        if (!nextNumber(in, "beats per minute", change.beatsPerMinute)) return;
        if (const std::string problem = tempoProblem(change.beatsPerMinute); !problem.empty()) {
            error(tempoColumn, problem);
            return;
        }
        if (in.atEnd()) {
            error(in.column(), "missing beats per bar");
            return;
        }
        const Token bar = in.word();
        int32_t beats = 0;
        const auto [end, ec] = std::from_chars(bar.text.data(), bar.text.data() + bar.text.size(), beats);
        if (ec != std::errc() || end != bar.text.data() + bar.text.size()) {
            error(bar.column, "beats per bar '" + bar.text + "' is not a whole number");
            return;
        }
        if (const std::string problem = barProblem(beats); !problem.empty()) {
            error(bar.column, problem);
            return;
        }
        change.beatsPerBar = beats;
        if (!lineEnd(in, change.notes)) return;
        if (!score.tempo.empty() && !(change.time > score.tempo.back().time)) {
            error(timeColumn, "tempo change at " + scoreNumber(change.time) +
                                  " is out of time order (the one before is at " + scoreNumber(score.tempo.back().time) +
                                  ")");
            return;
        }
        score.tempo.push_back(std::move(change));
    }

    void spanLine(LineReader& in) {
        current = nullptr;
        ShowSpan span;
        const size_t startColumn = in.column();
        if (!nextNumber(in, "span start", span.start) || !nextNumber(in, "span end", span.end)) return;
        if (!lineEnd(in, span.notes)) return;
        if (!(span.start < span.end)) {
            error(startColumn, "span " + scoreNumber(span.start) + " " + scoreNumber(span.end) +
                                   " is empty: its start must be before its end");
            return;
        }
        if (spanLineNumber != 0) {
            error(startColumn, "the span is given twice (first on line " + std::to_string(spanLineNumber) + ")");
            return;
        }
        spanLineNumber = lineNumber;
        score.span = std::move(span);
    }

    void soundtrackLine(LineReader& in) {
        current = nullptr;
        SoundtrackName sound;
        const size_t nameColumn = in.column();
        if (!in.nextIsQuote()) {
            error(nameColumn, in.atEnd() ? "missing soundtrack file" : "soundtrack file must be in double quotes");
            return;
        }
        if (!name(in, sound.path) || !lineEnd(in, sound.notes)) return;
        if (sound.path.empty()) {
            error(nameColumn, "the soundtrack file's name is empty");
            return;
        }
        if (soundtrackLineNumber != 0) {
            error(nameColumn, "the soundtrack is given twice (first on line " + std::to_string(soundtrackLineNumber) + ")");
            return;
        }
        soundtrackLineNumber = lineNumber;
        score.soundtrack = std::move(sound);
    }

    void channelLine(LineReader& in) {
        // Until the line is read in full its keys go to a channel of no score, so a channel
        // line in error does not also put every key under it "before any channel"; the
        // keys' own errors are still reported.
        discarded = ScoreChannel{};
        current = &discarded;
        if (in.atEnd()) {
            error(in.column(), "missing channel (A0..A11 or B0..B11)");
            return;
        }
        const Token id = in.word();
        const std::optional<size_t> index = channelIndex(id.text);
        if (!index) {
            error(id.column, "unknown channel '" + id.text + "' (A0..A11 or B0..B11)");
            return;
        }
        if (seen[*index] != 0) {
            error(id.column, "channel " + id.text + " is given twice (first on line " + std::to_string(seen[*index]) + ")");
            return;
        }
        ScoreChannel read;
        if (in.nextIsQuote() && !name(in, read.name)) return;
        if (!in.atEnd()) {
            const Token word = in.word();
            if (word.text != "range") {
                error(word.column, "unexpected '" + word.text + "' (expected a name in double quotes or range <low> <high>)");
                return;
            }
            ValueRange range;
            const size_t lowColumn = in.column();
            if (!nextNumber(in, "range low end", range.low) || !nextNumber(in, "range high end", range.high)) return;
            if (!(range.low < range.high)) {
                error(lowColumn, "range " + scoreNumber(range.low) + " " + scoreNumber(range.high) +
                                     " is empty: its low end must be below its high end");
                return;
            }
            read.range = range;
        }
        if (!lineEnd(in, read.notes)) return;
        ScoreChannel& channel = slot(*index);
        channel = std::move(read);
        seen[*index] = lineNumber;
        current = &channel;
    }

    void keyLine(LineReader& in, const Token& time) {
        ScoreKey key;
        if (!number(time, "key time", key.key.time) || !nextNumber(in, "key value", key.key.value)) return;
        if (in.atEnd()) {
            error(in.column(), "missing interpolation (linear, cosine or step)");
            return;
        }
        const Token word = in.word();
        std::optional<int32_t> interpolation;
        for (size_t k = 0; k < interpolationWords.size(); ++k) {
            if (word.text == interpolationWords[k]) interpolation = static_cast<int32_t>(k);
        }
        if (!interpolation) {
            error(word.column, "unknown interpolation '" + word.text + "' (linear, cosine or step)");
            return;
        }
        key.key.interpolation = *interpolation;
        if (!lineEnd(in, key.notes)) return;
        if (!current) {
            error(time.column, "key before any channel line");
            return;
        }
        if (!current->keys.empty() && key.key.time < current->keys.back().key.time) {
            error(time.column, "key at " + scoreNumber(key.key.time) + " is out of time order (the one before is at " +
                                   scoreNumber(current->keys.back().key.time) + ")");
            return;
        }
        current->keys.push_back(std::move(key));
    }

    // A0..A11 are 0..11, B0..B11 are 12..23.
    static std::optional<size_t> channelIndex(const std::string& id) {
        for (const ScoreList list : {ScoreList::A, ScoreList::B}) {
            for (int32_t k = 0; k < scoreChannelCount; ++k) {
                if (id == channelId(list, k))
                    return static_cast<size_t>(k) + (list == ScoreList::B ? scoreChannelCount : 0);
            }
        }
        return std::nullopt;
    }
    ScoreChannel& slot(size_t index) {
        return index < static_cast<size_t>(scoreChannelCount) ? score.channelsA[index]
                                                              : score.channelsB[index - scoreChannelCount];
    }

    std::string fileName;
    size_t lineNumber = 0;
    // No line so far held anything but blanks.
    bool allBlank = true;
    Score score;
    std::vector<std::string> errors;
    std::vector<std::string> pendingNotes;
    // The channel whose keys the following lines are; none before the first channel line
    // and after a marker line.
    ScoreChannel* current = nullptr;
    // Where the keys under a channel line in error go.
    ScoreChannel discarded;
    // Line of the span and of the soundtrack line, 0 while not given.
    size_t spanLineNumber = 0;
    size_t soundtrackLineNumber = 0;
    // Line of each channel's channel line (A0..A11 then B0..B11), 0 while not given.
    std::array<size_t, 2 * scoreChannelCount> seen{};
};

void printNotesBefore(std::string& out, const ScoreNotes& notes, const char* indent) {
    for (const std::string& note : notes.before) out += indent + ("#" + note) + "\n";
}

void printLineEnd(std::string& out, const ScoreNotes& notes) {
    if (notes.after) out += "  #" + *notes.after;
    out += '\n';
}

// Whether a decimal a float cannot hold is one too close to zero rather than too far from
// it: read as a double when that holds it, else by its exponent's sign.
bool tooSmall(const char* first, const char* last) {
    double wide = 0.0;
    const auto [end, ec] = std::from_chars(first, last, wide, std::chars_format::general);
    if (ec == std::errc() && end == last) return std::fabs(wide) < 1.0;
    const std::string text(first, last);
    const size_t exponent = text.find_first_of("eE");
    return exponent != std::string::npos && exponent + 1 < text.size() && text[exponent + 1] == '-';
}

}  // namespace

ScoreNumberReading readScoreNumber(const std::string& text) {
    // from_chars takes no leading '+'; the file may still write one.
    const size_t skip = text.size() > 1 && text[0] == '+' && text[1] != '-' ? 1 : 0;
    const char* first = text.data() + skip;
    const char* last = text.data() + text.size();
    float value = 0.0f;
    const auto [end, ec] = std::from_chars(first, last, value, std::chars_format::general);
    if (ec == std::errc::result_out_of_range)
        return {std::nullopt, std::string("is ") + (tooSmall(first, last) ? "too small" : "too large") + " for a 32-bit float"};
    if (ec != std::errc() || end != last) return {std::nullopt, "is not a number"};
    if (!std::isfinite(value)) return {std::nullopt, "is not finite"};
    // A number below the smallest normal float reads as a denormal, which loses digits and
    // slows the shaders' arithmetic: it is refused as one that underflows, not taken as a
    // value the author did not write.
    if (value != 0.0f && std::fabs(value) < std::numeric_limits<float>::min())
        return {std::nullopt, "is too small for a 32-bit float (write 0 for zero)"};
    return {value, {}};
}

ScoreParse parseScore(const std::string& text, const std::string& fileName) {
    Parser parser(fileName);
    // A byte-order mark, as Windows editors write at the start of UTF-8 files, is no part
    // of the first line (a CR before each line end is a blank to the line reader).
    constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
    std::istringstream lines(text.starts_with(byteOrderMark) ? text.substr(byteOrderMark.size()) : text);
    std::string line;
    size_t number = 0;
    while (std::getline(lines, line)) parser.line(line, ++number);
    return parser.finish();
}

ScoreParse readScoreFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    if (file) text << file.rdbuf();
    if (!file || file.bad()) {
        ScoreParse failed;
        failed.errors.push_back(path + ": error: cannot read the score file");
        return failed;
    }
    return parseScore(text.str(), path);
}

std::string scoreNumber(float value) {
    // The file holds no subnormal (the parser refuses one as too small), so one is written
    // as zero with its sign, and every printed score reads back.
    if (std::fpclassify(value) == FP_SUBNORMAL) value = std::copysign(0.0f, value);
    std::array<char, 32> buffer{};
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    // 32 characters hold every float's shortest form.
    return ec == std::errc() ? std::string(buffer.data(), end) : std::string("0");
}

const char* interpolationWord(int32_t interpolation) {
    return interpolation >= 0 && static_cast<size_t>(interpolation) < interpolationWords.size()
               ? interpolationWords[static_cast<size_t>(interpolation)]
               : "step";
}

std::string keyLine(const Keyframe& key) {
    return scoreNumber(key.time) + " " + scoreNumber(key.value) + " " + interpolationWord(key.interpolation);
}

std::string tempoProblem(float beatsPerMinute) {
    if (beatsPerMinute >= minBeatsPerMinute && beatsPerMinute <= maxBeatsPerMinute) return {};
    return "tempo " + scoreNumber(beatsPerMinute) + " is out of range (" + scoreNumber(minBeatsPerMinute) + " to " +
           scoreNumber(maxBeatsPerMinute) + " beats per minute)";
}

std::string barProblem(int32_t beatsPerBar) {
    if (beatsPerBar >= 1 && beatsPerBar <= maxBeatsPerBar) return {};
    if (beatsPerBar == 0) return "zero beats a bar";
    return "beats per bar " + std::to_string(beatsPerBar) + " is out of range (1 to " + std::to_string(maxBeatsPerBar) +
           ")";
}

std::string tempoLine(const TempoChange& change) {
    return "tempo " + scoreNumber(change.time) + " " + scoreNumber(change.beatsPerMinute) + " " +
           std::to_string(change.beatsPerBar);
}

std::string printScore(const Score& score) {
    std::string out;
    if (score.soundtrack) {
        printNotesBefore(out, score.soundtrack->notes, "");
        out += "soundtrack \"" + score.soundtrack->path + "\"";
        printLineEnd(out, score.soundtrack->notes);
    }
    if (score.span) {
        printNotesBefore(out, score.span->notes, "");
        out += "span " + scoreNumber(score.span->start) + " " + scoreNumber(score.span->end);
        printLineEnd(out, score.span->notes);
    }
    for (const TempoChange& change : score.tempo) {
        printNotesBefore(out, change.notes, "");
        out += tempoLine(change);
        printLineEnd(out, change.notes);
    }
    if (!out.empty() && !score.markers.empty()) out += '\n';
    for (const ScoreMarker& marker : score.markers) {
        printNotesBefore(out, marker.notes, "");
        out += "marker " + scoreNumber(marker.time) + " \"" + marker.name + "\"";
        printLineEnd(out, marker.notes);
    }
    for (const ScoreList list : {ScoreList::A, ScoreList::B}) {
        for (int32_t k = 0; k < scoreChannelCount; ++k) {
            const ScoreChannel& channel = score.list(list)[static_cast<size_t>(k)];
            if (!out.empty()) out += '\n';
            printNotesBefore(out, channel.notes, "");
            out += "channel " + channelId(list, k);
            if (!channel.name.empty()) out += " \"" + channel.name + "\"";
            if (channel.range) out += " range " + scoreNumber(channel.range->low) + " " + scoreNumber(channel.range->high);
            printLineEnd(out, channel.notes);
            for (const ScoreKey& key : channel.keys) {
                printNotesBefore(out, key.notes, "  ");
                out += "  " + keyLine(key.key);
                printLineEnd(out, key.notes);
            }
        }
    }
    if (!score.closingNotes.empty()) {
        out += '\n';
        printNotesBefore(out, ScoreNotes{score.closingNotes, std::nullopt}, "");
    }
    return out;
}
