// Random bytes and random include graphs fed to the preprocessor. Every run must come back
// (true or false), and its output must hang together: markers balanced on success, and on
// failure one first problem followed by one "Include error" per enclosing file, innermost
// first. The generator is seeded, so a failure is reproducible.

#include "shaderpreprocessor/shaderpreprocessor.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "preprocessorfixture.h"
#include "tempdir.h"

namespace {

const std::string beginMarker = "// _KOLMA_BEGIN_INCLUDE";
const std::string endMarker = "// _KOLMA_END_INCLUDE";

class Generator {
public:
    explicit Generator(uint32_t seed) : rng(seed) {}

    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

    // Random bytes; one string in sixteen holds a NUL, which fails the file that holds it,
    // so the others reach every other path.
    std::string bytes(int maxLength) {
        std::string s(static_cast<size_t>(below(maxLength + 1)), '\0');
        for (char& c : s) c = static_cast<char>(1 + below(255));
        if (!s.empty() && below(16) == 0) s[static_cast<size_t>(below(static_cast<int>(s.size())))] = '\0';
        return s;
    }

    std::string nameChars(int maxLength) {
        static const std::string chars = "abcf0123.:_ ";
        std::string s(static_cast<size_t>(below(maxLength + 1)), ' ');
        for (char& c : s) c = chars[static_cast<size_t>(below(static_cast<int>(chars.size())))];
        return s;
    }

    // One directive naming file `target` of the tree (an index past the last file names a
    // missing one), in one of the spellings that work or one that is a syntax error.
    std::string directive(int target) {
        std::string file = std::to_string(target);
        file.insert(0, 1, 'f');  // not "f" + ...: GCC 12 warns falsely (-Wrestrict) on that form
        file += ".glsl";
        switch (below(10)) {
            case 0: return "#INCLUDE\"" + file + "\"";
            case 1: return "#include \"sys:defines\"";
            case 2: return "#include " + file;
            case 3: return "#include \"" + file;
            case 4: return "#include <" + file + ">";
            case 5: return "#include \"" + nameChars(6) + "\"";
            case 6: return "#include \"sub\\" + file + "\"";
            default: return "#include \"" + file + "\" \t";
        }
    }

    // A file of random lines; at most three of them include another file, which bounds
    // the spliced size of any graph of a handful of files.
    std::string file(int fileCount) {
        if (below(8) == 0) return bytes(4096);
        std::string text;
        int lineCount = below(12);
        int includes = 0;
        for (int i = 0; i < lineCount; ++i) {
            if (includes < 3 && below(3) == 0) {
                ++includes;
                text += directive(below(fileCount + 1));
            } else {
                text += below(4) == 0 ? "#include" + bytes(20) : bytes(40);
            }
            text += below(2) == 0 ? "\n" : "\r\n";
        }
        if (below(2) == 0) text += bytes(10);
        return text;
    }

private:
    std::mt19937 rng;
};

// Checks one run's result, line list and log entries against each other.
void checkRun(const std::string& path, bool result, const std::vector<std::string>& lines,
              const std::vector<std::string>& messages) {
    // The begin markers still open at the end of the list: on failure, the chain of files
    // that were being read, outermost first.
    std::vector<std::string> open;
    for (const std::string& line : lines) {
        if (line == endMarker || line == endMarker + " sys:defines") {
            ASSERT_FALSE(open.empty()) << "end marker without a begin marker";
            open.pop_back();
        } else if (startsWith(line, beginMarker + " ")) {
            // The virtual file's lines are always complete, so it never stays open.
            open.push_back(line.substr(beginMarker.size() + 1));
        }
    }
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), beginMarker + " " + path);

    if (result) {
        EXPECT_TRUE(open.empty());
        EXPECT_EQ(lines.back(), endMarker);
        EXPECT_TRUE(messages.empty()) << messages.front();
        return;
    }

    ASSERT_FALSE(messages.empty());
    ASSERT_FALSE(open.empty());
    const std::string& first = messages.front();
    size_t problemEntries = 1;
    if (startsWith(first, "E Syntax error in #include directive at line ")) {
        problemEntries = 2;
        ASSERT_GE(messages.size(), 2u);
        EXPECT_EQ(messages[1], "E   filename is expected to be enclosed in double quotes (\")");
        EXPECT_TRUE(endsWith(first, " in file " + open.back())) << first;
    } else if (startsWith(first, "E NUL byte at line ")) {
        EXPECT_TRUE(endsWith(first, " in file " + open.back())) << first;
    } else if (startsWith(first, "E Include cycle: ")) {
        EXPECT_TRUE(endsWith(first, " -> " + open.back())) << first;
    } else {
        EXPECT_EQ(first, "W Unable to open file: " + open.back());
    }

    // Then one include error per enclosing file, innermost first. A syntax error or a NUL
    // byte stands in the innermost open file itself, the other problems concern the
    // innermost open path:
    // either way every open file but the innermost has one include error.
    ASSERT_EQ(messages.size() - problemEntries, open.size() - 1);
    for (size_t i = problemEntries; i < messages.size(); ++i) {
        const std::string& includer = open[open.size() - 2 - (i - problemEntries)];
        EXPECT_TRUE(startsWith(messages[i], "E Include error at line ")) << messages[i];
        EXPECT_TRUE(endsWith(messages[i], " in file " + includer)) << messages[i];
    }
}

