/*
 * Checks the text format of songs in both directions: parsing to a Song, printing back to text,
 * and conversion to an Arrangement in seconds. Most tests send text through parsed(), which uses
 * the committed score's tempo map unless given another, and then inspect the Song or the errors. A
 * parse yields either a song or errors with file, line and column, and the table of mistakes pins
 * those positions. As every song needs a full set of mix rows, short test texts get mixRows
 * appended, which leaves the line numbers of the tested text as they are.
 */
#include "synth/songfile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "score/scorefile.h"

using namespace synth;

namespace {

std::string fileText(const std::string& path) {
    // Binary mode keeps the line endings as stored, which matters because the text is compared
    // with printed output byte for byte.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The committed score's map: 120 beats a minute in bars of six beats from show time 0.
const TempoMap& showTempo() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Errors in the score are reported once, in whichever test asks for the map first.
    static const TempoMap map = [] {
        const ScoreParse score = readScoreFile("data/score.txt");
        for (const std::string& error : score.errors) ADD_FAILURE() << error;
        // An unreadable score leaves an empty map, so the reference can still be returned; the
        // failures added above already mark the test.
        return score.score ? tempoMapOf(*score.score) : TempoMap({});
    }();
    return map;
}

// 120 in bars of six from 0, 128 in bars of four from 12, 90 in bars of three from 20.3:
// bars cut short and beats that are no power of two of a second.
TempoMap changingTempo() { return TempoMap({{0.0f, 120.0f, 6, {}}, {12.0f, 128.0f, 4, {}}, {20.3f, 90.0f, 3, {}}}); }

// One mix row per lane, which every song needs.
const std::string mixRows =
    "mix kick 0 0 0 0 0 1 0\nmix clap 0 0 0 0 0 1 0\nmix snare 0 0 0 0 0 1 0\nmix hat 0 0 0 0 0 1 0\n"
    "mix openhat 0 0 0 0 0 1 0\nmix bass 0 0 0 0 0 1 0\nmix sub 0 0 0 0 0 1 0\nmix pad 0 0 0 0 0 1 0\n"
    "mix glass 0 0 0 0 0 1 0\nmix stab 0 0 0 0 0 1 0\nmix arp 0 0 0 0 0 1 0\nmix lead 0 0 0 0 0 1 0\n"
    "mix bell 0 0 0 0 0 1 0\nmix crash 0 0 0 0 0 1 0\nmix impact 0 0 0 0 0 1 0\nmix sweep 0 0 0 0 0 1 0\n";

// A song with every kind of item, fractions, a jump, exact numbers and comments everywhere.
const std::string everything =
    "# opening\n"
    "chord Am7 33 57 60 64 67 # a minor\n"
    "chord F 29 53 57 60 64\n"
    "harmony 0:1 Am7\n"
    "harmony 2:3+1/2 F\n"
    "pattern k X...\n"
    "# the bass\n"
    "pattern b r=f.\n"
    "section 0:1 \"a b\" k - - - - b - - - - -\n"
    "section 3:1 \"c\" - - - - - - - - - - -\n"
    "phrase lead 1:1 2:4+3/4 1/4 c4 . g#5 - Bb3\n"
    "hit 1:2 sweep 0.3 3/2\n"
    "hit 1:2 crash 0.1\n" +
    mixRows +
    "curve pad.gain\n"
    "  0:1 0.1 linear\n"
    "  # held\n"
    "  1:1 1e-07 hold\n"
    "  1:1 -2.5 smooth # a jump\n"
    "curve dip\n"
    "  2:1 -5.5 linear\n"
    "# closing\n";

// The name given here is not opened. It is the prefix that the expected error messages begin with.
SongParse parsed(const std::string& text, const TempoMap& tempo = showTempo()) {
    return parseSong(text, "song.txt", tempo);
}

}  // namespace

// Holds as long as the committed file is laid out just as printSong writes it, so an edit by hand
// with different spacing fails here.
TEST(SongFile, TheCommittedFilePrintsBackToItself) {
    const std::string text = fileText(songFile);
    const SongParse song = parsed(text);
    for (const std::string& error : song.errors) ADD_FAILURE() << error;
    ASSERT_TRUE(song.song);
    EXPECT_EQ(printSong(*song.song), text);
}

