// Driver messages mapped through the preprocessor's line map to the file and line an
// author wrote.

#include "shader/compilemessages.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "capture.h"
#include "shaderpreprocessor/shaderpreprocessor.h"
#include "tempdir.h"

namespace {

using Kind = LineOrigin::Kind;

// map.frag.glsl lines 1-5, then scene-gates.glsl lines 1-30 spliced in place of its line 6,
// then its line 7, with the defines' virtual file after its first line:
//   1 begin map   2 map:1   3 begin sys:defines   4 define 1   5 end sys:defines
//   6..9 map:2..5   10 begin gates   11..40 gates:1..30   41 end gates   42 map:7   43 end map
LineMap fixtureMap() {
    LineMap map;
    const uint32_t frag = map.fileIndex("data\\shaders\\map.frag.glsl");
    const uint32_t gates = map.fileIndex("data\\shaders\\scene-gates.glsl");
    map.lines.push_back({Kind::BeginMarker, frag, 0});
    map.lines.push_back({Kind::Text, frag, 1});
    map.lines.push_back({Kind::BeginMarker, LineMap::virtualFile, 0});
    map.lines.push_back({Kind::Define, LineMap::virtualFile, 1});
    map.lines.push_back({Kind::EndMarker, LineMap::virtualFile, 0});
    for (uint64_t n = 2; n <= 5; ++n) map.lines.push_back({Kind::Text, frag, n});
    map.lines.push_back({Kind::BeginMarker, gates, 0});
    for (uint64_t n = 1; n <= 30; ++n) map.lines.push_back({Kind::Text, gates, n});
    map.lines.push_back({Kind::EndMarker, gates, 0});
    map.lines.push_back({Kind::Text, frag, 7});
    map.lines.push_back({Kind::EndMarker, frag, 0});
    return map;
}

struct LineCase {
    std::string line;
    std::string expected;
};

TEST(MapDriverLine, EachKnownFormNamesTheFileAndLine) {
    const std::string gates = "data/shaders/scene-gates.glsl";
    const LineCase cases[] = {
        // Mesa
        {"0:32(37): error: `undefinedThing' undeclared", gates + ":22:37: error: `undefinedThing' undeclared"},
        {"0:11(1): warning: `x' used uninitialized", gates + ":1:1: warning: `x' used uninitialized"},
        {"0:7(3): preprocessor error: syntax error",
         "data/shaders/map.frag.glsl:3:3: error: preprocessor: syntax error"},
        {"0:2(10): error: a: b: c", "data/shaders/map.frag.glsl:1:10: error: a: b: c"},
        // NVIDIA and others
        {"0(32) : error C1008: undefined variable \"x\"", gates + ":22: error: C1008: undefined variable \"x\""},
        {"0 ( 40 ) : warning C7050: \"c\" might be used", gates + ":30: warning: C7050: \"c\" might be used"},
        // AMD, glslang
        {"ERROR: 0:32: 'undefinedThing' : undeclared identifier",
         gates + ":22: error: 'undefinedThing' : undeclared identifier"},
        {"WARNING: 0:42: extension not supported", "data/shaders/map.frag.glsl:7: warning: extension not supported"},
        // Generated and marker lines
        {"0:4(9): error: bad define", "sys:defines:1:9: error: bad define"},
        {"0:41(1): error: syntax error, unexpected end of file",
         gates + ": error: syntax error, unexpected end of file"},
        {"0:43(1): error: unexpected end", "data/shaders/map.frag.glsl: error: unexpected end"},
        // Kept whole: no known form, another source string, a line the map does not hold
        {"ERROR: 2 compilation errors.  No code generated.", "ERROR: 2 compilation errors.  No code generated."},
        {"error: linking with uncompiled/unspecialized shader", "error: linking with uncompiled/unspecialized shader"},
        {"1:32(37): error: x", "1:32(37): error: x"},
        {"0:44(1): error: x", "0:44(1): error: x"},
        {"0:0(1): error: x", "0:0(1): error: x"},
        {"0:32(37) error: no colon", "0:32(37) error: no colon"},
        {"0(32): error", "0(32): error"},
        {"0:99999999999999999999(1): error: x", "0:99999999999999999999(1): error: x"},
        {"something odd", "something odd"},
    };
    const LineMap map = fixtureMap();
    for (const LineCase& c : cases) EXPECT_EQ(mapDriverLine(c.line, map), c.expected) << c.line;
}

TEST(ParseDriverMessage, ReadsNumbersSeverityAndText) {
    const std::pair<std::string, DriverMessage> cases[] = {
        {"0:299(37): error: `u' undeclared", {0, 299, 37, "error", "`u' undeclared"}},
        {"3(12) : Error C0000: x", {3, 12, 0, "error", "C0000: x"}},
        {"ERROR: 0:5: 'f' : no matching overload", {0, 5, 0, "error", "'f' : no matching overload"}},
    };
    for (const auto& [line, expected] : cases) {
        std::optional<DriverMessage> m = parseDriverMessage(line);
        ASSERT_TRUE(m.has_value()) << line;
        EXPECT_EQ(*m, expected) << line;
    }
    EXPECT_FALSE(parseDriverMessage("error: link failed").has_value());
}

TEST(MapInfoLog, MapsEveryLineAndDropsBlankOnes) {
    const LineMap map = fixtureMap();
    EXPECT_EQ(mapInfoLog("0:32(1): error: a\n\nplain\r\n0:2(2): warning: b\n", map),
              (std::vector<std::string>{"data/shaders/scene-gates.glsl:22:1: error: a", "plain\r",
                                        "data/shaders/map.frag.glsl:1:2: warning: b"}));
    EXPECT_TRUE(mapInfoLog("", map).empty());
}

// An error at line L of a file included two levels deep maps to that file and L, through the
// map the preprocessor made of a real tree.
TEST(MapInfoLog, ErrorTwoIncludesDeepNamesThatFileAndLine) {
    TempDir tmp;
    tmp.write("shaders/main.frag.glsl",
              "#version 450\n#include \"sys:defines\"\n#include \"scene.glsl\"\nvoid main() {}\n");
    tmp.write("shaders/scene.glsl", "// scene\n\n#include \"parts\\gates.glsl\"\nfloat s;\n");
    tmp.write("shaders/parts/gates.glsl", "float a;\nfloat b;\nfloat c = undefinedThing;\nfloat d;\n");
    std::string root = tmp.path().string();
    for (char& c : root) {
        if (c == '/') c = '\\';
    }

    std::vector<std::string> lines;
    LineMap map;
    ASSERT_TRUE(loadShaderSource(lines, root + "\\shaders\\main.frag.glsl", {"A 1"}, &map));
    // Where the compiler would see the line: its 1-based position in the expanded text.
    uint64_t expanded = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == "float c = undefinedThing;") expanded = i + 1;
    }
    ASSERT_NE(expanded, 0u);
    const std::string log = "0:" + std::to_string(expanded) + "(11): error: `undefinedThing' undeclared\n";
    EXPECT_EQ(mapInfoLog(log, map),
              (std::vector<std::string>{tmp.path().string() +
                                        "/shaders/parts/gates.glsl:3:11: error: `undefinedThing' undeclared"}));
}

