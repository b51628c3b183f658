/*
 * Runs score edits on short text scores and checks what comes out. In most tests a table of cases
 * is parsed, each edit is applied to its parsed score, and the result is printed and compared with
 * the printed form of an expected text. Edits that report keys are also checked for which keys
 * they name, indexed in the edited score. Recording is tested differently: samples are fed in time
 * order to a Recorder, whose finished score is then compared or sampled. The tests share only
 * constant fixtures, so they can run in any order.
 */
#include "score/scoreedits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "score/scorefile.h"

// How a failing comparison names a key.
static void PrintTo(const KeyRef& ref, std::ostream* out) {
    *out << channelId(ref.list, ref.channel) << "[" << ref.index << "]";
}

namespace {

constexpr ScoreList A = ScoreList::A;
constexpr ScoreList B = ScoreList::B;

// The channel is signed and unchecked here, so cases can also build references to channels that do
// not exist, such as -1 or 12.
KeyRef key(ScoreList list, int32_t channel, size_t index) { return {list, channel, index}; }
LaneRef lane(ScoreList list, int32_t channel) { return {list, channel}; }

// A score written in the file's form; the fixtures are short texts of it.
Score scoreOf(const std::string& text) {
    const ScoreParse parse = parseScore(text, "fixture.txt");
    // An EXPECT records the failure and carries on, so a fixture with a mistake in it fails the
    // test with the first parse error shown, without stopping the other cases.
    EXPECT_TRUE(parse.errors.empty()) << (parse.errors.empty() ? "" : parse.errors.front());
    // With no parsed score the fallback is an empty one, which keeps the optional from being read
    // while it holds nothing.
    return parse.score.value_or(Score{});
}

// The canonical text of a fixture, to compare an edit's score with.
std::string canonical(const std::string& text) { return printScore(scoreOf(text)); }

// One row of an edit table. The two texts are fixtures in the file's form, and the edit is called
// once on the score parsed from the first.
struct EditCase {
    std::string what;
    std::string before;
    std::function<EditResult(const Score&)> edit;
    std::string after;
    // The references the edit must report, in this exact order. Their indexes count in the edited
    // score, not in the one before: a key moved from index 1 past a jump pair is expected as index
    // 3. It stays empty for edits that leave nothing to point at.
    std::vector<KeyRef> keys;
};

// The expected text goes through the same parse and print as the result, so the spacing and number
// format of the literals do not matter, only the score they describe.
void expectEdits(const std::vector<EditCase>& cases) {
    for (const EditCase& c : cases) {
        // Adds the case's description to each failure below, which would otherwise show only the
        // line shared by all the cases.
        SCOPED_TRACE(c.what);
        const Score before = scoreOf(c.before);
        const EditResult result = c.edit(before);
        EXPECT_EQ(printScore(result.score), canonical(c.after));
        EXPECT_EQ(result.keys, c.keys);
        // Pure: the score edited is left as it was.
        EXPECT_EQ(before, scoreOf(c.before));
    }
}

// Keys of a line and a step.
const std::string line = R"(channel A0
  0 0 linear
  6 1 step
)";

// A channel with a jump pair at 6 between other keys, and a second channel.
const std::string many = R"(channel A0
  0 0 linear
  3 1 linear
  6 2 step
  6 3 linear
  9 4 step
channel A1
  1 5 cosine
  4 6 step
)";

// A new key at an occupied time goes after all the keys of that time. With a pair at 6 in indexes
// 1 and 2, a key inserted at 6 gets index 3, so the pair stays adjacent and the curve still
// arrives at the pair's first key. A lane that does not exist returns the score unchanged and
// reports no keys.
TEST(ScoreEdits, InsertKey) {
    expectEdits({
        {"between two keys", line, [](const Score& s) { return insertKey(s, lane(A, 0), {3, 0.5f, Linear}); },
         "channel A0\n  0 0 linear\n  3 0.5 linear\n  6 1 step\n", {key(A, 0, 1)}},
        {"at a key's time, after it", line, [](const Score& s) { return insertKey(s, lane(A, 0), {6, 2, Step}); },
         "channel A0\n  0 0 linear\n  6 1 step\n  6 2 step\n", {key(A, 0, 2)}},
        {"at a jump's time, after the pair", "channel A0\n  0 0 linear\n  6 0.6 step\n  6 0.9 linear\n  9 1 step\n",
         [](const Score& s) { return insertKey(s, lane(A, 0), {6, 5, Cosine}); },
         "channel A0\n  0 0 linear\n  6 0.6 step\n  6 0.9 linear\n  6 5 cosine\n  9 1 step\n", {key(A, 0, 3)}},
        {"before the first key", line, [](const Score& s) { return insertKey(s, lane(A, 0), {-1, 2, Step}); },
         "channel A0\n  -1 2 step\n  0 0 linear\n  6 1 step\n", {key(A, 0, 0)}},
        {"on a channel without keys", line,
         [](const Score& s) { return insertKey(s, lane(B, 3), {1.5f, 0.25f, Cosine}); },
         line + "channel B3\n  1.5 0.25 cosine\n", {key(B, 3, 0)}},
        {"on no channel: nothing", line, [](const Score& s) { return insertKey(s, lane(A, 12), {1, 1, Step}); }, line,
         {}},
    });
}

