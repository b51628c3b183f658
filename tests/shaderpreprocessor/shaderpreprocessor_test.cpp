/*
 * Checks the shader preprocessor from its string helpers up to whole runs over files on disk. The
 * larger tests write a tree into a temporary directory, call loadShaderSource with a path whose
 * separators are backslashes, and compare the returned lines and the captured log entries with
 * exact expectations. Expected texts hold '@' for the root, which is known only once the directory
 * exists, and expandRoot fills it in. The later tests push nesting depth, expanded size and file
 * kind to the point of refusal. There the lines gathered before the failure matter as much as the
 * result.
 */
#include "shaderpreprocessor/shaderpreprocessor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <string>
#include <vector>

#include "preprocessorfixture.h"
#include "tempdir.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

// ---------------------------------------------------------------------------------------
// String and path utilities

struct PairCase {
    std::string s;
    // The prefix in the StartsWith test, the suffix in the EndsWith test.
    std::string affix;
    bool expected;
};

TEST(StartsWith, ComparesTheLeadingBytes) {
    // The last pair passes explicit lengths, because a string built from the bare literal would
    // end at the NUL and the bytes behind it would never be compared.
    const PairCase cases[] = {
        {"#include x", "#include", true}, {"#include", "#include", true}, {"#includ", "#include", false},
        {"", "", true},                   {"abc", "", true},              {"", "a", false},
        {"#INCLUDE", "#include", false},  {"x#include", "#include", false},
        {std::string("a\0b", 3), std::string("a\0", 2), true},
    };
    for (const PairCase& c : cases) EXPECT_EQ(startsWith(c.s, c.affix), c.expected) << c.s << " / " << c.affix;
}

TEST(EndsWith, ComparesTheTrailingBytes) {
    // An affix longer than the string must give false. For "ys:defines" against "sys:defines" the
    // unsigned difference of the sizes, 10 - 11, would wrap to a huge offset if it were used
    // unchecked.
    const PairCase cases[] = {
        {"dir\\sys:defines", "sys:defines", true}, {"sys:defines", "sys:defines", true},
        {"ys:defines", "sys:defines", false},      {"dir\\SYS:DEFINES", "sys:defines", false},
        {"abc", "", true},                         {"", "", true},
        {"", "c", false},                          {"sys:defines ", "sys:defines", false},
    };
    for (const PairCase& c : cases) EXPECT_EQ(endsWith(c.s, c.affix), c.expected) << c.s << " / " << c.affix;
}

TEST(ToLower, MapsOnlyAsciiCapitals) {
    EXPECT_EQ(toLower("#InClUdE \"Common.GLSL\""), "#include \"common.glsl\"");
    EXPECT_EQ(toLower(""), "");
    // These four signs are the direct neighbours of the letter ranges: '@' and '[' enclose A to Z,
    // '`' and '{' enclose a to z. A bound that is off by one would change one of them.
    EXPECT_EQ(toLower("@[`{09"), "@[`{09");
    // Bytes above 127 are left alone (and must not trip over a negative char value).
    const std::string high = "\xC0\xC9\xFF\x80";
    EXPECT_EQ(toLower(high), high);
}

TEST(Trim, RemovesSurroundingWhiteSpaceInPlace) {
    const std::pair<std::string, std::string> cases[] = {
        {"  \"a.glsl\"  ", "\"a.glsl\""},
        {"\t\n\v\f\r x y \r\f\v\n\t", "x y"},
        {"", ""},
        {" \t ", ""},
        {"x", "x"},
        {"\xA0x\xA0", "\xA0x\xA0"},  // not white space in the C locale
    };
    for (const auto& [input, expected] : cases) {
        // trim changes its argument, so it works on a copy and the original input stays available
        // for the failure text.
        std::string s = input;
        trim(s);
        EXPECT_EQ(s, expected) << "input: " << input;
    }
}

// The search goes on behind the inserted text. With "a" -> "aa" a rescan would find a new "a" each
// time and never end; with "aa" -> "a" it would shrink "aaaa" to "a" instead of "aa". An empty
// search text matches nothing and leaves the string as it is.
TEST(ReplaceAll, NeverRescansInsertedText) {
    const std::tuple<std::string, std::string, std::string, std::string> cases[] = {
        {"a/b/c", "/", "\\", "a\\b\\c"},
        {"aaa", "a", "aa", "aaaaaa"},
        {"abab", "ab", "b", "bb"},
        {"xyz", "q", "r", "xyz"},
        {"aaaa", "aa", "a", "aa"},
        {"", "a", "b", ""},
        {"abc", "", "x", "abc"},
        {"abc", "abc", "", ""},
    };
    for (const auto& [s, from, to, expected] : cases)
        EXPECT_EQ(replaceAll(s, from, to), expected) << s << " [" << from << " -> " << to << "]";
}

