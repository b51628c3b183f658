#include "shaderpreprocessor/shaderpreprocessor.h"

#include <cctype>
#include <filesystem>
#include <fstream>

#include "logger/logger.h"
#include "platform/paths.h"

namespace {

const std::string includeKeyword = "#include";
const std::string defineKeyword = "#define";
const std::string definesFile = "sys:defines";
const std::string beginMarker = "// _KOLMA_BEGIN_INCLUDE";
const std::string endMarker = "// _KOLMA_END_INCLUDE";

// One file being read further up the include chain: its logical path for messages and
// its canonical location for recognising the same file under another spelling.
struct OpenFile {
    std::string path;
    std::filesystem::path location;
};

std::filesystem::path locationOf(const std::string& logicalPath) {
    std::error_code ec;
    std::filesystem::path native(nativePath(logicalPath));
    std::filesystem::path location = std::filesystem::weakly_canonical(native, ec);
    // Without a canonical form the spelling itself is the best identity there is.
    return ec ? native : location;
}

// Pops the chain entry of the file a call pushed, on every way out of that call.
class ChainEntry {
public:
    ChainEntry(std::vector<OpenFile>& chain, OpenFile file) : chain(chain) { chain.push_back(std::move(file)); }
    ~ChainEntry() { chain.pop_back(); }
    ChainEntry(const ChainEntry&) = delete;
    ChainEntry& operator=(const ChainEntry&) = delete;

private:
    std::vector<OpenFile>& chain;
};

// Appends the origin of the line just output, when the caller keeps a line map.
void record(LineMap* map, LineOrigin::Kind kind, uint32_t file, uint64_t line) {
    if (map != nullptr) map->lines.push_back(LineOrigin{kind, file, line});
}

// Keeps a problem in compiler form for the caller, beside its log record.
void problem(LineMap* map, const std::string& path, uint64_t line, const std::string& severity,
             const std::string& text) {
    if (map != nullptr) map->problems.push_back(compilerMessage(path, line, 0, severity, text));
}

}  // namespace

// The worker behind the public loadShaderSourceAux, carrying the chain of files being read.
// It shares that name because log records carry the calling function's name.
static bool loadShaderSourceAux(const std::string& path, const std::vector<std::string>& defines,
                                std::vector<std::string>& lines, std::vector<OpenFile>& chain, LineMap* map) {
    using Kind = LineOrigin::Kind;
    // Any path ending in the virtual name selects it, so a directive naming "sys:defines"
    // works from any directory.
    if (endsWith(path, definesFile)) {
        lines.push_back(beginMarker + " " + definesFile);
        record(map, Kind::BeginMarker, LineMap::virtualFile, 0);
        for (size_t i = 0; i < defines.size(); ++i) {
            lines.push_back(defineKeyword + " " + defines[i]);
            record(map, Kind::Define, LineMap::virtualFile, i + 1);
        }
        lines.push_back(endMarker + " " + definesFile);
        record(map, Kind::EndMarker, LineMap::virtualFile, 0);
        return true;
    }

    // The marker goes in before the file is opened, so it is there even when opening fails.
    lines.push_back(beginMarker + " " + path);
    const uint32_t fileIndex = map != nullptr ? map->fileIndex(path) : 0;
    record(map, Kind::BeginMarker, fileIndex, 0);

    std::filesystem::path location = locationOf(path);
    for (size_t i = 0; i < chain.size(); ++i) {
        if (chain[i].location != location) continue;
        std::string cycle;
        for (size_t j = i; j < chain.size(); ++j) cycle += chain[j].path + " -> ";
        LOG(Error) << "Include cycle: " << cycle << path;
        problem(map, path, 0, "error", "include cycle: " + cycle + path);
        return false;
    }

    // Opening a directory succeeds on some systems and then reads nothing; it is no shader
    // file, so it is refused like a missing one.
    std::string native = nativePath(path);
    std::error_code ec;
    std::ifstream file;
    if (!std::filesystem::is_directory(native, ec)) file.open(native, std::ios::binary);
    if (!file.is_open()) {
        LOG(Warning) << "Unable to open file: " << path;
        problem(map, path, 0, "error", "unable to open file");
        return false;
    }
    ChainEntry entry(chain, OpenFile{path, location});

    // Lines are split here rather than by a text-mode stream so that CR LF files read the
    // same on every system.
    uint64_t n = 0;
    std::string line;
    while (std::getline(file, line)) {
        ++n;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Only the keyword's length is lowered: a long line need not be copied whole.
        if (!startsWith(toLower(line.substr(0, includeKeyword.size())), includeKeyword)) {
            lines.push_back(line);
            record(map, Kind::Text, fileIndex, n);
            continue;
        }

        std::string argument = line.substr(includeKeyword.size());
        trim(argument);
        if (argument.empty() || argument.front() != '"' || argument.back() != '"') {
            LOG(Error) << "Syntax error in #include directive at line " << n << " in file " << path;
            LOG(Error) << "  filename is expected to be enclosed in double quotes (\")";
            problem(map, path, n, "error",
                    "syntax error in #include directive: filename is expected to be enclosed in double quotes (\")");
            return false;
        }
        // A lone double quote is both the first and the last character: the name is empty.
        std::string name = argument.size() < 2 ? std::string() : argument.substr(1, argument.size() - 2);

        if (!loadShaderSourceAux(joinPath(directoryOf(path), name), defines, lines, chain, map)) {
            LOG(Error) << "Include error at line " << n << " in file " << path;
            problem(map, path, n, "note", "included from here");
            return false;
        }
    }

    lines.push_back(endMarker);
    record(map, Kind::EndMarker, fileIndex, 0);
    return true;
}

bool loadShaderSourceAux(const std::string& path, const std::vector<std::string>& defines,
                         std::vector<std::string>& lines, LineMap* map) {
    std::vector<OpenFile> chain;
    return loadShaderSourceAux(path, defines, lines, chain, map);
}

bool loadShaderSource(std::vector<std::string>& lines, const std::string& path, const std::vector<std::string>& defines,
                      LineMap* map) {
    return loadShaderSourceAux(path, defines, lines, map);
}

std::vector<char> joinLines(const std::vector<std::string>& lines) {
    // Sized once up front: growing by each line's length would copy the text per line.
    size_t total = 1;
    for (const std::string& line : lines) total += line.size() + 1;
    std::vector<char> text;
    text.reserve(total);
    for (const std::string& line : lines) {
        text.insert(text.end(), line.begin(), line.end());
        text.push_back('\n');
    }
    text.push_back('\0');
    return text;
}

bool startsWith(const std::string& s, const std::string& prefix) {
    return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

bool endsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string toLower(const std::string& s) {
    std::string result = s;
    // Through unsigned char: tolower of a negative char value is undefined.
    for (char& c : result) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return result;
}

void trim(std::string& s) {
    auto isBlank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    size_t end = s.size();
    while (end > 0 && isBlank(s[end - 1])) --end;
    size_t begin = 0;
    while (begin < end && isBlank(s[begin])) ++begin;
    s = s.substr(begin, end - begin);
}

std::string replaceAll(const std::string& s, const std::string& from, const std::string& to) {
    // An empty pattern occurs everywhere and would never let the scan advance.
    if (from.empty()) return s;
    std::string result = s;
    size_t pos = 0;
    while ((pos = result.find(from, pos)) != std::string::npos) {
        result.replace(pos, from.size(), to);
        pos += to.size();
    }
    return result;
}
