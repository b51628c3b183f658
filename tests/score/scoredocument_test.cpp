#include "score/scoredocument.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "score/scoreedits.h"
#include "score/scorefile.h"
#include "tempdir.h"

namespace {

constexpr ScoreList A = ScoreList::A;
constexpr double minusInfinity = -std::numeric_limits<double>::infinity();

Score scoreOf(const std::string& text) {
    const ScoreParse parse = parseScore(text, "fixture.txt");
    EXPECT_TRUE(parse.errors.empty()) << (parse.errors.empty() ? "" : parse.errors.front());
    return parse.score.value_or(Score{});
}

std::string canonical(const std::string& text) { return printScore(scoreOf(text)); }

std::string fileContent(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::set<std::string> entries(const std::filesystem::path& directory) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// A step at 3, so where a change starts depends on which key moved.
const std::string opened = R"(channel A0
  0 0 linear
  3 1 step
  6 2 linear
  9 0 linear
)";

TEST(ScoreDocument, EachEditReportsWhereValuesChangedAndUndoRedoTheSame) {
    struct Case {
        std::string what;
        std::function<Score(const Score&)> edit;
        std::optional<double> changed;
    };
    const std::vector<Case> cases = {
        {"a key inside the step segment: from the new key",
         [](const Score& s) { return insertKey(s, {A, 0}, {4, 5, Linear}).score; }, 4.0},
        {"the step's end key moved later: from its old time",
         [](const Score& s) { return moveKeys(s, {{A, 0, 2}}, 1, 0).score; }, 6.0},
        {"the last key's value: from the key before it",
         [](const Score& s) { return setKey(s, {A, 0, 3}, 9, 1).score; }, 6.0},
        {"a key's kind: from the segment ending at it", [](const Score& s) {
             return cycleInterpolation(s, {{A, 0, 1}}).score;
         }, 0.0},
        {"the first key: the whole show", [](const Score& s) { return deleteKeys(s, {{A, 0, 0}}).score; },
         minusInfinity},
        {"a comment only: no value", [](const Score& s) {
             Score next = s;
             next.channelsA[0].keys[1].notes.after = "accent";
             return next;
         }, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScoreDocument document(scoreOf(opened));
        const Score next = c.edit(document.score());
        EXPECT_EQ(document.apply(next), c.changed);
        EXPECT_EQ(document.score(), next);
        ASSERT_TRUE(document.canUndo());
        EXPECT_EQ(document.undo(), c.changed);
        EXPECT_EQ(document.score(), scoreOf(opened));
        ASSERT_TRUE(document.canRedo());
        EXPECT_EQ(document.redo(), c.changed);
        EXPECT_EQ(document.score(), next);
    }
}

TEST(ScoreDocument, UndoAndRedoGiveBackTheScoreBitForBit) {
    // -0 and 0 are different scores: == compares keys bit for bit.
    const std::string text = "channel A0\n  0 -0 linear  # from nothing\n  3 1 step\n";
    ScoreDocument document(scoreOf(text));
    const Score zero = setKey(document.score(), {A, 0, 0}, 0, 0.0f).score;
    EXPECT_EQ(document.apply(zero), minusInfinity);
    const Score moved = moveKeys(zero, {{A, 0, 1}}, 0.1f, 0.3f).score;
    document.apply(moved);

    document.undo();
    EXPECT_EQ(document.score(), zero);
    document.undo();
    EXPECT_EQ(document.score(), scoreOf(text));
    EXPECT_TRUE(std::signbit(document.score().channelsA[0].keys[0].key.value));
    EXPECT_EQ(printScore(document.score()), canonical(text));
    EXPECT_FALSE(document.canUndo());
    EXPECT_EQ(document.undo(), std::nullopt);

    document.redo();
    EXPECT_EQ(document.score(), zero);
    EXPECT_FALSE(std::signbit(document.score().channelsA[0].keys[0].key.value));
    document.redo();
    EXPECT_EQ(document.score(), moved);
    EXPECT_FALSE(document.canRedo());
    EXPECT_EQ(document.redo(), std::nullopt);
}

TEST(ScoreDocument, AnApplyThatChangesNothingIsNoStep) {
    ScoreDocument document(scoreOf(opened));
    EXPECT_EQ(document.apply(scoreOf(opened)), std::nullopt);
    EXPECT_FALSE(document.canUndo());
    EXPECT_FALSE(document.unsaved());
}

TEST(ScoreDocument, AGestureIsOneStep) {
    ScoreDocument document(scoreOf(opened));
    const Score start = document.score();
    document.beginGesture();
    EXPECT_TRUE(document.inGesture());
    // A drag of the key at 6 in eighth seconds, 6.125 .. 8.5, then back to 5.5. Each apply
    // reports where its own change starts, from the score the drag had reached: the key
    // ends the step segment from 3, so its values change from the earlier of the key's last
    // and new times.
    for (int i = 1; i <= 20; ++i) {
        const float dt = 0.125f * static_cast<float>(i);
        EXPECT_EQ(document.apply(moveKeys(start, {{A, 0, 2}}, dt, 0).score), 6.0 + 0.125 * (i - 1)) << "step " << i;
    }
    EXPECT_EQ(document.apply(moveKeys(start, {{A, 0, 2}}, -0.5f, 0).score), 5.5);
    document.endGesture();
    EXPECT_FALSE(document.inGesture());
    EXPECT_EQ(document.score(), scoreOf("channel A0\n  0 0 linear\n  3 1 step\n  5.5 2 linear\n  9 0 linear\n"));

    EXPECT_EQ(document.undo(), 5.5);
    EXPECT_EQ(document.score(), start);
    EXPECT_FALSE(document.canUndo());
    document.redo();
    EXPECT_EQ(document.score(), moveKeys(start, {{A, 0, 2}}, -0.5f, 0).score);
}

TEST(ScoreDocument, AGestureEndingWhereItBeganLeavesNoStep) {
    ScoreDocument document(scoreOf(opened));
    document.apply(insertKey(document.score(), {A, 1}, {0, 1, Step}).score);
    const Score before = document.score();
    document.apply(deleteKeys(before, {{A, 0, 0}}).score);
    document.undo();
    ASSERT_TRUE(document.canRedo());
    document.beginGesture();
    document.apply(moveKeys(before, {{A, 0, 1}}, 1, 0).score);
    document.apply(before);
    document.endGesture();
    EXPECT_EQ(document.score(), before);
    // It changed the score on the way, as an edit does.
    EXPECT_FALSE(document.canRedo());
    document.undo();
    // The one step left is the edit before the gesture.
    EXPECT_EQ(document.score(), scoreOf(opened));
    EXPECT_FALSE(document.canUndo());
}

TEST(ScoreDocument, UndoInsideAGestureEndsItFirst) {
    ScoreDocument document(scoreOf(opened));
    document.beginGesture();
    document.apply(moveKeys(document.score(), {{A, 0, 1}}, 1, 0).score);
    document.apply(moveKeys(document.score(), {{A, 0, 1}}, 1, 0).score);
    document.undo();
    EXPECT_FALSE(document.inGesture());
    EXPECT_EQ(document.score(), scoreOf(opened));
    EXPECT_FALSE(document.canUndo());
}

TEST(ScoreDocument, ARecordingPassIsOneStep) {
    ScoreDocument document(scoreOf(opened));
    Recorder recorder(document.score(), {A, 4});
    document.beginGesture();
    // A ramp from 0 at 1 s to 0.7 at 2.75 s, then held to 5 s.
    for (int k = 0; k <= 16; ++k) {
        const float t = 1 + 0.25f * static_cast<float>(k);
        recorder.add(t, k < 8 ? 0.1f * static_cast<float>(k) : 0.7f);
        // A4 had no keys, so its first recorded key changes the whole show. Then the ramp's
        // end key moves on from the key at 1 s (up to the sample that keeps the corner at
        // 2.75 s, which turns the key there from the held last key into a linear one);
        // after it the held end moves on from the corner.
        const double from = k == 0 ? minusInfinity : k <= 8 ? 1.0 : 2.75;
        EXPECT_EQ(document.apply(recorder.score()), from) << "sample " << k;
    }
    document.endGesture();
    EXPECT_EQ(document.score(), recorder.score());
    document.undo();
    EXPECT_EQ(document.score(), scoreOf(opened));
    EXPECT_FALSE(document.canUndo());
}

TEST(ScoreDocument, UnsavedByValue) {
    TempDir dir;
    const std::string path = (dir.path() / "score.txt").string();
    ScoreDocument document(scoreOf(opened));
    EXPECT_FALSE(document.unsaved());
    document.apply(insertKey(document.score(), {A, 0}, {4, 5, Linear}).score);
    EXPECT_TRUE(document.unsaved());
    document.undo();
    EXPECT_FALSE(document.unsaved());
    document.redo();
    EXPECT_TRUE(document.unsaved());
    std::string error;
    ASSERT_TRUE(document.save(path, error)) << error;
    EXPECT_FALSE(document.unsaved());
    document.undo();
    EXPECT_TRUE(document.unsaved());
    document.redo();
    EXPECT_FALSE(document.unsaved());
    // An edit and its opposite: the same score as saved, two steps later.
    document.apply(moveKeys(document.score(), {{A, 0, 1}}, 0, 1).score);
    document.apply(moveKeys(document.score(), {{A, 0, 1}}, 0, -1).score);
    EXPECT_FALSE(document.unsaved());
}

// The revision moves with every change of the current score and only then: a copy kept
// elsewhere (the recovery file) is stale exactly when it moved.
TEST(ScoreDocument, TheRevisionMovesWithEveryChangeOfTheScore) {
    TempDir dir;
    ScoreDocument document(scoreOf(opened));
    uint64_t seen = document.revision();
    // Each action and whether it changes the current score.
    const std::vector<std::pair<std::string, std::function<void()>>> actions = {
        {"edit", [&] { document.apply(insertKey(document.score(), {A, 0}, {4, 5, Linear}).score); }},
        {"undo", [&] { document.undo(); }},
        {"redo", [&] { document.redo(); }},
        {"reload", [&] { document.reload(scoreOf(opened)); }},
        {"gesture step", [&] {
             document.beginGesture();
             document.apply(moveKeys(document.score(), {{A, 0, 1}}, 0, 1).score);
         }},
        {"gesture step folded", [&] { document.apply(moveKeys(document.score(), {{A, 0, 1}}, 0, 1).score); }},
    };
    for (const auto& [name, action] : actions) {
        action();
        EXPECT_NE(document.revision(), seen) << name;
        seen = document.revision();
    }
    const std::vector<std::pair<std::string, std::function<void()>>> still = {
        {"end of gesture", [&] { document.endGesture(); }},
        {"same score", [&] { document.apply(document.score()); }},
        {"save", [&] {
             std::string error;
             EXPECT_TRUE(document.save((dir.path() / "score.txt").string(), error)) << error;
         }},
        {"undo with nothing to undo", [&] {
             ScoreDocument fresh(scoreOf(opened));
             const uint64_t before = fresh.revision();
             fresh.undo();
             fresh.redo();
             EXPECT_EQ(fresh.revision(), before);
         }},
    };
    for (const auto& [name, action] : still) {
        action();
        EXPECT_EQ(document.revision(), seen) << name;
    }
}

TEST(ScoreDocument, ANewEditClearsRedo) {
    ScoreDocument document(scoreOf(opened));
    document.apply(insertKey(document.score(), {A, 0}, {4, 5, Linear}).score);
    document.undo();
    EXPECT_TRUE(document.canRedo());
    const Score other = deleteKeys(document.score(), {{A, 0, 3}}).score;
    document.apply(other);
    EXPECT_FALSE(document.canRedo());
    EXPECT_EQ(document.redo(), std::nullopt);
    EXPECT_EQ(document.score(), other);
}

// Score i of a long history: A0's only key holds value i.
Score numbered(int i) {
    return scoreOf("channel A0\n  0 " + std::to_string(i) + " step\n");
}

TEST(ScoreDocument, KeepsTheNewestStepsUpToItsLimit) {
    struct Case {
        std::optional<size_t> limit;
        int applies;
        size_t steps;
    };
    const std::vector<Case> cases = {
        {std::nullopt, 510, 500},
        {std::nullopt, 500, 500},
        {std::nullopt, 20, 20},
        {3, 10, 3},
        {0, 4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("limit " + (c.limit ? std::to_string(*c.limit) : std::string("default")) + ", " +
                     std::to_string(c.applies) + " edits");
        ScoreDocument document = c.limit ? ScoreDocument(numbered(0), *c.limit) : ScoreDocument(numbered(0));
        for (int i = 1; i <= c.applies; ++i) document.apply(numbered(i));
        size_t undone = 0;
        while (document.canUndo()) {
            document.undo();
            ++undone;
        }
        EXPECT_EQ(undone, c.steps);
        EXPECT_EQ(document.score(), numbered(c.applies - static_cast<int>(c.steps)));
        size_t redone = 0;
        while (document.canRedo()) {
            document.redo();
            ++redone;
        }
        EXPECT_EQ(redone, c.steps);
        EXPECT_EQ(document.score(), numbered(c.applies));
    }
}

TEST(ScoreDocument, AReloadIsAnUndoStepAndTheSavedScore) {
    ScoreDocument document(scoreOf(opened));
    const Score edited = insertKey(document.score(), {A, 0}, {4, 5, Linear}).score;
    document.apply(edited);
    document.beginGesture();
    const Score fromFile = scoreOf("channel A0\n  0 0 linear\n  3 1 step\n  6 2 linear\n  9 5 linear\n");
    // The edited score has a key at 4 inside the step segment the file's has not.
    EXPECT_EQ(document.reload(fromFile), 4.0);
    EXPECT_FALSE(document.inGesture());
    EXPECT_EQ(document.score(), fromFile);
    EXPECT_FALSE(document.unsaved());

    EXPECT_EQ(document.undo(), 4.0);
    EXPECT_EQ(document.score(), edited);
    EXPECT_TRUE(document.unsaved());
    document.undo();
    EXPECT_EQ(document.score(), scoreOf(opened));
    EXPECT_TRUE(document.unsaved());
    document.redo();
    document.redo();
    EXPECT_EQ(document.score(), fromFile);
    EXPECT_FALSE(document.unsaved());

    // The file as it already is: no step, and nothing unsaved.
    EXPECT_EQ(document.reload(fromFile), std::nullopt);
    document.undo();
    EXPECT_EQ(document.score(), edited);
}

TEST(ScoreDocument, SaveWritesTheCanonicalTextInPlace) {
    TempDir dir;
    dir.write("score.txt", "channel A0\n  0 0 linear\n");
    const std::filesystem::path path = dir.path() / "score.txt";
    ScoreDocument document(scoreOf("channel A0\n    0   0   linear   # start\n"));
    document.apply(insertKey(document.score(), {A, 0}, {2, 1, Step}).score);
    std::string error;
    ASSERT_TRUE(document.save(path.string(), error)) << error;
    EXPECT_TRUE(error.empty());
    const std::string written = fileContent(path);
    EXPECT_EQ(written.rfind("channel A0\n  0 0 linear  # start\n  2 1 step\n\nchannel A1\n", 0), 0u) << written;
    EXPECT_EQ(written, canonical("channel A0\n  0 0 linear  # start\n  2 1 step\n"));
    EXPECT_EQ(entries(dir.path()), std::set<std::string>{"score.txt"});
    const ScoreParse back = readScoreFile(path.string());
    ASSERT_TRUE(back.score.has_value());
    EXPECT_EQ(*back.score, document.score());
    EXPECT_FALSE(document.unsaved());
}

TEST(ScoreDocument, AFailingSaveChangesNothing) {
    struct Case {
        std::string what;
        // Where to save, and what to make of the directory first.
        std::function<std::filesystem::path(const TempDir&)> place;
    };
    const std::vector<Case> cases = {
        {"in a directory that does not exist", [](const TempDir& dir) { return dir.path() / "missing" / "score.txt"; }},
        {"over a directory", [](const TempDir& dir) {
             dir.write("score.txt/inside.txt", "kept");
             return dir.path() / "score.txt";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::filesystem::path path = c.place(dir);
        const std::set<std::string> before = entries(dir.path());
        ScoreDocument document(scoreOf(opened));
        const Score edited = insertKey(document.score(), {A, 0}, {4, 5, Linear}).score;
        document.apply(edited);
        std::string error;
        EXPECT_FALSE(document.save(path.string(), error));
        EXPECT_NE(error.find(path.string()), std::string::npos) << error;
        EXPECT_TRUE(document.unsaved());
        EXPECT_EQ(document.score(), edited);
        EXPECT_TRUE(document.canUndo());
        EXPECT_EQ(entries(dir.path()), before);
        if (std::filesystem::is_directory(path)) {
            EXPECT_EQ(fileContent(path / "inside.txt"), "kept");
        }
    }
}

}  // namespace
