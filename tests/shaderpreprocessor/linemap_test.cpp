// The line map the preprocessor keeps beside its output: the origin of every output line,
// the files a run reached and the problems of a failed run in compiler form.

#include "shaderpreprocessor/linemap.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "capture.h"
#include "preprocessorfixture.h"
#include "shaderpreprocessor/shaderpreprocessor.h"
#include "tempdir.h"

namespace {

// An origin written as "<kind> <path>[:<line>]" with '@' for the fixture root's logical
// path: "T @\a.glsl:3" a copied line, "D sys:defines:1" a define, "B"/"E" the markers.
std::string describe(const LineMap& map, const LineOrigin& origin, const std::string& root) {
    // The table gives each kind a prefix of one letter and a blank, and it is static so that it is
    // built once for all the calls.
    static const std::map<LineOrigin::Kind, std::string> kinds = {
        {LineOrigin::Kind::Text, "T "},
        {LineOrigin::Kind::Define, "D "},
        {LineOrigin::Kind::BeginMarker, "B "},
        {LineOrigin::Kind::EndMarker, "E "},
    };
    std::string path = map.pathOf(origin);
    // Replaced in place rather than as "@" + rest, which GCC 12 warns about falsely (-Wrestrict).
    if (path.compare(0, root.size(), root) == 0) path.replace(0, root.size(), "@");
    // at() throws std::out_of_range for a kind that has no entry in the table, so a new kind
    // cannot slip through with an empty prefix.
    std::string text = kinds.at(origin.kind) + path;
    if (origin.line != 0) text += ":" + std::to_string(origin.line);
    return text;
}

// One run over a small tree, started at a.glsl, and what the map must hold afterwards. Origins
// recorded before a failure stay: with a missing include the list ends in "B @\gone.glsl", the
// begin marker of the file that could not be opened.
struct MapCase {
    std::string title;
    std::map<std::string, std::string> files;  // relative path -> content
    std::vector<std::string> defines;
    bool expected;
    std::vector<std::string> origins;   // describe() of each output line
    // In the order in which the files are first reached, without repeats. A file that cannot be
    // opened is listed too, but sys:defines is not.
    std::vector<std::string> files_;    // the map's files, '@' = root
    // The display form has forward slashes. The failure comes first, then one note for each
    // enclosing file, innermost first.
    std::vector<std::string> problems;  // '@' = the root in display form
};

std::vector<MapCase> mapCases() {
    return {
        {"includes two levels deep keep each file's own line numbers",
         {{"a.glsl", "#version 450\n#include \"b.glsl\"\nafter b\n"},
          {"b.glsl", "b1\n#include \"sub\\c.glsl\"\nb3\n"},
          {"sub/c.glsl", "c1\r\nc2\r\n"}},
         {},
         true,
         {"B @\\a.glsl", "T @\\a.glsl:1", "B @\\b.glsl", "T @\\b.glsl:1", "B @\\sub\\c.glsl", "T @\\sub\\c.glsl:1",
          "T @\\sub\\c.glsl:2", "E @\\sub\\c.glsl", "T @\\b.glsl:3", "E @\\b.glsl", "T @\\a.glsl:3", "E @\\a.glsl"},
         {"@\\a.glsl", "@\\b.glsl", "@\\sub\\c.glsl"},
         {}},
        {"defines are entries of the virtual file",
         {{"a.glsl", "#version 450\n#include \"sys:defines\"\nx\n"}},
         {"A", "B 2"},
         true,
         {"B @\\a.glsl", "T @\\a.glsl:1", "B sys:defines", "D sys:defines:1", "D sys:defines:2", "E sys:defines",
          "T @\\a.glsl:3", "E @\\a.glsl"},
         {"@\\a.glsl"},
         {}},
        {"a file included twice is listed once and mapped twice",
         {{"a.glsl", "#include \"c.glsl\"\n#include \"c.glsl\"\n"}, {"c.glsl", "c\n"}},
         {},
         true,
         {"B @\\a.glsl", "B @\\c.glsl", "T @\\c.glsl:1", "E @\\c.glsl", "B @\\c.glsl", "T @\\c.glsl:1", "E @\\c.glsl",
          "E @\\a.glsl"},
         {"@\\a.glsl", "@\\c.glsl"},
         {}},
        {"a missing include is listed and located at its directive",
         {{"a.glsl", "#include \"b.glsl\"\n"}, {"b.glsl", "1\n2\n#include \"gone.glsl\"\n"}},
         {},
         false,
         {"B @\\a.glsl", "B @\\b.glsl", "T @\\b.glsl:1", "T @\\b.glsl:2", "B @\\gone.glsl"},
         {"@\\a.glsl", "@\\b.glsl", "@\\gone.glsl"},
         {"@/gone.glsl: error: unable to open file", "@/b.glsl:3: note: included from here",
          "@/a.glsl:1: note: included from here"}},
        {"a syntax error names its line",
         {{"a.glsl", "x\n#include <b.glsl>\n"}},
         {},
         false,
         {"B @\\a.glsl", "T @\\a.glsl:1"},
         {"@\\a.glsl"},
         {"@/a.glsl:2: error: syntax error in #include directive: filename is expected to be enclosed in "
          "double quotes (\")"}},
        {"a cycle names the chain",
         {{"a.glsl", "#include \"b.glsl\"\n"}, {"b.glsl", "#include \"a.glsl\"\n"}},
         {},
         false,
         {"B @\\a.glsl", "B @\\b.glsl", "B @\\a.glsl"},
         {"@\\a.glsl", "@\\b.glsl"},
         {"@/a.glsl: error: include cycle: @\\a.glsl -> @\\b.glsl -> @\\a.glsl", "@/b.glsl:1: note: included from here",
          "@/a.glsl:1: note: included from here"}},
    };
}

class LineMapTree : public ::testing::TestWithParam<MapCase> {};

// Runs the same source with and without a map, then compares the map's three lists with the case
// in readable form.
TEST_P(LineMapTree, RecordsOriginsFilesAndProblems) {
    const MapCase& c = GetParam();
    TempDir tmp;
    for (const auto& [relative, content] : c.files) tmp.write(relative, content);
    const std::string root = logicalRoot(tmp);
    const std::string displayRoot = tmp.path().string();

    std::vector<std::string> lines;
    std::vector<std::string> plain;
    LineMap map;
    bool result = false;
    {
        // Takes the log output of the failing cases off the console; its content is not looked at
        // here.
        StreamCapture err(std::cerr);
        result = loadShaderSource(lines, root + "\\a.glsl", c.defines, &map);
        loadShaderSource(plain, root + "\\a.glsl", c.defines);
    }
    EXPECT_EQ(result, c.expected);
    EXPECT_EQ(lines, plain) << "the map must not change the text";

    std::vector<std::string> origins;
    for (const LineOrigin& origin : map.lines) origins.push_back(describe(map, origin, root));
    EXPECT_EQ(origins, c.origins);
    EXPECT_EQ(map.files, expandRoot(c.files_, root));
    std::vector<std::string> problems;
    for (const std::string& problem : c.problems) {
        // The chain inside a cycle message shows logical paths; the location is in display form.
        std::string expected;
        // The split is made before '@' is expanded, so a colon inside the real root cannot be
        // taken for the separator. In "@/b.glsl:3: note: ..." the first ": " follows the 3, which
        // leaves the line number with the location.
        size_t colon = problem.find(": ");
        expected = expandRoot(problem.substr(0, colon), displayRoot) + expandRoot(problem.substr(colon), root);
        problems.push_back(expected);
    }
    EXPECT_EQ(map.problems, problems);
}

// The part of a test name that comes from the title keeps only its letters and digits. Titles must
// therefore differ in those, as GoogleTest does not accept two cases of one name.
INSTANTIATE_TEST_SUITE_P(Cases, LineMapTree, ::testing::ValuesIn(mapCases()),
                         [](const ::testing::TestParamInfo<MapCase>& info) { return testName(info.param.title); });

// A path gets the next free index when it is first seen and the same index after that. Output
// lines count from 1, so with two entries 0 and 3 are both out of range and give a null pointer.
TEST(LineMap, OriginLooksUpOneBasedLines) {
    LineMap map;
    const uint32_t a = map.fileIndex("x\\a.glsl");
    EXPECT_EQ(map.fileIndex("x\\b.glsl"), a + 1);
    EXPECT_EQ(map.fileIndex("x\\a.glsl"), a);
    map.lines = {{LineOrigin::Kind::BeginMarker, a, 0}, {LineOrigin::Kind::Text, a, 1}};
    EXPECT_EQ(map.origin(0), nullptr);
    // A fatal check, because the next line dereferences the pointer.
    ASSERT_NE(map.origin(2), nullptr);
    EXPECT_EQ(*map.origin(2), (LineOrigin{LineOrigin::Kind::Text, a, 1}));
    EXPECT_EQ(map.origin(3), nullptr);
    EXPECT_EQ(map.pathOf(*map.origin(1)), "x\\a.glsl");
    // virtualFile is a reserved index, not a position in the file list, and it still has a path to
    // show.
    EXPECT_EQ(map.pathOf(LineOrigin{LineOrigin::Kind::Define, LineMap::virtualFile, 1}), "sys:defines");
}

// A zero means that the number is unknown. A column says nothing without its line, so {0, 5} drops
// both. The path also changes from backslashes to forward slashes.
TEST(CompilerMessage, LeavesOutMissingNumbers) {
    const std::tuple<uint64_t, uint64_t, std::string> cases[] = {
        {22, 37, "data/shaders/scene-gates.glsl:22:37: error: x"},
        {22, 0, "data/shaders/scene-gates.glsl:22: error: x"},
        {0, 5, "data/shaders/scene-gates.glsl: error: x"},
    };
    for (const auto& [line, column, expected] : cases)
        EXPECT_EQ(compilerMessage("data\\shaders\\scene-gates.glsl", line, column, "error", "x"), expected);
}

}  // namespace