TEST(JoinLines, EndsEveryLineAndTheText) {
    using Bytes = std::vector<char>;
    // Each line gets a line feed, the last one included, and a single NUL closes the text. Two
    // lines of one byte thus make five bytes, and an empty list makes one.
    EXPECT_EQ(joinLines({"a", "b"}), (Bytes{'a', '\n', 'b', '\n', '\0'}));
    EXPECT_EQ(joinLines({}), (Bytes{'\0'}));
    EXPECT_EQ(joinLines({"", ""}), (Bytes{'\n', '\n', '\0'}));
    EXPECT_EQ(joinLines({"#version 450"}), (Bytes{'#', 'v', 'e', 'r', 's', 'i', 'o', 'n', ' ', '4', '5', '0', '\n', '\0'}));
    // Bytes are copied as they are, an embedded NUL included.
    EXPECT_EQ(joinLines({std::string("x\0y", 3)}), (Bytes{'x', '\0', 'y', '\n', '\0'}));
}

// ---------------------------------------------------------------------------------------
// loadShaderSource over fixture trees

struct TreeCase {
    // Written as a sentence; testName turns it into the name of the test.
    std::string title;
    std::map<std::string, std::string> files;  // relative path (forward slashes) -> content
    std::string entry;                         // logical path below the root, '@' = root
    std::vector<std::string> defines;
    // The return value of the run. On false, the lines below are those appended up to the failure.
    bool expected;
    std::vector<std::string> lines;     // '@' = the root's logical path
    // In the order logged: the problem itself first, then one "Include error" for each enclosing
    // file, going outwards to the entry file. The list is empty for a run that succeeds.
    std::vector<std::string> messages;  // "W " / "E " + message, '@' = the root's logical path
};

// Ends in a blank so that a path can be appended directly. The end marker of a real file names no
// path, so blocks are matched by nesting alone; the virtual file is the exception and is named at
// both ends.
const std::string B = "// _KOLMA_BEGIN_INCLUDE ";
const std::string E = "// _KOLMA_END_INCLUDE";
const std::string VB = "// _KOLMA_BEGIN_INCLUDE sys:defines";
const std::string VE = "// _KOLMA_END_INCLUDE sys:defines";
// A syntax error takes two log records. This is the second one, the same for each malformed
// directive.
const std::string QUOTES = "E   filename is expected to be enclosed in double quotes (\")";

