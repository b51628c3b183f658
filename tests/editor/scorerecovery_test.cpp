// The recovery file on the real file system, driven by a score document and a clock of the
// test's own: when it is written and removed, what start-up does with a file left behind,
// and that a file waiting for the user's choice is never written over or deleted unasked.

#include "editor/scoreediting/scorerecovery.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "editor/scoreediting/scorefilewatch.h"
#include "logcapture.h"
#include "score/scoredocument.h"
#include "score/scoreedits.h"
#include "score/scorefile.h"
#include "tempdir.h"

namespace {

namespace fs = std::filesystem;

constexpr double quiet = RecoverySchedule::quietSeconds;

const std::string opened = R"(channel A0
  0 0 linear
  3 1 step
)";

Score scoreOf(const std::string& text) {
    const ScoreParse parse = parseScore(text, "fixture.txt");
    EXPECT_TRUE(parse.errors.empty()) << (parse.errors.empty() ? "" : parse.errors.front());
    return parse.score.value_or(Score{});
}

std::optional<std::string> contentOf(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// One key more than `score` has, at `time`.
Score edited(const Score& score, float time) { return insertKey(score, {ScoreList::A, 0}, {time, 5, Linear}).score; }

// A score file and its document, as the editor opens them.
struct Opened {
    TempDir dir;
    std::string scorePath = (dir.path() / "score.txt").string();
    fs::path recoveryPath = dir.path() / "score.txt.recovery";
    ScoreDocument document{scoreOf(opened)};
    ScoreRecovery recovery{scorePath};
};

}  // namespace

TEST(ScoreRecovery, TheFileIsTheScoreFilesNameWithRecoveryAdded) {
    Opened o;
    EXPECT_EQ(o.recovery.path(), o.scorePath + ".recovery");
}

TEST(ScoreRecovery, UnsavedEditsAreWrittenOnceQuietAndRemovedWhenSaved) {
    Opened o;
    o.recovery.follow(o.document, 0.0);
    o.document.apply(edited(o.document.score(), 4));
    o.recovery.follow(o.document, 1.0);
    o.recovery.follow(o.document, 1.0 + quiet - 0.1);
    EXPECT_FALSE(fs::exists(o.recoveryPath)) << "written before the edits were quiet";
    o.recovery.follow(o.document, 1.0 + quiet);
    EXPECT_EQ(contentOf(o.recoveryPath), printScore(o.document.score()));

    // Another edit: the file follows it.
    o.document.apply(edited(o.document.score(), 5));
    o.recovery.follow(o.document, 10.0);
    o.recovery.follow(o.document, 10.0 + quiet);
    EXPECT_EQ(contentOf(o.recoveryPath), printScore(o.document.score()));

    const ScoreSave saved = o.document.save(o.scorePath, ScoreFileWatch::access());
    ASSERT_EQ(saved.outcome, ScoreSave::Outcome::Saved) << saved.error;
    o.recovery.follow(o.document, 20.0);
    EXPECT_FALSE(fs::exists(o.recoveryPath)) << "kept after the save";
    // Nothing unsaved: nothing is written again, however long it stays so.
    o.recovery.follow(o.document, 100.0);
    EXPECT_FALSE(fs::exists(o.recoveryPath));
}

TEST(ScoreRecovery, UndoBackToTheSavedScoreRemovesTheFile) {
    Opened o;
    o.document.apply(edited(o.document.score(), 4));
    o.recovery.follow(o.document, 0.0);
    o.recovery.follow(o.document, quiet);
    ASSERT_TRUE(fs::exists(o.recoveryPath));
    o.document.undo();
    o.recovery.follow(o.document, quiet + 0.1);
    EXPECT_FALSE(fs::exists(o.recoveryPath));
}

TEST(ScoreRecovery, ACloseRequestWritesAtOnceAndQuittingWithoutTheEditsRemoves) {
    // A close request right after an edit: written without waiting.
    {
        Opened o;
        o.document.apply(edited(o.document.score(), 4));
        o.recovery.follow(o.document, 0.0);
        o.recovery.keep(o.document);
        EXPECT_EQ(contentOf(o.recoveryPath), printScore(o.document.score()));
    }
    // An edit not yet seen by follow is written too.
    {
        Opened o;
        o.recovery.follow(o.document, 0.0);
        o.document.apply(edited(o.document.score(), 4));
        o.recovery.keep(o.document);
        EXPECT_EQ(contentOf(o.recoveryPath), printScore(o.document.score()));
    }
    // The Escape that quits without the edits: the file goes, and the close after it
    // writes nothing.
    {
        Opened o;
        o.document.apply(edited(o.document.score(), 4));
        o.recovery.follow(o.document, 0.0);
        o.recovery.follow(o.document, quiet);
        ASSERT_TRUE(fs::exists(o.recoveryPath));
        o.recovery.forget(o.document);
        EXPECT_FALSE(fs::exists(o.recoveryPath));
        o.recovery.keep(o.document);
        EXPECT_FALSE(fs::exists(o.recoveryPath));
    }
    // Nothing unsaved: a close request writes nothing.
    {
        Opened o;
        o.recovery.keep(o.document);
        EXPECT_FALSE(fs::exists(o.recoveryPath));
    }
}

