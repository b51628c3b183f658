#include "shaderpreprocessor/shaderpreprocessor.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "capture.h"
#include "preprocessorfixture.h"
#include "tempdir.h"

namespace {

// ---------------------------------------------------------------------------------------
// String and path utilities

struct PairCase {
    std::string s;
    std::string affix;
    bool expected;
};

TEST(StartsWith, ComparesTheLeadingBytes) {
    const PairCase cases[] = {
        {"#include x", "#include", true}, {"#include", "#include", true}, {"#includ", "#include", false},
        {"", "", true},                   {"abc", "", true},              {"", "a", false},
        {"#INCLUDE", "#include", false},  {"x#include", "#include", false},
        {std::string("a\0b", 3), std::string("a\0", 2), true},
    };
    for (const PairCase& c : cases) EXPECT_EQ(startsWith(c.s, c.affix), c.expected) << c.s << " / " << c.affix;
}

TEST(EndsWith, ComparesTheTrailingBytes) {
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
        std::string s = input;
        trim(s);
        EXPECT_EQ(s, expected) << "input: " << input;
    }
}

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
    std::string title;
    std::map<std::string, std::string> files;  // relative path (forward slashes) -> content
    std::string entry;                         // logical path below the root, '@' = root
    std::vector<std::string> defines;
    bool expected;
    std::vector<std::string> lines;     // '@' = the root's logical path
    std::vector<std::string> messages;  // "W " / "E " + message, '@' = the root's logical path
};

const std::string B = "// _KOLMA_BEGIN_INCLUDE ";
const std::string E = "// _KOLMA_END_INCLUDE";
const std::string VB = "// _KOLMA_BEGIN_INCLUDE sys:defines";
const std::string VE = "// _KOLMA_END_INCLUDE sys:defines";
const std::string QUOTES = "E   filename is expected to be enclosed in double quotes (\")";

std::vector<TreeCase> treeCases() {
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

TEST_P(PreprocessorTree, GivesTheLinesAndLogEntries) {
    const TreeCase& c = GetParam();
    TempDir tmp;
    for (const auto& [relative, content] : c.files) tmp.write(relative, content);
    const std::string root = logicalRoot(tmp);

    std::vector<std::string> lines;
    bool result = false;
    std::vector<std::string> messages;
    {
        StreamCapture err(std::cerr);
        result = loadShaderSource(lines, expandRoot(c.entry, root), c.defines);
        messages = levelledMessages(err);
    }

    EXPECT_EQ(result, c.expected);
    EXPECT_EQ(lines, expandRoot(c.lines, root));
    EXPECT_EQ(messages, expandRoot(c.messages, root));
}

INSTANTIATE_TEST_SUITE_P(Cases, PreprocessorTree, ::testing::ValuesIn(treeCases()),
                         [](const ::testing::TestParamInfo<TreeCase>& info) { return testName(info.param.title); });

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
    EXPECT_EQ(viaAux.size(), 10u);
    EXPECT_EQ(viaAux[5], "// _KOLMA_BEGIN_INCLUDE " + a);
}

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
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1].size(), size);
    EXPECT_EQ(joinLines(lines).size(), lines[0].size() + size + E.size() + 4);

    lines.clear();
    ASSERT_TRUE(loadShaderSource(lines, root + "\\many.glsl", {}));
    ASSERT_EQ(lines.size(), many.size() / 16 + 2);
    EXPECT_EQ(lines[1], "float v = 1.0;");
    EXPECT_EQ(lines[lines.size() - 2], "float v = 1.0;");
    std::vector<char> text = joinLines(lines);
    // Every CR LF became a LF; the markers, their line feeds and the NUL come on top.
    EXPECT_EQ(text.size(), many.size() - many.size() / 16 + lines.front().size() + E.size() + 3);
    EXPECT_EQ(text.back(), '\0');
}

}  // namespace