// The lines of a file as the preprocessor splits them: at line feeds, one CR dropped from
// each line's end, no line after a final line feed.
std::vector<std::string> fileLines(const std::string& logicalPath) {
    std::ifstream in(nativePath(logicalPath), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> result;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        result.push_back(line);
        start = end + 1;
    }
    return result;
}

// Checks a run's line map against the lines it describes and the files on disk: every
// copied line is the named line of the named file, every marker and define line is what
// its origin says, and a failed run keeps one problem per log record of its failure.
void checkMap(const LineMap& map, const std::vector<std::string>& lines, const std::vector<std::string>& defines,
              bool result, const std::vector<std::string>& messages) {
    ASSERT_EQ(map.lines.size(), lines.size());
    std::map<std::string, std::vector<std::string>> files;
    for (size_t i = 0; i < lines.size(); ++i) {
        const LineOrigin& origin = map.lines[i];
        const std::string path = map.pathOf(origin);
        SCOPED_TRACE("output line " + std::to_string(i + 1) + " from " + path);
        switch (origin.kind) {
            case LineOrigin::Kind::Text: {
                ASSERT_NE(origin.file, LineMap::virtualFile);
                if (files.count(path) == 0) files[path] = fileLines(path);
                ASSERT_GE(origin.line, 1u);
                ASSERT_LE(origin.line, files[path].size());
                EXPECT_EQ(lines[i], files[path][origin.line - 1]);
                break;
            }
            case LineOrigin::Kind::Define:
                ASSERT_GE(origin.line, 1u);
                ASSERT_LE(origin.line, defines.size());
                EXPECT_EQ(lines[i], "#define " + defines[origin.line - 1]);
                break;
            case LineOrigin::Kind::BeginMarker:
                EXPECT_EQ(lines[i], beginMarker + " " + path);
                break;
            case LineOrigin::Kind::EndMarker:
                EXPECT_EQ(lines[i], origin.file == LineMap::virtualFile ? endMarker + " sys:defines" : endMarker);
                break;
        }
    }
    if (result) {
        EXPECT_TRUE(map.problems.empty());
        return;
    }
    // The syntax error is the one failure that takes two log records.
    size_t records = messages.size();
    if (startsWith(messages.front(), "E Syntax error")) --records;
    EXPECT_EQ(map.problems.size(), records);
}

TEST(PreprocessorFuzz, RandomTreesAlwaysComeBackConsistent) {
    Generator gen(20240611u);
    int succeeded = 0;
    int failed = 0;
    for (int round = 0; round < 300; ++round) {
        TempDir tmp;
        int fileCount = 1 + gen.below(6);
        for (int i = 0; i < fileCount; ++i) {
            std::string relative = (gen.below(5) == 0 ? "sub/f" : "f") + std::to_string(i) + ".glsl";
            tmp.write(relative, gen.file(fileCount));
        }
        const std::string path = logicalRoot(tmp) + "\\f0.glsl";
        std::vector<std::string> defines;
        for (int i = gen.below(3); i > 0; --i) defines.push_back(gen.nameChars(8));

        std::vector<std::string> lines;
        std::vector<std::string> messages;
        bool result = false;
        LineMap map;
        std::vector<std::string> linesWithMap;
        {
            LogCapture log;
            result = loadShaderSource(lines, path, defines);
            messages = log.levelled();
            EXPECT_EQ(loadShaderSource(linesWithMap, path, defines, &map), result);
        }
        SCOPED_TRACE("round " + std::to_string(round));
        checkRun(path, result, lines, messages);
        // Keeping a map changes nothing in the text.
        EXPECT_EQ(linesWithMap, lines);
        checkMap(map, lines, defines, result, messages);
        // The joined text must hold every byte of every line, plus the ends and the NUL.
        size_t total = 1;
        for (const std::string& line : lines) total += line.size() + 1;
        EXPECT_EQ(joinLines(lines).size(), total);
        (result ? succeeded : failed) += 1;
        if (HasFatalFailure()) return;
    }
    // The generator must reach both outcomes, or it tests less than it claims.
    EXPECT_GT(succeeded, 10);
    EXPECT_GT(failed, 10);
}

TEST(PreprocessorFuzz, RandomBytesAsTheTopLevelFile) {
    Generator gen(7u);
    TempDir tmp;
    const std::string path = logicalRoot(tmp) + "\\noise.glsl";
    for (int round = 0; round < 100; ++round) {
        tmp.write("noise.glsl", gen.bytes(8192));
        std::vector<std::string> lines;
        std::vector<std::string> messages;
        bool result = false;
        {
            LogCapture log;
            result = loadShaderSource(lines, path, {"A"});
            messages = log.levelled();
        }
        SCOPED_TRACE("round " + std::to_string(round));
        checkRun(path, result, lines, messages);
        if (HasFatalFailure()) return;
    }
}

}  // namespace