// The begin marker is written before the file is opened or checked for a cycle, so a missing or
// repeated file still shows up as the last line of a failed run. A syntax error is found before
// any path is made, so there the list ends with the line before the directive.
std::vector<TreeCase> treeCases() {
    // Includes are resolved against the part of the including path before its last backslash. From
    // "@\sub/x.glsl" that part is "@", so common.glsl is taken from the root; from "@\sub\x.glsl"
    // it is "@\sub", so the copy in sub is taken. The cases that hold a NUL give the string's
    // length, 43 and 3, since the literal would otherwise be cut at the NUL.
    return {
        {"empty file", {{"a.glsl", ""}}, "@\\a.glsl", {}, true, {B + "@\\a.glsl", E}, {}},
        {"defines, empty list",
         {{"a.glsl", "#version 450\n#include \"sys:defines\"\n"}},
         "@\\a.glsl", {}, true,
         {B + "@\\a.glsl", "#version 450", VB, VE, E}, {}},
        {"defines, two entries",
         {{"a.glsl", "#version 450\n#include \"sys:defines\"\nvoid main() {}\n"}},
         "@\\a.glsl", {"A", "B 2"}, true,
         {B + "@\\a.glsl", "#version 450", VB, "#define A", "#define B 2", VE, "void main() {}", E}, {}},
        {"sys:defines named from a subdirectory and as the entry",
         {{"sub/x.glsl", "#include \"sys:defines\""}},
         "@\\sub\\x.glsl", {"Q"}, true,
         {B + "@\\sub\\x.glsl", VB, "#define Q", VE, E}, {}},
        {"sys:defines is matched with letter case",
         {{"a.glsl", "#include \"SYS:DEFINES\""}},
         "@\\a.glsl", {}, false,
         {B + "@\\a.glsl", B + "@\\SYS:DEFINES"},
         {"W Unable to open file: @\\SYS:DEFINES", "E Include error at line 1 in file @\\a.glsl"}},
        {"keyword variants",
         {{"a.frag.glsl",
           "#include \"common.glsl\"\n#include\"common.glsl\"\n#INCLUDE \"common.glsl\"\n"
           "#InClUdE\t \"common.glsl\" \t\n  #include \"common.glsl\"\n/* #include \"nothing\" */\n"},
          {"common.glsl", "float c;"}},
         "@\\a.frag.glsl", {}, true,
         {B + "@\\a.frag.glsl",
          B + "@\\common.glsl", "float c;", E,
          B + "@\\common.glsl", "float c;", E,
          B + "@\\common.glsl", "float c;", E,
          B + "@\\common.glsl", "float c;", E,
          "  #include \"common.glsl\"", "/* #include \"nothing\" */", E},
         {}},
        {"syntax error: angle brackets",
         {{"a.glsl", "#version 450\n#include <common.glsl>\nnever read\n"}},
         "@\\a.glsl", {}, false,
         {B + "@\\a.glsl", "#version 450"},
         {"E Syntax error in #include directive at line 2 in file @\\a.glsl", QUOTES}},
        {"syntax error: no quotes",
         {{"a.glsl", "#include common.glsl"}}, "@\\a.glsl", {}, false, {B + "@\\a.glsl"},
         {"E Syntax error in #include directive at line 1 in file @\\a.glsl", QUOTES}},
        {"syntax error: comment after the name",
         {{"a.glsl", "\n\n\n#include \"common.glsl\" // shared"}}, "@\\a.glsl", {}, false,
         {B + "@\\a.glsl", "", "", ""},
         {"E Syntax error in #include directive at line 4 in file @\\a.glsl", QUOTES}},
        {"syntax error: no name",
         {{"a.glsl", "#include   \r\n"}}, "@\\a.glsl", {}, false, {B + "@\\a.glsl"},
         {"E Syntax error in #include directive at line 1 in file @\\a.glsl", QUOTES}},
        {"syntax error: unbalanced quote",
         {{"a.glsl", "#include \"common.glsl\n"}}, "@\\a.glsl", {}, false, {B + "@\\a.glsl"},
         {"E Syntax error in #include directive at line 1 in file @\\a.glsl", QUOTES}},
        {"a lone quote names the including directory, which is no file",
         {{"a.glsl", "#include \""}}, "@\\a.glsl", {}, false, {B + "@\\a.glsl", B + "@\\"},
         {"W Unable to open file: @\\", "E Include error at line 1 in file @\\a.glsl"}},
        {"syntax error in an included file",
         {{"a.glsl", "x\n#include \"b.glsl\"\n"}, {"b.glsl", "y\nz\n#include nothing\n"}},
         "@\\a.glsl", {}, false,
         {B + "@\\a.glsl", "x", B + "@\\b.glsl", "y", "z"},
         {"E Syntax error in #include directive at line 3 in file @\\b.glsl", QUOTES,
          "E Include error at line 2 in file @\\a.glsl"}},
        {"missing include",
         {{"a.glsl", "#version 450\n#include \"missing.glsl\"\nnever read\n"}},
         "@\\a.glsl", {}, false,
         {B + "@\\a.glsl", "#version 450", B + "@\\missing.glsl"},
         {"W Unable to open file: @\\missing.glsl", "E Include error at line 2 in file @\\a.glsl"}},
        {"missing include two levels down",
         {{"a.glsl", "#include \"b.glsl\"\n"}, {"b.glsl", "1\n2\n#include \"missing.glsl\"\n"}},
         "@\\a.glsl", {}, false,
         {B + "@\\a.glsl", B + "@\\b.glsl", "1", "2", B + "@\\missing.glsl"},
         {"W Unable to open file: @\\missing.glsl", "E Include error at line 3 in file @\\b.glsl",
          "E Include error at line 1 in file @\\a.glsl"}},
        {"missing top-level file", {}, "@\\none.glsl", {}, false, {B + "@\\none.glsl"},
         {"W Unable to open file: @\\none.glsl"}},
        {"missing directory", {}, "@\\nodir\\none.glsl", {}, false, {B + "@\\nodir\\none.glsl"},
         {"W Unable to open file: @\\nodir\\none.glsl"}},
        {"a directory is no file", {{"sub/x.glsl", ""}}, "@\\sub", {}, false, {B + "@\\sub"},
         {"W Unable to open file: @\\sub"}},
        {"sub/x with a forward slash resolves its includes against the including directory",
         {{"a.glsl", "#include \"sub/x.glsl\""}, {"sub/x.glsl", "#include \"common.glsl\""},
          {"common.glsl", "top"}, {"sub/common.glsl", "sub"}},
         "@\\a.glsl", {}, true,
         {B + "@\\a.glsl", B + "@\\sub/x.glsl", B + "@\\common.glsl", "top", E, E, E}, {}},
        {"sub\\x with a backslash moves the base directory down",
         {{"a.glsl", "#include \"sub\\x.glsl\""}, {"sub/x.glsl", "#include \"common.glsl\""},
          {"common.glsl", "top"}, {"sub/common.glsl", "sub"}},
         "@\\a.glsl", {}, true,
         {B + "@\\a.glsl", B + "@\\sub\\x.glsl", B + "@\\sub\\common.glsl", "sub", E, E, E}, {}},
        {"a file included twice is spliced twice",
         {{"a.glsl", "#include \"c.glsl\"\nmid\n#include \"c.glsl\"\n"}, {"c.glsl", "c1\nc2\n"}},
         "@\\a.glsl", {}, true,
         {B + "@\\a.glsl", B + "@\\c.glsl", "c1", "c2", E, "mid", B + "@\\c.glsl", "c1", "c2", E, E}, {}},
        {"a diamond is no cycle",
         {{"a.glsl", "#include \"b.glsl\"\n#include \"c.glsl\""}, {"b.glsl", "#include \"d.glsl\""},
          {"c.glsl", "#include \"d.glsl\""}, {"d.glsl", "d"}},
         "@\\a.glsl", {}, true,
         {B + "@\\a.glsl", B + "@\\b.glsl", B + "@\\d.glsl", "d", E, E, B + "@\\c.glsl", B + "@\\d.glsl", "d", E, E,
          E},
         {}},
        {"line numbers count the lines of the file holding the directive",
         {{"a.glsl", "#include \"b.glsl\"\n2\n#include \"b.glsl\"\n4\n#include \"gone.glsl\"\n"},
          {"b.glsl", "b1\nb2\nb3\nb4\nb5\n"}},
         "@\\a.glsl", {}, false,
         {B + "@\\a.glsl", B + "@\\b.glsl", "b1", "b2", "b3", "b4", "b5", E, "2", B + "@\\b.glsl", "b1", "b2", "b3",
          "b4", "b5", E, "4", B + "@\\gone.glsl"},
         {"W Unable to open file: @\\gone.glsl", "E Include error at line 5 in file @\\a.glsl"}},
        {"CR LF line ends, a lone CR and a last line without line feed",
         {{"a.glsl", "one\r\ntwo\r\r\n\r\nx\ry\r\n#include \"b.glsl\"\r\nlast"}, {"b.glsl", "b\r\n"}},
         "@\\a.glsl", {}, true,
         {B + "@\\a.glsl", "one", "two\r", "", "x\ry", B + "@\\b.glsl", "b", E, "last", E}, {}},
        {"a NUL byte fails the file, naming its line",
         {{"a.glsl", std::string("#version 450\nfloat x;\x00 float y;\nnever read\n", 43)}},
         "@\\a.glsl", {}, false,
         {B + "@\\a.glsl", "#version 450"},
         {"E NUL byte at line 2 in file @\\a.glsl"}},
        {"a NUL byte in an included file",
         {{"a.glsl", "a\n#include \"b.glsl\"\n"}, {"b.glsl", std::string("b\n\x00", 3)}},
         "@\\a.glsl", {}, false,
         {B + "@\\a.glsl", "a", B + "@\\b.glsl", "b"},
         {"E NUL byte at line 2 in file @\\b.glsl", "E Include error at line 2 in file @\\a.glsl"}},
        {"a file of blank lines",
         {{"a.glsl", "\n\n"}}, "@\\a.glsl", {}, true, {B + "@\\a.glsl", "", "", E}, {}},
        {"a direct cycle",
         {{"a.glsl", "#version 450\n#include \"a.glsl\"\n"}},
         "@\\a.glsl", {}, false,
         {B + "@\\a.glsl", "#version 450", B + "@\\a.glsl"},
         {"E Include cycle: @\\a.glsl -> @\\a.glsl", "E Include error at line 2 in file @\\a.glsl"}},
        {"an indirect cycle",
         {{"a.glsl", "#include \"b.glsl\""}, {"b.glsl", "b\n#include \"c.glsl\""}, {"c.glsl", "c\nc\n#include \"b.glsl\""}},
         "@\\a.glsl", {}, false,
         {B + "@\\a.glsl", B + "@\\b.glsl", "b", B + "@\\c.glsl", "c", "c", B + "@\\b.glsl"},
         {"E Include cycle: @\\b.glsl -> @\\c.glsl -> @\\b.glsl", "E Include error at line 3 in file @\\c.glsl",
          "E Include error at line 2 in file @\\b.glsl", "E Include error at line 1 in file @\\a.glsl"}},
        {"a cycle through another spelling of the same file",
         {{"sub/a.glsl", "#include \"..\\sub\\a.glsl\""}},
         "@\\sub\\a.glsl", {}, false,
         {B + "@\\sub\\a.glsl", B + "@\\sub\\..\\sub\\a.glsl"},
         {"E Include cycle: @\\sub\\a.glsl -> @\\sub\\..\\sub\\a.glsl",
          "E Include error at line 1 in file @\\sub\\a.glsl"}},
    };
}