// The plain entries of a compile check and the located messages come from one reading of
// a line: where the entries strip a location, the message parser finds the same source and
// line; the entries only insist on the exact " : " behind it.
struct EntryCase {
    std::string line;
    std::string entry;
    // The source and line parseDriverMessage reads, when it reads the line at all.
    std::optional<std::pair<uint64_t, uint64_t>> location;
};

TEST(InfoLogEntries, StripTheLocationTheMessageParserReads) {
    const EntryCase cases[] = {
        {"0(12) : error C0000: syntax error", "error C0000: syntax error", {{0, 12}}},
        {" 3 (\t7) : warning: w", "warning: w", {{3, 7}}},
        // Blanks around the parenthesis that closes, or none before the colon: a location
        // for the message parser, not the exact form the entries strip.
        {"0 ( 40 ) : warning C7050: c", "0 ( 40 ) : warning C7050: c", {{0, 40}}},
        {"0(12): error: e", "0(12): error: e", {{0, 12}}},
        // The entries keep whatever follows the exact form, where the parser wants a word.
        {"0(5) : 42", "42", std::nullopt},
        // Mesa's form is read by the parser and kept whole by the entries.
        {"0:5(12): error: x", "0:5(12): error: x", {{0, 5}}},
        // A number too long for a value is no location for the parser; the entries, which
        // need no value, still strip it.
        {"0(99999999999999999999) : error: x", "error: x", std::nullopt},
    };
    for (const EntryCase& c : cases) {
        EXPECT_EQ(infoLogEntries(c.line), std::vector<std::string>{c.entry}) << c.line;
        const std::optional<DriverMessage> m = parseDriverMessage(c.line);
        ASSERT_EQ(m.has_value(), c.location.has_value()) << c.line;
        if (m) EXPECT_EQ(std::make_pair(m->source, m->line), *c.location) << c.line;
    }
}

}  // namespace
