/*
 * Checks the editor's own command line: the options it fills in, the values it refuses and the
 * help it prints. The tests go through parse, which gives back the outcome together with the
 * options, so each starts from untouched defaults. Accepted and refused command lines are tables
 * run by one test body each, and a new option needs cases in both. The last test ties the help
 * text to the key table, so a key added there without a line in the help fails here.
 */
#include "editor/commandline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "main/keytable.h"

namespace {

using Action = commandline::Outcome::Action;

struct Parsed {
    commandline::Outcome outcome;
    EditorOptions options;
};

// Puts a full path in front as argv[0], while errors are expected to start with the bare program
// name. The options are new on every call, so nothing carries over from an earlier parse.
Parsed parse(std::vector<const char*> args) {
    args.insert(args.begin(), "/some/where/brimo52-edit");
    Parsed parsed;
    parsed.outcome = parseEditorCommandLine(static_cast<int>(args.size()), args.data(), parsed.options);
    return parsed;
}

TEST(EditorCommandLine, DefaultsOpenAt1280x720AtShowTimeZero) {
    const Parsed line = parse({});
    ASSERT_EQ(line.outcome.action, Action::Run);
    EXPECT_EQ(line.options.width, 1280);
    EXPECT_EQ(line.options.height, 720);
    // Time 0 is not the earliest allowed: the cases below go down to -3.
    EXPECT_EQ(line.options.at, 0.0);
    EXPECT_FALSE(line.options.passQueries);
    EXPECT_TRUE(line.outcome.error.empty());
    // The usage shows the defaults.
    EXPECT_NE(line.outcome.usage.find("1280x720"), std::string::npos);
}

// The members with defaults repeat what the editor uses when an option is not given. A case can
// leave out the trailing ones, but must spell out those before the one it changes: the case for
// --no-scrub with --at 3 also gives false and 0.0 for the queries and the latency.
struct GoodCase {
    std::vector<const char*> args;
    int width;
    int height;
    double at;
    bool passQueries = false;
    double latency = 0.0;
    bool scrub = true;
    float previewScale = 1.0f;
};

class GoodCommandLine : public ::testing::TestWithParam<GoodCase> {};

TEST_P(GoodCommandLine, GivesTheOptions) {
    const Parsed line = parse(GetParam().args);
    ASSERT_EQ(line.outcome.action, Action::Run) << line.outcome.error;
    EXPECT_EQ(line.options.width, GetParam().width);
    EXPECT_EQ(line.options.height, GetParam().height);
    // Exact comparison is fine here, as the times used, such as 12.5, have exact binary forms.
    EXPECT_EQ(line.options.at, GetParam().at);
    EXPECT_EQ(line.options.passQueries, GetParam().passQueries);
    EXPECT_EQ(line.options.latencyMilliseconds, GetParam().latency);
    EXPECT_EQ(line.options.scrubSound, GetParam().scrub);
    EXPECT_EQ(line.options.previewScale, GetParam().previewScale);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GoodCommandLine,
    ::testing::Values(GoodCase{{"--size", "800x600"}, 800, 600, 0.0}, GoodCase{{"--size=640x480"}, 640, 480, 0.0},
                      GoodCase{{"--at", "12.5"}, 1280, 720, 12.5}, GoodCase{{"--at=-3"}, 1280, 720, -3.0},
                      GoodCase{{"--at", "-3"}, 1280, 720, -3.0}, GoodCase{{"--at", "80"}, 1280, 720, 80.0},
                      GoodCase{{"--at", "24", "--size", "320x8192"}, 320, 8192, 24.0},
                      GoodCase{{"--passes", "queries"}, 1280, 720, 0.0, true},
                      GoodCase{{"--passes=cpu"}, 1280, 720, 0.0, false},
                      GoodCase{{"--passes", "queries", "--at", "5"}, 1280, 720, 5.0, true},
                      GoodCase{{"--latency", "120"}, 1280, 720, 0.0, false, 120.0},
                      GoodCase{{"--latency", "-35.5"}, 1280, 720, 0.0, false, -35.5},
                      GoodCase{{"--latency=-500"}, 1280, 720, 0.0, false, -500.0},
                      GoodCase{{"--latency", "500", "--no-scrub"}, 1280, 720, 0.0, false, 500.0, false},
                      GoodCase{{"--no-scrub", "--at", "3"}, 1280, 720, 3.0, false, 0.0, false},
                      GoodCase{{"--preview-scale", "0.5"}, 1280, 720, 0.0, false, 0.0, true, 0.5f},
                      GoodCase{{"--preview-scale=0.25", "--at", "7"}, 1280, 720, 7.0, false, 0.0, true, 0.25f},
                      GoodCase{{"--preview-scale", "1"}, 1280, 720, 0.0, false, 0.0, true, 1.0f},
                      GoodCase{{"--preview-scale", "0.50"}, 1280, 720, 0.0, false, 0.0, true, 0.5f},
                      GoodCase{{"--preview-scale", ".25"}, 1280, 720, 0.0, false, 0.0, true, 0.25f}));

struct BadCase {
    std::vector<const char*> args;
    // Matched as a plain substring, so a very short one proves little: the case for scale 0 asks
    // for the option and value together, as a lone "0" could match inside another number.
    std::string mentions;  // the error names the option or value at fault
};

// Lets GoogleTest show a failing case as its arguments.
void PrintTo(const BadCase& c, std::ostream* out) {
    for (const char* a : c.args) *out << a << ' ';
}

class BadCommandLine : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadCommandLine, IsAOneLineErrorWithExitStatusTwo) {
    const Parsed line = parse(GetParam().args);
    const commandline::Outcome& outcome = line.outcome;
    // Stops here if the line was accepted, since the checks below read an error that would not be
    // there.
    ASSERT_EQ(outcome.action, Action::Error);
    EXPECT_EQ(outcome.error.find('\n'), std::string::npos) << outcome.error;
    EXPECT_EQ(outcome.error.rfind("brimo52-edit: ", 0), 0u) << outcome.error;
    EXPECT_NE(outcome.error.find(GetParam().mentions), std::string::npos) << outcome.error;
    EXPECT_NE(outcome.usage.find("--size"), std::string::npos);
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(commandline::report(outcome, out, err), 2);
    EXPECT_TRUE(out.str().empty());
    // The error comes first, on its own line, and the usage follows.
    EXPECT_EQ(err.str(), outcome.error + "\n" + outcome.usage);
}