// References mean positions in the score as given, whatever their order or repetition. Deleting
// indexes 4 and 0 of A0 leaves the keys at 3, 6 and 6; removing them one by one without allowing
// for shifted indexes would take the wrong ones. A1[0] is named twice, and only the key at 1 may
// go, not the one that moves into its place. No keys are reported after a deletion.
TEST(ScoreEdits, DeleteKeys) {
    expectEdits({
        {"one key", many, [](const Score& s) { return deleteKeys(s, {key(A, 0, 1)}); },
         "channel A0\n  0 0 linear\n  6 2 step\n  6 3 linear\n  9 4 step\n"
         "channel A1\n  1 5 cosine\n  4 6 step\n",
         {}},
        {"keys of two channels, out of order and one twice", many,
         [](const Score& s) { return deleteKeys(s, {key(A, 1, 0), key(A, 0, 4), key(A, 0, 0), key(A, 1, 0)}); },
         "channel A0\n  3 1 linear\n  6 2 step\n  6 3 linear\nchannel A1\n  4 6 step\n", {}},
        {"both keys of a jump", many, [](const Score& s) { return deleteKeys(s, {key(A, 0, 2), key(A, 0, 3)}); },
         "channel A0\n  0 0 linear\n  3 1 linear\n  9 4 step\nchannel A1\n  1 5 cosine\n  4 6 step\n", {}},
        {"references to no key: nothing", many,
         [](const Score& s) { return deleteKeys(s, {key(A, 0, 5), key(B, 0, 0), key(A, 12, 0), key(A, -1, 0)}); },
         many, {}},
    });
}

// The cycle is linear to cosine to step and back to linear. Each key advances from its own kind
// rather than all taking the kind of the first. A key named twice must still advance once: the
// step key becomes linear, where a second advance would make it cosine.
TEST(ScoreEdits, CycleInterpolation) {
    const std::string kinds = "channel A0\n  0 0 linear\n  3 1 cosine\n  6 2 step\n";
    expectEdits({
        {"each key by its own kind", kinds,
         [](const Score& s) { return cycleInterpolation(s, {key(A, 0, 0), key(A, 0, 1), key(A, 0, 2)}); },
         "channel A0\n  0 0 cosine\n  3 1 step\n  6 2 linear\n", {key(A, 0, 0), key(A, 0, 1), key(A, 0, 2)}},
        {"a key named twice moves on once", kinds,
         [](const Score& s) { return cycleInterpolation(s, {key(A, 0, 2), key(A, 0, 2)}); },
         "channel A0\n  0 0 linear\n  3 1 cosine\n  6 2 linear\n", {key(A, 0, 2)}},
        {"three times round comes back", kinds,
         [](const Score& s) {
             // The same reference serves all three rounds because cycling changes no times and so
             // no indexes. Each round takes the score returned by the one before.
             const std::vector<KeyRef> first = {key(A, 0, 0)};
             return cycleInterpolation(cycleInterpolation(cycleInterpolation(s, first).score, first).score, first);
         },
         kinds, {key(A, 0, 0)}},
    });
}

TEST(ScoreEdits, CycleTurnsAnUnknownCodeLinear) {
    Score score = scoreOf(line);
    // The code is set on the parsed struct instead of being written in the fixture, so the test
    // does not depend on how the text form treats such a number.
    score.channelsA[0].keys[1].key.interpolation = 7;
    const EditResult result = cycleInterpolation(score, {key(A, 0, 1)});
    EXPECT_EQ(result.score.channelsA[0].keys[1].key.interpolation, Linear);
}

