#include "shader/compilemessages.h"

#include <cctype>

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

void skipBlanks(const std::string& s, size_t& pos) {
    while (pos < s.size() && isBlank(s[pos])) ++pos;
}

bool readNumber(const std::string& s, size_t& pos, uint64_t& value) {
    size_t start = pos;
    value = 0;
    // Twenty digits would overflow; no driver counts that far, so such a line is unknown.
    while (pos < s.size() && pos - start < 19 && std::isdigit(static_cast<unsigned char>(s[pos])))
        value = value * 10 + static_cast<uint64_t>(s[pos++] - '0');
    return pos > start && (pos >= s.size() || !std::isdigit(static_cast<unsigned char>(s[pos])));
}

bool expect(const std::string& s, size_t& pos, const std::string& token) {
    if (s.compare(pos, token.size(), token) != 0) return false;
    pos += token.size();
    return true;
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string trimmed(const std::string& s) {
    size_t begin = 0;
    size_t end = s.size();
    while (begin < end && isBlank(s[begin])) ++begin;
    while (end > begin && isBlank(s[end - 1])) --end;
    return s.substr(begin, end - begin);
}

// "S:L(C): severity: text", Mesa's form.
std::optional<DriverMessage> parseColonParen(const std::string& line) {
    DriverMessage m;
    size_t pos = 0;
    skipBlanks(line, pos);
    if (!readNumber(line, pos, m.source) || !expect(line, pos, ":")) return std::nullopt;
    if (!readNumber(line, pos, m.line) || !expect(line, pos, "(")) return std::nullopt;
    if (!readNumber(line, pos, m.column) || !expect(line, pos, "):")) return std::nullopt;
    size_t colon = line.find(": ", pos);
    if (colon == std::string::npos) return std::nullopt;
    m.severity = lower(trimmed(line.substr(pos, colon - pos)));
    m.text = line.substr(colon + 2);
    // Mesa's preprocessor says "preprocessor error"; the location form wants the plain word.
    if (m.severity.size() > 6 && m.severity.compare(m.severity.size() - 6, 6, " error") == 0) {
        m.text = m.severity.substr(0, m.severity.size() - 6) + ": " + m.text;
        m.severity = "error";
    }
    if (m.severity.empty() || m.severity.find(' ') != std::string::npos) return std::nullopt;
    return m;
}

// The location "S(L)" that starts a line of the form of NVIDIA's and other drivers, with
// blanks allowed before each number and each parenthesis; nothing when the line does not
// start so. `end` is just past the closing parenthesis.
struct ParenLocation {
    uint64_t source = 0;
    uint64_t line = 0;
    size_t end = 0;
    // No blank before the closing parenthesis.
    bool closedAtOnce = false;
    // Both numbers have their values (see readNumber); a longer one is still a number here.
    bool fits = true;
};

// Reads the digits at `pos`, however many: false when there are none. `fits` becomes false
// when they are more than readNumber takes.
bool readDigits(const std::string& s, size_t& pos, uint64_t& value, bool& fits) {
    const size_t start = pos;
    if (!readNumber(s, pos, value)) {
        pos = start;
        while (pos < s.size() && std::isdigit(static_cast<unsigned char>(s[pos]))) ++pos;
        fits = false;
    }
    return pos > start;
}

std::optional<ParenLocation> parseParenLocation(const std::string& line) {
    ParenLocation location;
    size_t pos = 0;
    skipBlanks(line, pos);
    if (!readDigits(line, pos, location.source, location.fits)) return std::nullopt;
    skipBlanks(line, pos);
    if (!expect(line, pos, "(")) return std::nullopt;
    skipBlanks(line, pos);
    if (!readDigits(line, pos, location.line, location.fits)) return std::nullopt;
    const size_t afterNumber = pos;
    skipBlanks(line, pos);
    if (!expect(line, pos, ")")) return std::nullopt;
    location.closedAtOnce = pos == afterNumber + 1;
    location.end = pos;
    return location;
}

// "S(L) : severity CODE: text", the form of NVIDIA's and other drivers.
std::optional<DriverMessage> parseParen(const std::string& line) {
    const std::optional<ParenLocation> location = parseParenLocation(line);
    if (!location || !location->fits) return std::nullopt;
    DriverMessage m;
    m.source = location->source;
    m.line = location->line;
    size_t pos = location->end;
    skipBlanks(line, pos);
    if (!expect(line, pos, ":")) return std::nullopt;
    skipBlanks(line, pos);
    size_t wordEnd = pos;
    while (wordEnd < line.size() && std::isalpha(static_cast<unsigned char>(line[wordEnd]))) ++wordEnd;
    if (wordEnd == pos) return std::nullopt;
    m.severity = lower(line.substr(pos, wordEnd - pos));
    pos = wordEnd;
    skipBlanks(line, pos);
    // The code that may follow the word ("C1008:") stays in the text, where it can be looked up.
    if (pos < line.size() && line[pos] == ':') {
        ++pos;
        skipBlanks(line, pos);
    }
    m.text = line.substr(pos);
    if (m.text.empty()) return std::nullopt;
    return m;
}

// What infoLogEntries keeps of one line: after a location written exactly "S(L) : " (blanks
// allowed only before the numbers and the opening parenthesis), the rest, whatever it is;
// any other line whole.
std::string infoLogEntry(const std::string& line) {
    const std::optional<ParenLocation> location = parseParenLocation(line);
    if (!location || !location->closedAtOnce || line.compare(location->end, 3, " : ") != 0) return line;
    return line.substr(location->end + 3);
}

// Each line of `infoLog`, split at line feeds (a final one starts no extra line), through `each`.
template <class Each>
void forEachLine(const std::string& infoLog, const Each& each) {
    size_t start = 0;
    while (start < infoLog.size()) {
        size_t end = infoLog.find('\n', start);
        if (end == std::string::npos) end = infoLog.size();
        each(infoLog.substr(start, end - start));
        start = end + 1;
    }
}

// "SEVERITY: S:L: text", the form of AMD's driver and glslang.
std::optional<DriverMessage> parseTagged(const std::string& line) {
    DriverMessage m;
    size_t pos = 0;
    skipBlanks(line, pos);
    size_t colon = line.find(':', pos);
    if (colon == std::string::npos || colon == pos) return std::nullopt;
    for (size_t i = pos; i < colon; ++i) {
        if (!std::isalpha(static_cast<unsigned char>(line[i]))) return std::nullopt;
    }
    m.severity = lower(line.substr(pos, colon - pos));
    pos = colon + 1;
    skipBlanks(line, pos);
    if (!readNumber(line, pos, m.source) || !expect(line, pos, ":")) return std::nullopt;
    if (!readNumber(line, pos, m.line) || !expect(line, pos, ":")) return std::nullopt;
    skipBlanks(line, pos);
    m.text = line.substr(pos);
    return m;
}

}  // namespace