class PreprocessorTree : public ::testing::TestWithParam<TreeCase> {};

// Builds the tree, runs the preprocessor once and compares the result, the lines and the log.
// Lines are compared after failures too, so a change in what a failed run leaves behind shows up
// here.
TEST_P(PreprocessorTree, GivesTheLinesAndLogEntries) {
    const TreeCase& c = GetParam();
    TempDir tmp;
    for (const auto& [relative, content] : c.files) tmp.write(relative, content);
    const std::string root = logicalRoot(tmp);

    std::vector<std::string> lines;
    bool result = false;
    std::vector<std::string> messages;
    {
        // The capture ends with this block, so the entries have to be copied out before the
        // closing brace. The checks then run with the log no longer captured.
        LogCapture log;
        result = loadShaderSource(lines, expandRoot(c.entry, root), c.defines);
        messages = log.levelled();
    }

    EXPECT_EQ(result, c.expected);
    EXPECT_EQ(lines, expandRoot(c.lines, root));
    EXPECT_EQ(messages, expandRoot(c.messages, root));
}

INSTANTIATE_TEST_SUITE_P(Cases, PreprocessorTree, ::testing::ValuesIn(treeCases()),
                         [](const ::testing::TestParamInfo<TreeCase>& info) { return testName(info.param.title); });