// A jump is two keys at one time. The first is a step key holding the value the curve already had,
// and the second takes the given value and the interpolation of the segment it splits. Halfway
// from 0 to 1 the first key is 0.5, for linear and cosine alike. Outside the keys the line is
// extended: from 2,1 to 4,3 the slope is 1, giving -1 at time 0; from 0,0 to 2,1 it is 0.5, giving
// 2 at time 4. At an existing key's time that key stays as the first of the pair, keeping its own
// kind.
TEST(ScoreEdits, MakeJump) {
    expectEdits({
        {"inside a linear segment", line, [](const Score& s) { return makeJump(s, lane(A, 0), 3, 2); },
         "channel A0\n  0 0 linear\n  3 0.5 step\n  3 2 linear\n  6 1 step\n", {key(A, 0, 1), key(A, 0, 2)}},
        {"inside a step segment", "channel A0\n  0 0 step\n  6 1 linear\n",
         [](const Score& s) { return makeJump(s, lane(A, 0), 2, 3); },
         "channel A0\n  0 0 step\n  2 0 step\n  2 3 step\n  6 1 linear\n", {key(A, 0, 1), key(A, 0, 2)}},
        {"inside a cosine segment", "channel A0\n  0 0 cosine\n  4 1 step\n",
         [](const Score& s) { return makeJump(s, lane(A, 0), 2, 7); },
         "channel A0\n  0 0 cosine\n  2 0.5 step\n  2 7 cosine\n  4 1 step\n", {key(A, 0, 1), key(A, 0, 2)}},
        {"at a key's time: the key ends the segment", "channel A0\n  0 0 linear\n  6 1 cosine\n  9 0 step\n",
         [](const Score& s) { return makeJump(s, lane(A, 0), 6, 4); },
         "channel A0\n  0 0 linear\n  6 1 cosine\n  6 4 cosine\n  9 0 step\n", {key(A, 0, 1), key(A, 0, 2)}},
        {"before the first key: the first segment extended back", "channel A0\n  2 1 linear\n  4 3 step\n",
         [](const Score& s) { return makeJump(s, lane(A, 0), 0, 5); },
         "channel A0\n  0 -1 step\n  0 5 linear\n  2 1 linear\n  4 3 step\n", {key(A, 0, 0), key(A, 0, 1)}},
        {"past the last key: the last slope extended", "channel A0\n  0 0 linear\n  2 1 linear\n",
         [](const Score& s) { return makeJump(s, lane(A, 0), 4, 0); },
         "channel A0\n  0 0 linear\n  2 1 linear\n  4 2 step\n  4 0 linear\n", {key(A, 0, 2), key(A, 0, 3)}},
        {"on a channel without keys: from the default track", line,
         [](const Score& s) { return makeJump(s, lane(B, 0), 1, 0.25f); },
         line + "channel B0\n  1 0.5 step\n  1 0.25 step\n", {key(B, 0, 0), key(B, 0, 1)}},
    });
}

TEST(ScoreEdits, InterpolationAt) {
    // Copied by value, since the score it comes from is a temporary that is gone after this
    // statement.
    const ScoreChannel channel = scoreOf("channel A0\n  2 1 cosine\n  4 3 step\n  6 2 linear\n").channelsA[0];
    // The kind at a time is that of the last key at or before it, so 4 is already step while 3 is
    // still cosine. Before the first key the first key's kind applies, and after the last key the
    // last one's does.
    const std::vector<std::pair<float, int32_t>> cases = {
        {0, Cosine}, {2, Cosine}, {3, Cosine}, {4, Step}, {5.5f, Step}, {6, Linear}, {100, Linear}};
    for (const auto& [time, kind] : cases) EXPECT_EQ(interpolationAt(channel, time), kind) << "at " << time;
    // A channel without keys counts as step, which agrees with the two step keys that makeJump
    // puts on such a channel.
    EXPECT_EQ(interpolationAt(ScoreChannel{}, 1), Step);
}

