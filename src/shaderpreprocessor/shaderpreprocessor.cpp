#include "shaderpreprocessor/shaderpreprocessor.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <new>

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

// What one run carries down the include chain: the caller's list, the files being read,
// the size of the text appended so far, and the caller's line map if it keeps one.
struct Expansion {
    std::vector<std::string>& lines;
    std::vector<OpenFile> chain;
    LineMap* map = nullptr;
    // Bytes of source text this run added: every line appended plus its line feed.
    size_t textBytes = 0;

    // Appends `line` unless the source text would grow past maxExpandedBytes; false then,
    // with nothing appended. Markers count too: includes of empty files can still multiply.
    // The line's origin goes into the map beside it.
    bool append(std::string line, LineOrigin origin) {
        if (line.size() + 1 > maxExpandedBytes - textBytes) return false;
        textBytes += line.size() + 1;
        lines.push_back(std::move(line));
        if (map != nullptr) map->lines.push_back(origin);
        return true;
    }

    // The index of `path` among the map's files; 0 without a map.
    uint32_t fileIndex(const std::string& path) { return map != nullptr ? map->fileIndex(path) : 0; }

    // Keeps a problem in compiler form for the caller, beside its log record.
    void problem(const std::string& path, uint64_t line, const std::string& severity, const std::string& text) {
        if (map != nullptr) map->problems.push_back(compilerMessage(path, line, 0, severity, text));
    }

    // The files being read, outermost first, then `last` if given: "a -> b -> last".
    std::string chainTo(const std::string& last) const {
        std::string text;
        for (const OpenFile& file : chain) text += (text.empty() ? "" : " -> ") + file.path;
        if (!last.empty()) text += (text.empty() ? "" : " -> ") + last;
        return text;
    }
};

// Logs that the text outgrew its limit `where`, with the include chain that led there.
void reportTooLarge(const std::string& where, const std::string& chain) {
    LOG(Error) << "Expanded source larger than " << (maxExpandedBytes >> 20) << " MiB " << where
               << "; include chain: " << chain;
}

// A file that is not a regular file can block a read for ever (a FIFO) or never end
// (/dev/zero); it is refused before it is opened. Returns the reason, or nullptr for a
// regular file. A missing file or a directory gives an empty reason.
const char* notRegularReason(const std::string& native) {
    std::error_code ec;
    std::filesystem::file_status status = std::filesystem::status(native, ec);
    switch (status.type()) {
        case std::filesystem::file_type::regular:
            return nullptr;
        case std::filesystem::file_type::fifo:
            return " (a FIFO, not a regular file)";
        case std::filesystem::file_type::character:
        case std::filesystem::file_type::block:
            return " (a device, not a regular file)";
        case std::filesystem::file_type::socket:
            return " (a socket, not a regular file)";
        default:
            return "";
    }
}

}  // namespace