// Both entry points must give the same lines, though their parameters come in a different order.
// Neither file includes sys:defines, so the define "X" leaves no trace in the output.
TEST(LoadShaderSource, AppendsToTheCallersListAndAuxDoesTheSame) {
    TempDir tmp;
    tmp.write("a.glsl", "#include \"b.glsl\"\n");
    tmp.write("b.glsl", "b\n");
    const std::string a = logicalRoot(tmp) + "\\a.glsl";

    std::vector<std::string> viaEntry;
    std::vector<std::string> viaAux;
    ASSERT_TRUE(loadShaderSource(viaEntry, a, {"X"}));
    ASSERT_TRUE(loadShaderSourceAux(a, {"X"}, viaAux));
    EXPECT_EQ(viaEntry, viaAux);
    EXPECT_EQ(viaEntry, (std::vector<std::string>{"// _KOLMA_BEGIN_INCLUDE " + a, "// _KOLMA_BEGIN_INCLUDE " + logicalRoot(tmp) + "\\b.glsl", "b", E, E}));

    // A second run into the same list appends behind the first.
    ASSERT_TRUE(loadShaderSourceAux(a, {}, viaAux));
    // Each run gives five lines: two begin markers, the line "b" and two end markers. The second
    // run therefore starts at index 5, and the list was not cleared in between.
    EXPECT_EQ(viaAux.size(), 10u);
    EXPECT_EQ(viaAux[5], "// _KOLMA_BEGIN_INCLUDE " + a);
}

// Covers two extremes of the same size, one line of ten megabytes and a great many short lines,
// and checks that no byte is lost or added on the way.
TEST(LoadShaderSource, ReadsTenMegabyteFiles) {
    TempDir tmp;
    const size_t size = 10u << 20;
    tmp.write("long.glsl", std::string(size, 'x'));
    std::string many;
    many.reserve(size);
    while (many.size() < size) many += "float v = 1.0;\r\n";
    tmp.write("many.glsl", many);
    const std::string root = logicalRoot(tmp);

    std::vector<std::string> lines;
    ASSERT_TRUE(loadShaderSource(lines, root + "\\long.glsl", {}));
    // Begin marker, the one line and end marker. The file has no line feed at its end, and the
    // line is still read.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1].size(), size);
    // The 4 stands for three line feeds and the closing NUL.
    EXPECT_EQ(joinLines(lines).size(), lines[0].size() + size + E.size() + 4);

    // Runs append, so without this the second file would land behind the first and the counts
    // below would be wrong.
    lines.clear();
    ASSERT_TRUE(loadShaderSource(lines, root + "\\many.glsl", {}));
    // One source line takes 16 bytes with its CR LF, so the 10485760 bytes hold exactly 655360
    // lines. The two markers make it 655362.
    ASSERT_EQ(lines.size(), many.size() / 16 + 2);
    EXPECT_EQ(lines[1], "float v = 1.0;");
    EXPECT_EQ(lines[lines.size() - 2], "float v = 1.0;");
    // The 3 added below stands for the line feeds of the two markers and the NUL.
    std::vector<char> text = joinLines(lines);
    // Every CR LF became a LF; the markers, their line feeds and the NUL come on top.
    EXPECT_EQ(text.size(), many.size() - many.size() / 16 + lines.front().size() + E.size() + 3);
    EXPECT_EQ(text.back(), '\0');
}