// Takes offsets in time and value, not targets. When a key lands on an occupied time, its
// direction decides the order, as if it had stopped on reaching those keys: moving later puts it
// after them, moving earlier puts it before them. So 3 moved by 3 ends up behind the pair at 6
// (index 3), while 9 moved by -3 ends up ahead of it (index 2). Keys moved together keep their
// order among themselves, and with a time offset of 0 a key keeps its place. The reported keys
// come in score order, whatever order they were named in.
TEST(ScoreEdits, MoveKeys) {
    expectEdits({
        {"time and value", many, [](const Score& s) { return moveKeys(s, {key(A, 0, 1)}, 1, 0.5f); },
         "channel A0\n  0 0 linear\n  4 1.5 linear\n  6 2 step\n  6 3 linear\n  9 4 step\n"
         "channel A1\n  1 5 cosine\n  4 6 step\n",
         {key(A, 0, 1)}},
        {"later, past a jump pair", many, [](const Score& s) { return moveKeys(s, {key(A, 0, 1)}, 4, 0); },
         "channel A0\n  0 0 linear\n  6 2 step\n  6 3 linear\n  7 1 linear\n  9 4 step\n"
         "channel A1\n  1 5 cosine\n  4 6 step\n",
         {key(A, 0, 3)}},
        {"later onto a jump's time: after the pair", many,
         [](const Score& s) { return moveKeys(s, {key(A, 0, 1)}, 3, 0); },
         "channel A0\n  0 0 linear\n  6 2 step\n  6 3 linear\n  6 1 linear\n  9 4 step\n"
         "channel A1\n  1 5 cosine\n  4 6 step\n",
         {key(A, 0, 3)}},
        {"earlier onto a jump's time: before the pair", many,
         [](const Score& s) { return moveKeys(s, {key(A, 0, 4)}, -3, 0); },
         "channel A0\n  0 0 linear\n  3 1 linear\n  6 4 step\n  6 2 step\n  6 3 linear\n"
         "channel A1\n  1 5 cosine\n  4 6 step\n",
         {key(A, 0, 2)}},
        {"a jump pair later keeps its order", many,
         [](const Score& s) { return moveKeys(s, {key(A, 0, 2), key(A, 0, 3)}, 2, 0); },
         "channel A0\n  0 0 linear\n  3 1 linear\n  8 2 step\n  8 3 linear\n  9 4 step\n"
         "channel A1\n  1 5 cosine\n  4 6 step\n",
         {key(A, 0, 2), key(A, 0, 3)}},
        {"a jump pair later onto a key's time", many,
         [](const Score& s) { return moveKeys(s, {key(A, 0, 3), key(A, 0, 2)}, 3, 0); },
         "channel A0\n  0 0 linear\n  3 1 linear\n  9 4 step\n  9 2 step\n  9 3 linear\n"
         "channel A1\n  1 5 cosine\n  4 6 step\n",
         {key(A, 0, 3), key(A, 0, 4)}},
        {"a jump pair earlier onto a key's time", many,
         [](const Score& s) { return moveKeys(s, {key(A, 0, 2), key(A, 0, 3)}, -3, 0); },
         "channel A0\n  0 0 linear\n  3 2 step\n  3 3 linear\n  3 1 linear\n  9 4 step\n"
         "channel A1\n  1 5 cosine\n  4 6 step\n",
         {key(A, 0, 1), key(A, 0, 2)}},
        {"a value alone keeps a jump's order", many,
         [](const Score& s) { return moveKeys(s, {key(A, 0, 2)}, 0, 0.5f); },
         "channel A0\n  0 0 linear\n  3 1 linear\n  6 2.5 step\n  6 3 linear\n  9 4 step\n"
         "channel A1\n  1 5 cosine\n  4 6 step\n",
         {key(A, 0, 2)}},
        {"keys of two channels together", many,
         [](const Score& s) { return moveKeys(s, {key(A, 1, 1), key(A, 0, 0)}, 1, -1); },
         "channel A0\n  1 -1 linear\n  3 1 linear\n  6 2 step\n  6 3 linear\n  9 4 step\n"
         "channel A1\n  1 5 cosine\n  5 5 step\n",
         {key(A, 0, 0), key(A, 1, 1)}},
        {"past every other key of the channel", many,
         [](const Score& s) { return moveKeys(s, {key(A, 0, 0)}, 10, 0); },
         "channel A0\n  3 1 linear\n  6 2 step\n  6 3 linear\n  9 4 step\n  10 0 linear\n"
         "channel A1\n  1 5 cosine\n  4 6 step\n",
         {key(A, 0, 4)}},
        {"dragged by the offset that lands it on a quarter second", many,
         [](const Score& s) {
             // The offset is taken from the key's stored time: 4.25 - 3 = 1.25, and adding it to 3
             // lands exactly on 4.25, as these values are exact in a float.
             const float from = s.channelsA[0].keys[1].key.time;
             return moveKeys(s, {key(A, 0, 1)}, 4.25f - from, 0);
         },
         "channel A0\n  0 0 linear\n  4.25 1 linear\n  6 2 step\n  6 3 linear\n  9 4 step\n"
         "channel A1\n  1 5 cosine\n  4 6 step\n",
         {key(A, 0, 1)}},
        {"references to no key: nothing", many, [](const Score& s) { return moveKeys(s, {key(A, 2, 0)}, 1, 1); },
         many, {}},
    });
}

