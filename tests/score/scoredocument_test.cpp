#include "score/scoredocument.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/durablefile.h"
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

ino_t inodeOf(const std::filesystem::path& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_ino;
}

// The platform's durable files, as the editor reaches them.
ScoreFileAccess durable() {
    return {[](const std::string& path, std::string& bytes, std::string& error) {
                switch (readWholeFile(path, bytes, error)) {
                    case FileRead::Read:
                        return ScoreFileAccess::Read::Read;
                    case FileRead::Missing:
                        return ScoreFileAccess::Read::Missing;
                    case FileRead::Failed:
                        break;
                }
                return ScoreFileAccess::Read::Failed;
            },
            replaceFileDurably};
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
    ASSERT_EQ(document.save(path, durable()).outcome, ScoreSave::Outcome::Saved);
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
        {"reload", [&] { document.reload(scoreOf(opened), opened); }},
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
             const ScoreSave result = document.save((dir.path() / "score.txt").string(), durable());
             EXPECT_EQ(result.outcome, ScoreSave::Outcome::Saved) << result.error;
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
        ScoreDocument document =
            c.limit ? ScoreDocument(numbered(0), std::nullopt, *c.limit) : ScoreDocument(numbered(0));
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
    EXPECT_EQ(document.reload(fromFile, "the file's bytes"), 4.0);
    EXPECT_EQ(document.fileBytes(), "the file's bytes");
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
    EXPECT_EQ(document.reload(fromFile, "the file's bytes"), std::nullopt);
    document.undo();
    EXPECT_EQ(document.score(), edited);
}

TEST(ScoreDocument, SaveRenamesTheCanonicalTextOverTheFileItRead) {
    TempDir dir;
    const std::string read = "channel A0\n    0   0   linear   # start\n";
    dir.write("score.txt", read);
    const std::filesystem::path path = dir.path() / "score.txt";
    // A hard link keeps naming the old file after a rename; a rewrite in place would change
    // what it reads, and the file's inode would stay the same.
    std::filesystem::create_hard_link(path, dir.path() / "link.txt");
    const ino_t before = inodeOf(path);
    ScoreDocument document(scoreOf(read), read);
    document.apply(insertKey(document.score(), {A, 0}, {2, 1, Step}).score);
    const ScoreSave result = document.save(path.string(), durable());
    ASSERT_EQ(result.outcome, ScoreSave::Outcome::Saved) << result.error;
    EXPECT_EQ(result.found, ScoreSave::Found::AsRead);
    EXPECT_TRUE(result.error.empty()) << result.error;
    const std::string written = fileContent(path);
    EXPECT_EQ(written.rfind("channel A0\n  0 0 linear  # start\n  2 1 step\n\nchannel A1\n", 0), 0u) << written;
    EXPECT_EQ(written, canonical("channel A0\n  0 0 linear  # start\n  2 1 step\n"));
    EXPECT_NE(inodeOf(path), before);
    EXPECT_EQ(fileContent(dir.path() / "link.txt"), read);
    EXPECT_EQ(entries(dir.path()), (std::set<std::string>{"link.txt", "score.txt"}));
    EXPECT_EQ(document.fileBytes(), written);
    const ScoreParse back = readScoreFile(path.string());
    ASSERT_TRUE(back.score.has_value());
    EXPECT_EQ(*back.score, document.score());
    EXPECT_FALSE(document.unsaved());
}