// ---------------------------------------------------------------------------------------
// Limits: nesting depth, expanded size, special files

// "<letter><i>.glsl" (built by appending: GCC 12 warns falsely (-Wrestrict) on "f" + ...).
std::string numbered(char letter, size_t i) {
    std::string name(1, letter);
    name += std::to_string(i);
    name += ".glsl";
    return name;
}

// Writes f0.glsl .. f<count-1>.glsl, each including the next; the last holds one line.
void writeChain(const TempDir& tmp, size_t count) {
    for (size_t i = 0; i + 1 < count; ++i) tmp.write(numbered('f', i), "// level\n#include \"" + numbered('f', i + 1) + "\"\n");
    tmp.write(numbered('f', count - 1), "void main() {}\n");
}

struct DepthCase {
    // The length of the chain with the top-level file counted in, so 64 files means f0 to f63.
    size_t files;
    bool expected;
};

class IncludeDepth : public ::testing::TestWithParam<DepthCase> {};

// The limit counts files that are open inside one another. Chains of 65 and of 5000 files must
// give the same messages, since both stop at f64.
TEST_P(IncludeDepth, ChainsUpToTheLimitAreReadDeeperOnesFailNamingTheChain) {
    const DepthCase& c = GetParam();
    TempDir tmp;
    writeChain(tmp, c.files);
    const std::string root = logicalRoot(tmp);
    std::vector<std::string> lines;
    LogCapture log;
    EXPECT_EQ(loadShaderSource(lines, root + "\\f0.glsl", {}), c.expected);
    if (c.expected) {
        EXPECT_TRUE(log.records().empty());
        // All 64 files close at the very end, one end marker each, so the text of the innermost
        // file is the line just before the last 64.
        EXPECT_EQ(lines[lines.size() - 1 - maxIncludeDepth], "void main() {}");
        return;
    }
    // The chain as far as the file that would be one too deep, then one include error per
    // file of the chain, innermost first.
    std::string chain = root + "\\f0.glsl";
    // Runs up to and including the limit: the chain names f0 to f64, which is 65 files, the last
    // being the one that was refused.
    for (size_t i = 1; i <= maxIncludeDepth; ++i) chain += " -> " + root + "\\" + numbered('f', i);
    const std::vector<std::string> messages = log.levelled();
    // One message for the depth and one include error for each of f63 down to f0, 65 in all.
    ASSERT_EQ(messages.size(), 1 + maxIncludeDepth);
    EXPECT_EQ(messages[0], "E Includes nested more than 64 files deep: " + chain);
    EXPECT_EQ(messages[1], "E Include error at line 2 in file " + root + "\\f63.glsl");
    EXPECT_EQ(messages.back(), "E Include error at line 2 in file " + root + "\\f0.glsl");
}

// 64 is the last length accepted and 65 the first refused; 5000 lies far beyond both.
INSTANTIATE_TEST_SUITE_P(Cases, IncludeDepth,
                         ::testing::Values(DepthCase{64, true}, DepthCase{65, false}, DepthCase{5000, false}),
                         [](const ::testing::TestParamInfo<DepthCase>& info) {
                             return std::to_string(info.param.files) + "Files";
                         });

// Bytes of the source text a line list makes, its NUL excluded.
size_t textBytes(const std::vector<std::string>& lines) { return joinLines(lines).size() - 1; }