// Takes the new time and value themselves, yet orders ties as moveKeys does, by comparing the new
// time with the old one. Typing 6 for the key at 3 puts it after the pair, and typing 6 for the
// key at 9 puts it before. Typing the time a key already has keeps its place, so editing the value
// of a jump's second key does not swap the pair.
TEST(ScoreEdits, SetKey) {
    expectEdits({
        {"the typed time and value", many, [](const Score& s) { return setKey(s, key(A, 0, 1), 4, 7); },
         "channel A0\n  0 0 linear\n  4 7 linear\n  6 2 step\n  6 3 linear\n  9 4 step\n"
         "channel A1\n  1 5 cosine\n  4 6 step\n",
         {key(A, 0, 1)}},
        {"a later time onto a jump's time: after the pair", many,
         [](const Score& s) { return setKey(s, key(A, 0, 1), 6, 1); },
         "channel A0\n  0 0 linear\n  6 2 step\n  6 3 linear\n  6 1 linear\n  9 4 step\n"
         "channel A1\n  1 5 cosine\n  4 6 step\n",
         {key(A, 0, 3)}},
        {"an earlier time onto a jump's time: before the pair", many,
         [](const Score& s) { return setKey(s, key(A, 0, 4), 6, 4); },
         "channel A0\n  0 0 linear\n  3 1 linear\n  6 4 step\n  6 2 step\n  6 3 linear\n"
         "channel A1\n  1 5 cosine\n  4 6 step\n",
         {key(A, 0, 2)}},
        {"the value of a jump's second key", many, [](const Score& s) { return setKey(s, key(A, 0, 3), 6, 0.25f); },
         "channel A0\n  0 0 linear\n  3 1 linear\n  6 2 step\n  6 0.25 linear\n  9 4 step\n"
         "channel A1\n  1 5 cosine\n  4 6 step\n",
         {key(A, 0, 3)}},
        {"earlier, past other keys", many, [](const Score& s) { return setKey(s, key(A, 0, 4), 1, 4); },
         "channel A0\n  0 0 linear\n  1 4 step\n  3 1 linear\n  6 2 step\n  6 3 linear\n"
         "channel A1\n  1 5 cosine\n  4 6 step\n",
         {key(A, 0, 1)}},
        {"a reference to no key: nothing", many, [](const Score& s) { return setKey(s, key(A, 0, 9), 1, 1); }, many,
         {}},
    });
}

// The comment line above a key and the one behind it on the same line both belong to that key. The
// key at 3 passes the one at 6 on its way to 7, and both comments must travel with it instead of
// staying where they stood in the text.
TEST(ScoreEdits, MovedKeysKeepTheirComments) {
    const EditResult moved =
        moveKeys(scoreOf("channel A0\n  0 0 linear\n  # rise\n  3 1 linear  # top\n  6 2 step\n"), {key(A, 0, 1)}, 4, 0);
    EXPECT_EQ(printScore(moved.score), canonical("channel A0\n  0 0 linear\n  6 2 step\n  # rise\n  7 1 linear  # top\n"));
}

// Keys of two lanes to copy from.
const std::string copied = R"(channel A0
  0 0 linear
  3 1 step
  6 2 linear
channel A1
  1 5 cosine
  4 6 step
)";

TEST(ScoreEdits, CopyKeys) {
    // The references are out of order, and A0[7] names no key, so the clip should have three
    // entries.
    const Clip clip = copyKeys(scoreOf(copied), {key(A, 1, 1), key(A, 0, 2), key(A, 0, 1), key(A, 0, 7)});
    // Times in a clip are relative to the earliest key copied over all lanes, here 3 on A0. So 3
    // and 6 become 0 and 3, and the key at 4 on A1 becomes 1. Entries are ordered by lane, then
    // time, and values and kinds are kept.
    const Clip expected{{{lane(A, 0), {0, 1, Step}}, {lane(A, 0), {3, 2, Linear}}, {lane(A, 1), {1, 6, Step}}}};
    EXPECT_TRUE(clip == expected);
    EXPECT_TRUE(copyKeys(scoreOf(copied), {}).keys.empty());
}

