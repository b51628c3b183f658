/*
 * Checks the score text format in both directions: parseScore turns a text into either a score or
 * a list of errors, and printScore turns a score back into its one canonical text. scoreText
 * builds the canonical texts that the round-trip tests feed in and compare byte for byte, while
 * the malformed texts are matched by the place and wording of their errors. The number tests check
 * scoreNumber against std::from_chars through readBack and bits, because a printed score can only
 * read back unchanged if each float does. keyLine joins the two halves: a random float goes
 * through it, back into parseScore, and is compared by its bits.
 */
#include "score/scorefile.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace {

// The order is the one in which printScore writes channels, so it is part of the expected bytes.
// It is also why scoreText walks this list and not its map of blocks: a map sorted by string would
// put A10 before A2.
const std::vector<std::string> allChannels = {"A0", "A1", "A2", "A3", "A4",  "A5",  "A6", "A7",
                                              "A8", "A9", "A10", "A11", "B0", "B1", "B2", "B3",
                                              "B4", "B5", "B6", "B7", "B8", "B9", "B10", "B11"};

// A whole score text in the printer's layout: `head` (markers and their comments), then
// every channel in order, each after a blank line (none before the first when there is no
// head), with the block given for it or its bare channel line, then `tail`.
std::string scoreText(const std::string& head, const std::map<std::string, std::string>& blocks,
                      const std::string& tail = "") {
    // The head must end with its own line feed, since the one added below is meant to make a blank
    // line and not to end the last marker line.
    std::string text = head;
    for (const std::string& id : allChannels) {
        if (!text.empty()) text += '\n';
        const auto block = blocks.find(id);
        // A block is found by its id alone, so one filed under an id that allChannels does not
        // hold would be dropped silently. A block carries its whole text, including the channel
        // line, any comments above it and the last line feed.
        text += block != blocks.end() ? block->second : "channel " + id + "\n";
    }
    // No blank line is put before the tail; a caller that expects one starts the tail with a line
    // feed, as the closing comment cases do.
    return text + tail;
}

// Used in failure messages, where the list may be empty although the score is missing; calling
// front() on an empty vector would be undefined behaviour.
std::string firstError(const ScoreParse& parse) { return parse.errors.empty() ? "" : parse.errors.front(); }

