// The shader preprocessor on any tree of files: include cycles, chains as deep as the limit,
// expansions as large as the limit, bad directives, NUL bytes. Every run comes back; its
// output hangs together (one origin per line, markers balanced and nested no deeper than
// the limit, text within the size limit on success; problems listed and logged on failure)
// and is the same with and without a line map.
//
// Input: the files f0.glsl, f1.glsl, ... one after the other, each ended by a line "%%" (the
// last one by the end of the input); from the 81st on, the rest belongs to f80.glsl. They
// are written to a folder of this process's own under the system's temporary folder, whose
// "sub" is a link back to the folder itself, so "sub\f1.glsl" is a second spelling of
// f1.glsl. The run starts at f0.glsl with the defines "A 1" and "B".

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzzcheck.h"
#include "logger/logger.h"
#include "shaderpreprocessor/shaderpreprocessor.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t maxFiles = 81;
const std::string separator = "\n%%\n";
const std::string beginMarker = "// _KOLMA_BEGIN_INCLUDE";
const std::string endMarker = "// _KOLMA_END_INCLUDE";

// The process's folder: made on first use, removed with everything in it when the process
// ends normally (a crashed run leaves it behind for a look).
class Scratch {
public:
    Scratch() : root(fs::temp_directory_path() / ("brimo52-fuzz-preprocessor-" + std::to_string(getpid()))) {
        fs::remove_all(root);
        fs::create_directories(root);
    }
    ~Scratch() {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    // Replaces the tree with `files`; returns the logical path of the first.
    std::string write(const std::vector<std::string>& files) {
        const fs::path tree = root / "t";
        fs::remove_all(tree);
        fs::create_directories(tree);
        fs::create_directory_symlink(".", tree / "sub");
        for (size_t k = 0; k < files.size(); ++k) {
            std::ofstream out(tree / ("f" + std::to_string(k) + ".glsl"), std::ios::binary);
            out << files[k];
        }
        std::string logical = (tree / "f0.glsl").string();
        for (char& c : logical) {
            if (c == '/') c = '\\';
        }
        return logical;
    }

private:
    fs::path root;
};

std::vector<std::string> split(const std::string& input) {
    std::vector<std::string> files;
    size_t start = 0;
    while (files.size() + 1 < maxFiles) {
        const size_t end = input.find(separator, start);
        if (end == std::string::npos) break;
        files.push_back(input.substr(start, end - start + 1));
        start = end + separator.size();
    }
    files.push_back(input.substr(start));
    return files;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Scratch scratch;
    static size_t records = 0;
    // The preprocessor's problems are log records; counted here instead of flooding the
    // fuzzer's output.
    static const LogSink console = setLogSink([](const LogRecord&) { ++records; });
    (void)console;

    const std::string top = scratch.write(split(std::string(reinterpret_cast<const char*>(data), size)));
    const std::vector<std::string> defines = {"A 1", "B"};
    records = 0;
    std::vector<std::string> lines;
    LineMap map;
    const bool ok = loadShaderSource(lines, top, defines, &map);
    FUZZ_CHECK(map.lines.size() == lines.size());
    FUZZ_CHECK(ok == map.problems.empty());
    FUZZ_CHECK(!map.files.empty() && map.files[0] == top);
    if (ok) {
        FUZZ_CHECK(records == 0);
        // Every spliced file and every defines block is bracketed; the top-level file, each
        // include up to the depth limit and one defines block make the deepest nesting.
        size_t depth = 0;
        size_t deepest = 0;
        for (size_t k = 0; k < lines.size(); ++k) {
            const LineOrigin::Kind kind = map.lines[k].kind;
            if (kind == LineOrigin::Kind::BeginMarker) {
                FUZZ_CHECK(lines[k].compare(0, beginMarker.size(), beginMarker) == 0);
                ++depth;
                if (depth > deepest) deepest = depth;
            } else if (kind == LineOrigin::Kind::EndMarker) {
                FUZZ_CHECK(lines[k].compare(0, endMarker.size(), endMarker) == 0);
                FUZZ_CHECK(depth > 0);
                --depth;
            }
        }
        FUZZ_CHECK(depth == 0);
        FUZZ_CHECK(deepest <= maxIncludeDepth + 1);
        FUZZ_CHECK(joinLines(lines).size() <= maxExpandedBytes + 1);
    } else {
        FUZZ_CHECK(records >= 1);
    }

    std::vector<std::string> unmapped;
    FUZZ_CHECK(loadShaderSource(unmapped, top, defines) == ok);
    FUZZ_CHECK(unmapped == lines);
    return 0;
}