// The paste time is where the clip's earliest key lands, with the gaps between lanes kept: offsets
// 0, 3 and 1 pasted at 10 give 10 and 13 on A0 and 11 on A1. Pasted keys go after keys already at
// their times, so at 3 the A0 copies get indexes 2 and 4. Given a single target lane, the keys of
// all lanes are merged by time, 10, 11, 13, and keys of equal time keep their clip order so that a
// jump is not reversed.
TEST(ScoreEdits, PasteKeys) {
    // The cases capture this by reference, which works because expectEdits runs them before the
    // test returns.
    const auto clipOf = [](const Score& s) { return copyKeys(s, {key(A, 0, 1), key(A, 0, 2), key(A, 1, 1)}); };
    expectEdits({
        {"on their own lanes", copied, [&](const Score& s) { return pasteKeys(s, clipOf(s), 10); },
         "channel A0\n  0 0 linear\n  3 1 step\n  6 2 linear\n  10 1 step\n  13 2 linear\n"
         "channel A1\n  1 5 cosine\n  4 6 step\n  11 6 step\n",
         {key(A, 0, 3), key(A, 0, 4), key(A, 1, 2)}},
        {"on their own lanes, after the keys at their times", copied,
         [&](const Score& s) { return pasteKeys(s, clipOf(s), 3); },
         "channel A0\n  0 0 linear\n  3 1 step\n  3 1 step\n  6 2 linear\n  6 2 linear\n"
         "channel A1\n  1 5 cosine\n  4 6 step\n  4 6 step\n",
         {key(A, 0, 2), key(A, 0, 4), key(A, 1, 2)}},
        {"all onto one lane, in time order", copied,
         [&](const Score& s) { return pasteKeys(s, clipOf(s), 10, lane(B, 2)); },
         copied + "channel B2\n  10 1 step\n  11 6 step\n  13 2 linear\n", {key(B, 2, 0), key(B, 2, 1), key(B, 2, 2)}},
        {"a jump pair onto another lane keeps its order", many,
         [](const Score& s) { return pasteKeys(s, copyKeys(s, {key(A, 0, 3), key(A, 0, 2)}), 2, lane(A, 1)); },
         "channel A0\n  0 0 linear\n  3 1 linear\n  6 2 step\n  6 3 linear\n  9 4 step\n"
         "channel A1\n  1 5 cosine\n  2 2 step\n  2 3 linear\n  4 6 step\n",
         {key(A, 1, 1), key(A, 1, 2)}},
        {"an empty clip: nothing", copied, [](const Score& s) { return pasteKeys(s, Clip{}, 2); }, copied, {}},
        {"onto no lane: nothing", copied, [&](const Score& s) { return pasteKeys(s, clipOf(s), 2, lane(B, 12)); },
         copied, {}},
    });
}

// Both edits act on all channels at once and leave the markers where they are. Inserting shifts
// only keys strictly after the playhead. Removing deletes keys after the playhead up to and
// including the span's end, then moves later ones earlier. Keys exactly at the playhead stay in
// both, so a jump pair is moved, kept or deleted as a whole.
TEST(ScoreEdits, InsertAndRemoveTime) {
    const std::string timed = R"(marker 0 "a"
marker 4 "b"
channel A0
  0 0 linear
  3 1 step
  3 2 linear
  6 2 step
channel B1
  5 1 step
)";
    const std::string markers = "marker 0 \"a\"\nmarker 4 \"b\"\n";
    // These edits return a plain score with no key references, so expectEdits does not fit and the
    // test has its own row type and loop.
    struct Case {
        std::string what;
        std::function<Score(const Score&)> edit;
        std::string after;
    };
    // Removing 2 from 1 on covers the span up to 3: the pair at 3 goes, 6 becomes 4, and 5 on B1
    // becomes 3. Removing 6 from 0 on leaves only the key at 0, and B1, left without keys, does
    // not appear in the expected text. Inserting and then removing the same span gives the score
    // back, because no key lies in the gap just opened.
    const std::vector<Case> cases = {
        {"insert: keys at the playhead stay, markers too", [](const Score& s) { return insertTime(s, 3, 2); },
         markers + "channel A0\n  0 0 linear\n  3 1 step\n  3 2 linear\n  8 2 step\nchannel B1\n  7 1 step\n"},
        {"insert before a jump moves the pair", [](const Score& s) { return insertTime(s, 1, 2); },
         markers + "channel A0\n  0 0 linear\n  5 1 step\n  5 2 linear\n  8 2 step\nchannel B1\n  7 1 step\n"},
        {"insert no time: nothing", [](const Score& s) { return insertTime(s, 3, 0); }, timed},
        {"insert a negative time: nothing", [](const Score& s) { return insertTime(s, 3, -1); }, timed},
        {"remove: keys in the span go, later ones come earlier", [](const Score& s) { return removeTime(s, 1, 2); },
         markers + "channel A0\n  0 0 linear\n  4 2 step\nchannel B1\n  3 1 step\n"},
        {"remove: keys at the playhead stay", [](const Score& s) { return removeTime(s, 3, 1); },
         markers + "channel A0\n  0 0 linear\n  3 1 step\n  3 2 linear\n  5 2 step\nchannel B1\n  4 1 step\n"},
        {"remove: a key at the span's end goes", [](const Score& s) { return removeTime(s, 0, 6); },
         markers + "channel A0\n  0 0 linear\n"},
        {"remove no time: nothing", [](const Score& s) { return removeTime(s, 3, 0); }, timed},
        {"insert then remove the same span", [](const Score& s) { return removeTime(insertTime(s, 1, 2), 1, 2); },
         timed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(printScore(c.edit(scoreOf(timed))), canonical(c.after));
    }
}