// One text serves as both input and expected output, so it must already be canonical: a case
// written with 0.50 or with tabs would fail even if the parser read it correctly.
struct RoundTrip {
    std::string what;
    std::string text;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RoundTrip. Without it a failing case would be shown as a dump of the object's bytes and not by
// its description.
void PrintTo(const RoundTrip& c, std::ostream* out) { *out << c.what; }

class CanonicalTexts : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(CanonicalTexts, PrintBackByteForByte) {
    const ScoreParse parse = parseScore(GetParam().text, "round.txt");
    // An assertion that ends the test, not an expectation, because the optional is dereferenced
    // below. The same guard stands before the other dereferences of a parsed score.
    ASSERT_TRUE(parse.score.has_value()) << firstError(parse);
    EXPECT_TRUE(parse.errors.empty());
    EXPECT_EQ(printScore(*parse.score), GetParam().text);
}

// Several cases hold details that a careless change would lose. In the jumps, three keys share
// time 6 and must keep their order (0.6, 0.9, 1), as must the two markers at time 0. The -0 must
// keep its sign, and a comment that is just '#' must still be printed. The odd numbers include the
// smallest normal and the largest float, the two ends of what the format can hold.
INSTANTIATE_TEST_SUITE_P(
    Cases, CanonicalTexts,
    ::testing::Values(
        RoundTrip{"no keys at all", scoreText("", {})},
        RoundTrip{"jumps", scoreText("", {{"A0", "channel A0\n  0 0 linear\n  6 0.6 step\n  6 0.9 linear\n  6 1 step\n"
                                                 "  9 1.2 cosine\n"}})},
        RoundTrip{"negative times and values, -0",
                  scoreText("", {{"A6", "channel A6\n  -3 -0.5 linear\n  -1 -0 step\n  -0 0 cosine\n  2.5 -2 step\n"}})},
        RoundTrip{"names, ranges and channels without keys",
                  scoreText("", {{"A0", "channel A0 \"travel\" range 0 5\n  0 0 linear\n"},
                                 {"A1", "channel A1 \"exposure\" range -2 2\n"},
                                 {"A2", "channel A2 range 0.25 0.75\n"},
                                 {"B11", "channel B11 \"night # lights\"\n"}})},
        RoundTrip{"markers", scoreText("marker -1 \"fade in\"\nmarker 0 \"start\"\nmarker 0 \"same time\"\n"
                                       "marker 41.5 \"late\"\n",
                                       {{"B0", "channel B0 \"orbit\" range 0 500\n  25 0 linear\n  31 40.3 linear\n"}})},
        RoundTrip{"comments before and after items",
                  scoreText("# The score.\n#\n#   indented text\nmarker 0 \"start\"  # the first phrase\n"
                            "# before a marker\nmarker 6 \"accent\"\n",
                            {{"A0", "# about A0\n# more\nchannel A0 \"travel\"  # after the channel\n"
                                    "  # before a key\n  0 0 linear  # after a key\n  3 0.3 step\n"},
                             {"B3", "channel B3  #zoom\n  25 1 step  #\n"}})},
        RoundTrip{"the music: soundtrack, span and tempo map",
                  scoreText("soundtrack \"data/sound/new mix.ogg\"\nspan -3 80\ntempo 0 120 6\n"
                            "tempo 40.5 128 4\ntempo 60 127.5 3\n\nmarker 0 \"start\"\n",
                            {})},
        RoundTrip{"music lines with their comments and no markers",
                  scoreText("# the mix of the week\nsoundtrack \"data\\sound\\track.flac\"  # from the musician\n"
                            "span -1.5 62.25\n# slower from bar 9\ntempo -1.5 140 4\ntempo 20 90 7  # half time\n",
                            {})},
        RoundTrip{"closing comments", scoreText("", {{"A1", "channel A1\n  0 0 step\n"}}, "\n# the end\n#  really\n")},
        RoundTrip{"odd numbers", scoreText("", {{"A3", "channel A3 range -1e-05 1e+20\n  1.1754944e-38 0.33333334 step\n"
                                                       "  16777216 3.4028235e+38 linear\n"}})}));

TEST(ScoreText, AnyLayoutPrintsToTheCanonicalOne) {
    // Blank lines, tabs, '+' signs, a comment without a blank before it, a marker after a
    // channel, channels out of order, CR LF line ends and no line feed at the end.
    const std::string text =
        "\n\n\tchannel\tB1  \"exposure\"   range  -2\t+2 \n"
        "\t+25\t+0.50  step#held\n"
        "\n\n"
        "marker +3 \"m\"\r\n"
        "   # about A0   \n"
        "channel A0\n"
        " 0 1.0 cosine\n"
        "  1e-5 0.100 linear  \n"
        "\n"
        "# closing";
    // Traced from the loose text: B1 comes first there but moves behind A0, "+25 +0.50" becomes
    // "25 0.5", 1e-5 becomes 1e-05, and "step#held" gains two blanks before its comment while the
    // comment's own text stays as it was. The comment about A0 follows a marker but belongs to the
    // channel line after it, and the last comment, with no item after it, goes to the end.
    const std::string canonical = scoreText("marker 3 \"m\"\n",
                                            {{"A0", "# about A0\nchannel A0\n  0 1 cosine\n  1e-05 0.1 linear\n"},
                                             {"B1", "channel B1 \"exposure\" range -2 2\n  25 0.5 step  #held\n"}},
                                            "\n# closing\n");
    const ScoreParse parse = parseScore(text, "loose.txt");
    ASSERT_TRUE(parse.score.has_value()) << firstError(parse);
    EXPECT_EQ(printScore(*parse.score), canonical);
    // The canonical text reads back to the same score and prints the same bytes again.
    const ScoreParse again = parseScore(canonical, "canonical.txt");
    // Printing the canonical text again shows that one pass is enough: a second reading and
    // printing must change nothing.
    ASSERT_TRUE(again.score.has_value()) << firstError(again);
    EXPECT_TRUE(*again.score == *parse.score);
    EXPECT_EQ(printScore(*again.score), canonical);
}

TEST(ScoreText, KeepsWhatItReads) {
    const ScoreParse parse = parseScore(
        "# intro\nmarker 6 \"accent\"\nchannel B9 \"flare\" range 0 15  # big\n  25 0.5 step\n  # then\n  44 0.5 cosine\n"
        "  55 15 linear  # burst\n",
        "kept.txt");
    ASSERT_TRUE(parse.score.has_value()) << firstError(parse);
    const Score& score = *parse.score;
    ASSERT_EQ(score.markers.size(), 1u);
    EXPECT_EQ(score.markers[0].time, 6.0f);
    EXPECT_EQ(score.markers[0].name, "accent");
    // The stored comment is what follows the '#', with its leading blank, so the printer can put
    // '#' in front and get the same bytes back.
    EXPECT_EQ(score.markers[0].notes.before, std::vector<std::string>{" intro"});
    // The index in the list is the number in the channel id, so B9 is at 9 whatever its position
    // in the file.
    const ScoreChannel& b9 = score.channelsB[9];
    EXPECT_EQ(b9.name, "flare");
    ASSERT_TRUE(b9.range.has_value());
    EXPECT_EQ(b9.range->low, 0.0f);
    EXPECT_EQ(b9.range->high, 15.0f);
    // The comment after an item is optional, and not merely a string, so that no comment can be
    // told from an empty one, which the round trip of a lone '#' needs.
    EXPECT_EQ(b9.notes.after, std::optional<std::string>(" big"));
    ASSERT_EQ(b9.keys.size(), 3u);
    EXPECT_EQ(b9.keys[1].key.time, 44.0f);
    EXPECT_EQ(b9.keys[1].key.value, 0.5f);
    EXPECT_EQ(b9.keys[1].key.interpolation, Cosine);
    // A comment on its own line between two keys belongs to the key below it, here the one at 44,
    // and not to the one at 25.
    EXPECT_EQ(b9.keys[1].notes.before, std::vector<std::string>{" then"});
    EXPECT_EQ(b9.keys[2].key.interpolation, Linear);
    EXPECT_EQ(b9.keys[0].key.interpolation, Step);
    // Every other channel is there, without keys, name or range.
    EXPECT_TRUE(score.channelsA[0].keys.empty());
    EXPECT_TRUE(score.channelsA[0].name.empty());
    EXPECT_FALSE(score.channelsB[8].range.has_value());
    // usualRange gives the range written on the channel line, here 0 to 15, and falls back to 0 to
    // 1 for a channel that has none, such as A0 below.
    EXPECT_EQ(b9.usualRange().high, 15.0f);
    EXPECT_EQ(score.channelsA[0].usualRange().low, 0.0f);
    EXPECT_EQ(score.channelsA[0].usualRange().high, 1.0f);
}

struct Malformed {
    std::string what;
    std::string text;
    int line;
    // Counted from 1, in step with the line. In "channel A12" the word and its blank take columns
    // 1 to 8, so the id at fault is at 9.
    int column;
    // A part of the message that must appear after the place, kept short where the exact wording
    // does not matter.
    std::string mentions;
};

void PrintTo(const Malformed& c, std::ostream* out) { *out << c.what; }

// Run with its parameters, this suite is listed under the prefix "Cases/". The plain TEST cases
// further down that use the same suite name are registered separately and do not use this class.
class MalformedScores : public ::testing::TestWithParam<Malformed> {};

// The count of exactly one matters as much as the place: a fault must not set off further errors
// on the same line or the lines after it.
TEST_P(MalformedScores, GiveOneErrorAtItsPlaceAndNoScore) {
    const ScoreParse parse = parseScore(GetParam().text, "bad.txt");
    EXPECT_FALSE(parse.score.has_value());
    ASSERT_EQ(parse.errors.size(), 1u) << ::testing::PrintToString(parse.errors);
    const std::string& error = parse.errors.front();
    const std::string place =
        "bad.txt:" + std::to_string(GetParam().line) + ":" + std::to_string(GetParam().column) + ": error: ";
    EXPECT_EQ(error.substr(0, place.size()), place) << error;
    // The search starts behind the place, so that the file name or the position cannot satisfy it
    // by chance.
    EXPECT_NE(error.find(GetParam().mentions, place.size()), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
}

// Something missing is reported where reading stopped: "channel A0 range 0" has 18 characters, so
// the missing end is at column 19, and with a comment on the line the place is that of its '#'. An
// empty range or span is reported at its low end, and a repeated item at the second one. Equal
// times are accepted for keys and markers but not for tempo changes. A marker closes the channel
// before it, so a key after it has none. A byte-order mark does not count as a column, and a
// nonzero number below the smallest normal float is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedScores,
    ::testing::Values(
        Malformed{"unknown channel", "channel A12\n", 1, 9, "unknown channel 'A12'"},
        Malformed{"unknown list", "# c\nchannel  C0 \"x\"\n", 2, 10, "unknown channel 'C0'"},
        Malformed{"missing channel", "channel\n", 1, 8, "missing channel"},
        Malformed{"channel given twice", "channel A0\n  0 0 step\nchannel B0\nchannel A0 \"again\"\n", 4, 9,
                  "given twice (first on line 1)"},
        Malformed{"unknown interpolation", "channel A0\n  0 0 smooth\n", 2, 7, "unknown interpolation 'smooth'"},
        Malformed{"interpolation is case sensitive", "channel A0\n  0 0 Step\n", 2, 7, "unknown interpolation"},
        Malformed{"keys out of time order", "channel A0\n  3 0 step\n  3 1 step\n  2.5 0 step\n", 4, 3,
                  "out of time order"},
        Malformed{"markers out of time order", "marker 5 \"a\"\nmarker 5 \"b\"\nmarker  4 \"c\"\n", 3, 9,
                  "out of time order"},
        Malformed{"a time that does not parse", "channel A0\n  1.2.3 0 step\n", 2, 3, "'1.2.3' is not a number"},
        Malformed{"a value that does not parse", "channel A0\n  0 zero step\n", 2, 5, "'zero' is not a number"},
        Malformed{"a lone sign", "channel A0\n  0 + step\n", 2, 5, "not a number"},
        Malformed{"a range end that does not parse", "channel A0 range 0 1x\n", 1, 20, "not a number"},
        Malformed{"a marker time that does not parse", "marker 1,5 \"a\"\n", 1, 8, "not a number"},
        Malformed{"an infinite value", "channel A0\n  0 inf step\n", 2, 5, "not finite"},
        Malformed{"an infinite time", "channel A0\n  -inf 0 step\n", 2, 3, "not finite"},
        Malformed{"a NaN value", "channel A0\n  0 nan step\n", 2, 5, "not finite"},
        Malformed{"a NaN marker time", "marker nan \"a\"\n", 1, 8, "not finite"},
        Malformed{"an infinite range end", "channel B0 range 0 +inf\n", 1, 20, "not finite"},
        Malformed{"a value beyond a float", "channel A0\n  0 1e99 step\n", 2, 5, "'1e99' is too large for a 32-bit float"},
        Malformed{"a time beyond a float", "channel A0\n  -4e38 0 step\n", 2, 3, "too large"},
        Malformed{"a value that underflows", "channel A0\n  0 1e-60 step\n", 2, 5, "'1e-60' is too small for a 32-bit float"},
        Malformed{"a time that underflows", "channel A0\n  -1e-50 0 step\n", 2, 3, "too small"},
        Malformed{"a range end that underflows a double too", "channel A0 range 1e-999 1\n", 1, 18, "too small"},
        Malformed{"a subnormal value", "channel A0\n  0 1e-40 step\n", 2, 5, "'1e-40' is too small for a 32-bit float (write 0 for zero)"},
        Malformed{"the smallest subnormal", "marker 1.4e-45 \"a\"\nchannel A0\n", 1, 8, "too small"},
        Malformed{"an empty file", "", 1, 1, "the score file is empty"},
        Malformed{"a file of blank lines", "  \n\t\r\n\n", 1, 1, "the score file is empty"},
        Malformed{"a file with a byte-order mark only", "\xEF\xBB\xBF", 1, 1, "the score file is empty"},
        Malformed{"a file of markers and notes but no channel", "# notes\nmarker 1 \"a\"\n", 1, 1,
                  "the score file holds no channel"},
        Malformed{"a missing value", "channel A0\n  0\n", 2, 4, "missing key value"},
        Malformed{"a missing interpolation", "channel A0\n  0 1  # no kind\n", 2, 8, "missing interpolation"},
        Malformed{"a missing marker name", "marker 3\n", 1, 9, "missing marker name"},
        Malformed{"a missing marker time", "marker\n", 1, 7, "missing marker time"},
        Malformed{"a marker name without quotes", "marker 3 accent\n", 1, 10, "double quotes"},
        Malformed{"a missing range end", "channel A0 range 0\n", 1, 19, "missing range high end"},
        Malformed{"a key before any channel", "# first\n  0 0 step\nchannel A0\n", 2, 3, "before any channel"},
        Malformed{"a key after a marker", "channel A0\n  0 0 step\nmarker 1 \"m\"\n  2 0 step\n", 4, 3,
                  "before any channel"},
        Malformed{"extra text after a key", "channel A0\n  0 0 step now\n", 2, 12, "unexpected 'now'"},
        Malformed{"extra text after a marker", "marker 1 \"a\" \"b\"\n", 1, 14, "unexpected '\"b\"'"},
        Malformed{"extra text after a range", "channel A0 range 0 1 2\n", 1, 22, "unexpected '2'"},
        Malformed{"a channel name without quotes", "channel A0 travel\n", 1, 12, "unexpected 'travel'"},
        Malformed{"an unterminated channel name", "channel A0 \"travel\n", 1, 12, "closing '\"'"},
        Malformed{"an unterminated marker name", "marker 1  \"open  # comment\n", 1, 11, "closing '\"'"},
        Malformed{"an empty range", "channel A0 range 1 1\n", 1, 18, "range 1 1 is empty"},
        Malformed{"a reversed range", "channel A0 \"x\" range 2 -2\n", 1, 22, "range 2 -2 is empty"},
        Malformed{"a line that is no item", "marker 0 \"a\"\nkey 1 2 step\n", 2, 1, "found 'key'"},
        Malformed{"a tempo of zero", "tempo 0 0 4\nchannel A0\n", 1, 9, "tempo 0 is out of range"},
        Malformed{"a tempo too fast", "tempo 0 1000 4\nchannel A0\n", 1, 9, "tempo 1000 is out of range"},
        Malformed{"a negative tempo", "tempo 0 -120 4\nchannel A0\n", 1, 9, "out of range"},
        Malformed{"a tempo that does not parse", "tempo 0 fast 4\nchannel A0\n", 1, 9, "'fast' is not a number"},
        Malformed{"zero beats a bar", "tempo 0 120 0\nchannel A0\n", 1, 13, "zero beats a bar"},
        Malformed{"too many beats a bar", "tempo 0 120 33\nchannel A0\n", 1, 13, "beats per bar 33 is out of range"},
        Malformed{"beats per bar that are no whole number", "tempo 0 120 4.5\nchannel A0\n", 1, 13,
                  "'4.5' is not a whole number"},
        Malformed{"a missing bar length", "tempo 0 120\nchannel A0\n", 1, 12, "missing beats per bar"},
        Malformed{"tempo changes out of time order", "tempo 0 120 4\ntempo 10 128 4\ntempo 5 90 3\nchannel A0\n", 3, 7,
                  "tempo change at 5 is out of time order (the one before is at 10)"},
        Malformed{"two tempo changes at one time", "tempo 0 120 4\ntempo 0 128 4\nchannel A0\n", 2, 7,
                  "out of time order"},
        Malformed{"an empty span", "span 80 80\nchannel A0\n", 1, 6, "span 80 80 is empty"},
        Malformed{"a reversed span", "span 80 -3\nchannel A0\n", 1, 6, "span 80 -3 is empty"},
        Malformed{"a span without its end", "span -3\nchannel A0\n", 1, 8, "missing span end"},
        Malformed{"a span given twice", "span -3 80\nspan 0 60\nchannel A0\n", 2, 6, "span is given twice (first on line 1)"},
        Malformed{"a soundtrack without quotes", "soundtrack track.wav\nchannel A0\n", 1, 12, "double quotes"},
        Malformed{"an empty soundtrack name", "soundtrack \"\"\nchannel A0\n", 1, 12, "name is empty"},
        Malformed{"a soundtrack given twice", "soundtrack \"a.wav\"\nsoundtrack \"b.ogg\"\nchannel A0\n", 2, 12,
                  "given twice (first on line 1)"},
        Malformed{"extra text after a tempo line", "tempo 0 120 4 4\nchannel A0\n", 1, 15, "unexpected '4'"},
        Malformed{"an error on a CR LF line", "channel A0\r\n  0 0 stop\r\n", 2, 7, "unknown interpolation 'stop'"},
        Malformed{"an error on the first line after a byte-order mark", "\xEF\xBB\xBF" "channel A13\r\n", 1, 9,
                  "unknown channel 'A13'"}));

TEST(ScoreText, AFileWrittenOnWindowsReadsAsTheSameScore) {
    // Names, a range, comments before and after items and at the end, markers and keys.
    const std::string text = "# the opening\nmarker 0 \"first\"  # first note\nmarker 6 \"accent\"\n\n"
                             "channel A0 \"travel\" range 0 5  # about A0\n  0 0 linear\n  # the jump\n"
                             "  6 0.6 step\n  6 0.9 cosine  # after\n\nchannel B11\n  1 -2 step\n\n# closing\n";
    const ScoreParse unix = parseScore(text, "unix.txt");
    ASSERT_TRUE(unix.score.has_value()) << firstError(unix);
    // The text has no CR of its own, so changing each line feed yields plain CR LF pairs.
    std::string crlf;
    for (const char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    // The line ends and the byte-order mark are tried together and apart, so that handling one
    // cannot depend on the other being there.
    for (const std::string& windows : {crlf, "\xEF\xBB\xBF" + crlf, "\xEF\xBB\xBF" + text}) {
        const ScoreParse read = parseScore(windows, "windows.txt");
        ASSERT_TRUE(read.score.has_value()) << firstError(read);
        // Comments reach to the end of their line, as do some names of interpolations, so a CR
        // left on any of them would make the scores differ.
        EXPECT_EQ(*read.score, *unix.score);
        // And it prints as the same canonical text, with neither mark nor CR.
        EXPECT_EQ(printScore(*read.score), printScore(*unix.score));
    }
}

// Parsing goes on after a faulty line, and the errors come in the order of the file. Good keys
// between the faults, such as the first one under A0, must add nothing to the list.
TEST(MalformedScores, EveryErrorOfTheFileIsReported) {
    const std::string text =
        "marker 5 \"a\"\n"
        "marker 4 \"b\"\n"       // out of order
        "channel A0\n"
        "  0 0 step\n"
        "  1 x step\n"           // not a number
        "  2 0 linear extra\n"   // extra text
        "channel A13\n"          // unknown channel
        "channel B2\n"
        "  0 0 step\n"
        "  -1 0 step\n";         // out of order
    const ScoreParse parse = parseScore(text, "many.txt");
    EXPECT_FALSE(parse.score.has_value());
    // Has to stop the test on a mismatch, because the loop below indexes the errors by the
    // expected places.
    ASSERT_EQ(parse.errors.size(), 5u) << ::testing::PrintToString(parse.errors);
    const std::vector<std::string> places = {"many.txt:2:8: error: ", "many.txt:5:5: error: ",
                                             "many.txt:6:14: error: ", "many.txt:7:9: error: ",
                                             "many.txt:10:3: error: "};
    for (size_t k = 0; k < places.size(); ++k)
        EXPECT_EQ(parse.errors[k].substr(0, places[k].size()), places[k]) << parse.errors[k];
}

// If a refused channel line left no channel open, the first case would give three errors, one for
// the line and one for each of its two keys. In the last case the repeated B1 is refused, yet the
// misspelt interpolation two lines below is still reported.
TEST(MalformedScores, AChannelLineInErrorLeavesItsKeysUnderAChannel) {
    // Only the channel line is at fault, not each key under it; the keys' own errors are
    // still found.
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"channel A13\n  0 0 step\n  1 1 linear\n", {"keys.txt:1:9: error: "}},
        {"channel A0 range 1 0\n  0 0 step\n  1 0 linear\n", {"keys.txt:1:18: error: "}},
        {"channel B1\nchannel B1\n  0 0 step\n  1 0 stop\n", {"keys.txt:2:9: error: ", "keys.txt:4:7: error: "}},
    };
    for (const auto& [text, places] : cases) {
        const ScoreParse parse = parseScore(text, "keys.txt");
        EXPECT_FALSE(parse.score.has_value()) << text;
        ASSERT_EQ(parse.errors.size(), places.size()) << ::testing::PrintToString(parse.errors);
        for (size_t k = 0; k < places.size(); ++k)
            EXPECT_EQ(parse.errors[k].substr(0, places[k].size()), places[k]) << parse.errors[k];
    }
}