// The tree is 13 files deep, well below the depth limit, so it is the size that ends the run. One
// copy of the bottom file is 988890 bytes; sixteen copies fit into 16 MiB and the seventeenth is
// cut short.
TEST(ExpandedSize, ADiamondOfDoubleIncludesStopsAtTheLimitNamingTheChain) {
    // Each of twelve levels includes the next one twice, over a bottom file of twenty
    // thousand lines: spliced in full it would be 2^12 copies, about five gigabytes.
    TempDir tmp;
    for (size_t i = 0; i < 12; ++i) {
        const std::string next = "#include \"" + numbered('d', i + 1) + "\"\n";
        tmp.write(numbered('d', i), next + next);
    }
    std::string bottom;
    for (int i = 0; i < 20000; ++i) bottom += "float bottomValue" + std::to_string(i) + " = 1.0; // a line of filler\n";
    tmp.write("d12.glsl", bottom);
    const std::string root = logicalRoot(tmp);

    std::vector<std::string> lines;
    LogCapture log;
    EXPECT_FALSE(loadShaderSource(lines, root + "\\d0.glsl", {}));
    // The lines kept never pass the limit, and they come close to it: a line of the bottom file
    // has at most 50 bytes with its line feed, so a gap of 100 or more would mean that the run
    // stopped too early.
    EXPECT_LE(textBytes(lines), maxExpandedBytes);
    EXPECT_GT(textBytes(lines), maxExpandedBytes - 100);

    std::string chain = root + "\\d0.glsl";
    // Joins all 13 files, d0 to d12, in the order in which they include one another.
    for (size_t i = 1; i <= 12; ++i) chain += " -> " + root + "\\" + numbered('d', i);
    const std::vector<std::string> messages = log.levelled();
    // The size message, then one include error for each of d11 to d0.
    ASSERT_EQ(messages.size(), 13u);
    // The line number is left open because it shifts with the length of the temporary directory's
    // path, which is part of each begin marker and so counts towards the size.
    EXPECT_TRUE(startsWith(messages[0], "E Expanded source larger than 16 MiB at line ")) << messages[0];
    EXPECT_TRUE(endsWith(messages[0], " in file " + root + "\\d12.glsl; include chain: " + chain)) << messages[0];
    EXPECT_TRUE(startsWith(messages[1], "E Include error at line ")) << messages[1];
}

// Marker lines have to count towards the size, or a tree without any text would grow unchecked. At
// 31 files deep the nesting limit does not step in.
TEST(ExpandedSize, IncludesOfEmptyFilesCountTheirMarkers) {
    // Thirty levels of double includes over an empty file: no line of text at all, yet
    // 2^30 pairs of marker lines.
    TempDir tmp;
    for (size_t i = 0; i < 30; ++i) {
        const std::string next = "#include \"" + numbered('e', i + 1) + "\"\n";
        tmp.write(numbered('e', i), next + next);
    }
    tmp.write("e30.glsl", "");
    std::vector<std::string> lines;
    LogCapture log;
    EXPECT_FALSE(loadShaderSource(lines, logicalRoot(tmp) + "\\e0.glsl", {}));
    EXPECT_LE(textBytes(lines), maxExpandedBytes);
    ASSERT_FALSE(log.records().empty());
    // No numbered line can be named here, as the limit is met at a marker, so the message goes on
    // with "at the" and not with "at line". Only its beginning is compared, because the marker at
    // which the run stops depends on the length of the path.
    EXPECT_TRUE(startsWith(log.records()[0].message, "Expanded source larger than 16 MiB at the ")) << log.records()[0].message;
}

