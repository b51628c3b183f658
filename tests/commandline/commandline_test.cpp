/*
 * Checks how a tool's arguments become values, an error or the help text, and what is then printed
 * with which exit status. The parsing tests build a fresh Line for each command line, because
 * parsing writes into the members its options are bound to. The Outcome that comes back is looked
 * at first, then handed to report, which picks the stream and gives the status. The readers of
 * sizes and numbers are tested apart from this, on bare text with tables of accepted and refused
 * cases.
 */
#include "commandline/commandline.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using Action = commandline::Outcome::Action;

// A small command line with an option of each kind the tools use: a value read later as
// text, a number CLI11 reads itself, and required positionals.
struct Line {
    CLI::App app{"Does a thing.", "tool"};
    std::string size;
    int count = 1;
    std::vector<std::string> names;

    // CLI11 binds each option to the member itself, so the values appear in this object after a
    // parse, and the members must live as long as app is used.
    Line() {
        app.add_option("--size", size, "picture size")->type_name("WxH");
        app.add_option("--count", count, "how many");
        app.add_option("NAME", names, "names")->required();
    }

    // Takes the words after the program name. The vector is a copy, so putting argv[0] in front
    // leaves the caller's list alone. The path there lets the tests see that messages say "tool"
    // and not the whole path.
    commandline::Outcome parse(std::vector<const char*> args) {
        args.insert(args.begin(), "/some/where/tool");
        return commandline::parse(app, static_cast<int>(args.size()), args.data());
    }
};

TEST(CommandLineParse, BindsTheValuesInTheGivenOrder) {
    Line line;
    // Options and names are mixed on purpose: --size takes just one word, so the -3 after 8x9 must
    // land among the names and not be refused as an unknown option.
    const commandline::Outcome outcome = line.parse({"b", "--size", "8x9", "-3", "--count=4", "a"});
    ASSERT_EQ(outcome.action, Action::Run) << outcome.error;
    EXPECT_EQ(line.size, "8x9");
    EXPECT_EQ(line.count, 4);
    EXPECT_EQ(line.names, (std::vector<std::string>{"b", "-3", "a"}));
    EXPECT_TRUE(outcome.error.empty());
    EXPECT_NE(outcome.usage.find("Usage: tool"), std::string::npos) << outcome.usage;
}

TEST(CommandLineParse, HelpIsTheUsageOnStandardOutputWithStatusZero) {
    for (const char* flag : {"--help", "-h"}) {
        Line line;
        // Help wins over a missing required argument.
        const commandline::Outcome outcome = line.parse({flag});
        ASSERT_EQ(outcome.action, Action::Help) << flag;
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(commandline::report(outcome, out, err), 0);
        EXPECT_EQ(out.str(), line.app.help());
        EXPECT_NE(out.str().find("--size WxH"), std::string::npos) << out.str();
        EXPECT_EQ(err.str(), "");
    }
}

struct BadCase {
    std::vector<const char*> args;
    std::string mentions;  // the error names what is at fault
};

// GoogleTest finds this by argument-dependent lookup and uses it to describe a failing case, so it
// must stay in the same namespace as BadCase.
void PrintTo(const BadCase& c, std::ostream* out) {
    for (const char* a : c.args) *out << a << ' ';
}

class BadLine : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadLine, IsOneErrorLineThenTheUsageOnStandardErrorWithStatusTwo) {
    Line line;
    const commandline::Outcome outcome = line.parse(GetParam().args);
    ASSERT_EQ(outcome.action, Action::Error);
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(outcome.error.rfind("tool: ", 0), 0u) << outcome.error;
    EXPECT_EQ(outcome.error.find('\n'), std::string::npos) << outcome.error;
    EXPECT_NE(outcome.error.find(GetParam().mentions), std::string::npos) << outcome.error;
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(commandline::report(outcome, out, err), commandline::exitBadCommandLine);
    // Pins the number itself; the line above would still pass if the constant changed.
    EXPECT_EQ(commandline::exitBadCommandLine, 2);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), outcome.error + "\n" + line.app.help());
}

// In order: a missing required name, two unknown options, an option with no value after it, a
// value that is not a number, and an option given twice, which is refused rather than letting the
// last one win.
INSTANTIATE_TEST_SUITE_P(Cases, BadLine,
                         ::testing::Values(BadCase{{}, "NAME"}, BadCase{{"--colour", "a"}, "--colour"},
                                           BadCase{{"-x", "a"}, "-x"}, BadCase{{"a", "--size"}, "--size"},
                                           BadCase{{"--count", "many", "a"}, "many"},
                                           BadCase{{"--count", "1", "--count", "2", "a"}, "--count"}));

TEST(CommandLineRefuse, NamesTheProgramOnOneLineAndCarriesTheUsage) {
    Line line;
    // The inner newline must become a space and the last one must go, so that the error stays on
    // one line.
    const commandline::Outcome outcome = commandline::refuse(line.app, "bad --size 3: no\nmore\n");
    EXPECT_EQ(outcome.action, Action::Error);
    EXPECT_EQ(outcome.error, "tool: bad --size 3: no more");
    EXPECT_EQ(outcome.usage, line.app.help());
}

