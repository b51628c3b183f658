// The driver's compile messages on any info log, through a line map also made from the
// input: each non-blank line of the log gives one line of output, either kept whole or in the
// compiler form naming a file of the map; a line that parses as a driver message names a line
// of the expanded source from 1 on.
//
// Input: one byte n, then min(n, 64) bytes that describe the map's lines (one byte each: the
// kind in bits 0-1, the file in bits 2-3 with 3 for "sys:defines", the line in bits 4-7),
// then the info log.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzzcheck.h"
#include "shader/compilemessages.h"

namespace {

LineMap mapOf(const uint8_t*& data, size_t& size) {
    LineMap map;
    map.files = {"data\\shaders\\scene.glsl", "data\\shaders\\common\\noise.glsl", "data\\shaders\\a b.glsl"};
    if (size == 0) return map;
    size_t count = data[0] % 65;
    ++data;
    --size;
    if (count > size) count = size;
    for (size_t k = 0; k < count; ++k) {
        LineOrigin origin;
        origin.kind = static_cast<LineOrigin::Kind>(data[k] & 3);
        const uint32_t file = (data[k] >> 2) & 3;
        origin.file = file == 3 ? LineMap::virtualFile : file;
        origin.line = data[k] >> 4;
        map.lines.push_back(origin);
    }
    data += count;
    size -= count;
    return map;
}

bool blank(const std::string& line) { return line.find_first_not_of(" \t\r") == std::string::npos; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const LineMap map = mapOf(data, size);
    const std::string log(reinterpret_cast<const char*>(data), size);

    // The log's lines, as mapInfoLog promises to split them.
    std::vector<std::string> lines;
    for (size_t start = 0; start < log.size();) {
        size_t end = log.find('\n', start);
        if (end == std::string::npos) end = log.size();
        const std::string line = log.substr(start, end - start);
        if (!blank(line)) lines.push_back(line);
        start = end + 1;
    }
    const std::vector<std::string> mapped = mapInfoLog(log, map);
    FUZZ_CHECK(mapped.size() == lines.size());
    for (size_t k = 0; k < lines.size(); ++k) {
        FUZZ_CHECK(mapped[k] == mapDriverLine(lines[k], map));
        const std::optional<DriverMessage> message = parseDriverMessage(lines[k]);
        if (!message) {
            FUZZ_CHECK(mapped[k] == lines[k]);
            continue;
        }
        FUZZ_CHECK(!message->severity.empty());
        if (mapped[k] == lines[k]) continue;
        // Rewritten: the message was on a line of the map, and names one of its files.
        FUZZ_CHECK(message->source == 0 && message->line >= 1 && message->line <= map.lines.size());
        const std::string path = displayPath(map.pathOf(map.lines[message->line - 1]));
        FUZZ_CHECK(mapped[k].compare(0, path.size() + 1, path + ":") == 0);
        FUZZ_CHECK(mapped[k].find('\n') == std::string::npos);
    }
    return 0;
}