// Three properties are tested: the printed text parses, it parses to an equal song, and printing
// that song gives the same text again. Unlike the test above, this one does not need the source to
// be in the printer's layout, so it can include the made-up song.
TEST(SongFile, AParseOfThePrintEqualsTheParse) {
    for (const std::string& text : {fileText(songFile), everything}) {
        const SongParse first = parsed(text);
        for (const std::string& error : first.errors) ADD_FAILURE() << error;
        ASSERT_TRUE(first.song);
        const std::string printed = printSong(*first.song);
        const SongParse second = parsed(printed);
        ASSERT_TRUE(second.song) << printed;
        EXPECT_TRUE(*second.song == *first.song) << printed;
        EXPECT_EQ(printSong(*second.song), printed);
    }
}

// A comment on its own line belongs to the item after it, one at the end of a line to that line's
// item, and one after the last item to the song itself. The text is kept from just behind the
// sharp, leading space included.
TEST(SongFile, KeepsCommentsAndExactNumbersWhereTheyWere) {
    const SongParse song = parsed(everything);
    ASSERT_TRUE(song.song);
    const Song& s = *song.song;
    EXPECT_EQ(s.chords[0].comments.before, std::vector<std::string>{" opening"});
    EXPECT_EQ(s.chords[0].comments.after, std::optional<std::string>(" a minor"));
    EXPECT_EQ(s.patterns[1].comments.before, std::vector<std::string>{" the bass"});
    // A comment line between two points goes to the later point and does not end the curve.
    EXPECT_EQ(s.curves[0].points[1].comments.before, std::vector<std::string>{" held"});
    EXPECT_EQ(s.closingComments, std::vector<std::string>{" closing"});
    // A sharp within a word is part of the note, not a comment.
    EXPECT_EQ(s.phrases[0].notes, "c4 . g#5 - Bb3");
    // Curve values are doubles and velocities floats, each read and written exactly.
    EXPECT_EQ(s.curves[0].points[0].value, 0.1);
    EXPECT_EQ(s.curves[0].points[1].value, 1e-07);
    // Compared with 0.1f because a velocity is a float; the double 0.1 is a different value.
    EXPECT_EQ(s.hits[1].velocity, 0.1f);
    const std::string printed = printSong(s);
    // Numbers are searched for as they were written. A float 0.1 printed with the digits of a
    // double would read 0.10000000149 and not match.
    EXPECT_NE(printed.find("  1:1 1e-07 hold\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("hit 1:2 crash 0.1\n"), std::string::npos) << printed;
}

// Equality covers names and comments too, so a carriage return left at the end of a line or a byte
// order mark joined to the first item would show up.
TEST(SongFile, ReadsTheSameSongWithCrLfAndAByteOrderMark) {
    std::string windows = "\xEF\xBB\xBF";
    // Both branches make a string because a newline becomes two characters and the others stay
    // one.
    for (char c : everything) windows += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const SongParse plain = parsed(everything);
    const SongParse other = parsed(windows);
    ASSERT_TRUE(plain.song);
    ASSERT_TRUE(other.song) << (other.errors.empty() ? "" : other.errors[0]);
    EXPECT_TRUE(*other.song == *plain.song);
}

namespace {

// Musical positions become show seconds through the map, exactly where the map's beats are.
struct TimeCase {
    // Bar and beat, both counted from 1, with an optional fraction of a beat. 1:1 is show time 0,
    // bar 0 comes before it and negative bars before that.
    const char* text;
    bool changing;  // the changing map, else the show's
    double seconds;
};

// GoogleTest finds this by argument-dependent lookup, so it has to be in the same namespace as
// TimeCase.
void PrintTo(const TimeCase& c, std::ostream* os) { *os << c.text << (c.changing ? " (changing map)" : ""); }

class SongTimes : public ::testing::TestWithParam<TimeCase> {};

}  // namespace

TEST_P(SongTimes, ConvertThroughTheTempoMap) {
    const TempoMap tempo = GetParam().changing ? changingTempo() : showTempo();
    // The tested position is put into a chord change, which needs just one defined chord and the
    // mix rows to form a complete song.
    const SongParse song =
        parsed(std::string("chord A 33 57 60 64 67\nharmony ") + GetParam().text + " A\n" + mixRows, tempo);
    ASSERT_TRUE(song.song) << song.errors[0];
    const Arrangement arrangement = arrangementOf(*song.song, tempo);
    // Compared exactly, without tolerance: a position on a beat has to come out as the same double
    // as the expected expression.
    EXPECT_EQ(arrangement.harmony.at(0).time, GetParam().seconds);
}

// The map stores its times as floats, so the change sits at the float nearest to 20.3, about
// 20.2999992. Widening that float gives the expected double; the literal 20.3 would not be equal.
const double third = static_cast<double>(20.3f);

// On the show's map a bar is 3 s and a beat 0.5 s, so 10:4 is 9 * 3 + 3 * 0.5 = 28.5, and -1:6+1/2
// is -6 + 2.5 + 0.25 = -3.25. On the changing map bar 5 starts at 12 s. Bars of 1.875 s follow, so
// bar 9 starts at 19.5 s and is cut short at 20.3 s, where bar 10 begins. One and a half beats at
// 90 a minute then add 1 s.
INSTANTIATE_TEST_SUITE_P(Cases, SongTimes,
                         ::testing::Values(TimeCase{"0:1", false, -3.0}, TimeCase{"1:1", false, 0.0},
                                           TimeCase{"10:4", false, 28.5}, TimeCase{"13:2", false, 36.5},
                                           TimeCase{"27:1", false, 78.0}, TimeCase{"2:3+1/4", false, 4.125},
                                           TimeCase{"-1:6+1/2", false, -3.25},
                                           TimeCase{"5:2", true, 12.0 + 60.0 / 128.0}, TimeCase{"10:1", true, third},
                                           TimeCase{"10:2+1/2", true, third + 1.0}));

// The same step of half a beat is 0.25 s at bar 1 and 30 / 128 = 0.234375 s at bar 5, where the
// tempo is 128. The hit's three beats there last 1.40625 s.
TEST(SongFile, TheArrangementTakesLengthsInBeatsOfTheTempoAtTheirStart) {
    const TempoMap tempo = changingTempo();
    const SongParse song =
        parsed("phrase lead 1:1 2:1 1/2 c4\nphrase lead 5:1 6:1 1/2 c4\nhit 5:1 sweep 1 3\n" + mixRows, tempo);
    ASSERT_TRUE(song.song) << song.errors[0];
    const Arrangement a = arrangementOf(*song.song, tempo);
    EXPECT_EQ(a.phrases[0].step, 0.25);
    EXPECT_EQ(a.phrases[1].step, 30.0 / 128.0);
    EXPECT_EQ(a.hits[0].length, 3.0 * 60.0 / 128.0);
}

namespace {

// Each mistake, where the file has it; and nothing of a file with a mistake is kept.
struct MistakeCase {
    // Becomes part of the test's name, so it has to be unique in the table and made of letters,
    // digits or underscores. The unnamed namespace keeps this type apart from the MistakeCase of
    // the sequencer tests.
    const char* name;
    std::string text;  // followed by the mix rows
    // The beginning of the first error. It may stop early, which leaves the rest of the wording
    // free to change.
    std::string error;
};

void PrintTo(const MistakeCase& c, std::ostream* os) { *os << c.name; }

class SongMistakes : public ::testing::TestWithParam<MistakeCase> {};

}  // namespace

TEST_P(SongMistakes, AreReportedAtTheirLineAndColumn) {
    const SongParse song = parsed(GetParam().text + mixRows);
    EXPECT_FALSE(song.song);
    ASSERT_FALSE(song.errors.empty());
    // Cuts the reported error to the length of the expected one; the whole message is shown on
    // failure.
    EXPECT_EQ(song.errors[0].substr(0, GetParam().error.size()), GetParam().error) << song.errors[0];
}

const std::string chordA = "chord A 33 57 60 64 67\n";
const std::string kick = "pattern k X...\n";

// Columns count from 1 and point at the faulty field, or one past the end of the line when a field
// is missing: a chord line of 19 characters reports column 20. In a section line the patterns
// start at column 17 and are two apart, so the bass, sixth, is at 27 and the pad, eighth, at 31.
// Grid faults follow from the sixteenth being a quarter of a beat: 1/8 is half a step and 1/3 is
// one and a third. Bar 28 starts at 27 * 3 = 81 s, outside the show.
INSTANTIATE_TEST_SUITE_P(
    Cases, SongMistakes,
    ::testing::Values(
        MistakeCase{"UnknownItem", "tempo 0 120 6\n", "song.txt:1:1: error: expected chord"},
        MistakeCase{"ChordDefinedTwice", chordA + chordA, "song.txt:2:7: error: chord 'A' is defined twice"},
        MistakeCase{"ChordToneOutOfRange", "chord A 33 57 60 64 128\n", "song.txt:1:21: error: chord tone '128'"},
        MistakeCase{"ChordMissingATone", "chord A 33 57 60 64\n", "song.txt:1:20: error: missing chord fields"},
        MistakeCase{"UnknownChord", "harmony 1:1 B\n", "song.txt:1:13: error: unknown chord 'B'"},
        MistakeCase{"TimeWithoutBeat", chordA + "harmony 1 A\n", "song.txt:2:9: error: time '1' is not"},
        MistakeCase{"BeatTheBarDoesNotHave", chordA + "harmony 1:7 A\n",
                    "song.txt:2:9: error: time '1:7': bar 1 has no beat 7"},
        MistakeCase{"BeatZero", chordA + "harmony 1:0 A\n", "song.txt:2:9: error: time '1:0'"},
        MistakeCase{"FractionOfAWholeBeat", chordA + "harmony 1:1+2/2 A\n", "song.txt:2:13: error: beat fraction"},
        MistakeCase{"FractionNotInLowestTerms", chordA + "harmony 1:1+2/4 A\n",
                    "song.txt:2:13: error: beat fraction '2/4' is not in lowest terms"},
        MistakeCase{"HarmonyOutOfOrder", chordA + "harmony 2:1 A\nharmony 1:1 A\n",
                    "song.txt:3:9: error: harmony at 1:1 is out of time order"},
        MistakeCase{"PatternNotWholeBeats", "pattern k X..\n", "song.txt:1:11: error: pattern of 3 steps"},
        MistakeCase{"PatternStepOfNoLane", "pattern k X.q.\n", "song.txt:1:13: error: pattern step 'q'"},
        MistakeCase{"PatternDefinedTwice", kick + kick, "song.txt:2:9: error: pattern 'k' is defined twice"},
        MistakeCase{"UnknownPattern", "section 1:1 \"a\" - - - - - - - - - - q\n",
                    "song.txt:1:37: error: unknown pattern 'q'"},
        MistakeCase{"PatternItsLaneCannotPlay", kick + "section 1:1 \"a\" - - - - - k - - - - -\n",
                    "song.txt:2:27: error: the bass lane cannot play 'X'"},
        MistakeCase{"SectionMissingALane", "section 1:1 \"a\" - - - - - - - - - -\n",
                    "song.txt:1:36: error: missing section fields"},
        MistakeCase{"SectionNameWithoutClosingQuote", "section 1:1 \"a - - - - - - - - - - -\n",
                    "song.txt:1:13: error: name without its closing '\"'"},
        MistakeCase{"SectionNameNotQuoted", "section 1:1 a - - - - - - - - - - -\n",
                    "song.txt:1:13: error: section name must be in double quotes"},
        MistakeCase{"SectionsOutOfOrder",
                    "section 2:1 \"a\" - - - - - - - - - - -\nsection 2:1 \"b\" - - - - - - - - - - -\n",
                    "song.txt:2:9: error: section at 2:1 is out of time order"},
        MistakeCase{"PhraseNoteThatIsNoNote", "phrase lead 1:1 2:1 1/2 c4 h4\n",
                    "song.txt:1:28: error: phrase note 'h4'"},
        MistakeCase{"PhraseOnADrumLane", "phrase kick 1:1 2:1 1/2 c4\n",
                    "song.txt:1:8: error: a phrase on the drum lane"},
        MistakeCase{"PhraseEndingAtItsStart", "phrase lead 2:1 2:1 1/2 c4\n",
                    "song.txt:1:17: error: phrase ends at 2:1"},
        MistakeCase{"PhraseStepNotPositive", "phrase lead 1:1 2:1 0 c4\n", "song.txt:1:21: error: phrase step '0'"},
        MistakeCase{"PhraseStepNoFraction", "phrase lead 1:1 2:1 0.5 c4\n", "song.txt:1:21: error: phrase step '0.5'"},
        MistakeCase{"SectionAfterTheShow", "section 28:1 \"a\" - - - - - - - - - - -\n",
                    "song.txt:1:9: error: time '28:1' is outside the show"},
        MistakeCase{"HitBeforeTheShow", "hit -1:6 crash 1\n", "song.txt:1:5: error: time '-1:6' is outside the show"},
        MistakeCase{"HitOffTheGrid", "hit 1:1+1/8 crash 1\n", "song.txt:1:5: error: time '1:1+1/8' is off the"},
        MistakeCase{"PhraseEndingAfterTheShow", "phrase lead 1:1 28:2 1/2 c4\n",
                    "song.txt:1:17: error: time '28:2' is outside the show"},
        MistakeCase{"PatternHoldingNoNote", chordA + "harmony 0:1 A\npattern t ====\nsection 1:1 \"a\" - - - - - - - t - - -\n",
                    "song.txt:4:31: error: pad holds no note at 0 s"},
        MistakeCase{"PatternBeforeTheFirstChord",
                    chordA + "harmony 2:1 A\npattern c C...\nsection 1:1 \"a\" - - - - - - - c - - -\n",
                    "song.txt:4:31: error: pad plays before the first chord at 0 s"},
        MistakeCase{"PhraseHoldingBeforeItsFirstNote", "phrase lead 1:1 2:1 1/2 . c4\n",
                    "song.txt:1:25: error: phrase holds no note at 0 s"},
        MistakeCase{"PhraseHoldingAfterARest", "phrase lead 1:1 2:1 1/2 c4 - .\n",
                    "song.txt:1:30: error: phrase holds no note at 0.5 s"},
        MistakeCase{"PhraseStepOffTheGrid", "phrase lead 1:1 2:1 1/3 c4\n",
                    "song.txt:1:21: error: phrase step '1/3' is not a whole number of sixteenths"},
        MistakeCase{"UnknownLane", "hit 1:1 cowbell 1\n", "song.txt:1:9: error: unknown lane 'cowbell'"},
        MistakeCase{"HitOnAPitchedLane", "hit 1:1 lead 1\n", "song.txt:1:9: error: a hit on the pitched lane lead"},
        MistakeCase{"VelocityNotANumber", "hit 1:1 crash loud\n", "song.txt:1:15: error: velocity 'loud'"},
        MistakeCase{"VelocityNotFinite", "hit 1:1 crash inf\n", "song.txt:1:15: error: velocity 'inf'"},
        MistakeCase{"ExtraTextAfterAHit", "hit 1:1 sweep 1 2 3\n",
                    "song.txt:1:19: error: unexpected '3' after the end of the line's fields"},
        MistakeCase{"MixRowOutOfLaneOrder", "mix clap 0 0 0 0 0 1 0\n",
                    "song.txt:1:5: error: mix row for clap where the row for kick belongs"},
        MistakeCase{"UnknownCurve", "curve lead.volume\n", "song.txt:1:7: error: unknown curve 'lead.volume'"},
        MistakeCase{"CurveDefinedTwice", "curve dip\ncurve dip\n", "song.txt:2:7: error: curve 'dip' is defined twice"},
        MistakeCase{"PointOutsideACurve", "  1:1 0 linear\n", "song.txt:1:3: error: a curve point outside a curve"},
        MistakeCase{"PointAfterAnotherItem", "curve dip\nhit 1:1 crash 1\n  1:1 0 linear\n",
                    "song.txt:3:3: error: a curve point outside a curve"},
        MistakeCase{"UnknownEase", "curve dip\n  1:1 0 cosine\n", "song.txt:2:9: error: unknown ease 'cosine'"},
        MistakeCase{"PointsOutOfOrder", "curve dip\n  2:1 0 linear\n  1:1 0 linear\n",
                    "song.txt:3:3: error: curve point at 1:1 is out of time order"}),
    [](const ::testing::TestParamInfo<MistakeCase>& info) { return std::string(info.param.name); });

// Fifteen lanes lack a row, but one error is expected, naming the first of them. No line is to
// blame for a missing row, so the position is 1:1.
TEST(SongFile, AMixWithoutEveryLaneIsReported) {
    const SongParse song = parsed("mix kick 0 0 0 0 0 1 0\n");
    EXPECT_FALSE(song.song);
    ASSERT_EQ(song.errors.size(), 1u);
    EXPECT_EQ(song.errors[0], "song.txt:1:1: error: the mix has no row for clap");
}

// The parser goes on after a faulty line. The first line puts a hit on a pitched lane and the
// second has a velocity that is no number; both are expected, in file order.
TEST(SongFile, EveryMistakeOfAFileIsReported) {
    const SongParse song = parsed("hit 1:1 lead 1\nhit 1:1 crash x\n" + mixRows);
    EXPECT_FALSE(song.song);
    ASSERT_EQ(song.errors.size(), 2u);
    // The first 20 characters are the file, line, column and the word error, which is enough to
    // tell that the second line was reported.
    EXPECT_EQ(song.errors[1].substr(0, 20), "song.txt:2:15: error");
}

// The score path is a good one, so the single error can be put down to the song, and its message
// has to contain the path that was asked for.
TEST(SongFile, LoadingNamesAFileThatCannotBeRead) {
    const SongLoad load = loadSong("no/such/song.txt", "data/score.txt");
    EXPECT_FALSE(load.arrangement);
    ASSERT_EQ(load.errors.size(), 1u);
    EXPECT_NE(load.errors[0].find("no/such/song.txt"), std::string::npos);
}