TEST(ScoreDocument, SavesNeverWriteOverBytesNotReadWithoutASecondSaveAndABackup) {
    const std::string read = "channel A0\n  0 0 linear\n";
    const std::string broken = read + "  1 2 lin\n  # the author's new lines\n";
    const std::string changed = read + "  5 1 step  # an outside edit\n";
    struct Case {
        std::string what;
        // The document opens on `read` (or on another score, not read from the file, when
        // nothing); then the file is given `onDisk` (deleted when nothing).
        std::optional<std::string> opened;
        std::optional<std::string> onDisk;
        ScoreSave::Found found;
        // The first save writes; otherwise it holds and the second writes, keeping `onDisk`.
        bool writesAtOnce;
    };
    const std::vector<Case> cases = {
        {"the file as read", read, read, ScoreSave::Found::AsRead, true},
        {"the file deleted since it was read", read, std::nullopt, ScoreSave::Found::Missing, true},
        {"no file at opening", std::nullopt, std::nullopt, ScoreSave::Found::Missing, true},
        {"the file broken since it was read", read, broken, ScoreSave::Found::Errors, false},
        {"a file with errors at opening", std::nullopt, broken, ScoreSave::Found::Errors, false},
        {"the file changed on disk since it was read", read, changed, ScoreSave::Found::Changed, false},
        {"a good file the document did not read", std::nullopt, read, ScoreSave::Found::Changed, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::filesystem::path path = dir.path() / "score.txt";
        const std::filesystem::path backup = ScoreDocument::backupPath(path.string());
        EXPECT_EQ(backup, dir.path() / "score.txt.bak");
        ScoreDocument document(c.opened ? scoreOf(*c.opened) : scoreOf(opened), c.opened);
        document.apply(insertKey(document.score(), {A, 0}, {4, 5, Linear}).score);
        if (c.onDisk) dir.write("score.txt", *c.onDisk);
        const std::string expected = printScore(document.score());

        ScoreSave result = document.save(path.string(), durable());
        EXPECT_EQ(result.found, c.found);
        if (!c.writesAtOnce) {
            EXPECT_EQ(result.outcome, ScoreSave::Outcome::Held);
            EXPECT_EQ(result.backup, backup.string());
            EXPECT_EQ(result.error.empty(), c.found != ScoreSave::Found::Errors) << result.error;
            if (c.found == ScoreSave::Found::Errors) {
                EXPECT_EQ(result.error.rfind(path.string() + ":3:7: error: unknown interpolation 'lin'", 0), 0u)
                    << result.error;
            }
            EXPECT_EQ(fileContent(path), *c.onDisk);
            EXPECT_EQ(entries(dir.path()), std::set<std::string>{"score.txt"});
            EXPECT_TRUE(document.unsaved());
            result = document.save(path.string(), durable());
            EXPECT_EQ(result.found, c.found);
            EXPECT_EQ(fileContent(backup), *c.onDisk);
        }
        ASSERT_EQ(result.outcome, ScoreSave::Outcome::Saved) << result.error;
        EXPECT_EQ(fileContent(path), expected);
        EXPECT_FALSE(document.unsaved());
        const std::set<std::string> names = c.writesAtOnce ? std::set<std::string>{"score.txt"}
                                                           : std::set<std::string>{"score.txt", "score.txt.bak"};
        EXPECT_EQ(entries(dir.path()), names);
        // Once written, the file holds what the document knows: the next save writes at once.
        document.apply(insertKey(document.score(), {A, 0}, {6, 1, Step}).score);
        EXPECT_EQ(document.save(path.string(), durable()).found, ScoreSave::Found::AsRead);
    }
}

TEST(ScoreDocument, ASecondSaveWritesOnlyOverTheBytesTheFirstFoundAndANewerBackupReplacesAnOlder) {
    TempDir dir;
    const std::string read = "channel A0\n  0 0 linear\n";
    dir.write("score.txt", read);
    const std::string path = (dir.path() / "score.txt").string();
    ScoreDocument document(scoreOf(read), read);
    document.apply(insertKey(document.score(), {A, 0}, {4, 5, Linear}).score);
    dir.write("score.txt", "first outside edit");
    EXPECT_EQ(document.save(path, durable()).outcome, ScoreSave::Outcome::Held);
    // Changed again between the two saves: the bytes now there were never shown.
    dir.write("score.txt", "second outside edit");
    EXPECT_EQ(document.save(path, durable()).outcome, ScoreSave::Outcome::Held);
    EXPECT_EQ(fileContent(path), "second outside edit");
    EXPECT_EQ(document.save(path, durable()).outcome, ScoreSave::Outcome::Saved);
    EXPECT_EQ(fileContent(path + ".bak"), "second outside edit");
    // Another outside edit, written over twice: its bytes replace the older backup.
    dir.write("score.txt", "third outside edit");
    EXPECT_EQ(document.save(path, durable()).outcome, ScoreSave::Outcome::Held);
    EXPECT_EQ(document.save(path, durable()).outcome, ScoreSave::Outcome::Saved);
    EXPECT_EQ(fileContent(path + ".bak"), "third outside edit");
    EXPECT_EQ(fileContent(path), printScore(document.score()));
}

TEST(ScoreDocument, AFailingSaveChangesNothing) {
    const std::string kept = "channel A0\n  0 0 linear\n";
    struct Case {
        std::string what;
        // What to make of the folder; returns where to save.
        std::function<std::filesystem::path(const TempDir&)> place;
        // Limits or privileges for the save, which runs in a child process.
        std::function<void()> prepare;
        // The error names this; the file's bytes (if any) are still `kept`.
        std::string reason;
        ScoreSave::Found found;
        // Saves before the one that fails (one when the file holds bytes not read).
        int saves;
    };
    const auto existing = [kept](const TempDir& dir) {
        dir.write("data/score.txt", kept);
        return dir.path() / "data" / "score.txt";
    };
    const std::vector<Case> cases = {
        {"in a folder that does not exist", [](const TempDir& dir) { return dir.path() / "missing" / "score.txt"; },
         [] {}, "No such file or directory", ScoreSave::Found::Missing, 0},
        {"over a folder", [](const TempDir& dir) {
             dir.write("data/score.txt/inside.txt", "kept");
             return dir.path() / "data" / "score.txt";
         }, [] {}, "Is a directory", ScoreSave::Found::Unreadable, 0},
        {"on a disk that fills during the write", existing, [] {
             // A write past the limit fails with EFBIG instead of ending the process; the
             // score's text is well over 64 bytes.
             std::signal(SIGXFSZ, SIG_IGN);
             const rlimit limit{64, 64};
             ::setrlimit(RLIMIT_FSIZE, &limit);
         }, "File too large", ScoreSave::Found::AsRead, 0},
        {"in a folder that cannot be written", [existing](const TempDir& dir) {
             const std::filesystem::path path = existing(dir);
             ::chmod(dir.path().c_str(), 0755);
             ::chmod(path.parent_path().c_str(), 0555);
             return path;
         }, [] {
             // Root writes anywhere: the save gives up root for an ordinary user first.
             if (::geteuid() == 0 && ::setuid(65534) != 0) ::_exit(99);
         }, "Permission denied", ScoreSave::Found::AsRead, 0},
        {"when the backup cannot be kept", [](const TempDir& dir) {
             dir.write("data/score.txt", "not a score");
             // Something that is no file holds the backup's name.
             dir.write("data/score.txt.bak/inside.txt", "kept");
             return dir.path() / "data" / "score.txt";
         }, [] {}, "score.txt.bak", ScoreSave::Found::Errors, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::filesystem::path path = c.place(dir);
        const std::filesystem::path folder = path.parent_path();
        const bool wasFile = std::filesystem::is_regular_file(path);
        const std::string before = wasFile ? fileContent(path) : "";
        ScoreDocument document(scoreOf(opened), wasFile && before == kept ? std::optional(kept) : std::nullopt);
        const Score edited = insertKey(document.score(), {A, 0}, {4, 5, Linear}).score;
        document.apply(edited);
        for (int k = 0; k < c.saves; ++k)
            EXPECT_EQ(document.save(path.string(), durable()).outcome, ScoreSave::Outcome::Held);
        const std::set<std::string> names = std::filesystem::exists(folder) ? entries(folder) : std::set<std::string>{};

        // The save runs in a child process, whose limits and user are its own; it tells
        // what it found and did, and whether its error names the file and the reason.
        const pid_t child = ::fork();
        if (child == 0) {
            c.prepare();
            const ScoreSave result = document.save(path.string(), durable());
            const bool named = result.error.find(path.string()) != std::string::npos &&
                               result.error.find(c.reason) != std::string::npos;
            ::_exit(static_cast<int>(result.outcome) * 16 + static_cast<int>(result.found) * 2 + (named ? 1 : 0));
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ::chmod(folder.c_str(), 0755);
        ASSERT_TRUE(WIFEXITED(status));
        const int code = WEXITSTATUS(status);
        EXPECT_EQ(code / 16, static_cast<int>(ScoreSave::Outcome::Failed)) << code;
        EXPECT_EQ(code % 16 / 2, static_cast<int>(c.found)) << code;
        EXPECT_EQ(code % 2, 1) << "the error does not name the file and '" << c.reason << "'";
        // In the parent the document is as it was: a save in a child changes nothing here,
        // so the file and the folder are what tell.
        EXPECT_TRUE(document.unsaved());
        EXPECT_EQ(document.score(), edited);
        if (wasFile) {
            EXPECT_EQ(fileContent(path), before);
        }
        if (std::filesystem::exists(folder)) {
            EXPECT_EQ(entries(folder), names);
        }
        if (std::filesystem::is_directory(path)) {
            EXPECT_EQ(fileContent(path / "inside.txt"), "kept");
        }
    }
}

}  // namespace