TEST(ScoreRecovery, StartUpOffersOnlyAFileWithOtherEdits) {
    // No file.
    {
        Opened o;
        EXPECT_EQ(o.recovery.find(o.document.score()).kind, RecoveryFound::Kind::Nothing);
        EXPECT_FALSE(o.recovery.waiting());
    }
    // The score as opened (a crash right after a save): nothing to recover; the file goes.
    {
        Opened o;
        o.dir.write("score.txt.recovery", printScore(o.document.score()));
        EXPECT_EQ(o.recovery.find(o.document.score()).kind, RecoveryFound::Kind::Nothing);
        EXPECT_FALSE(o.recovery.waiting());
        EXPECT_FALSE(fs::exists(o.recoveryPath));
    }
    // Other edits: offered; taking them gives their score, and the file is this run's.
    {
        Opened o;
        const Score recovered = edited(o.document.score(), 4);
        o.dir.write("score.txt.recovery", printScore(recovered));
        EXPECT_EQ(o.recovery.find(o.document.score()).kind, RecoveryFound::Kind::Edits);
        EXPECT_TRUE(o.recovery.waiting());
        const std::optional<Score> taken = o.recovery.take();
        ASSERT_TRUE(taken.has_value());
        EXPECT_EQ(*taken, recovered);
        EXPECT_FALSE(o.recovery.waiting());
        o.document.apply(*taken);
        // Undo back to the file's score: nothing unsaved, so the file goes.
        o.document.undo();
        o.recovery.follow(o.document, 0.0);
        EXPECT_FALSE(fs::exists(o.recoveryPath));
    }
    // Other edits, deleted on purpose.
    {
        Opened o;
        o.dir.write("score.txt.recovery", printScore(edited(o.document.score(), 4)));
        ASSERT_EQ(o.recovery.find(o.document.score()).kind, RecoveryFound::Kind::Edits);
        std::string error;
        EXPECT_TRUE(o.recovery.discardWaiting(error)) << error;
        EXPECT_FALSE(o.recovery.waiting());
        EXPECT_FALSE(fs::exists(o.recoveryPath));
    }
}

TEST(ScoreRecovery, AWaitingFileIsNeverWrittenOverNorDeletedUnasked) {
    const std::string garbage = "channel A0\n  this is not a key\n";
    for (const bool readable : {true, false}) {
        SCOPED_TRACE(readable ? "other edits" : "a file that does not read");
        Opened o;
        const std::string left = readable ? printScore(edited(o.document.score(), 4)) : garbage;
        o.dir.write("score.txt.recovery", left);
        const RecoveryFound found = o.recovery.find(o.document.score());
        if (readable) {
            EXPECT_EQ(found.kind, RecoveryFound::Kind::Edits);
        } else {
            EXPECT_EQ(found.kind, RecoveryFound::Kind::Unreadable);
            ASSERT_FALSE(found.errors.empty());
            EXPECT_NE(found.errors.front().find(o.recovery.path() + ":2:"), std::string::npos) << found.errors.front();
            EXPECT_FALSE(o.recovery.take().has_value());
            EXPECT_TRUE(o.recovery.waiting());
        }
        // New edits, their quiet spell, a save, undo to unsaved, a close request: the file
        // stays as it was left.
        o.document.apply(edited(o.document.score(), 6));
        o.recovery.follow(o.document, 0.0);
        o.recovery.follow(o.document, 10 * quiet);
        const ScoreSave saved = o.document.save(o.scorePath, ScoreFileWatch::access());
        ASSERT_EQ(saved.outcome, ScoreSave::Outcome::Saved) << saved.error;
        o.recovery.follow(o.document, 11 * quiet);
        o.document.undo();
        o.recovery.follow(o.document, 12 * quiet);
        o.recovery.keep(o.document);
        o.recovery.forget(o.document);
        EXPECT_EQ(contentOf(o.recoveryPath), left);
        EXPECT_TRUE(o.recovery.waiting());

        // Once deleted on purpose, the new edits are kept in its place.
        std::string error;
        ASSERT_TRUE(o.recovery.discardWaiting(error)) << error;
        EXPECT_FALSE(fs::exists(o.recoveryPath));
        o.recovery.follow(o.document, 20 * quiet);
        o.recovery.follow(o.document, 21 * quiet);
        EXPECT_EQ(contentOf(o.recoveryPath), printScore(o.document.score()));
    }
}

TEST(ScoreRecovery, AWriteThatFailsIsLoggedAndTheEditorGoesOn) {
    TempDir dir;
    // The score's folder does not exist: the recovery file cannot be written beside it.
    const std::string scorePath = (dir.path() / "gone" / "score.txt").string();
    ScoreDocument document(scoreOf(opened));
    ScoreRecovery recovery(scorePath);
    LogCapture log;
    document.apply(edited(document.score(), 4));
    recovery.follow(document, 0.0);
    recovery.follow(document, quiet);
    ASSERT_EQ(log.messagesAt(LogLevel::Error).size(), 1u);
    EXPECT_NE(log.messagesAt(LogLevel::Error).front().find(recovery.path()), std::string::npos);
    // Not tried again on every frame, only after the next edit.
    recovery.follow(document, 2 * quiet);
    EXPECT_EQ(log.messagesAt(LogLevel::Error).size(), 1u);
}