TEST(CommandLineReport, RunPrintsNothing) {
    Line line;
    const commandline::Outcome outcome = line.parse({"a"});
    std::ostringstream out;
    std::ostringstream err;
    // Help gives status 0 as well, so a caller has to look at the action to know whether to go on.
    EXPECT_EQ(commandline::report(outcome, out, err), 0);
    EXPECT_EQ(out.str() + err.str(), "");
}

struct SizeCase {
    const char* text;
    int width;  // 0: refused
    int height;
};

class Size : public ::testing::TestWithParam<SizeCase> {};

TEST_P(Size, IsTwoWholeNumbersWithinTheLimits) {
    // Starts at -1, which no case expects, so an accepted size that was not written shows up.
    int width = -1;
    int height = -1;
    const std::string problem = commandline::parseSize(GetParam().text, 16, 4096, width, height);
    if (GetParam().width == 0) {
        EXPECT_FALSE(problem.empty()) << GetParam().text << " gave " << width << "x" << height;
        return;
    }
    EXPECT_EQ(problem, "") << GetParam().text;
    EXPECT_EQ(width, GetParam().width);
    EXPECT_EQ(height, GetParam().height);
}

// Both limits are allowed: 16 and 4096 pass, 15 and 4097 do not. Leading zeros are read as
// decimal, so 0016 is 16 and not octal 14. The last case does not fit a 32-bit int and must be
// refused, not wrapped round to some other width.
INSTANTIATE_TEST_SUITE_P(Cases, Size,
                         ::testing::Values(SizeCase{"1280x720", 1280, 720}, SizeCase{"16x4096", 16, 4096},
                                           SizeCase{"4096x16", 4096, 16}, SizeCase{"0016x0020", 16, 20},
                                           SizeCase{"15x720", 0, 0}, SizeCase{"1280x4097", 0, 0},
                                           SizeCase{"1280", 0, 0}, SizeCase{"1280x", 0, 0}, SizeCase{"x720", 0, 0},
                                           SizeCase{"", 0, 0}, SizeCase{"1280X720", 0, 0}, SizeCase{"1280x720x3", 0, 0},
                                           SizeCase{"-1280x720", 0, 0}, SizeCase{"+1280x720", 0, 0},
                                           SizeCase{" 1280x720", 0, 0}, SizeCase{"1280x720 ", 0, 0},
                                           SizeCase{"12.5x720", 0, 0}, SizeCase{"99999999999x720", 0, 0}));

TEST(Size, ExplainsWhichRuleIsBroken) {
    int width = 0;
    int height = 0;
    // A malformed text is answered with the expected form, a well-formed one out of range with the
    // limits passed in.
    EXPECT_NE(commandline::parseSize("12x", 1, 8192, width, height).find("WIDTHxHEIGHT"), std::string::npos);
    EXPECT_NE(commandline::parseSize("9000x10", 1, 8192, width, height).find("between 1 and 8192"), std::string::npos);
}

struct NumberCase {
    const char* text;
    bool accepted;
    double value;
};

class Number : public ::testing::TestWithParam<NumberCase> {};

TEST_P(Number, IsAFiniteDecimalNumberAndNothingElse) {
    // A value no case expects, so accepting a text without storing its number fails below.
    double value = -999.0;
    EXPECT_EQ(commandline::parseNumber(GetParam().text, value), GetParam().accepted) << GetParam().text;
    if (GetParam().accepted) {
        EXPECT_EQ(value, GetParam().value) << GetParam().text;
    }
}

// Several refused texts are ones strtod would read in whole or in part: "nan", "inf", "0x10", "
// 12" and "12s". 1e999 is well formed but too large for a double. A single plus is allowed, but
// "+-2" shows that no second sign may follow it.
INSTANTIATE_TEST_SUITE_P(
    Cases, Number,
    ::testing::Values(NumberCase{"0", true, 0.0}, NumberCase{"12.5", true, 12.5}, NumberCase{"-3", true, -3.0},
                      NumberCase{"-.5", true, -0.5}, NumberCase{"+2", true, 2.0}, NumberCase{"1e1", true, 10.0},
                      NumberCase{"80.", true, 80.0}, NumberCase{"", false, 0}, NumberCase{"+", false, 0},
                      NumberCase{"-", false, 0}, NumberCase{"+-2", false, 0}, NumberCase{"--2", false, 0},
                      NumberCase{"12s", false, 0}, NumberCase{" 12", false, 0}, NumberCase{"12 ", false, 0},
                      NumberCase{"nan", false, 0}, NumberCase{"inf", false, 0}, NumberCase{"-inf", false, 0},
                      NumberCase{"1e999", false, 0}, NumberCase{"0x10", false, 0}, NumberCase{"soon", false, 0}));

}  // namespace