// Relies on there being no such file below the working directory. The failure comes back in the
// same ScoreParse as a parse error would, so a caller has one way to check for both.
TEST(ScoreFiles, AFileThatCannotBeReadIsOneErrorNamingIt) {
    const ScoreParse read = readScoreFile("data/no such score.txt");
    EXPECT_FALSE(read.score.has_value());
    ASSERT_EQ(read.errors.size(), 1u);
    EXPECT_NE(read.errors.front().find("data/no such score.txt"), std::string::npos) << read.errors.front();
    EXPECT_NE(read.errors.front().find("error"), std::string::npos) << read.errors.front();
}

// Floats are compared by their bits because == takes 0 and -0 as equal, and the format has to keep
// them apart.
uint32_t bits(float v) { return std::bit_cast<uint32_t>(v); }

// `text` read as std::from_chars reads it, or nothing when it does not read completely.
std::optional<float> readBack(const std::string& text) {
    float value = 0.0f;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Both checks are needed: from_chars reports success for "1.5x" and merely stops at the x,
    // while a number out of range sets ec although the whole text was consumed.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// How many significant digits the decimal `text` writes.
int significantDigits(const std::string& text) {
    // The exponent's digits are cut off first, or "1e+20" would count as three digits and not one.
    // Without an 'e', find gives npos and substr keeps the whole text.
    const std::string mantissa = text.substr(0, text.find('e'));
    std::string digits;
    for (const char c : mantissa)
        if (c >= '0' && c <= '9') digits += c;
    const size_t first = digits.find_first_not_of('0');
    // A zero has no significant digit to find but is written with one, which is also what the
    // search for the fewest digits starts from.
    if (first == std::string::npos) return 1;
    digits = digits.substr(first);
    // Trailing zeros of an integer written out in full are not significant.
    if (mantissa.find('.') == std::string::npos) digits = digits.substr(0, digits.find_last_not_of('0') + 1);
    return static_cast<int>(digits.size());
}

struct NumberCase {
    float value;
    std::string text;
};

void PrintTo(const NumberCase& c, std::ostream* out) { *out << c.text; }

class ScoreNumbers : public ::testing::TestWithParam<NumberCase> {};

// The expected text pins the form, and reading it back shows that it stands for the very same
// float, including the sign of a zero.
TEST_P(ScoreNumbers, AreTheShortestTextThatReadsBack) {
    const std::string text = scoreNumber(GetParam().value);
    EXPECT_EQ(text, GetParam().text);
    const std::optional<float> back = readBack(text);
    ASSERT_TRUE(back.has_value()) << text;
    EXPECT_EQ(bits(*back), bits(GetParam().value)) << text;
}

// The values cover the choice between plain and scientific form, where the shorter one wins: 1e-05
// takes 5 characters against 7 for 0.00001. At equal length the plain form is kept, as 0.001 is
// against 1e-03.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScoreNumbers,
    ::testing::Values(NumberCase{0.0f, "0"}, NumberCase{-0.0f, "-0"}, NumberCase{12.0f, "12"},
                      NumberCase{-2.0f, "-2"}, NumberCase{0.42f, "0.42"}, NumberCase{41.5f, "41.5"},
                      NumberCase{0.6667f, "0.6667"}, NumberCase{1.0f / 3.0f, "0.33333334"},
                      NumberCase{1e-5f, "1e-05"}, NumberCase{40.3f, "40.3"}, NumberCase{-0.2f, "-0.2"},
                      NumberCase{0.1f, "0.1"}, NumberCase{0.001f, "0.001"}, NumberCase{500.0f, "500"},
                      NumberCase{16777216.0f, "16777216"}, NumberCase{1e20f, "1e+20"},
                      NumberCase{std::numeric_limits<float>::max(), "3.4028235e+38"},
                      NumberCase{-std::numeric_limits<float>::max(), "-3.4028235e+38"},
                      NumberCase{std::numeric_limits<float>::min(), "1.1754944e-38"},
                      NumberCase{-std::numeric_limits<float>::min(), "-1.1754944e-38"}));

