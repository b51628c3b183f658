// The build's score compiler as the build runs it: a malformed score stops the build with
// the file's own file:line:column errors and writes nothing; a good one becomes C++.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tempdir.h"

namespace {

namespace fs = std::filesystem;

// The status stays -1 when the process did not exit by itself, for instance when a signal ended
// it, so such a run matches neither the 0 nor the 1 that the tests expect.
struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// A file that cannot be opened gives an empty string, the same as an empty file, so the tests ask
// fs::exists where the difference matters. Binary mode keeps the bytes as they are on disk.
std::string fileText(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Runs the score compiler with `arguments` (each quoted), collecting its output streams.
Outcome scorec(const TempDir& dir, const std::vector<std::string>& arguments) {
    // The quotes keep a path with spaces, such as "no such dir", one shell argument. An argument
    // must not contain a single quote, which would end the quoting early.
    std::string command = std::string("'") + SCOREC + "'";
    for (const std::string& argument : arguments) command += " '" + argument + "'";
    // Both logs lie in the test's own folder under fixed names, and the shell empties them at each
    // run, so a second call with the same folder returns only its own output.
    const fs::path out = dir.path() / "stdout.log";
    const fs::path err = dir.path() / "stderr.log";
    command += " >'" + out.string() + "' 2>'" + err.string() + "'";
    Outcome run;
    const int raw = std::system(command.c_str());
    // std::system returns a wait status, not the exit code: on Linux an exit with 1 arrives as
    // 256, and WEXITSTATUS turns it back into 1.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = fileText(out);
    run.err = fileText(err);
    return run;
}

struct Malformed {
    std::string what;
    std::string text;
    // "<line>:<column>" of each error, in order.
    std::vector<std::string> places;
};

// GoogleTest finds this by argument-dependent lookup and names a failing case by its words instead
// of dumping the struct's bytes.
void PrintTo(const Malformed& c, std::ostream* out) { *out << c.what; }

class MalformedScore : public ::testing::TestWithParam<Malformed> {};

TEST_P(MalformedScore, FailsWithItsErrorsAndWritesNothing) {
    const TempDir dir;
    dir.write("score.txt", GetParam().text);
    // The errors must repeat the path exactly as it was passed, so this same string later starts
    // each expected prefix.
    const std::string input = (dir.path() / "score.txt").string();
    const fs::path output = dir.path() / "compiledscore.cpp";
    const Outcome run = scorec(dir, {input, output.string()});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
    // One line per error, each in the form editors and IDEs jump from.
    std::vector<std::string> lines;
    std::istringstream err(run.err);
    for (std::string line; std::getline(err, line);) lines.push_back(line);
    // A fatal check, because the loop below indexes places by the number of lines read.
    ASSERT_EQ(lines.size(), GetParam().places.size()) << run.err;
    for (size_t k = 0; k < lines.size(); ++k) {
        const std::string prefix = input + ":" + GetParam().places[k] + ": error: ";
        // Only the place and the word "error" are fixed; the message after them may change freely.
        // A line shorter than the prefix simply compares unequal.
        EXPECT_EQ(lines[k].substr(0, prefix.size()), prefix) << lines[k];
    }
    EXPECT_FALSE(fs::exists(output));
    EXPECT_FALSE(fs::exists(output.string() + ".partial"));
}

// Columns count from 1 and include the indent: in "  3 1 smooth" the word starts at column 7. In
// the last case 1e99 is beyond a float's range, and its error is expected even though the channel
// line above it was already rejected as a repeat.
INSTANTIATE_TEST_SUITE_P(Cases, MalformedScore,
                         ::testing::Values(Malformed{"unknown interpolation", "channel A0\n  0 0 linear\n  3 1 smooth\n",
                                                     {"3:7"}},
                                           Malformed{"a number that does not parse", "marker 0 \"a\"\nchannel B4\n  25 1..5 step\n",
                                                     {"3:6"}},
                                           Malformed{"two errors", "channel A1\n  0 0 step\nchannel A1\n  2 1e99 step\n",
                                                     {"3:9", "4:5"}}));

TEST(ScoreCompiler, AMalformedScoreLeavesAnEarlierOutputAlone) {
    const TempDir dir;
    dir.write("score.txt", "channel A0\n  0 0 step x\n");
    // The earlier output exists before the run, so finding its text afterwards shows that the
    // failing run neither emptied, replaced nor removed it.
    dir.write("compiledscore.cpp", "// from an earlier build\n");
    const Outcome run = scorec(dir, {(dir.path() / "score.txt").string(), (dir.path() / "compiledscore.cpp").string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(":2:12: error: "), std::string::npos) << run.err;
    EXPECT_EQ(fileText(dir.path() / "compiledscore.cpp"), "// from an earlier build\n");
}

TEST(ScoreCompiler, AGoodScoreBecomesTheSourceOfItsValues) {
    const TempDir dir;
    dir.write("score.txt",
              "marker 6 \"accent\"\n"
              "channel A0 \"travel\" range 0 5\n"
              "  0 0 linear\n"
              "  6 0.6 step\n"
              "  6 0.9 linear  # the jump\n"
              "channel B3 \"zoom\"\n"
              "  37 0.6667 step\n"
              "  41.5 -0 cosine\n"
              "channel B0\n"
              "  -1e-05 40.3 linear\n");
    const fs::path output = dir.path() / "out" / "compiledscore.cpp";
    // The folder has to exist first: the last test expects a failure when the output's folder is
    // missing.
    fs::create_directories(output.parent_path());
    const Outcome run = scorec(dir, {(dir.path() / "score.txt").string(), output.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.err.empty()) << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
    ASSERT_TRUE(fs::exists(output));
    EXPECT_FALSE(fs::exists(output.string() + ".partial"));
    const std::string source = fileText(output);
    EXPECT_NE(source.find("#include \"score/compiledscore.h\""), std::string::npos);
    EXPECT_NE(source.find("const Score& compiledScore()"), std::string::npos);
    EXPECT_NE(source.find("\"travel\""), std::string::npos);
    EXPECT_NE(source.find("\"accent\""), std::string::npos);
    // The comment keeps the space after its '#', while the '#' itself is dropped.
    EXPECT_NE(source.find("\" the jump\""), std::string::npos);

    // Every key is there, in the file's order, its literals being exactly the file's floats.
    struct Expected {
        float time;
        float value;
        int interpolation;
    };
    // Channels come by list and number, whatever their order in the text: B0 is written after B3
    // above, yet its key stands fourth here, ahead of B3's two.
    const std::vector<Expected> expected = {{0.0f, 0.0f, 0},     {6.0f, 0.6f, 2},      {6.0f, 0.9f, 0},
                                            {-1e-05f, 40.3f, 0}, {37.0f, 0.6667f, 2}, {41.5f, -0.0f, 1}};
    // The pattern depends on the exact spacing of the generated text; if that changes, fewer keys
    // are found and the size check fails. It needs a named variable because the iterators keep a
    // pointer to it.
    const std::regex keyPattern(R"(Keyframe\{([^,]+), ([^,]+), (-?\d+)\})");
    std::vector<Expected> found;
    for (auto it = std::sregex_iterator(source.begin(), source.end(), keyPattern); it != std::sregex_iterator(); ++it) {
        // strtof reads the hexadecimal literals and stops at the 'f' suffix after the exponent.
        found.push_back({std::strtof((*it)[1].str().c_str(), nullptr), std::strtof((*it)[2].str().c_str(), nullptr),
                         std::stoi((*it)[3].str())});
    }
    ASSERT_EQ(found.size(), expected.size()) << source;
    for (size_t k = 0; k < expected.size(); ++k) {
        EXPECT_EQ(found[k].time, expected[k].time) << k;
        // -0 equals 0 in the comparison above, so only the sign bit shows whether B3's value at
        // 41.5 kept its minus.
        EXPECT_EQ(std::signbit(found[k].time), std::signbit(expected[k].time)) << k;
        EXPECT_EQ(found[k].value, expected[k].value) << k;
        EXPECT_EQ(std::signbit(found[k].value), std::signbit(expected[k].value)) << k;
        EXPECT_EQ(found[k].interpolation, expected[k].interpolation) << k;
    }
}

TEST(ScoreCompiler, AScoreThatCannotBeReadOrAnOutputThatCannotBeWrittenFails) {
    const TempDir dir;
    Outcome run = scorec(dir, {(dir.path() / "missing.txt").string(), (dir.path() / "out.cpp").string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("missing.txt"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(dir.path() / "out.cpp"));

    // This score is valid, so the missing output folder is the only reason left for the run to
    // fail.
    dir.write("score.txt", "channel A0\n  0 0 step\n");
    run = scorec(dir, {(dir.path() / "score.txt").string(), (dir.path() / "no such dir" / "out.cpp").string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("cannot write"), std::string::npos) << run.err;
}

}  // namespace