// Finds the exact byte at which the limit takes hold, and whether it is the text line or the end
// marker that no longer fits.
TEST(ExpandedSize, TextOfExactlyTheLimitIsReadAndOneByteMoreIsNot) {
    TempDir tmp;
    const std::string path = logicalRoot(tmp) + "\\edge.glsl";
    // Begin marker, one line and end marker, each with its line feed.
    const size_t around = B.size() + path.size() + 1 + 1 + E.size() + 1;
    // The end marker has 21 bytes and its line feed makes 22. One byte over the limit cuts into
    // the marker. With 22 bytes over, the line still ends exactly at the limit and only the marker
    // is left out, so the place is the end of the file. With 23 the line itself is one byte too
    // long.
    const struct {
        size_t over;        // bytes by which the whole text would pass the limit
        const char* where;  // where the limit is met; empty when the file is read
    } cases[] = {
        {0, ""},
        {1, "at the end of file "},
        {E.size() + 1, "at the end of file "},
        {E.size() + 2, "at line 1 in file "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("bytes over the limit: " + std::to_string(c.over));
        // The file alone stays below the limit in each case, since the markers and the path take
        // more bytes than the 23 added at most. The refusal thus comes from the running total and
        // not from the check of the file's own size.
        tmp.write("edge.glsl", std::string(maxExpandedBytes - around + c.over, 'x') + "\n");
        std::vector<std::string> lines;
        LogCapture log;
        const bool read = loadShaderSource(lines, path, {});
        EXPECT_EQ(read, c.over == 0);
        // Holds for failed runs too: whatever does not fit is not appended.
        EXPECT_LE(textBytes(lines), maxExpandedBytes);
        if (read) {
            EXPECT_EQ(textBytes(lines), maxExpandedBytes);
            EXPECT_TRUE(log.records().empty());
        } else {
            EXPECT_EQ(log.levelled(), (std::vector<std::string>{"E Expanded source larger than 16 MiB " +
                                                                std::string(c.where) + path + "; include chain: " + path}));
        }
    }
}

// The message gives the byte count and no line number, since the size is known without reading a
// line. The refused file is already part of the include chain, and the including file adds its own
// error as usual.
TEST(ExpandedSize, AFileBiggerThanTheLimitIsRefusedBeforeItIsRead) {
    TempDir tmp;
    tmp.write("a.glsl", "#include \"huge.glsl\"\n");
    // resize_file needs an existing file, so an empty one is made first.
    tmp.write("huge.glsl", "");
    // Sparse: a gigabyte that takes no room on disk and holds one endless line of NULs.
    std::filesystem::resize_file(tmp.path() / "huge.glsl", uintmax_t{1} << 30);
    const std::string root = logicalRoot(tmp);
    std::vector<std::string> lines;
    LogCapture log;
    EXPECT_FALSE(loadShaderSource(lines, root + "\\a.glsl", {}));
    EXPECT_EQ(log.levelled(),
              (std::vector<std::string>{"E Expanded source larger than 16 MiB in file " + root +
                                            "\\huge.glsl, which alone holds 1073741824 bytes; include chain: " + root +
                                            "\\a.glsl -> " + root + "\\huge.glsl",
                                        "E Include error at line 1 in file " + root + "\\a.glsl"}));
}

#ifndef _WIN32
// A file that is not a regular file, reached as the top-level file or through an include.
struct SpecialFileCase {
    const char* title;
    // Makes the special file at `path`.
    void (*make)(const std::filesystem::path& path);
    // Follows the path in the warning directly, so it starts with a blank.
    const char* reason;
};

class SpecialFiles : public ::testing::TestWithParam<SpecialFileCase> {};

// Each special file is tried as the entry and through an include. Both ways must give the same
// first warning, so only that record is compared; the second way also logs the include error of
// a.glsl.
TEST_P(SpecialFiles, AreRefusedWithoutBeingOpened) {
    const SpecialFileCase& c = GetParam();
    TempDir tmp;
    tmp.write("a.glsl", "#include \"special.glsl\"\n");
    c.make(tmp.path() / "special.glsl");
    const std::string root = logicalRoot(tmp);

    for (const std::string& entry : {root + "\\special.glsl", root + "\\a.glsl"}) {
        SCOPED_TRACE(entry);
        std::vector<std::string> lines;
        LogCapture log;
        // Opening a FIFO blocks until a writer comes; if the preprocessor ever does, this
        // test writes nothing into it and fails instead of hanging.
        std::future<bool> run = std::async(std::launch::async, [&] { return loadShaderSource(lines, entry, {}); });
        if (run.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            // Marks the test as failed but does not leave it. Returning here would hang as well,
            // because the future's destructor waits for the blocked thread.
            ADD_FAILURE() << "the preprocessor is stuck in " << c.title;
            // Opening a FIFO for writing releases a reader that is blocked in its own open. The
            // stream closes at the end of this block, the reader then sees the end of the file,
            // and get() below can return.
            std::ofstream unblock(tmp.path() / "special.glsl");
        }
        EXPECT_FALSE(run.get());
        ASSERT_FALSE(log.records().empty());
        EXPECT_EQ(log.levelled()[0], "W Unable to open file: " + root + "\\special.glsl" + c.reason);
    }
}

// The lambdas capture nothing, so they convert to the plain function pointer in the case. A failed
// ASSERT_EQ leaves only the lambda, not the test that called it. The link to /dev/zero is expected
// to be reported as a device, so it is the target's kind that counts.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpecialFiles,
    ::testing::Values(
        SpecialFileCase{"Fifo", [](const std::filesystem::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); },
                        " (a FIFO, not a regular file)"},
        SpecialFileCase{"DevZero", [](const std::filesystem::path& p) { std::filesystem::create_symlink("/dev/zero", p); },
                        " (a device, not a regular file)"}),
    [](const ::testing::TestParamInfo<SpecialFileCase>& info) { return std::string(info.param.title); });
#endif

}  // namespace