// Samples of a drag: `count` grid times `step` apart from `from`, with the values
// `value(t)` gives.
std::vector<std::pair<float, float>> drag(float from, float step, int count, const std::function<float(float)>& value) {
    std::vector<std::pair<float, float>> samples;
    for (int k = 0; k < count; ++k) {
        // Computed from the index instead of by adding the step repeatedly, so rounding errors
        // cannot build up along the drag.
        const float t = from + step * static_cast<float>(k);
        samples.emplace_back(t, value(t));
    }
    return samples;
}

// The second part must start later than the first one ends, as a Recorder ignores samples whose
// time is not after the last. The bent drag joins 17 samples from 2 to 4 with 16 from 4.125 to 6,
// so the corner at 4 appears once.
std::vector<std::pair<float, float>> joined(std::vector<std::pair<float, float>> a,
                                            const std::vector<std::pair<float, float>>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A recording replaces the keys from its first to its last sample, both ends included, with linear
// keys, keeping just those needed to stay within the tolerance. What lies outside must not change:
// if no key comes before, a step key with the first value is added at the same time, and if no key
// follows, the last recorded key becomes a step. A single sample on a keyless channel gives one
// step key, not a pair.
TEST(ScoreEdits, Recording) {
    const std::string wide = "channel A0 range 0 10\n  0 0 step\n  10 10 step\n";
    // Up from 1 at 2 s to 7 at 5 s, on an eighth-second grid.
    const auto straight = drag(2, 0.125f, 25, [](float t) { return 1 + 2 * (t - 2); });
    struct Case {
        std::string what;
        std::string before;
        // The member shares its name with the helper function but hides it only inside the struct,
        // so the rows below can still call lane(A, 0).
        LaneRef lane;
        std::vector<std::pair<float, float>> samples;
        std::string after;
    };
    // On a channel without a stated range the tolerance is 1e-4. A wiggle of 0.00005 therefore
    // vanishes into a line, while a bump to 0.501 is off by 0.001 and stays, with the flat samples
    // at 1.375 and 1.625 kept on either side to confine it. In the row with times out of order,
    // the second sample at 2 and the one at 1.5 are dropped; 2,0.4 lies on the line from 1,0.2 to
    // 3,0.6 and needs no key.
    const std::vector<Case> cases = {
        {"a straight drag leaves its two ends", wide, lane(A, 0), straight,
         "channel A0 range 0 10\n  0 0 step\n  2 1 linear\n  5 7 linear\n  10 10 step\n"},
        {"a bent drag keeps its corner", wide, lane(A, 0),
         joined(drag(2, 0.125f, 17, [](float t) { return 1 + 2 * (t - 2); }),
                drag(4.125f, 0.125f, 16, [](float t) { return 5 - 2 * (t - 4); })),
         "channel A0 range 0 10\n  0 0 step\n  2 1 linear\n  4 5 linear\n  6 1 linear\n  10 10 step\n"},
        {"keys inside the recorded span are replaced, its ends included",
         "channel A0 range 0 10\n  0 0 step\n  2 8 cosine\n  3 4 linear\n  4 4 cosine\n  5 9 step\n  10 10 step\n",
         lane(A, 0), straight, "channel A0 range 0 10\n  0 0 step\n  2 1 linear\n  5 7 linear\n  10 10 step\n"},
        {"held at the end when no key follows", "channel A0\n  0 0 linear\n", lane(A, 0),
         drag(1, 0.25f, 5, [](float) { return 0.5f; }), "channel A0\n  0 0 linear\n  1 0.5 linear\n  2 0.5 step\n"},
        {"a wiggle within the tolerance is a line", "channel A0\n  0 0 step\n  4 1 step\n", lane(A, 0),
         {{1, 0.5f}, {1.25f, 0.50005f}, {1.5f, 0.5f}, {1.75f, 0.49995f}, {2, 0.5f}},
         "channel A0\n  0 0 step\n  1 0.5 linear\n  2 0.5 linear\n  4 1 step\n"},
        {"a bump beyond the tolerance is kept", "channel A0\n  0 0 step\n  4 1 step\n", lane(A, 0),
         {{1, 0.5f}, {1.125f, 0.5f}, {1.25f, 0.5f}, {1.375f, 0.5f}, {1.5f, 0.501f}, {1.625f, 0.5f}, {1.75f, 0.5f},
          {1.875f, 0.5f}, {2, 0.5f}},
         "channel A0\n  0 0 step\n  1 0.5 linear\n  1.375 0.5 linear\n  1.5 0.501 linear\n  1.625 0.5 linear\n"
         "  2 0.5 linear\n  4 1 step\n"},
        {"times not after the last one are ignored", "channel A0\n  0 0 step\n", lane(A, 0),
         {{1, 0.2f}, {2, 0.4f}, {2, 0.9f}, {1.5f, 0.9f}, {3, 0.6f}}, "channel A0\n  0 0 step\n  1 0.2 linear\n  3 0.6 step\n"},
        {"held before when no key comes before", "channel A0\n  0 0 step\n", lane(B, 4),
         {{1, 0.2f}, {2, 0.4f}, {3, 0.6f}},
         "channel A0\n  0 0 step\nchannel B4\n  1 0.2 step\n  1 0.2 linear\n  3 0.6 step\n"},
        {"held before, leading on to a key after", "channel A0\n  9 1 cosine\n", lane(A, 0),
         {{1, 0.2f}, {2, 0.4f}}, "channel A0\n  1 0.2 step\n  1 0.2 linear\n  2 0.4 linear\n  9 1 cosine\n"},
        {"a single value alone on its channel", "channel A0\n", lane(A, 3), {{2, 0.3f}}, "channel A3\n  2 0.3 step\n"},
        {"nothing recorded: nothing", wide, lane(A, 0), {}, wide},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Recorder recorder(scoreOf(c.before), c.lane);
        // The order of the samples matters, since each is accepted or ignored by comparison with
        // the last accepted time. With no samples the loop adds nothing, and score() must give
        // back the score it started from.
        for (const auto& [t, v] : c.samples) recorder.add(t, v);
        EXPECT_EQ(printScore(recorder.score()), canonical(c.after));
    }
}

// The tolerance is a ten-thousandth of the width of the channel's range: -5 to 15 is 20 wide,
// giving 0.002. The second line, on a channel of an empty score, gives 0.0001, as for a width of
// 1.
TEST(ScoreEdits, RecordingToleranceFollowsTheUsualRange) {
    EXPECT_FLOAT_EQ(Recorder(scoreOf("channel A0 range -5 15\n"), lane(A, 0)).tolerance(), 2e-3f);
    EXPECT_FLOAT_EQ(Recorder(Score{}, lane(B, 7)).tolerance(), 1e-4f);
}

TEST(ScoreEdits, RecordingStaysWithinTheToleranceOfEverySample) {
    // A slow bend: dropping keys one at a time against only the newest sample would let the
    // curve drift from the samples dropped earlier.
    const auto samples = drag(0, 1.0f / 32, 257, [](float t) { return 0.5f + 0.4f * std::sin(t / 4); });
    Recorder recorder(Score{}, lane(A, 2));
    for (const auto& [t, v] : samples) recorder.add(t, v);
    // Kept in a local because the channel below is a reference into it and is read until the end
    // of the test.
    const Score recorded = recorder.score();
    const ScoreChannel& channel = recorded.channelsA[2];
    // Fewer than 64 keys for 257 samples. Without this bound a recorder that kept every sample
    // would pass the distance check below.
    EXPECT_LT(channel.keys.size(), samples.size() / 4);
    // The channel had no keys: a held key goes before the recorded ones.
    EXPECT_EQ(channel.keys.size(), recorder.keys().size() + 1);
    for (const auto& [t, v] : samples) {
        // Each sample is checked, including those that got no key. The extra 1e-6 leaves room for
        // float rounding when the curve is evaluated.
        EXPECT_NEAR(sampleChannel(channel, t), v, recorder.tolerance() + 1e-6) << "at " << t;
    }
}

}  // namespace