std::optional<DriverMessage> parseDriverMessage(const std::string& line) {
    if (auto m = parseColonParen(line)) return m;
    if (auto m = parseParen(line)) return m;
    return parseTagged(line);
}

std::string mapDriverLine(const std::string& line, const LineMap& map) {
    std::optional<DriverMessage> m = parseDriverMessage(line);
    // Only one source string is ever handed over, so another number is no line of the map.
    if (!m || m->source != 0) return line;
    const LineOrigin* origin = map.origin(m->line);
    if (origin == nullptr) return line;
    switch (origin->kind) {
        case LineOrigin::Kind::Text:
        case LineOrigin::Kind::Define:
            return compilerMessage(map.pathOf(*origin), origin->line, m->column, m->severity, m->text);
        case LineOrigin::Kind::BeginMarker:
        case LineOrigin::Kind::EndMarker:
            // A message on a marker line (the end of a file, typically) belongs to that file,
            // at no line the author wrote.
            return compilerMessage(map.pathOf(*origin), 0, 0, m->severity, m->text);
    }
    return line;
}

std::vector<std::string> mapInfoLog(const std::string& infoLog, const LineMap& map) {
    std::vector<std::string> result;
    forEachLine(infoLog, [&](const std::string& line) {
        if (!trimmed(line).empty()) result.push_back(mapDriverLine(line, map));
    });
    return result;
}

std::vector<std::string> infoLogEntries(const std::string& infoLog) {
    std::vector<std::string> entries;
    forEachLine(infoLog, [&](const std::string& line) { entries.push_back(infoLogEntry(line)); });
    return entries;
}