// The worker behind the public loadShaderSourceAux, carrying the run's state down the chain.
// It shares that name because log records carry the calling function's name.
static bool loadShaderSourceAux(const std::string& path, const std::vector<std::string>& defines,
                                Expansion& run) {
    using Kind = LineOrigin::Kind;
    const std::string tooLarge = "expanded source larger than " + std::to_string(maxExpandedBytes >> 20) + " MiB";
    // Any path ending in the virtual name selects it, so a directive naming "sys:defines"
    // works from any directory.
    if (endsWith(path, definesFile)) {
        bool fits = run.append(beginMarker + " " + definesFile, {Kind::BeginMarker, LineMap::virtualFile, 0});
        for (size_t i = 0; i < defines.size(); ++i)
            fits = fits && run.append(defineKeyword + " " + defines[i], {Kind::Define, LineMap::virtualFile, i + 1});
        fits = fits && run.append(endMarker + " " + definesFile, {Kind::EndMarker, LineMap::virtualFile, 0});
        if (!fits) {
            reportTooLarge("in the define lines", run.chainTo(path));
            run.problem(definesFile, 0, "error", tooLarge);
        }
        return fits;
    }

    // The marker goes in before the file is opened, so it is there even when opening fails.
    const uint32_t fileIndex = run.fileIndex(path);
    if (!run.append(beginMarker + " " + path, {Kind::BeginMarker, fileIndex, 0})) {
        reportTooLarge("at the start of file " + path, run.chainTo(path));
        run.problem(path, 0, "error", tooLarge);
        return false;
    }

    std::filesystem::path location = locationOf(path);
    for (size_t i = 0; i < run.chain.size(); ++i) {
        if (run.chain[i].location != location) continue;
        std::string cycle;
        for (size_t j = i; j < run.chain.size(); ++j) cycle += run.chain[j].path + " -> ";
        LOG(Error) << "Include cycle: " << cycle << path;
        run.problem(path, 0, "error", "include cycle: " + cycle + path);
        return false;
    }
    // Every file of the chain holds an open file and a stack frame: a chain thousands deep
    // would run out of either.
    if (run.chain.size() >= maxIncludeDepth) {
        LOG(Error) << "Includes nested more than " << maxIncludeDepth << " files deep: " << run.chainTo(path);
        run.problem(path, 0, "error", "includes nested more than " + std::to_string(maxIncludeDepth) + " files deep");
        return false;
    }

    // Only a regular file is read. Opening a directory succeeds on some systems and then
    // reads nothing; it is refused like a missing file.
    std::string native = nativePath(path);
    std::ifstream file;
    const char* refusal = notRegularReason(native);
    if (refusal == nullptr) file.open(native, std::ios::binary);
    if (!file.is_open()) {
        LOG(Warning) << "Unable to open file: " << path << (refusal ? refusal : "");
        run.problem(path, 0, "error", std::string("unable to open file") + (refusal ? refusal : ""));
        return false;
    }
    // A file bigger than the whole text may hold one giant line, which would be read into
    // memory in full before its size could be counted.
    std::error_code ec;
    const uintmax_t fileBytes = std::filesystem::file_size(native, ec);
    if (!ec && fileBytes > maxExpandedBytes) {
        reportTooLarge("in file " + path + ", which alone holds " + std::to_string(fileBytes) + " bytes",
                       run.chainTo(path));
        run.problem(path, 0, "error", tooLarge);
        return false;
    }
    ChainEntry entry(run.chain, OpenFile{path, location});

    // Lines are split here rather than by a text-mode stream so that CR LF files read the
    // same on every system.
    uint64_t n = 0;
    std::string line;
    // The limits keep a sane run far below what memory holds, yet a machine short of memory
    // may still refuse an allocation; that fails the stage instead of ending the process.
    try {
        while (std::getline(file, line)) {
            ++n;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            // GL reads the source as NUL-terminated text: a NUL would silently end it there.
            if (line.find('\0') != std::string::npos) {
                LOG(Error) << "NUL byte at line " << n << " in file " << path;
                run.problem(path, n, "error", "NUL byte");
                return false;
            }
            // Only the keyword's length is lowered: a long line need not be copied whole.
            if (!startsWith(toLower(line.substr(0, includeKeyword.size())), includeKeyword)) {
                if (!run.append(line, {Kind::Text, fileIndex, n})) {
                    reportTooLarge("at line " + std::to_string(n) + " in file " + path, run.chainTo({}));
                    run.problem(path, n, "error", tooLarge);
                    return false;
                }
                continue;
            }

            std::string argument = line.substr(includeKeyword.size());
            trim(argument);
            if (argument.empty() || argument.front() != '"' || argument.back() != '"') {
                LOG(Error) << "Syntax error in #include directive at line " << n << " in file " << path;
                LOG(Error) << "  filename is expected to be enclosed in double quotes (\")";
                run.problem(path, n, "error",
                            "syntax error in #include directive: filename is expected to be enclosed in double "
                            "quotes (\")");
                return false;
            }
            // A lone double quote is both the first and the last character: the name is empty.
            std::string name = argument.size() < 2 ? std::string() : argument.substr(1, argument.size() - 2);

            if (!loadShaderSourceAux(joinPath(directoryOf(path), name), defines, run)) {
                LOG(Error) << "Include error at line " << n << " in file " << path;
                run.problem(path, n, "note", "included from here");
                return false;
            }
        }
        // getline reports a failed read, and a failed allocation of its own, only through
        // the stream's bad bit: the file would otherwise end silently at that line.
        if (file.bad()) {
            LOG(Error) << "Unable to read line " << n + 1 << " in file " << path
                       << " (a read error or out of memory); include chain: " << run.chainTo({});
            run.problem(path, n + 1, "error", "unable to read the line (a read error or out of memory)");
            return false;
        }
    } catch (const std::bad_alloc&) {
        LOG(Error) << "Out of memory at line " << n << " in file " << path << "; include chain: "
                   << run.chainTo({});
        run.problem(path, n, "error", "out of memory");
        return false;
    }

    if (!run.append(endMarker, {Kind::EndMarker, fileIndex, 0})) {
        reportTooLarge("at the end of file " + path, run.chainTo({}));
        run.problem(path, 0, "error", tooLarge);
        return false;
    }
    return true;
}

bool loadShaderSourceAux(const std::string& path, const std::vector<std::string>& defines,
                         std::vector<std::string>& lines, LineMap* map) {
    Expansion run{lines, {}, map};
    // Each file reports a failed allocation itself; this catches what escapes from that
    // report or from the steps around a file's lines. Its own record needs memory too: if
    // even that fails, the false result still stands.
    try {
        return loadShaderSourceAux(path, defines, run);
    } catch (const std::bad_alloc&) {
        try {
            LOG(Error) << "Out of memory while reading " << path;
        } catch (const std::bad_alloc&) {
        }
        return false;
    }
}

bool loadShaderSource(std::vector<std::string>& lines, const std::string& path,
                      const std::vector<std::string>& defines, LineMap* map) {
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