// Values just past a limit are refused, not clamped: -3.5 and 80.01 for --at, 500.5 and -501 for
// --latency. 100x100 is well formed, so its size is what is refused. Words are case-sensitive (CPU
// is not cpu), units are not accepted (12s, 20ms), and a scale close to an allowed one, 0.5000001,
// is not rounded to it. An option given twice is an error even if both values are good.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadCommandLine,
    ::testing::Values(BadCase{{"--fullscreen"}, "--fullscreen"}, BadCase{{"-x"}, "-x"}, BadCase{{"extra"}, "extra"},
                      BadCase{{"--size"}, "--size"}, BadCase{{"--at"}, "--at"}, BadCase{{"--size", "1280"}, "1280"},
                      BadCase{{"--size", "1280x"}, "1280x"}, BadCase{{"--size", "x720"}, "x720"},
                      BadCase{{"--size", "12a0x720"}, "12a0x720"}, BadCase{{"--size", "1280x720x3"}, "1280x720x3"},
                      BadCase{{"--size", "-1280x720"}, "-1280x720"}, BadCase{{"--size", "100x100"}, "100x100"},
                      BadCase{{"--size", "9000x720"}, "9000x720"}, BadCase{{"--at", "soon"}, "soon"},
                      BadCase{{"--at", "12s"}, "12s"}, BadCase{{"--at", "nan"}, "nan"}, BadCase{{"--at", "inf"}, "inf"},
                      BadCase{{"--at", "-3.5"}, "-3.5"}, BadCase{{"--at", "80.01"}, "80.01"},
                      BadCase{{"--at", "1", "--at", "2"}, "--at"}, BadCase{{"--passes"}, "--passes"},
                      BadCase{{"--passes", "gpu"}, "gpu"}, BadCase{{"--passes", "CPU"}, "CPU"},
                      BadCase{{"--passes", "cpu", "--passes", "queries"}, "--passes"},
                      BadCase{{"--latency"}, "--latency"}, BadCase{{"--latency", "500.5"}, "500.5"},
                      BadCase{{"--latency", "-501"}, "-501"}, BadCase{{"--latency", "20ms"}, "20ms"},
                      BadCase{{"--latency", "nan"}, "nan"}, BadCase{{"--preview-scale"}, "--preview-scale"},
                      BadCase{{"--preview-scale", "0.3"}, "0.3"}, BadCase{{"--preview-scale", "2"}, "2"},
                      BadCase{{"--preview-scale", "0"}, "--preview-scale 0"},
                      BadCase{{"--preview-scale", "half"}, "half"}, BadCase{{"--preview-scale", "1/2"}, "1/2"},
                      BadCase{{"--preview-scale", "0.5000001"}, "0.5000001"},
                      BadCase{{"--preview-scale", "0.5", "--preview-scale", "1"}, "--preview-scale"}));