TEST(ScoreNumbers, ASubnormalIsWrittenAsAZeroOfItsSign) {
    // The file holds none (the parser refuses them as too small): a printed score always
    // reads back.
    EXPECT_EQ(scoreNumber(std::numeric_limits<float>::denorm_min()), "0");
    EXPECT_EQ(scoreNumber(-std::numeric_limits<float>::denorm_min()), "-0");
    // The largest subnormal, right below the smallest normal float. The normal one is written in
    // full in the cases above, so the two together fix the boundary.
    EXPECT_EQ(scoreNumber(std::nextafter(std::numeric_limits<float>::min(), 0.0f)), "0");
}

TEST(ScoreNumbers, RandomFloatsReadBackBitForBitFromTheirShortestText) {
    // The fixed seed makes a failure repeatable with the same standard library; the distributions
    // may give other values in another one.
    std::mt19937 random(20240611u);
    // Without arguments the distribution spans the full range of uint32_t, so signs, exponents and
    // both zeros can come up.
    std::uniform_int_distribution<uint32_t> anyBits;
    std::uniform_real_distribution<float> showValues(-100.0f, 100.0f);
    for (int i = 0; i < 20000; ++i) {
        // Every finite bit pattern but the subnormals (written as zeros, above), and values
        // of the size a score holds.
        float value = i % 2 == 0 ? std::bit_cast<float>(anyBits(random)) : showValues(random);
        // Infinities and NaNs have no text that the parser accepts, and a subnormal would read
        // back as zero, so none of them can pass the comparison of bits.
        if (!std::isfinite(value) || std::fpclassify(value) == FP_SUBNORMAL) continue;
        const std::string text = scoreNumber(value);
        const std::optional<float> back = readBack(text);
        ASSERT_TRUE(back.has_value()) << text;
        ASSERT_EQ(bits(*back), bits(value)) << text;
        // No shorter text reads back: the fewest significant digits that do, found by
        // rounding to nearest with ever more digits, are the text's own, and the text is
        // no longer than the scientific form with them. (An integer may be written out in
        // full, exactly, when that is no longer.)
        int fewest = 1;
        std::string scientific;
        // Nine significant digits are enough to tell any two 32-bit floats apart, so the search
        // has to succeed by then; if it did not, fewest would leave the loop as 10 and the
        // assertion below would fail. For 0.1f the first try, "1e-01", already reads back; for a
        // third it takes eight digits, "3.3333334e-01".
        for (; fewest <= 9; ++fewest) {
            char buffer[64];
            // The precision counts digits after the point and %e writes one before it, hence one
            // less. Widening to double is exact, so the rounding starts from the float's true
            // value.
            std::snprintf(buffer, sizeof buffer, "%.*e", fewest - 1, static_cast<double>(value));
            const std::optional<float> candidate = readBack(buffer);
            if (candidate && bits(*candidate) == bits(value)) {
                scientific = buffer;
                break;
            }
        }
        ASSERT_LE(fewest, 9) << text;
        EXPECT_LE(text.size(), scientific.size()) << text << " vs " << scientific;
        // A plain integer is left out because it may show more digits than it needs: 134217728 has
        // nine, although 1.3421773e+08 with eight reads back to the same float.
        if (text.find_first_of(".e") != std::string::npos) {
            EXPECT_EQ(significantDigits(text), fewest) << text;
        }
        // And as a key of a file: the whole line reads back to the same bits.
        const ScoreParse parse = parseScore("channel A0\n  " + keyLine({value, -value, Linear}) + "\n", "random.txt");
        ASSERT_TRUE(parse.score.has_value()) << firstError(parse);
        ASSERT_EQ(parse.score->channelsA[0].keys.size(), 1u);
        EXPECT_EQ(bits(parse.score->channelsA[0].keys[0].key.time), bits(value)) << text;
        EXPECT_EQ(bits(parse.score->channelsA[0].keys[0].key.value), bits(-value)) << text;
    }
}

TEST(KeyLines, WriteTimeValueAndTheInterpolationWord) {
    EXPECT_EQ(keyLine({6.0f, 0.9f, Linear}), "6 0.9 linear");
    EXPECT_EQ(keyLine({-1.0f, -0.0f, Cosine}), "-1 -0 cosine");
    EXPECT_EQ(keyLine({41.5f, 1.0f, Step}), "41.5 1 step");
    // Codes other than the three behave as Step, and are written so.
    EXPECT_EQ(keyLine({0.0f, 0.5f, 7}), "0 0.5 step");
    // These are C strings, so EXPECT_STREQ is needed to compare the characters; EXPECT_EQ would
    // compare the pointers.
    EXPECT_STREQ(interpolationWord(Linear), "linear");
    EXPECT_STREQ(interpolationWord(Cosine), "cosine");
    EXPECT_STREQ(interpolationWord(Step), "step");
    // A negative code falls back to step just as 7 does above, so the word written is one that the
    // parser knows.
    EXPECT_STREQ(interpolationWord(-1), "step");
}

}  // namespace