TEST(EditorCommandLine, HelpPrintsTheUsageWithExitStatusZero) {
    for (const char* flag : {"--help", "-h"}) {
        const Parsed line = parse({flag});
        EXPECT_EQ(line.outcome.action, Action::Help) << flag;
        std::ostringstream out;
        std::ostringstream err;
        // Help goes to standard output alone, with status 0, so it can be piped; only errors use
        // the other stream.
        EXPECT_EQ(commandline::report(line.outcome, out, err), 0);
        EXPECT_NE(out.str().find("brimo52-edit"), std::string::npos);
        EXPECT_NE(out.str().find("--at"), std::string::npos);
        EXPECT_TRUE(err.str().empty());
    }
}

// The footer lists every key of the editor, each on a line of its own with what it does
// (from the key table), and keeps what it says of recovery, the stop signals and the
// working directory.
TEST(EditorCommandLine, HelpListsEveryKeyOfTheEditor) {
    const std::string usage = parse({"--help"}).outcome.usage;
    std::vector<std::string> lines;
    std::istringstream in(usage);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    for (const KeyEntry& entry : keyTable()) {
        // The table holds keys of other programs too, which this help need not list.
        if (entry.program != KeyProgram::Editor) continue;
        // The space after the label keeps a key from being found in the line of a longer label
        // that starts the same way.
        const std::string keys = "    " + keyLabel(entry) + " ";
        // A line counts if it begins with the key and ends with the effect, whatever padding lies
        // between. The size is checked before the subtraction, which would wrap round on a shorter
        // line and make compare throw.
        const bool listed = std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.rfind(keys, 0) == 0 && line.size() >= entry.effect.size() &&
                   line.compare(line.size() - entry.effect.size(), std::string::npos, entry.effect) == 0;
        });
        EXPECT_TRUE(listed) << keyLabel(entry) << " (" << entry.effect << ") is not in\n" << usage;
    }
    // Searched for in the whole text, not line by line, so each phrase must stay unbroken: a line
    // break put inside one fails the test.
    for (const char* kept : {"data/score.txt.recovery", "Ctrl+Shift+R loads them", "status 130, 143",
                             "Run it from the directory that holds data/shaders and data/sound."})
        EXPECT_NE(usage.find(kept), std::string::npos) << kept;
}

}  // namespace
